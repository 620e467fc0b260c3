#include "document/projectfile/CFileIdentity.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace {

qint64 ModifiedNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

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
    identity.m_bNoted = true;
    identity.m_strPath = strPath;
    struct stat st;
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return identity;
    identity.m_bExists = true;
    identity.m_nDev = st.st_dev;
    identity.m_nIno = st.st_ino;
    identity.m_nSize = qint64(st.st_size);
    identity.m_nModifiedNs = ModifiedNs(st);
    if (!knownDigest.isEmpty()) {
        std::promise<QByteArray> known;
        known.set_value(knownDigest);
        identity.m_digest = known.get_future().share();
    } else if (bDigestLater) {
        identity.m_digest = BackgroundWork::Start([strPath] { return DigestOf(strPath); }).share();
    } else {
        identity.m_digest = std::async(std::launch::deferred, [strPath] { return DigestOf(strPath); }).share();
    }
    return identity;
}

bool CFileIdentity::ReplacedAt(const QString& strPath, QString* pstrWhen) const
{
    if (!m_bNoted)
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (pstrWhen)
        *pstrWhen = QDateTime::fromSecsSinceEpoch(qint64(st.st_mtim.tv_sec)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // A file where none was when the project was noted was put there by
    // another program.
    if (!m_bExists)
        return true;
    if (st.st_dev != m_nDev || st.st_ino != m_nIno || qint64(st.st_size) != m_nSize)
        return true;
    if (ModifiedNs(st) == m_nModifiedNs)
        return false;
    // Touched (a copy that kept the bytes, a backup tool): the same bytes
    // are the same project.
    const QByteArray noted = m_digest.valid() ? m_digest.get() : QByteArray();
    return noted.isEmpty() || DigestOf(strPath) != noted;
}
