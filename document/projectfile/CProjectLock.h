#pragma once

#include <QString>

// Who holds a project file open, as its lock file tells.
struct CLockHolder
{
    QString strUser;
    QString strHost;
    QString strProgram;
    // When the holder took the file, as the lock file's time tells.
    QString strSince;
    // The lock file that marks the file as held, and whether this user may
    // read it (when not, only its owner is known: strUser).
    QString strLockPath;
    bool bUnreadable = false;
    // The holder is opening the file and has not opened it yet (it may
    // still be asking for the password or a question).
    bool bOpening = false;
};

// The lock a program holds on the project file it has open, so that a
// second window (another running instance of this program, or any other
// program that honours the file) does not open the same file and save over
// the first one's work. The lock belongs to the file, whatever name reaches
// it: a symbolic link is followed to the file it names, the hidden lock file
// (".~lock.<file name>#") lies beside that file, and the file itself carries
// a lock of the open file description while the project is open, which a
// second program that reaches it through a hard link meets too.
//
// The holder's process keeps a native lock on the lock file while it lives:
// a lock file that no process has locked on this machine is stale and is
// taken over, even when it names this very process (a sandbox starts the
// program with the same small id every time). Where the folder gives no
// file locks (a network share), the holder counts as running only when the
// process the file names is this program on this boot of this machine; a
// holder that cannot be shown to run (another machine, another boot, a
// process id another program uses now, a lock file this user cannot read)
// is reported for the user to decide. A program that opens the file past
// that question leaves the lock file as it is (its holder may still work)
// and puts its own mark beside it, so that while either runs every further
// program is asked, and each removes only its own mark. A mark says
// "opening" while the program that wrote it has not opened the file yet. A
// lock file that is no file (a folder) counts as none. The project file's
// own lock is exclusive for a file this user may only read, too, and it is
// taken when no lock file can be made; it follows the file that holds the
// project when a save replaces it. Within one process the lock is shared.
class CProjectLock
{
public:
    enum EResult
    {
        Taken,        // this program holds the file now
        HeldByOther,  // another running program holds it (see the holder)
        NotPossible,  // no lock file can be made there (a read-only folder, another
                      // user's stale one in a shared folder): the project file
                      // itself is locked all the same (see Reason)
        HolderUnknown, // marked as held by a program that cannot be shown to run
        Unguarded      // a folder without file locks holds a lock file of a program
                       // that has ended, which this program may not make its own:
                       // a program that met it before may have the file open
                       // unmarked, and nothing would keep another one out
    };

    CProjectLock();
    ~CProjectLock();
    CProjectLock(const CProjectLock&) = delete;
    CProjectLock& operator=(const CProjectLock&) = delete;

    // The file a path reaches: symbolic links followed (to a file that need
    // not exist yet) and the folder in its canonical form.
    static QString ResolvedPath(const QString& strProjectPath);
    static QString LockPathFor(const QString& strProjectPath);
    // Where a program that opened the file past a question about another
    // program's lock file puts its own mark: this stem, "+" and 16
    // hexadecimal digits, beside that lock file, which stays as it is.
    static QString BesideMarkStem(const QString& strProjectPath);
    // The file name, shortened when needed so that it fits the system's
    // limit on one name with nAddedBytes more: a leading part of it and a
    // digest of the whole, so that names stay apart.
    static QString FittingName(const QString& strFileName, int nAddedBytes);

    // Takes the lock of the project file; with HeldByOther or HolderUnknown
    // the holder says who has it. bTakeOver takes a lock whose holder cannot
    // be shown to run (the user chose to open anyway): its lock file stays,
    // and this program's mark goes beside it. bOpening marks the file as
    // being opened until MarkOpen. A lock held before (of another file) is
    // kept until the new one is taken, then released.
    EResult Take(const QString& strProjectPath, CLockHolder* pHolder = nullptr, bool bTakeOver = false,
                 bool bOpening = false);
    // The file taken as being opened is open now: its mark says so.
    void MarkOpen();
    // Gives the lock up; its file goes.
    void Release();
    // Makes the open file (a save's new file, now under the resolved path
    // of the file this lock holds, and locked with LockReplacement) the
    // project file held; false, the file left to the caller, when this
    // lock holds another file or none.
    bool Adopt(int nFd, const QString& strResolvedPath);
    // Locks a save's new file as a project file is locked, before it takes
    // the project's name; false when another program holds it.
    static bool LockReplacement(int nFd);
    // The project file whose lock is held (resolved); empty when none is.
    QString HeldPath() const { return m_strPath; }
    // Why the last Take gave NotPossible.
    QString Reason() const { return m_strReason; }
    // Whether the project file itself is locked against other programs
    // (false: the folder gives no file locks, or the file is not there yet),
    // and whether only shared: a folder that locks a file only for those
    // who may write it (a network share) leaves a user who may only read it
    // a lock that a second such program shares.
    bool FileLocked() const;
    bool FileLockShared() const;

    // For tests: errors that stand in for the folder's file system, 0 for
    // none. nNoLocksError fails every file lock (a network share without
    // file locks); nNoLockFileError fails every lock file that would be made
    // or removed (another user's stale one in a shared folder);
    // nReadOnlyLockError fails the exclusive lock of a file opened only for
    // reading (a network share that locks files only for writers).
    static void SetFolderFaults(int nNoLocksError, int nNoLockFileError, int nReadOnlyLockError = 0);

private:
    QString m_strPath;
    QString m_strReason;
};
