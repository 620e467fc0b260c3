#include "core/CUtilFuncs.h"

#include "core/CBase64Tool.h"

namespace {

void AppendByte(QString& out, unsigned b)
{
    static const char digits[] = "0123456789ABCDEF";
    out += QLatin1Char('=');
    out += QLatin1Char(digits[(b >> 4) & 0xF]);
    out += QLatin1Char(digits[b & 0xF]);
}

// Only "1"-"9" and upper-case "A"-"F" count; "0" and everything else is 0.
// Stored texts were written under this rule, so it must not be widened.
unsigned HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'1' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return 0;
}

unsigned ByteAt(const QString& s, qsizetype i)
{
    return HexValue(s.at(i)) * 16 + HexValue(s.at(i + 1));
}

// The text ends at its first zero unit, as the stored forms were made from
// zero-terminated strings.
QStringView UpToZero(const QString& text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? QStringView(text) : QStringView(text).left(zero);
}

} // namespace

QString CUtilFuncs::EncodeEscapedUtf8(const QString& text)
{
    QString out;
    const QStringView view = UpToZero(text);
    out.reserve(view.size());
    for (const QChar ch : view) {
        const unsigned c = ch.unicode();
        if (c == 0x3D) {
            AppendByte(out, 0x3D);
        } else if (c < 0x80) {
            out += ch;
        } else if (c < 0x800) {
            AppendByte(out, 0xC0 + (c >> 6));
            AppendByte(out, 0x80 + (c & 0x3F));
        } else {
            AppendByte(out, 0xE0 + (c >> 12));
            AppendByte(out, 0x80 + ((c >> 6) & 0x3F));
            AppendByte(out, 0x80 + (c & 0x3F));
        }
    }
    return out;
}

QString CUtilFuncs::DecodeEscapedUtf8(const QString& text)
{
    const QString s = UpToZero(text).toString();
    const qsizetype n = s.size();
    QString out;
    out.reserve(n);

    // Lead bytes of the multi-byte forms: the smallest lead, its payload mask
    // base, and how many continuation bytes follow.
    struct Form
    {
        unsigned lowLead, highLead, continuation;
    };
    static const Form forms[] = {{0xC0, 0xDF, 1}, {0xE0, 0xEF, 2}, {0xF0, 0xF7, 3}, {0xF8, 0xFB, 4}, {0xFC, 0xFD, 5}};

    qsizetype i = 0;
    while (i < n) {
        if (s.at(i) != QLatin1Char('=')) {
            out += s.at(i);
            ++i;
            continue;
        }
        if (i >= n - 2)
            break;
        const unsigned b = ByteAt(s, i + 1);
        if (b < 0x7F) {
            // A zero byte never comes from the encoder; dropping it keeps the
            // result a proper text.
            if (b != 0)
                out += QChar(char16_t(b));
            i += 3;
            continue;
        }
        const Form* form = nullptr;
        for (const Form& f : forms)
            if (b >= f.lowLead && b <= f.highLead)
                form = &f;
        if (!form) {
            // Not a lead byte: only the "=" goes; its digits pass through.
            ++i;
            continue;
        }
        const qsizetype groupEnd = 3 * qsizetype(form->continuation) + 2;
        if (i >= n - groupEnd)
            break;
        quint32 value = b - form->lowLead;
        for (unsigned k = 1; k <= form->continuation; ++k)
            value = value * 64 + (ByteAt(s, i + 3 * k + 1) - 0x80);
        // Values beyond 16 bits only come from forms the encoder never writes;
        // they are kept to their low 16 bits.
        const char16_t unit = char16_t(value & 0xFFFF);
        if (unit != 0)
            out += QChar(unit);
        i += 3 * (qsizetype(form->continuation) + 1);
    }
    return out;
}

QString CUtilFuncs::AnsiToWide(QByteArray text)
{
    return QString::fromUtf8(text);
}

QByteArray CUtilFuncs::WideToAnsi(QString text)
{
    return text.toUtf8();
}

QString CUtilFuncs::EncodeBase64(const QString& text)
{
    const QByteArray bytes = WideToAnsi(text);
    CBase64Tool tool;
    tool.EncodeString(bytes.constData());
    return AnsiToWide(QByteArray(tool.GetEncoded(), tool.GetEncodedLength()));
}
