#pragma once

#include "core/BackgroundWork.h"

#include <QByteArray>
#include <QString>

#include <future>

#include <sys/types.h>

// The device, file number, size and time of the last change of one file,
// as the system shows them.
struct CFileStamp
{
    bool bValid = false;
    dev_t nDev = 0;
    ino_t nIno = 0;
    qint64 nSize = 0;
    qint64 nModifiedNs = 0;

    static CFileStamp OfOpen(int nFd);
};

// Which file a project path held, and with what content, when this program
// last read or wrote it: the device, the file number, the size, the time of
// the last change and a digest of the whole file. Taken before an open reads
// the file and from the file each save wrote, and compared by the save's
// replacement just before it puts the new file in place, so that a file
// another program put there (a sync client, a second program in a folder
// without file locks) is said before it is written over.
class CFileIdentity
{
public:
    // Nothing noted: every file compares as the same.
    CFileIdentity() = default;

    // The file at the path now. With bDigestLater the digest is read on a
    // thread of its own (an open does not wait for it); bytes already known
    // (a save that wrote them) are given as the digest.
    static CFileIdentity Of(const QString& strPath, bool bDigestLater = false,
                            const QByteArray& knownDigest = QByteArray());
    // The file a save wrote, now at the path: its stamp as the save's own
    // descriptor showed it, never what the path holds afterwards (another
    // program may have put its file there in the meantime).
    static CFileIdentity Written(const QString& strPath, const CFileStamp& stamp, const QByteArray& digest);
    // The digest of the whole file (empty when it cannot be read).
    static QByteArray DigestOf(const QString& strPath);

    bool IsNoted() const { return m_bNoted; }
    const QString& Path() const { return m_strPath; }

    // Whether the file at the path is another one or holds other bytes than
    // the one noted; a file whose time alone changed is compared by its
    // digest. A file that is gone now holds nothing to lose. strWhen gets
    // the time the file there was last changed.
    bool ReplacedAt(const QString& strPath, QString* pstrWhen = nullptr) const;

private:
    bool m_bNoted = false;
    QString m_strPath;
    // Not valid: no file was there.
    CFileStamp m_stamp;
    BackgroundWork::CResult<std::shared_future<QByteArray>> m_digest;
};
