/*
 * Turns dates, times, amounts and numbers into text for the user's locale and reads such text
 * back. Date formatting picks or edits a pattern and ends in FormatDay, which lets CTime settle
 * the day before CLocaleFormat writes it. Amounts pass through CNumberText::Amount and a copy of a
 * format record from the settings. Reading numbers has two routes: ParseNumber follows the
 * settings' separators by way of NormalizeNumberText, while ParseFileNumber ignores them and
 * judges each number by its own marks. A failed read gives an empty optional, not zero.
 */
#include "core/CLanguage.h"
#include "core/CLocaleFormat.h"
#include "core/CLocaleInfo.h"
#include "core/CNumberText.h"
#include "core/CSettings.h"
#include "core/CSimpleTime.h"
#include "core/CUtilFuncs.h"

#include <QRegularExpression>

namespace {

const QString kNoSettings = QStringLiteral("Error");

QString BufferText(const char16_t* buffer)
{
    return QString::fromUtf16(buffer);
}

// The calendar day as the local clock has it at noon, so an out-of-range day
// rolls over the way the rest of the program's dates do (31 April is 1 May).
CTime Noon(int month, int day, int year)
{
    return CTime(year, month, day, 12, 0, 0);
}

// The fields are read back from the CTime rather than passed on, so the date and its weekday agree
// after a roll-over: 31 April is written as 1 May with the weekday of 1 May.
QString FormatDay(const QString& pattern, int month, int day, int year)
{
    const CTime t = Noon(month, day, year);
    return CLocaleFormat::FormatDate(pattern, t.GetYear(), t.GetMonth(), t.GetDay(), t.GetDayOfWeek(),
                                     CLocaleInfo::UserDefault());
}

QString LongDatePattern()
{
    return CLocaleInfo::UserDefault().Get(CLocaleInfo::SLongDate);
}

// A digit count of -1 keeps the settings' decimals. Any other count is taken
// the way the format record holds it, unsigned.
quint32 Digits(int digits, quint32 settingsDigits)
{
    return digits == -1 ? settingsDigits : quint32(digits);
}

} // namespace

// Passed as the symbol, this leaves the settings' own symbol in the format; another text, the
// empty one included, replaces it.
const QString CUtilFuncs::kDefaultSymbolMarker = QStringLiteral("{_def_}");

QString CUtilFuncs::FormatLongDate(int month, int day, int year) const
{
    return FormatDay(LongDatePattern(), month, day, year);
}

QString CUtilFuncs::FormatWeekdayName(int month, int day, int year) const
{
    return FormatDay(QStringLiteral("dddd"), month, day, year);
}

QString CUtilFuncs::FormatLongDateNoWeekday(int month, int day, int year) const
{
    QString pattern = LongDatePattern();
    // The longer forms go first, since a shorter one would leave scraps: "dddd, MMMM d, yyyy" must
    // lose "dddd, " whole, while "ddd" taken first would leave "d, " behind. The single "d" of the
    // day number matches none of them.
    for (const char* weekday : {"dddd, ", "dddd,", "dddd", "ddd, ", "ddd,", "ddd"})
        pattern.remove(QLatin1String(weekday));
    return FormatDay(pattern, month, day, year);
}

QString CUtilFuncs::FormatShortDate(int month, int day, int year) const
{
    // Day and month always take two digits, so dates line up in lists.
    QString pattern = CLocaleInfo::UserDefault().Get(CLocaleInfo::SShortDate);
    // Doubling makes a single letter two; the passes then cut longer runs, turning three letters
    // into two. "M/d/yyyy" becomes "MM/dd/yyyy", and "MMM" grows to six letters and shrinks to
    // four, three and two. The match is case-sensitive, so "m" and "M" each need a turn.
    for (const QChar letter : {u'd', u'm', u'M'}) {
        pattern.replace(letter, QString(2, letter));
        for (int pass = 0; pass < 3; ++pass)
            pattern.replace(QString(3, letter), QString(2, letter));
    }
    return FormatDay(pattern, month, day, year);
}

QString CUtilFuncs::FormatMonthYear(int year, int month) const
{
    QString name;
    // Texts 0 to 11 are the month names. Without a language, or with a month outside 1..12, the
    // name stays empty and the result is a space and the year.
    if (m_pLanguage && month >= 1 && month <= 12)
        name = m_pLanguage->GetText(month - 1);
    return name + u' ' + QString::number(year);
}

QString CUtilFuncs::FormatTime(int hour, int minute, int second) const
{
    // Only the time of day counts; a day without a change of clocks carries it.
    const CTime t(2007, 1, 1, hour, minute, second == -1 ? 0 : second);
    const CLocaleInfo locale = CLocaleInfo::UserDefault();
    QString pattern = locale.Get(CLocaleInfo::STimeFormat);
    if (second == -1) {
        pattern.remove(QStringLiteral(":ss"));
        pattern.remove(QStringLiteral(":SS"));
    }
    pattern.replace(QStringLiteral("h:"), QStringLiteral("hh:"));
    pattern.replace(QStringLiteral("H:"), QStringLiteral("HH:"));
    return CLocaleFormat::FormatTime(pattern, t.GetHour(), t.GetMinute(), t.GetSecond(), locale);
}

QString CUtilFuncs::FormatSimpleTime(const CSimpleTime& time) const
{
    return FormatTime(time.GetHour(), time.GetMinute(), time.GetSecond());
}

// The settings' format records are read, never changed: a call's own digits
// and symbol go into a copy, so no other reader ever sees them.
QString CUtilFuncs::FormatCurrency(double amount, const QString& symbol, int digits) const
{
    if (!m_pSettings)
        return kNoSettings;
    QString shown = symbol;
    if (!m_pSettings->showDefaultCurrencySymbol && shown == m_pSettings->GetCurrencySymbol())
        shown.clear();
    CURRENCYFMTW format = m_pSettings->currencyFormat;
    format.NumDigits = Digits(digits, format.NumDigits);
    // The format only points into the text of shown, so shown must stay alive and unchanged until
    // the formatting call below returns.
    if (shown != kDefaultSymbolMarker)
        format.lpCurrencySymbol = reinterpret_cast<const char16_t*>(shown.utf16());
    return CLocaleFormat::FormatCurrency(QString::fromLatin1(CNumberText::Amount(amount)), format);
}

QString CUtilFuncs::FormatAmount(double amount, int digits) const
{
    if (!m_pSettings)
        return kNoSettings;
    if (!m_pSettings->showDefaultCurrencySymbol)
        return FormatCurrency(amount, QString(), digits);
    CURRENCYFMTW format = m_pSettings->currencyFormat;
    format.NumDigits = Digits(digits, format.NumDigits);
    return CLocaleFormat::FormatCurrency(QString::fromLatin1(CNumberText::Amount(amount)), format);
}

QString CUtilFuncs::FormatNumber(double amount, int digits) const
{
    if (!m_pSettings)
        return kNoSettings;
    NUMBERFMTW format = m_pSettings->numberFormat;
    format.NumDigits = Digits(digits, format.NumDigits);
    return CLocaleFormat::FormatNumber(QString::fromLatin1(CNumberText::Amount(amount)), format);
}

QString CUtilFuncs::NormalizeNumberText(const QString& text) const
{
    // Without settings "." and "," are both decimal marks and nothing is a
    // thousands separator.
    const QString decimal = m_pSettings ? BufferText(m_pSettings->decimalSeparator) : QString();
    const QString thousand = m_pSettings ? BufferText(m_pSettings->thousandSeparator) : QString();
    QString out;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            out += c;
        else if (c == u'-' && out.isEmpty())
            out += c;
        // The thousands separator is tested last and wins: with "," as decimal and "." as
        // thousands mark, "1.234,56" becomes "1234.56". Characters that are neither digit, leading
        // minus nor mark drop out without an error.
        const bool mark = c == u'.' || c == u',' || decimal == QStringView(&c, 1);
        if (mark && thousand != QStringView(&c, 1))
            out += u'.';
    }
    return out;
}

QString CUtilFuncs::RemoveBlanks(const QString& text) const
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != u' ' && c != u'\n' && c != u'\t' && c != u'\b')
            out += c;
    }
    return out;
}

std::optional<double> CUtilFuncs::ParseNumber(const QString& text) const
{
    const QString normal = NormalizeNumberText(text);
    // Refuses what the normalising lets through: an empty text, a lone "-" or ".", and two decimal
    // marks as in "1.2.3". Both "5." and ".5" pass.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(normal).hasMatch())
        return std::nullopt;
    return CNumberText::ToDouble(normal);
}

namespace {

bool IsGroupingMark(QChar c)
{
    return c == u'.' || c == u',' || c == u' ' || c == u'\'' || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

// Files travel between locales, so the reader cannot trust the user's own
// separators: a number that another locale grouped must still read whole.
std::optional<double> CUtilFuncs::ParseFileNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == QChar(0x00A0)))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    const qsizetype start = i;
    // isDigit also accepts digits of other scripts, so the bound of 128 keeps to "0" to "9"; the
    // later cast to char relies on it. The first other character ends the number, so "12.50 EUR"
    // reads as 12.5.
    while (i < n && ((text.at(i).isDigit() && text.at(i).unicode() < 128) || IsGroupingMark(text.at(i))))
        ++i;
    qsizetype end = i;
    while (end > start && !text.at(end - 1).isDigit())
        --end;
    const QStringView number = QStringView(text).mid(start, end - start);
    qsizetype mark = -1;
    for (qsizetype k = number.size() - 1; k >= 0; --k) {
        if (number.at(k) == u'.' || number.at(k) == u',') {
            mark = k;
            break;
        }
    }
    if (mark >= 0) {
        // Only the last "." or "," can be the decimal mark, and only with one or two digits after
        // it. "1.234,56" has two after the comma and gives 1234.56; "1,234" has three, so its
        // comma is grouping and the number is 1234.
        const qsizetype after = number.size() - mark - 1;
        bool digitsOnly = after == 1 || after == 2;
        for (qsizetype k = mark + 1; digitsOnly && k < number.size(); ++k)
            digitsOnly = number.at(k).isDigit();
        if (!digitsOnly)
            mark = -1;
    }
    QByteArray plain;
    if (negative)
        plain += '-';
    bool digit = false;
    for (qsizetype k = 0; k < number.size(); ++k) {
        const QChar c = number.at(k);
        if (c.isDigit()) {
            plain += char(c.unicode());
            digit = true;
        } else if (k == mark) {
            plain += '.';
        }
    }
    if (!digit)
        return std::nullopt;
    return CNumberText::ToDouble(plain.constData());
}

std::optional<CTime> CUtilFuncs::ParseDate(const QString& text) const
{
    const CTime now = CTime::GetCurrentTime();
    const std::optional<QDate> date = CLocaleFormat::ParseDate(text, CLocaleInfo::UserDefault(), now.GetYear());
    if (!date)
        return std::nullopt;
    return CTime(date->year(), date->month(), date->day(), 12, 0, 0);
}

std::optional<CTime> CUtilFuncs::ParseTime(const QString& text) const
{
    const CTime now = CTime::GetCurrentTime();
    const std::optional<QTime> time = CLocaleFormat::ParseTime(text, CLocaleInfo::UserDefault(), now.GetYear());
    if (!time)
        return std::nullopt;
    // A CTime needs a date, so today's carries the time; now is taken once, so year, month and day
    // belong to the same moment.
    return CTime(now.GetYear(), now.GetMonth(), now.GetDay(), time->hour(), time->minute(), time->second());
}
