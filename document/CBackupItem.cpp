#include "document/CBackupItem.h"

namespace {

constexpr int kStampLength = 19;
const char s_backupSuffix[] = ".tovrin.backup";

// The C library's reading of an integer: leading blanks and a sign, then
// digits up to the first other character; no digits read as 0.
int LeadingInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > 0x7fffffff)
            value = 0x7fffffff;
    }
    return int(negative ? -value : value);
}

} // namespace

CBackupItem::CBackupItem(const QString& fileName) : m_fileName(fileName)
{
    ParseFileName();
}

void CBackupItem::ParseFileName()
{
    const QLatin1String suffix(s_backupSuffix);
    if (m_fileName.size() <= suffix.size() || !m_fileName.endsWith(suffix, Qt::CaseSensitive))
        return;
    QString rest = m_fileName.left(m_fileName.size() - suffix.size());
    if (rest.size() > kStampLength) {
        // The character before the stamp separates it from the name and is
        // dropped whatever it is.
        m_projectName = rest.left(rest.size() - kStampLength - 1);
        rest = rest.right(kStampLength);
    }
    if (rest.size() < kStampLength)
        return;
    for (const int position : {2, 5, 10, 13, 16}) {
        const QChar expected = position == 10 ? QLatin1Char('-') : QLatin1Char('.');
        if (rest[position] != expected)
            return;
    }
    m_date = CSimpleDate(LeadingInt(rest.mid(6, 4)), LeadingInt(rest.mid(0, 2)), LeadingInt(rest.mid(3, 2)));
    m_time = CSimpleTime(LeadingInt(rest.mid(11, 2)), LeadingInt(rest.mid(14, 2)), LeadingInt(rest.mid(17, 2)));
    m_bStampRead = true;
}
