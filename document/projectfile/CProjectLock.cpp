#include "document/projectfile/CProjectLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The lock of one project file held by this process: the lock file with
// its native lock (none when a folder stands in its place), and the
// project file itself, locked for as long as it is open.
struct CNativeLock
{
    // The mark this program wrote: the lock file, or a mark beside another
    // program's lock file that the user chose to open past.
    QString strLockPath;
    int nLockFd = -1;
    // The mark says the file is being opened (a claim not kept yet).
    bool bOpening = false;
    int nFileFd = -1;
    dev_t nFileDev = 0;
    ino_t nFileIno = 0;
    // The project file's lock is shared with other readers only.
    bool bFileShared = false;

    ~CNativeLock()
    {
        if (nFileFd >= 0)
            ::close(nFileFd);
        if (nLockFd >= 0) {
            // The file goes while it is still locked, so no other program
            // takes a file that is about to vanish; and only while the name
            // is still this program's file: another program's mark is never
            // removed.
            const QByteArray name = QFile::encodeName(strLockPath);
            struct stat named;
            struct stat own;
            if (::lstat(name.constData(), &named) == 0 && ::fstat(nLockFd, &own) == 0 && named.st_dev == own.st_dev &&
                named.st_ino == own.st_ino)
                ::unlink(name.constData());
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

// What tests stand in for the folder's file system (0: the system answers).
std::atomic<int> s_nNoLocksError{0};
std::atomic<int> s_nNoLockFileError{0};
std::atomic<int> s_nReadOnlyLockError{0};

bool OpenForReadingOnly(int nFd)
{
    const int nFlags = ::fcntl(nFd, F_GETFL);
    return nFlags >= 0 && (nFlags & O_ACCMODE) == O_RDONLY;
}

// The lock of the whole file, held by the open file description whatever
// it was opened for: 0 or the errno. A network share may take it as a
// byte-range lock for writing, which a file opened only for reading
// cannot have (EBADF).
int LockWhole(int nFd)
{
    if (const int nError = s_nNoLocksError.load())
        return nError;
    if (const int nError = s_nReadOnlyLockError.load(); nError != 0 && OpenForReadingOnly(nFd))
        return nError;
    return ::flock(nFd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

// A byte-range lock of the whole file, held by the open file description
// (which other programs that honour such locks meet): 0 or the errno.
int LockRange(int nFd, short nType)
{
    if (const int nError = s_nNoLocksError.load())
        return nError;
    struct flock range = {};
    range.l_type = nType;
    range.l_whence = SEEK_SET;
    return ::fcntl(nFd, F_OFD_SETLK, &range) == 0 ? 0 : errno;
}

// Creates a lock file that must not exist yet; -1 with errno on failure.
int CreateLockFile(const QByteArray& name)
{
    if (const int nError = s_nNoLockFileError.load()) {
        errno = ::access(name.constData(), F_OK) == 0 ? EEXIST : nError;
        return -1;
    }
    return ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Removes a lock file: 0 or the errno (none for a file already gone).
int RemoveLockFile(const QByteArray& name)
{
    if (const int nError = s_nNoLockFileError.load())
        return nError;
    return ::unlink(name.constData()) == 0 || errno == ENOENT ? 0 : errno;
}

// What a lock file tells: the holder's process id, program, machine and
// the boot of that machine, one a line (as desktop lock files of this kind
// are written; other programs' files may stop after the machine), and a
// fifth line "opening" while the holder has not opened the file yet.
struct CLockInfo
{
    qint64 nPid = 0;
    QString strProgram;
    QString strHost;
    QByteArray bootId;
    bool bOpening = false;
};

const QByteArray kOpeningLine = QByteArrayLiteral("opening");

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
    info.bootId = lines.value(3).trimmed();
    info.bOpening = lines.value(4).trimmed() == kOpeningLine;
    return info;
}

bool WriteInfo(int nFd, bool bOpening)
{
    const QByteArray info = QByteArray::number(qint64(::getpid())) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
                            '\n' + QSysInfo::bootUniqueId() + '\n' + (bOpening ? kOpeningLine + '\n' : QByteArray());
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
    pHolder->bOpening = info.bOpening;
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

// Whether the process runs this very program file. False when that cannot
// be read (another user's process).
bool RunsThisProgram(qint64 nPid)
{
    const QByteArray exe = "/proc/" + QByteArray::number(nPid) + "/exe";
    struct stat self;
    struct stat other;
    return ::stat("/proc/self/exe", &self) == 0 && ::stat(exe.constData(), &other) == 0 &&
           self.st_dev == other.st_dev && self.st_ino == other.st_ino;
}

enum class CVerdict
{
    Stale,  // the holder is gone: the lock file is taken over
    Held,   // a holder runs
    Unknown // whether the holder runs cannot be told
};

// Whether the holder a lock file names runs, judged by what the file says
// when file locks cannot tell. A process id means something only on the
// machine and boot that wrote it: one from before a reboot, or the first
// process of a container (whose id the machine gives its own first
// process), may belong to any program now. So a running process holds the
// file only when it is this program; a process that has ended on this boot
// held nothing; anything else is for the user. A lock naming this process
// is not held by it (a lock this process holds is found before any file
// is read).
CVerdict JudgeByInfo(const CLockInfo& info)
{
    if (!info.strHost.isEmpty() && info.strHost != QSysInfo::machineHostName())
        return CVerdict::Unknown;
    if (!info.bootId.isEmpty() && info.bootId != QSysInfo::bootUniqueId())
        return CVerdict::Unknown;
    if (info.nPid == qint64(::getpid()) || !ProcessRuns(info.nPid))
        return CVerdict::Stale;
    return RunsThisProgram(info.nPid) ? CVerdict::Held : CVerdict::Unknown;
}

enum class CFileLock
{
    Taken,   // the lock file is this program's, locked in nFd
    NoFile,  // no lock file can be there (a folder stands in its place)
    Held,    // see the holder
    Unknown, // see the holder
    Unguarded,
    NotPossible,
    // The lock file is another program's that may still have the file open,
    // and the user chose to open it all the same: it stays as it is, and
    // this program's mark goes beside it.
    Beside
};

// Makes a new mark of this program at the path, locked and telling who
// holds the file: its descriptor, or -1 with errno.
int MakeMark(const QByteArray& name, bool bOpening)
{
    const int nFd = CreateLockFile(name);
    if (nFd < 0)
        return -1;
    // A folder without file locks still gets the mark, which tells other
    // programs who holds the project.
    if (const int nLockError = LockWhole(nFd); nLockError != 0 && !NoFileLocks(nLockError)) {
        ::close(nFd);
        ::unlink(name.constData());
        errno = nLockError;
        return -1;
    }
    // Whatever the user's umask: the file is there to tell other users'
    // programs who holds the project.
    ::fchmod(nFd, 0644);
    WriteInfo(nFd, bOpening);
    return nFd;
}

// Takes the lock file at the path; nFd receives its descriptor, nError
// the reason of NotPossible.
CFileLock TakeLockFile(const QString& lockPath, CLockHolder* pHolder, bool bTakeOver, bool bOpening, int& nFd,
                       int& nError)
{
    nFd = -1;
    nError = 0;
    const QByteArray name = Encoded(lockPath);
    const auto notPossible = [&nError](int nReason) {
        nError = nReason;
        return CFileLock::NotPossible;
    };
    for (int nTry = 0; nTry < 8; ++nTry) {
        const int nNew = CreateLockFile(name);
        if (nNew >= 0) {
            // A folder without file locks still gets the lock file, which
            // tells other programs who holds the project.
            if (const int nLockError = LockWhole(nNew); nLockError != 0 && !NoFileLocks(nLockError)) {
                ::close(nNew);
                continue;
            }
            // Whatever the user's umask: the file is there to tell other
            // users' programs who holds the project.
            ::fchmod(nNew, 0644);
            WriteInfo(nNew, bOpening);
            nFd = nNew;
            return CFileLock::Taken;
        }
        if (errno != EEXIST)
            return notPossible(errno);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            return notPossible(errno);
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
            // A lock file this user cannot read: its holder cannot be told,
            // only the user it belongs to.
            FillHolder(pHolder, CLockInfo(), st);
            if (pHolder)
                pHolder->bUnreadable = true;
            return bTakeOver ? CFileLock::Beside : CFileLock::Unknown;
        }
        const CLockInfo info = ReadInfo(nOld);
        FillHolder(pHolder, info, st);
        CVerdict verdict;
        const int nLockError = LockWhole(nOld);
        const bool bNoFileLocks = nLockError != 0 && NoFileLocks(nLockError);
        if (nLockError == 0) {
            // No process on this machine holds it. Another machine's holder
            // may not show in a network folder's locks.
            const bool bOtherHost = !info.strHost.isEmpty() && info.strHost != QSysInfo::machineHostName();
            verdict = bOtherHost ? CVerdict::Unknown : CVerdict::Stale;
        } else if (nLockError == EWOULDBLOCK) {
            verdict = CVerdict::Held;
        } else if (NoFileLocks(nLockError)) {
            verdict = JudgeByInfo(info);
        } else {
            ::close(nOld);
            return notPossible(nLockError);
        }
        if (verdict == CVerdict::Held) {
            ::close(nOld);
            return CFileLock::Held;
        }
        // A holder that may still run keeps its mark, whatever the user
        // answered: removed, the next program would meet no mark while that
        // one still works.
        if (verdict == CVerdict::Unknown) {
            ::close(nOld);
            return bTakeOver ? CFileLock::Beside : CFileLock::Unknown;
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
        const bool bOwn = bWritable && held.st_uid == ::geteuid() && (held.st_mode & S_IWUSR);
        if (bOwn && WriteInfo(nOld, bOpening)) {
            nFd = nOld;
            return CFileLock::Taken;
        }
        // Without file locks a program that met this file before and could
        // not replace it works on unmarked (in a shared folder where each
        // user removes only their own files): nothing tells of it, so the
        // user decides, whoever may remove the file.
        if (bNoFileLocks && !bOwn) {
            ::close(nOld);
            return bTakeOver ? CFileLock::Beside : CFileLock::Unguarded;
        }
        const int nRemoveError = RemoveLockFile(name);
        ::close(nOld);
        if (nRemoveError != 0)
            return notPossible(nRemoveError);
    }
    return notPossible(EAGAIN);
}

// Locks an open project file for this program alone: a byte-range lock of
// the whole file, which programs that honour those meet, and a lock of the
// whole file that is exclusive whatever the file was opened for (the
// byte-range lock of a file opened only for reading is shared: two
// programs of a user who may only read the file would both get in). 0,
// EAGAIN when another program holds it, or another error, which leaves the
// file unlocked (a file system without locks). pbShared tells a lock that
// only the shared byte-range lock holds: the exclusive one needs a file
// opened for writing there.
int LockOpenFile(int nFd, bool bWritable, bool* pbShared = nullptr)
{
    const int nWholeError = LockWhole(nFd);
    if (nWholeError == EWOULDBLOCK)
        return EAGAIN;
    const int nRangeError = LockRange(nFd, bWritable ? F_WRLCK : F_RDLCK);
    if (pbShared)
        *pbShared = nRangeError == 0 && nWholeError != 0 && !bWritable;
    return nRangeError == EACCES ? EAGAIN : nRangeError;
}

// Makes the open file the project file the lock holds; the file held
// before (which a save or a rename has replaced) is let go.
void HoldFile(CNativeLock& lock, int nFd, const struct stat& st, bool bShared = false)
{
    if (lock.nFileFd >= 0 && lock.nFileFd != nFd)
        ::close(lock.nFileFd);
    lock.nFileFd = nFd;
    lock.nFileDev = st.st_dev;
    lock.nFileIno = st.st_ino;
    lock.bFileShared = bShared;
}

// Another lock of this program that holds the same file under another name
// (a rename gave it the new one).
CNativeLock* HolderInThisProgram(CHeldLocks& held, const CNativeLock& lock, const struct stat& st)
{
    for (auto& [path, entry] : held.byPath) {
        CNativeLock* pOther = entry.pLock.get();
        if (pOther != &lock && pOther->nFileFd >= 0 && pOther->nFileDev == st.st_dev && pOther->nFileIno == st.st_ino)
            return pOther;
    }
    return nullptr;
}

// Locks the project file itself (its open file description), so that a
// program that reaches it under another name meets the lock. False only
// when another program holds it; a file that is missing or gives no locks
// is left unlocked. Called with the held locks' mutex taken.
bool LockProjectFile(CHeldLocks& held, CNativeLock& lock, const QString& path)
{
    const QByteArray name = Encoded(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    if (lock.nFileFd >= 0 && lock.nFileDev == st.st_dev && lock.nFileIno == st.st_ino)
        return true;
    bool bWritable = true;
    int nFd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (nFd < 0) {
        bWritable = false;
        nFd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (nFd < 0)
        return true;
    bool bShared = false;
    const int nError = LockOpenFile(nFd, bWritable, &bShared);
    if (nError != 0) {
        ::close(nFd);
        if (nError != EAGAIN)
            return true;
        // This program holds the file under the name it had: the new name
        // shares that lock (the same open file description), which stays
        // as long as either holds it.
        CNativeLock* pOther = HolderInThisProgram(held, lock, st);
        if (!pOther)
            return false;
        const int nShared = ::fcntl(pOther->nFileFd, F_DUPFD_CLOEXEC, 0);
        if (nShared < 0)
            return false;
        HoldFile(lock, nShared, st, pOther->bFileShared);
        return true;
    }
    HoldFile(lock, nFd, st, bShared);
    return true;
}

// The process on this machine that holds a lock of the file (as the
// system's list of locks shows it), 0 when none shows: one on another
// machine, or a lock of an open file description alone.
qint64 LockingProcess(const struct stat& st)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wanted = QByteArray::number(::major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(::minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(quint64(st.st_ino));
    // A line: "1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF";
    // lines of programs that wait for a lock carry "->".
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.value(1) == "->" || fields.at(5) != wanted)
            continue;
        if (const qint64 nPid = fields.at(4).toLongLong(); nPid > 0)
            return nPid;
    }
    return 0;
}

// The user a process runs as (its effective id), from the system's view of
// it; -1 when it cannot be read.
qint64 UserOfProcess(qint64 nPid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(nPid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            bool bOk = false;
            const qint64 nUid = ids.value(1).toLongLong(&bOk);
            return bOk ? nUid : -1;
        }
    }
    return -1;
}

// Who holds the project file that another program has locked, when its
// lock file does not tell (the file reached by another name, no lock file
// made): the program that holds the lock and its user as the system shows
// them, or else what the lock file beside the file says. Never the file's
// owner: the holder is whoever runs the program.
void FillHolderOfFile(CLockHolder* pHolder, const QString& path)
{
    if (!pHolder)
        return;
    *pHolder = CLockHolder();
    struct stat st = {};
    if (::stat(Encoded(path).constData(), &st) != 0)
        return;
    pHolder->strLockPath = CProjectLock::LockPathFor(path);
    CLockInfo info;
    struct stat lockSt = {};
    const QByteArray lockName = Encoded(pHolder->strLockPath);
    if (const int nFd = ::open(lockName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); nFd >= 0) {
        info = ReadInfo(nFd);
        ::fstat(nFd, &lockSt);
        ::close(nFd);
    }
    if (const qint64 nPid = LockingProcess(st)) {
        const qint64 nUid = UserOfProcess(nPid);
        pHolder->strUser = nUid >= 0 ? UserOf(uid_t(nUid)) : QString();
        pHolder->strHost = QSysInfo::machineHostName();
        // The program as the holder started it (its command line may be
        // read by every user).
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(nPid));
        pHolder->strProgram =
            info.nPid == nPid ? info.strProgram
            : command.open(QIODevice::ReadOnly)
                ? QFileInfo(QFile::decodeName(command.readAll().split('\0').value(0))).fileName()
                : QString();
        if (info.nPid == nPid) {
            pHolder->strSince =
                QDateTime::fromSecsSinceEpoch(qint64(lockSt.st_mtime)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            pHolder->bOpening = info.bOpening;
        }
        return;
    }
    if (info.nPid > 0) {
        FillHolder(pHolder, info, lockSt);
        pHolder->strLockPath = CProjectLock::LockPathFor(path);
    }
}

// Limit on the bytes of one name in a folder.
constexpr int kNameMax = NAME_MAX;

// A mark beside the lock file: its stem, "+" and 16 hexadecimal digits.
constexpr int kBesideSuffixBytes = 17;

// Whether the holder of a mark beside the lock file runs; a mark whose
// holder has ended on this boot of this machine is removed (it holds
// nothing), and the holder of any other is filled in.
CVerdict JudgeMark(const QString& markPath, CLockHolder* pHolder)
{
    const QByteArray name = Encoded(markPath);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return CVerdict::Stale;
    int nFd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0)
        nFd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0) {
        if (errno == ENOENT)
            return CVerdict::Stale;
        FillHolder(pHolder, CLockInfo(), st);
        if (pHolder)
            pHolder->bUnreadable = true;
        return CVerdict::Unknown;
    }
    const CLockInfo info = ReadInfo(nFd);
    const int nLockError = LockWhole(nFd);
    CVerdict verdict = CVerdict::Unknown;
    if (nLockError == 0)
        verdict = !info.strHost.isEmpty() && info.strHost != QSysInfo::machineHostName() ? CVerdict::Unknown
                                                                                         : CVerdict::Stale;
    else if (nLockError == EWOULDBLOCK)
        verdict = CVerdict::Held;
    else if (NoFileLocks(nLockError))
        verdict = JudgeByInfo(info);
    if (verdict == CVerdict::Stale)
        RemoveLockFile(name);
    else
        FillHolder(pHolder, info, st);
    ::close(nFd);
    return verdict;
}

// The marks beside the project's lock file, of programs that opened the
// file past a question: the strongest of them (a holder that runs, then
// one that may run), with its holder; Stale when none holds the file.
CVerdict JudgeBesideMarks(const QString& projectPath, CLockHolder* pHolder)
{
    const QString stem = CProjectLock::BesideMarkStem(projectPath);
    const QFileInfo stemInfo(stem);
    const QString stemName = stemInfo.fileName();
    const QDir folder(stemInfo.absolutePath());
    CVerdict strongest = CVerdict::Stale;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : names) {
        if (entry.size() != stemName.size() + kBesideSuffixBytes || !entry.startsWith(stemName) ||
            entry.at(stemName.size()) != QLatin1Char('+'))
            continue;
        CLockHolder holder;
        holder.strLockPath = folder.filePath(entry);
        const CVerdict verdict = JudgeMark(holder.strLockPath, &holder);
        if (verdict == CVerdict::Stale || (strongest == CVerdict::Held))
            continue;
        strongest = verdict;
        if (pHolder)
            *pHolder = holder;
    }
    return strongest;
}

} // namespace

QString CProjectLock::BesideMarkStem(const QString& strProjectPath)
{
    const QFileInfo project(ResolvedPath(strProjectPath));
    static const QString prefix = QStringLiteral(".~lock.");
    const QString name = FittingName(project.fileName(), int(prefix.size()) + 1 + kBesideSuffixBytes);
    return QDir(project.absolutePath()).filePath(prefix + name + QLatin1Char('#'));
}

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

CProjectLock::EResult CProjectLock::Take(const QString& strProjectPath, CLockHolder* pHolder, bool bTakeOver,
                                         bool bOpening)
{
    const QString path = ResolvedPath(strProjectPath);
    CHeldLocks& held = HeldLocks();
    QString strReason;
    {
        std::lock_guard<std::mutex> guard(held.mutex);
        auto found = held.byPath.find(path);
        if (found != held.byPath.end()) {
            // Held already: a rename since may have brought the file here.
            LockProjectFile(held, *found->second.pLock, path);
            if (m_strPath == path)
                return Taken;
        } else {
            auto pLock = std::make_unique<CNativeLock>();
            pLock->strLockPath = LockPathFor(path);
            // The project file's own lock first: while another program
            // holds the file, its lock file stays as it is (a lock file
            // this user cannot read is never removed from under a holder).
            if (!LockProjectFile(held, *pLock, path)) {
                FillHolderOfFile(pHolder, path);
                return HeldByOther;
            }
            // A program that opened the file past a question left its mark
            // beside the lock file: while it may run, every further program
            // is asked too, whoever wrote the lock file.
            switch (JudgeBesideMarks(path, pHolder)) {
            case CVerdict::Held:
                return HeldByOther;
            case CVerdict::Unknown:
                if (!bTakeOver)
                    return HolderUnknown;
                break;
            case CVerdict::Stale:
                break;
            }
            int nError = 0;
            if (pHolder) {
                *pHolder = CLockHolder();
                pHolder->strLockPath = pLock->strLockPath;
            }
            pLock->bOpening = bOpening;
            switch (TakeLockFile(pLock->strLockPath, pHolder, bTakeOver, bOpening, pLock->nLockFd, nError)) {
            case CFileLock::Taken:
            case CFileLock::NoFile:
                break;
            case CFileLock::Beside: {
                const QString mark = BesideMarkStem(path) + QLatin1Char('+') +
                                     QString::number(quint64(QRandomGenerator::global()->generate64()), 16)
                                         .rightJustified(kBesideSuffixBytes - 1, QLatin1Char('0'));
                pLock->nLockFd = MakeMark(Encoded(mark), bOpening);
                if (pLock->nLockFd >= 0)
                    pLock->strLockPath = mark;
                else
                    strReason = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            case CFileLock::Held:
                return HeldByOther;
            case CFileLock::Unknown:
                return HolderUnknown;
            case CFileLock::Unguarded:
                return Unguarded;
            case CFileLock::NotPossible:
                // Said to the caller; the project file's own lock still
                // keeps out a program that meets it.
                strReason = QString::fromLocal8Bit(std::strerror(nError));
                break;
            }
            found = held.byPath.emplace(path, CHeldLocks::CEntry{std::move(pLock), 0}).first;
        }
        ++found->second.nUsers;
    }
    Release();
    m_strPath = path;
    m_strReason = strReason;
    return strReason.isEmpty() ? Taken : NotPossible;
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

void CProjectLock::MarkOpen()
{
    CHeldLocks& held = HeldLocks();
    std::lock_guard<std::mutex> guard(held.mutex);
    const auto found = held.byPath.find(m_strPath);
    if (found == held.byPath.end() || !found->second.pLock->bOpening)
        return;
    CNativeLock& lock = *found->second.pLock;
    lock.bOpening = false;
    if (lock.nLockFd >= 0)
        WriteInfo(lock.nLockFd, false);
}

bool CProjectLock::FileLocked() const
{
    CHeldLocks& held = HeldLocks();
    std::lock_guard<std::mutex> guard(held.mutex);
    const auto found = held.byPath.find(m_strPath);
    return found != held.byPath.end() && found->second.pLock->nFileFd >= 0;
}

bool CProjectLock::FileLockShared() const
{
    CHeldLocks& held = HeldLocks();
    std::lock_guard<std::mutex> guard(held.mutex);
    const auto found = held.byPath.find(m_strPath);
    return found != held.byPath.end() && found->second.pLock->nFileFd >= 0 && found->second.pLock->bFileShared;
}

void CProjectLock::SetFolderFaults(int nNoLocksError, int nNoLockFileError, int nReadOnlyLockError)
{
    s_nNoLocksError = nNoLocksError;
    s_nNoLockFileError = nNoLockFileError;
    s_nReadOnlyLockError = nReadOnlyLockError;
}

bool CProjectLock::LockReplacement(int nFd)
{
    return LockOpenFile(nFd, true) != EAGAIN;
}

bool CProjectLock::Adopt(int nFd, const QString& strResolvedPath)
{
    struct stat st;
    if (nFd < 0 || m_strPath.isEmpty() || m_strPath != strResolvedPath || ::fstat(nFd, &st) != 0)
        return false;
    CHeldLocks& held = HeldLocks();
    std::lock_guard<std::mutex> guard(held.mutex);
    const auto found = held.byPath.find(m_strPath);
    if (found == held.byPath.end())
        return false;
    HoldFile(*found->second.pLock, nFd, st);
    return true;
}
