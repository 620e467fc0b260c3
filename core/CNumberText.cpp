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

namespace {

// "%.Nf" of a value below 2^53 with at most nine decimals, worked out in
// whole numbers from the double's exact binary value: every amount stored
// or shown is written so, several times per line of an edit, and the
// library's general conversion costs ten times as much. The same rounding
// as the library: to nearest, an exact half to the even digit. Null where
// the value is outside that range.
const char* FixedOfSmall(double value, int decimals, char* out)
{
    constexpr quint64 kPowers[] = {1,      10,      100,      1000,      10000,
                                   100000, 1000000, 10000000, 100000000, 1000000000};
    if (decimals < 0 || decimals > 9)
        return nullptr;
    // The magnitude as mantissa * 2^exponent, exactly.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int((bits >> 52) & 0x7ff);
    quint64 mantissa = bits & ((quint64(1) << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= quint64(1) << 52;
        exponent = biased - 1075;
    }
    // From 2^53 on (infinities and NaN among them).
    if (exponent > 0)
        return nullptr;
    const quint64 power = kPowers[decimals];
    // Below 2^53 * 10^9 < 2^83.
    unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * power;
    if (exponent < -100) {
        scaled = 0; // less than half of the last decimal
    } else if (exponent < 0) {
        const int shift = -exponent;
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        const unsigned __int128 rest = scaled & ((half << 1) - 1);
        scaled >>= shift;
        if (rest > half || (rest == half && (scaled & 1) != 0))
            ++scaled;
    }
    char* p = out;
    if (bits >> 63)
        *p++ = '-';
    // Whole numbers of 64 bits divide at a small part of the cost.
    quint64 whole = 0;
    quint64 rest = 0;
    if ((scaled >> 64) == 0) {
        whole = quint64(scaled) / power;
        rest = quint64(scaled) % power;
    } else {
        whole = quint64(scaled / power);
        rest = quint64(scaled % power);
    }
    p = std::to_chars(p, p + 24, whole).ptr;
    if (decimals > 0) {
        *p = '.';
        for (int i = decimals; i > 0; --i) {
            p[i] = char('0' + rest % 10);
            rest /= 10;
        }
        p += decimals + 1;
    }
    return p;
}

} // namespace

QByteArray CNumberText::Fixed(double value, int decimals)
{
    char buf[400];
    if (const char* end = FixedOfSmall(value, decimals, buf))
        return QByteArray(buf, int(end - buf));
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
