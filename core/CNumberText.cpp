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

namespace {

// The Latin-1 form of a short text on the stack, as QString::toLatin1 gives
// it (a character beyond Latin-1 becomes "?"); longer texts go the long way.
template <typename Read> auto ReadLatin1(QStringView text, Read read)
{
    char buffer[64];
    if (text.size() >= qsizetype(sizeof(buffer)))
        return read(text.toLatin1().constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        buffer[i] = ch < 256 ? char(ch) : '?';
    }
    buffer[text.size()] = '\0';
    return read(static_cast<const char*>(buffer));
}

} // namespace

int CNumberText::ToInt(QStringView text)
{
    return ReadLatin1(text, [](const char* latin1) { return ToInt(latin1); });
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
    return ReadLatin1(text, [](const char* latin1) { return ToDouble(latin1); });
}
