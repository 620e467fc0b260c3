/*
 * Tells whether the file at a path is still the one noted earlier. Of notes a file from its path,
 * Written from a stamp and digest the caller already has, and ReplacedAt compares the file now
 * there with that note. The cheap stamp is compared first; contents are hashed only when the
 * modification time alone differs.
 */
#include "document/projectfile/CFileIdentity.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace {

qint64 ModifiedNs(const struct stat& st)
{
    // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

CFileStamp StampOf(const struct stat& st)
{
    CFileStamp stamp;
    stamp.bValid = true;
    stamp.nDev = st.st_dev;
    stamp.nIno = st.st_ino;
    stamp.nSize = qint64(st.st_size);
    stamp.nModifiedNs = ModifiedNs(st);
    return stamp;
}

std::shared_future<QByteArray> Known(const QByteArray& digest)
{
    // Wraps a digest already at hand in a ready future, so ReplacedAt reads it like a calculated
    // one.
    std::promise<QByteArray> known;
    known.set_value(digest);
    return known.get_future().share();
}

} // namespace

CFileStamp CFileStamp::OfOpen(int nFd)
{
    struct stat st;
    // Asks the descriptor, not a path, so the stamp describes the open file even if its name now
    // leads to another.
    if (nFd < 0 || ::fstat(nFd, &st) != 0 || !S_ISREG(st.st_mode))
        return CFileStamp();
    return StampOf(st);
}

QByteArray CFileIdentity::DigestOf(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result() : QByteArray();
}

CFileIdentity CFileIdentity::Of(const QString& strPath, bool bDigestLater, const QByteArray& knownDigest)
{
    CFileIdentity identity;
    // Set before the file is looked up: a missing file is noted too, with an invalid stamp.
    identity.m_bNoted = true;
    identity.m_strPath = strPath;
    struct stat st;
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return identity;
    identity.m_stamp = StampOf(st);
    // A digest passed in wins over bDigestLater, and the file is not read.
    if (!knownDigest.isEmpty()) {
        identity.m_digest = Known(knownDigest);
    } else if (bDigestLater) {
        identity.m_digest = BackgroundWork::Start([strPath] { return DigestOf(strPath); }).share();
    } else {
        identity.m_digest = std::async(std::launch::deferred, [strPath] { return DigestOf(strPath); }).share();
    }
    return identity;
}

CFileIdentity CFileIdentity::Written(const QString& strPath, const CFileStamp& stamp, const QByteArray& digest)
{
    CFileIdentity identity;
    identity.m_bNoted = true;
    identity.m_strPath = strPath;
    identity.m_stamp = stamp;
    if (stamp.bValid && !digest.isEmpty())
        identity.m_digest = Known(digest);
    return identity;
}

bool CFileIdentity::ReplacedAt(const QString& strPath, QString* pstrWhen) const
{
    if (!m_bNoted)
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Filled in before the comparison, so the caller may get a time even when the answer is false.
    if (pstrWhen)
        *pstrWhen = QDateTime::fromSecsSinceEpoch(qint64(st.st_mtim.tv_sec)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // A file where none was when the project was noted was put there by
    // another program.
    if (!m_stamp.bValid)
        return true;
    if (st.st_dev != m_stamp.nDev || st.st_ino != m_stamp.nIno || qint64(st.st_size) != m_stamp.nSize)
        return true;
    if (ModifiedNs(st) == m_stamp.nModifiedNs)
        return false;
    // Touched (a copy that kept the bytes, a backup tool): the same bytes
    // are the same project.
    const QByteArray noted = m_digest.valid() ? m_digest.get() : QByteArray();
    // Without a noted digest sameness cannot be shown, so the file counts as replaced; so does one
    // that cannot be read now, whose digest is empty.
    return noted.isEmpty() || DigestOf(strPath) != noted;
}
