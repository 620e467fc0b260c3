/*
 * Turns each step of a save into one or a few POSIX calls and returns the errno of the failure as
 * a plain value, 0 for success. Paths pass through QFile::encodeName. The class keeps no state:
 * the descriptor CreateNew hands out stays the caller's until SyncAndClose or Abandon closes it.
 */
#include "document/projectfile/CSaveFileOps.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

CSaveFileOps::~CSaveFileOps() = default;

int CSaveFileOps::CreateNew(const QString& strPath, mode_t nMode, int& nFd)
{
    // O_EXCL fails with EEXIST when the name is taken, even by a symbolic link, so no existing
    // file is written over.
    nFd = ::open(QFile::encodeName(strPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, nMode);
    return nFd < 0 ? errno : 0;
}

int CSaveFileOps::SetMode(int nFd, mode_t nMode)
{
    return ::fchmod(nFd, nMode) != 0 ? errno : 0;
}

int CSaveFileOps::SetOwner(int nFd, uid_t nUid, gid_t nGid)
{
    return ::fchown(nFd, nUid, nGid) != 0 ? errno : 0;
}

int CSaveFileOps::SetAttribute(int nFd, const QByteArray& name, const QByteArray& value)
{
    return ::fsetxattr(nFd, name.constData(), value.constData(), size_t(value.size()), 0) != 0 ? errno : 0;
}

int CSaveFileOps::Write(int nFd, const char* pData, qint64 nSize)
{
    // The system may take fewer bytes than offered: of 10 bytes with 4 taken, the next round
    // offers the remaining 6 from 4 further on.
    while (nSize > 0) {
        const ssize_t nDone = ::write(nFd, pData, size_t(nSize));
        if (nDone < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Without progress the loop would never end, so this counts as an input/output error.
        if (nDone == 0)
            return EIO;
        pData += nDone;
        nSize -= nDone;
    }
    return 0;
}

int CSaveFileOps::SyncAndClose(int nFd)
{
    // The errno is kept before close can change it; the first failure is the one returned.
    int nError = ::fsync(nFd) != 0 ? errno : 0;
    // close may report a write-back failure that fsync did not.
    if (::close(nFd) != 0 && nError == 0 && errno != EINTR)
        nError = errno;
    return nError;
}

void CSaveFileOps::Abandon(int nFd)
{
    ::close(nFd);
}

int CSaveFileOps::Rename(const QString& strFrom, const QString& strTo)
{
    return ::rename(QFile::encodeName(strFrom).constData(), QFile::encodeName(strTo).constData()) != 0 ? errno : 0;
}

namespace {

// Opens the path read-only with the flags and flushes it; 0 or the errno.
int OpenAndSync(const QString& strPath, int nFlags)
{
    const int nFd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_CLOEXEC | nFlags);
    if (nFd < 0)
        return errno;
    const int nError = ::fsync(nFd) != 0 ? errno : 0;
    ::close(nFd);
    return nError;
}

} // namespace

int CSaveFileOps::SyncFolder(const QString& strFolder)
{
    // O_DIRECTORY makes the open fail when the path names something other than a folder.
    return OpenAndSync(strFolder, O_DIRECTORY);
}

int CSaveFileOps::Remove(const QString& strPath)
{
    return ::unlink(QFile::encodeName(strPath).constData()) != 0 ? errno : 0;
}

int CSaveFileOps::SyncFile(const QString& strPath)
{
    return OpenAndSync(strPath, 0);
}

int CSaveFileOps::SyncPlaced(const QString& strPath)
{
    if (const int nError = SyncFile(strPath))
        return nError;
    return SyncFolder(QFileInfo(strPath).absolutePath());
}
