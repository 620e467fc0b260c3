#include "document/CProjectLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <map>
#include <memory>
#include <mutex>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lock of one project file held by this process: the lock file with
// its native lock (none when a folder stands in its place), and the
// project file itself, locked for as long as it is open.
struct CNativeLock
{
    QString strLockPath;
    int nLockFd = -1;
    int nFileFd = -1;
    dev_t nFileDev = 0;
    ino_t nFileIno = 0;

    ~CNativeLock()
    {
        if (nFileFd >= 0)
            ::close(nFileFd);
        if (nLockFd >= 0) {
            // The file goes while it is still locked, so no other program
            // takes a file that is about to vanish.
            ::unlink(QFile::encodeName(strLockPath).constData());
            ::close(nLockFd);
        }
    }
};

// The project files this program holds, each once: documents of one
// program that name the same file share its lock (the program keeps one
// document; a second one lives only for a moment, to read a file back).
// The lock is between programs.
struct CHeldLocks
{
    struct CEntry
    {
        std::unique_ptr<CNativeLock> pLock;
        int nUsers = 0;
    };
    std::mutex mutex;
    std::map<QString, CEntry> byPath;
};

CHeldLocks& HeldLocks()
{
    static CHeldLocks held;
    return held;
}

QByteArray Encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// What a lock file tells: the holder's process id, program and machine, one
// a line (as desktop lock files of this kind are written).
struct CLockInfo
{
    qint64 nPid = 0;
    QString strProgram;
    QString strHost;
};

CLockInfo ReadInfo(int nFd)
{
    CLockInfo info;
    char buffer[1024];
    const ssize_t nRead = ::pread(nFd, buffer, sizeof buffer, 0);
    if (nRead <= 0)
        return info;
    const QList<QByteArray> lines = QByteArray(buffer, int(nRead)).split('\n');
    info.nPid = lines.value(0).trimmed().toLongLong();
    info.strProgram = QString::fromUtf8(lines.value(1)).trimmed();
    info.strHost = QString::fromUtf8(lines.value(2)).trimmed();
    return info;
}

bool WriteInfo(int nFd)
{
    const QByteArray info = QByteArray::number(qint64(::getpid())) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
                            '\n' + QSysInfo::bootUniqueId() + '\n';
    if (::ftruncate(nFd, 0) != 0)
        return false;
    return ::pwrite(nFd, info.constData(), size_t(info.size()), 0) == info.size();
}

QString UserOf(uid_t nUid)
{
    const passwd* pEntry = ::getpwuid(nUid);
    return pEntry ? QString::fromLocal8Bit(pEntry->pw_name) : QString::number(nUid);
}

void FillHolder(CLockHolder* pHolder, const CLockInfo& info, const struct stat& st)
{
    if (!pHolder)
        return;
    pHolder->strUser = UserOf(st.st_uid);
    pHolder->strHost = info.strHost;
    pHolder->strProgram = info.strProgram;
    pHolder->strSince = QDateTime::fromSecsSinceEpoch(qint64(st.st_mtime)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A lock error that says the folder gives no file locks at all (a network
// folder), as opposed to a lock another process holds.
bool NoFileLocks(int nError)
{
    return nError == ENOLCK || nError == EOPNOTSUPP || nError == EINVAL || nError == ENOSYS;
}

bool ProcessRuns(qint64 nPid)
{
    if (nPid <= 0 || nPid > INT_MAX)
        return false;
    return ::kill(pid_t(nPid), 0) == 0 || errno == EPERM;
}

enum class CVerdict
{
    Stale,  // the holder is gone: the lock file is taken over
    Held,   // a holder runs
    Unknown // whether the holder runs cannot be told
};

// Whether the holder a lock file names runs, judged on the machine it names
// when file locks cannot tell. A lock naming this process is not held by it
// (a lock this process holds is found before any file is read).
CVerdict JudgeByInfo(const CLockInfo& info)
{
    if (!info.strHost.isEmpty() && info.strHost != QSysInfo::machineHostName())
        return CVerdict::Unknown;
    if (info.nPid == qint64(::getpid()))
        return CVerdict::Stale;
    return ProcessRuns(info.nPid) ? CVerdict::Held : CVerdict::Stale;
}

enum class CFileLock
{
    Taken,   // the lock file is this program's, locked in nFd
    NoFile,  // no lock file can be there (a folder stands in its place)
    Held,    // see the holder
    Unknown, // see the holder
    NotPossible
};

// Takes the lock file at the path; nFd receives its descriptor.
CFileLock TakeLockFile(const QString& lockPath, CLockHolder* pHolder, bool bTakeOver, int& nFd)
{
    nFd = -1;
    const QByteArray name = Encoded(lockPath);
    for (int nTry = 0; nTry < 8; ++nTry) {
        const int nNew = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (nNew >= 0) {
            // A folder without file locks still gets the lock file, which
            // tells other programs who holds the project.
            if (::flock(nNew, LOCK_EX | LOCK_NB) != 0 && !NoFileLocks(errno)) {
                ::close(nNew);
                continue;
            }
            WriteInfo(nNew);
            nFd = nNew;
            return CFileLock::Taken;
        }
        if (errno != EEXIST)
            return CFileLock::NotPossible;
        struct stat st;
        if (::lstat(name.constData(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            return CFileLock::NotPossible;
        }
        // A folder (or anything else that is no file) under the lock file's
        // name is no lock: no program writes one.
        if (!S_ISREG(st.st_mode))
            return CFileLock::NoFile;

        int nOld = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        const bool bWritable = nOld >= 0;
        if (nOld < 0)
            nOld = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (nOld < 0) {
            if (errno == ENOENT)
                continue;
            // A lock file this user cannot read: its holder cannot be told.
            FillHolder(pHolder, CLockInfo(), st);
            if (!bTakeOver)
                return CFileLock::Unknown;
            if (::unlink(name.constData()) != 0 && errno != ENOENT)
                return CFileLock::NotPossible;
            continue;
        }
        const CLockInfo info = ReadInfo(nOld);
        FillHolder(pHolder, info, st);
        CVerdict verdict;
        if (::flock(nOld, LOCK_EX | LOCK_NB) == 0) {
            // No process on this machine holds it. Another machine's holder
            // may not show in a network folder's locks.
            const bool bOtherHost = !info.strHost.isEmpty() && info.strHost != QSysInfo::machineHostName();
            verdict = bOtherHost ? CVerdict::Unknown : CVerdict::Stale;
        } else if (errno == EWOULDBLOCK) {
            verdict = CVerdict::Held;
        } else if (NoFileLocks(errno)) {
            verdict = JudgeByInfo(info);
        } else {
            ::close(nOld);
            return CFileLock::NotPossible;
        }
        if (verdict == CVerdict::Held) {
            ::close(nOld);
            return CFileLock::Held;
        }
        if (verdict == CVerdict::Unknown && !bTakeOver) {
            ::close(nOld);
            return CFileLock::Unknown;
        }
        // Taken over. The file must still be the one under the name: a
        // program that took it over at the same moment may have replaced it.
        struct stat now;
        struct stat held;
        if (::lstat(name.constData(), &now) != 0 || ::fstat(nOld, &held) != 0 || now.st_ino != held.st_ino ||
            now.st_dev != held.st_dev) {
            ::close(nOld);
            continue;
        }
        // A file of this user's is written again; another user's or a
        // read-only one is replaced, so that it names this program's user.
        if (bWritable && held.st_uid == ::geteuid() && (held.st_mode & S_IWUSR) && WriteInfo(nOld)) {
            nFd = nOld;
            return CFileLock::Taken;
        }
        const bool bRemoved = ::unlink(name.constData()) == 0;
        ::close(nOld);
        if (!bRemoved)
            return CFileLock::NotPossible;
    }
    return CFileLock::NotPossible;
}

// Locks the project file itself (its open file description), so that a
// program that reaches it under another name meets the lock. Read-only
// files take a read lock, which still meets another program's write lock.
// False only when another program holds it; a file that is missing or
// gives no locks is left unlocked.
bool LockProjectFile(CNativeLock& lock, const QString& path)
{
    const QByteArray name = Encoded(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    if (lock.nFileFd >= 0 && lock.nFileDev == st.st_dev && lock.nFileIno == st.st_ino)
        return true;
    short nType = F_WRLCK;
    int nFd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (nFd < 0) {
        nType = F_RDLCK;
        nFd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (nFd < 0)
        return true;
    struct flock range = {};
    range.l_type = nType;
    range.l_whence = SEEK_SET;
    if (::fcntl(nFd, F_OFD_SETLK, &range) != 0) {
        const int nError = errno;
        ::close(nFd);
        return !(nError == EAGAIN || nError == EACCES);
    }
    // A save replaces the file: the lock moves to the new one.
    if (lock.nFileFd >= 0)
        ::close(lock.nFileFd);
    lock.nFileFd = nFd;
    lock.nFileDev = st.st_dev;
    lock.nFileIno = st.st_ino;
    return true;
}

// Limit on the bytes of one name in a folder.
constexpr int kNameMax = NAME_MAX;

} // namespace

CProjectLock::CProjectLock() = default;

CProjectLock::~CProjectLock()
{
    Release();
}

QString CProjectLock::ResolvedPath(const QString& strProjectPath)
{
    QFileInfo info(QFileInfo(strProjectPath).absoluteFilePath());
    // Links of links, each relative to the folder of the link; a loop ends
    // at the bound and leaves the name it reached.
    for (int nHop = 0; nHop < 40 && info.isSymLink(); ++nHop) {
        const QByteArray link = Encoded(info.absoluteFilePath());
        char target[PATH_MAX];
        const ssize_t nSize = ::readlink(link.constData(), target, sizeof target - 1);
        if (nSize <= 0)
            break;
        const QString targetPath = QFile::decodeName(QByteArray(target, int(nSize)));
        info = QFileInfo(QDir(info.absolutePath()).absoluteFilePath(targetPath));
    }
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(folder).filePath(info.fileName());
}

QString CProjectLock::FittingName(const QString& strFileName, int nAddedBytes)
{
    if (Encoded(strFileName).size() + nAddedBytes <= kNameMax)
        return strFileName;
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(strFileName.toUtf8(), QCryptographicHash::Md5).toHex().left(8));
    const int nKeep = kNameMax - nAddedBytes - 1 - int(digest.size());
    // Cut at a whole character: a name the system takes.
    QString kept;
    int nBytes = 0;
    for (int i = 0; i < strFileName.size(); ++i) {
        const int nLength = strFileName.at(i).isHighSurrogate() && i + 1 < strFileName.size() ? 2 : 1;
        const int nCharBytes = int(strFileName.mid(i, nLength).toUtf8().size());
        if (nBytes + nCharBytes > nKeep)
            break;
        kept += strFileName.mid(i, nLength);
        nBytes += nCharBytes;
        i += nLength - 1;
    }
    return kept + QLatin1Char('-') + digest;
}

QString CProjectLock::LockPathFor(const QString& strProjectPath)
{
    const QFileInfo project(ResolvedPath(strProjectPath));
    static const QString prefix = QStringLiteral(".~lock.");
    const QString name = FittingName(project.fileName(), int(prefix.size()) + 1);
    return QDir(project.absolutePath()).filePath(prefix + name + QLatin1Char('#'));
}

CProjectLock::EResult CProjectLock::Take(const QString& strProjectPath, CLockHolder* pHolder, bool bTakeOver)
{
    const QString path = ResolvedPath(strProjectPath);
    CHeldLocks& held = HeldLocks();
    {
        std::lock_guard<std::mutex> guard(held.mutex);
        auto found = held.byPath.find(path);
        if (found != held.byPath.end()) {
            // Held already: a save since may have put a new file in place.
            LockProjectFile(*found->second.pLock, path);
            if (m_strPath == path)
                return Taken;
        } else {
            auto pLock = std::make_unique<CNativeLock>();
            pLock->strLockPath = LockPathFor(path);
            switch (TakeLockFile(pLock->strLockPath, pHolder, bTakeOver, pLock->nLockFd)) {
            case CFileLock::Taken:
            case CFileLock::NoFile:
                break;
            case CFileLock::Held:
                return HeldByOther;
            case CFileLock::Unknown:
                return HolderUnknown;
            case CFileLock::NotPossible:
                return NotPossible;
            }
            if (!LockProjectFile(*pLock, path)) {
                // Another name of this file is open elsewhere; that name's
                // lock file is the one that tells who.
                if (pHolder) {
                    struct stat st = {};
                    ::stat(Encoded(path).constData(), &st);
                    *pHolder = CLockHolder();
                    pHolder->strUser = UserOf(st.st_uid);
                    pHolder->strHost = QSysInfo::machineHostName();
                    pHolder->strProgram = QStringLiteral("another window");
                }
                return HeldByOther;
            }
            found = held.byPath.emplace(path, CHeldLocks::CEntry{std::move(pLock), 0}).first;
        }
        ++found->second.nUsers;
    }
    Release();
    m_strPath = path;
    return Taken;
}

void CProjectLock::Release()
{
    if (m_strPath.isEmpty())
        return;
    CHeldLocks& held = HeldLocks();
    std::lock_guard<std::mutex> guard(held.mutex);
    const auto found = held.byPath.find(m_strPath);
    if (found != held.byPath.end() && --found->second.nUsers <= 0)
        held.byPath.erase(found);
    m_strPath.clear();
}
