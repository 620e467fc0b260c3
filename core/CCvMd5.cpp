/*
 * Cuts the text at its first zero character, then to 1020 UTF-16 units, before converting it to
 * UTF-8 and hashing it.
 */
#include "core/CCvMd5.h"

#include <QCryptographicHash>

CCvMd5::CCvMd5() = default;

const QString& CCvMd5::GetHash(const QString& text)
{
    QStringView view(text);
    const qsizetype zero = view.indexOf(QChar(0));
    if (zero >= 0)
        view = view.left(zero);
    const QByteArray utf8 = view.left(1020).toUtf8();
    m_strHash = QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Md5).toHex());
    return m_strHash;
}
