#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include "document/projectfile/CFileIdentity.h"

#include <functional>
#include <memory>

#include <sys/stat.h>

class CProjectLock;
class CSaveFileOps;

// The lock a save's replacement moves to the new file: the lock of the
// project file it replaces, as the project file object holds it.
struct CLockHandle
{
    std::shared_ptr<CProjectLock> pLock;
};

// One replacement of a project file, so that the file is the old one or
// the new one, whole, whatever happens: the temporary file is made beside
// the file it replaces and locked at once, filled, given the owner, group,
// extended attributes and mode the old file had, flushed, renamed over the
// old one, and the folder flushed; the lock of the project file moves to
// the new file by the lock that holds it. Until Place succeeds nothing of
// the old file is touched, and the temporary file goes on every way out.
// Just before the rename, with every byte written and the lock held, the
// file in the old one's place is compared with the one this program knows
// there: one another program put there since is never written over.
class CFileReplacement
{
public:
    // Whether the file at the path is another than the one this program
    // knows there (pstrWhen: its time of change).
    using CReplacedBehind = std::function<bool(const QString& strTarget, QString* pstrWhen)>;

    // strProjectPath as the user named it (a link is followed to the file
    // it names); pHandle may be null (nothing holds the file); an empty
    // replacedBehind writes over whatever is there.
    CFileReplacement(const QString& strProjectPath, CSaveFileOps& ops, std::shared_ptr<CLockHandle> pHandle,
                     CReplacedBehind replacedBehind = CReplacedBehind());
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    // Looks at the file to replace and makes the temporary file beside it.
    // Empty, or what failed.
    QString Begin();
    // Appends the bytes to the temporary file: 0 or the errno.
    int Write(const char* pData, qint64 nSize);
    // Gives the new file what the old one had and puts it in the old one's
    // place. Empty, or what failed (the old file then untouched).
    QString Place();
    // Place stopped: another program's file is in the old one's place, last
    // changed at ReplacedWhen.
    bool ReplacedBehind() const { return m_bReplacedBehind; }
    QString ReplacedWhen() const { return m_strReplacedWhen; }
    // The new file as it was written and placed (not valid before).
    CFileStamp Written() const { return m_written; }

    // What the user should know of the replacement made (other names of
    // the old file, an owner or attributes that could not be kept).
    QStringList Notes() const { return m_notes; }
    // The digest of every byte written.
    QByteArray Digest() const { return m_digest.result(); }
    // The file the project path reaches.
    QString TargetPath() const { return m_strTarget; }

private:
    QString m_strProjectPath;
    QString m_strTarget;
    QString m_strFolder;
    CSaveFileOps& m_ops;
    std::shared_ptr<CLockHandle> m_pHandle;
    CReplacedBehind m_replacedBehind;
    bool m_bReplacedBehind = false;
    QString m_strReplacedWhen;
    CFileStamp m_written;
    bool m_bOldExists = false;
    struct stat m_old = {};
    QString m_strTemp;
    int m_nFd = -1;
    // The temporary file opened again and locked, as the project file is.
    int m_nLockFd = -1;
    QStringList m_notes;
    QCryptographicHash m_digest{QCryptographicHash::Sha256};
};
