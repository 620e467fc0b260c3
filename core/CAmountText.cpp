#include "core/CAmountText.h"

#include "core/Bounds.h"
#include "core/CNumberText.h"
#include "core/CSettings.h"

#include <QRegularExpression>

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// A copied spreadsheet cell or a line of a file brings its line end along.
bool IsLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

} // namespace

std::optional<double> CAmountText::Read(QStringView text, QStringView decimalMark, QStringView thousandsSeparator)
{
    // A long text is refused before it is walked: no amount within the
    // bound needs more characters than this, even with every separator.
    if (text.size() > Bounds::kMaxAmountTextLength)
        return std::nullopt;
    const bool blankSeparator = thousandsSeparator.size() == 1 && IsBlank(thousandsSeparator.front());
    QByteArray number;
    number.reserve(text.size());
    bool digits = false;
    bool mark = false;
    bool signAllowed = true;
    // Blanks around the number are dropped; once the number has begun a
    // blank ends it, and whatever follows refuses it.
    bool ended = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const QStringView rest = text.mid(i);
        // Thousands are grouped before the decimal mark only: a separator
        // after it ("1.234,50" where "," groups) is a number written the
        // other way round, which would otherwise read as 1.2345.
        if (!thousandsSeparator.isEmpty() && rest.startsWith(thousandsSeparator) && digits && !mark && !ended) {
            i += thousandsSeparator.size();
            continue;
        }
        const QChar c = text.at(i++);
        // A line end is a blank around the number, never a separator
        // inside it.
        if (IsLineEnd(c)) {
            if (!number.isEmpty())
                ended = true;
            continue;
        }
        if (IsBlank(c)) {
            if (blankSeparator && digits && !mark && !ended)
                continue;
            if (!number.isEmpty())
                ended = true;
            continue;
        }
        if (ended)
            return std::nullopt;
        if (c >= u'0' && c <= u'9') {
            number += char(c.unicode());
            digits = true;
            signAllowed = false;
        } else if ((c == u'-' || c == u'+') && signAllowed) {
            if (c == u'-')
                number += '-';
            signAllowed = false;
        } else if ((c == u'.' || c == u',' || (decimalMark.size() == 1 && c == decimalMark.front())) && !mark) {
            number += '.';
            mark = true;
            signAllowed = false;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    const double value = CNumberText::ToDouble(number.constData());
    if (!Bounds::IsAmountInBounds(value))
        return std::nullopt;
    // A negative zero reads as zero.
    return value == 0.0 ? 0.0 : value;
}

std::optional<double> CAmountText::Read(QStringView text, const CSettings& settings)
{
    const QString decimal = QString::fromUtf16(settings.decimalSeparator);
    const QString thousands = QString::fromUtf16(settings.thousandSeparator);
    return Read(text, decimal, thousands);
}

bool CAmountText::IsFreeTextInBounds(QStringView text)
{
    static const QRegularExpression plainNumber(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    const QString trimmed = text.trimmed().toString();
    if (!plainNumber.match(trimmed).hasMatch())
        return true;
    QString number = trimmed;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && Bounds::IsAmountInBounds(value);
}
