#pragma once

#include <QString>

#include <sys/types.h>

// The file-system steps of a save, one virtual call each, so that tests can
// make any of them fail (a full disk, a failed rename) or block. The default
// implementation calls the system directly. Every call returns 0 on success
// or the errno value of the failure; none throws. Calls are made by one
// thread at a time.
class CSaveFileOps
{
public:
    virtual ~CSaveFileOps();

    // Creates a file that must not exist yet, for writing; the umask applies
    // to nMode. Stores the descriptor in nFd.
    virtual int CreateNew(const QString& strPath, mode_t nMode, int& nFd);
    // Gives the open file exactly the permissions nMode.
    virtual int SetMode(int nFd, mode_t nMode);
    // Gives the open file the owner and group (-1 keeps one as it is).
    virtual int SetOwner(int nFd, uid_t nUid, gid_t nGid);
    // Gives the open file an extended attribute with the value.
    virtual int SetAttribute(int nFd, const QByteArray& name, const QByteArray& value);
    // Writes all nSize bytes.
    virtual int Write(int nFd, const char* pData, qint64 nSize);
    // Flushes the file to the disk and closes it; the descriptor is closed
    // even when the flush fails.
    virtual int SyncAndClose(int nFd);
    // Closes a file that is being given up.
    virtual void Abandon(int nFd);
    // Replaces strTo by strFrom in one step (both in one folder).
    virtual int Rename(const QString& strFrom, const QString& strTo);
    // Flushes a folder's entries to the disk, so a rename survives a crash.
    virtual int SyncFolder(const QString& strFolder);
    virtual int Remove(const QString& strPath);
    // Flushes a whole file that is already in place (a copy just made) to
    // the disk.
    virtual int SyncFile(const QString& strPath);

    // A file just copied or moved into place, flushed with the folder that
    // names it, so that a power cut after the return keeps it under its new
    // name: the file first, then the folder. 0 or the first failure.
    int SyncPlaced(const QString& strPath);
};
