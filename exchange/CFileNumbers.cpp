/*
 * Reads amounts whose decimal mark is not known beforehand. Every number of the file should go
 * through Observe first, where the clear ones vote for "." or ","; Add merges the votes of
 * separately scanned parts. Read then takes a number's own evidence first and falls back on the
 * majority. Both rely on Split to strip signs and currency.
 */
#include "exchange/CFileNumbers.h"

#include <limits>

namespace {

bool IsMark(QChar c)
{
    return c == u'.' || c == u',';
}

bool IsGrouping(QChar c)
{
    // Blank, apostrophe, no-break space and narrow no-break space can only group digits, so they
    // never vote.
    return c == u' ' || c == u'\'' || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool IsDigit(QChar c)
{
    // Limited to ASCII because Read narrows each digit to a char; QChar::isDigit would let in
    // digits of other scripts.
    return c >= u'0' && c <= u'9';
}

// What a number's text says by itself about its decimal mark: '.', ',' or
// nothing when either reading fits.
QChar OwnDecimalMark(const QString& body)
{
    const qsizetype point = body.lastIndexOf(u'.');
    const qsizetype comma = body.lastIndexOf(u',');
    // With both marks present the later one is the decimal mark: "1.234,56" gives ",".
    if (point >= 0 && comma >= 0)
        return point > comma ? QChar(u'.') : QChar(u',');
    const qsizetype mark = point >= 0 ? point : comma;
    if (mark < 0)
        return QChar();
    const QChar c = body.at(mark);
    // A mark that occurs twice must be grouping, so "1.234.567" points to "," as the decimal mark.
    if (body.count(c) > 1)
        return c == u'.' ? QChar(u',') : QChar(u'.');
    // Grouping follows a leading group of one to three digits, never a lone
    // zero, and always comes in threes.
    bool leadingZero = true;
    // Holds for "0.125", and for ".125" too, where nothing precedes the mark.
    for (qsizetype i = 0; i < mark; ++i)
        leadingZero = leadingZero && (body.at(i) == u'0' || IsGrouping(body.at(i)));
    if (leadingZero)
        return c;
    qsizetype digits = 0;
    for (qsizetype i = mark + 1; i < body.size() && IsDigit(body.at(i)); ++i)
        ++digits;
    // "12.5" has one digit after the mark, so it is decimal. "1.234" has three and stays
    // undecided.
    if (digits != 3)
        return c;
    return QChar();
}

} // namespace

bool CFileNumbers::Split(const QString& text, QString& body, bool& negative)
{
    QString t = text.trimmed();
    negative = false;
    // A currency sign or code before or after the number.
    const auto isDecoration = [](QChar c) {
        return c.isLetter() || c.category() == QChar::Symbol_Currency || c.isSpace() || c == QChar(0x00A0);
    };
    // Stripping the ends first exposes the parentheses: "(12.00) USD" becomes "(12.00)".
    while (!t.isEmpty() && isDecoration(t.back()))
        t.chop(1);
    while (!t.isEmpty() && isDecoration(t.front()))
        t.remove(0, 1);
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.endsWith(u'-')) {
        negative = !negative;
        t.chop(1);
    } else if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = negative != (t.front() == u'-');
        t.remove(0, 1);
    }
    // A sign may stand on either side of the currency: "-$12.00", "$-12.00".
    while (!t.isEmpty() && isDecoration(t.front()))
        t.remove(0, 1);
    // Done only if no minus was found yet, so in "--5" the second minus stays and the scan below
    // refuses the text.
    if (!negative && t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    while (!t.isEmpty() && isDecoration(t.back()))
        t.chop(1);
    bool digit = false;
    // A letter inside the number, as in "1e5", ends here with false. Text that was all letters is
    // empty by now and fails for lack of a digit.
    for (const QChar c : t) {
        if (IsDigit(c))
            digit = true;
        else if (!IsMark(c) && !IsGrouping(c))
            return false;
    }
    body = t;
    return digit;
}

void CFileNumbers::Observe(const QString& text)
{
    QString body;
    bool negative = false;
    if (!Split(text, body, negative))
        return;
    const QChar mark = OwnDecimalMark(body);
    if (mark == u'.')
        ++m_nPointVotes;
    else if (mark == u',')
        ++m_nCommaVotes;
}

QChar CFileNumbers::DecimalMark() const
{
    // A tie, no votes at all included, goes to the point.
    return m_nCommaVotes > m_nPointVotes ? QChar(u',') : QChar(u'.');
}

void CFileNumbers::Add(const CFileNumbers& other)
{
    m_nPointVotes += other.m_nPointVotes;
    m_nCommaVotes += other.m_nCommaVotes;
}

std::optional<double> CFileNumbers::Read(const QString& text) const
{
    QString body;
    bool negative = false;
    if (!Split(text, body, negative))
        return std::nullopt;
    QChar decimal = OwnDecimalMark(body);
    // An undecided "1.234" reads as 1.234 in a file that votes for the point and as 1234 in one
    // that votes for the comma.
    if (decimal.isNull())
        decimal = DecimalMark();
    QByteArray plain;
    plain.reserve(body.size() + 1);
    if (negative)
        plain += '-';
    bool seenDecimal = false;
    // Grouping characters and the mark that is not decimal fall through and are dropped.
    for (const QChar c : body) {
        if (IsDigit(c)) {
            plain += char(c.unicode());
        } else if (c == decimal) {
            // A second decimal mark makes no number.
            if (seenDecimal)
                return std::nullopt;
            seenDecimal = true;
            plain += '.';
        }
    }
    // The text holds at least one digit and at most one point, so a failure here comes from the
    // size of the value and not from a stray character.
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return value;
}
