#pragma once

#include "core/BackgroundWork.h"

#include <QByteArray>
#include <QString>

#include <future>

#include <sys/types.h>

// Which file a project path held, and with what content, when this program
// last read or wrote it: the device, the file number, the size, the time of
// the last change and a digest of the whole file. Taken at an open and after
// each save and compared before the next save, so that a file another
// program put in its place (a sync client, a second program in a folder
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
    bool m_bExists = false;
    QString m_strPath;
    dev_t m_nDev = 0;
    ino_t m_nIno = 0;
    qint64 m_nSize = 0;
    qint64 m_nModifiedNs = 0;
    BackgroundWork::CResult<std::shared_future<QByteArray>> m_digest;
};
