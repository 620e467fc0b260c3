#include "core/CCvTextFile.h"
#include "core/CRegEdit.h"
#include "core/CUtilFuncs.h"
#include "platform/CPrivateTempFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above any settings text the program writes.
constexpr qint64 kMaxUtf16FileBytes = 4 * 1024 * 1024;

// The bytes of a regular file no larger than the bound; nothing for
// anything else. Opened without blocking, so that a FIFO in its place never
// holds the start, and checked on the open file itself, so that a link to a
// device that never ends is refused before a byte is read.
QByteArray ReadSmallRegularFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxUtf16FileBytes) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    return bytes;
}

} // namespace

QString CUtilFuncs::RegReadString(bool currentUser, const QString& keyPath, const QString& valueName)
{
    return CRegEdit().ReadString(currentUser, keyPath, valueName);
}

void CUtilFuncs::RegWriteString(bool currentUser, const QString& keyPath, const QString& valueName, const QString& text)
{
    CRegEdit().WriteString(currentUser, keyPath, valueName, text);
}

quint32 CUtilFuncs::RegReadDword(bool currentUser, const QString& keyPath, const QString& valueName)
{
    return CRegEdit().ReadDword(currentUser, keyPath, valueName);
}

void CUtilFuncs::RegWriteDefault(bool currentUser, const QString& keyPath, const QString& valueName,
                                 const QString& text)
{
    if (RegReadString(currentUser, keyPath, valueName).isEmpty())
        RegWriteString(currentUser, keyPath, valueName, text);
}

QString CUtilFuncs::GetSpecialFolder(int kind)
{
    // The folders are real paths already; there is nothing left to expand.
    switch (kind) {
    case 1:
        return RegReadString(true, CRegEdit::UserShellFoldersKey(), QStringLiteral("Personal"));
    case 2:
        return RegReadString(true, CRegEdit::UserShellFoldersKey(), QStringLiteral("AppData"));
    case 3:
        return CPrivateTempFolder::Path();
    default:
        return QString();
    }
}

QString CUtilFuncs::ReadUtf16File(const QString& path, bool keepFirstUnit)
{
    QByteArray bytes = ReadSmallRegularFile(path);
    if (!keepFirstUnit)
        bytes.remove(0, 2);
    return CCvTextFile::UnitsFromBytes(bytes);
}
