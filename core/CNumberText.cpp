#include "core/CNumberText.h"

#include <charconv>
#include <cstring>
#include <limits>

QByteArray CNumberText::Int(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray CNumberText::Amount(double value)
{
    return Fixed(value, 6);
}

QByteArray CNumberText::Fixed(double value, int decimals)
{
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QByteArray::number(value, 'f', decimals);
    return QByteArray(buf, int(result.ptr - buf));
}

namespace {

// Leading blanks and an optional sign, as the C library reads them; true for "-".
bool SkipBlanksAndSign(const char*& p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p != '+' && *p != '-')
        return false;
    return *p++ == '-';
}

} // namespace

int CNumberText::ToInt(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    const bool negative = SkipBlanksAndSign(p);
    qint64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            value = qint64(std::numeric_limits<int>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    return int(value);
}

int CNumberText::ToInt(QStringView text)
{
    return ToInt(text.toLatin1().constData());
}

double CNumberText::ToDouble(const char* text)
{
    if (!text)
        return 0.0;
    const char* p = text;
    const bool negative = SkipBlanksAndSign(p);
    double value = 0.0;
    // from_chars takes no sign of "+" and no leading blanks; both are handled above.
    const char* end = p + std::strlen(p);
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

double CNumberText::ToDouble(QStringView text)
{
    return ToDouble(text.toLatin1().constData());
}
