#include "platform/CPrivateTempFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString BaseFolder()
{
    const QString tmp = qEnvironmentVariable("TMPDIR");
    // A relative TMPDIR would put the folder wherever the program happens to run.
    if (tmp.isEmpty() || !QDir::isAbsolutePath(tmp))
        return QStringLiteral("/tmp");
    return QDir::cleanPath(tmp);
}

bool IsPrivateFolder(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    const bool ok =
        ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
    ::close(fd);
    return ok;
}

} // namespace

QString CPrivateTempFolder::Path()
{
    const QString folder = BaseFolder() + QStringLiteral("/corvane-") + QString::number(::geteuid());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) == 0) {
        // The umask may have taken bits away; a folder we have just made is ours to set.
        ::chmod(path.constData(), 0700);
    } else if (errno != EEXIST) {
        return QString();
    }
    return IsPrivateFolder(path) ? folder : QString();
}
