#pragma once

#include <QString>

// Who holds a project file open, as its lock file tells.
struct CLockHolder
{
    QString strUser;
    QString strHost;
    QString strProgram;
};

// The lock a program holds on the project file it has open: a hidden lock
// file beside it (".~lock.<file name>#"), as desktop programs keep one, so
// that a second window (another running instance of this program, or any
// other program that honours the file) does not open the same file and save
// over the first one's work. The holder's process keeps a native lock on the
// file while it lives: a lock file left by a process that has ended is stale
// and is taken over. Within one process the lock is shared.
class CProjectLock
{
public:
    enum EResult
    {
        Taken,       // this program holds the file now
        HeldByOther, // another running program holds it (see the holder)
        NotPossible  // no lock file can be made there (a read-only folder)
    };

    CProjectLock();
    ~CProjectLock();
    CProjectLock(const CProjectLock&) = delete;
    CProjectLock& operator=(const CProjectLock&) = delete;

    static QString LockPathFor(const QString& strProjectPath);

    // Takes the lock of the project file; with HeldByOther the holder says
    // who has it. A lock held before (of another file) is kept until the
    // new one is taken, then released.
    EResult Take(const QString& strProjectPath, CLockHolder* pHolder = nullptr);
    // Gives the lock up; its file goes.
    void Release();
    // The project file whose lock is held; empty when none is.
    QString HeldPath() const { return m_strPath; }

private:
    QString m_strPath;
};
