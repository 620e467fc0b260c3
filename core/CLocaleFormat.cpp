#include "core/CLocaleFormat.h"

#include "core/CLocaleInfo.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <vector>

namespace {

// ---------------------------------------------------------------- numbers

struct Decimal
{
    bool negative = false;
    QString integer;
    QString fraction;
};

// "-1234.5" as sign, integer digits and fraction digits; nothing for any
// other text (a number in exponent form, a blank, a second point).
std::optional<Decimal> ReadDecimal(QStringView text)
{
    Decimal d;
    qsizetype i = 0;
    if (i < text.size() && text.at(i) == u'-') {
        d.negative = true;
        ++i;
    }
    const auto digits = [&text, &i] {
        const qsizetype start = i;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
        return text.sliced(start, i - start).toString();
    };
    d.integer = digits();
    if (i < text.size() && text.at(i) == u'.') {
        ++i;
        d.fraction = digits();
    }
    if (i != text.size() || (d.integer.isEmpty() && d.fraction.isEmpty()))
        return std::nullopt;
    return d;
}

// Rounds half away from zero at the given decimal, on the digits themselves:
// "2.675" with two decimals is 2.68, whatever binary double it came from.
void Round(Decimal& d, int digits)
{
    QString all = d.integer + d.fraction.leftJustified(digits + 1, u'0');
    const bool up = all.at(d.integer.size() + digits) >= u'5';
    all.truncate(d.integer.size() + digits);
    if (up) {
        qsizetype i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all.at(i) == u'9') {
                all[i] = u'0';
            } else {
                all[i] = QChar(all.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(u'1');
    }
    d.integer = all.left(all.size() - digits);
    d.fraction = all.right(digits);
    while (d.integer.size() > 1 && d.integer.startsWith(u'0'))
        d.integer.remove(0, 1);
    if (d.integer.isEmpty())
        d.integer = QStringLiteral("0");
}

// The grouping number lists the group sizes from the decimal point leftward,
// one digit each: 3 groups by threes, 32 takes three and then twos. A last
// digit 0 stops grouping after the listed groups (30: "1234,567"); otherwise
// the last size repeats. 0 groups nothing.
QString Group(const QString& integer, quint32 grouping, const QString& separator)
{
    // Every amount shown is grouped: the text is built in one piece.
    char digits[16];
    const char* const digitsEnd = std::to_chars(digits, digits + sizeof digits, grouping).ptr;
    std::array<int, sizeof digits> sizes{};
    size_t count = 0;
    for (const char* p = digits; p < digitsEnd && *p != '0'; ++p)
        sizes[count++] = *p - '0';
    if (count == 0)
        return integer;
    const bool repeat = digitsEnd[-1] != '0';
    // Where each group starts, from the last group leftward.
    std::vector<qsizetype> starts;
    qsizetype end = integer.size();
    for (size_t k = 0; end > 0; ++k) {
        if (k >= count && !repeat) {
            starts.push_back(0);
            break;
        }
        const qsizetype size = k < count ? sizes[k] : sizes[count - 1];
        end = qMax<qsizetype>(0, end - size);
        starts.push_back(end);
    }
    QString out;
    out.reserve(integer.size() + qsizetype(starts.size()) * separator.size());
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        if (start != starts.rbegin())
            out += separator;
        const auto next = std::next(start);
        out += QStringView(integer).sliced(*start, (next == starts.rend() ? integer.size() : *next) - *start);
    }
    return out;
}

QString Text(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

struct Layout
{
    bool negative = false;
    QString body;
};

std::optional<Layout> LayOut(QStringView value, quint32 numDigits, quint32 leadingZero, quint32 grouping,
                             const char16_t* decimalSep, const char16_t* thousandSep)
{
    std::optional<Decimal> d = ReadDecimal(value);
    if (!d)
        return std::nullopt;
    const int digits = int(qMin(numDigits, CLocaleFormat::kMaxDigits));
    Round(*d, digits);
    Layout out;
    // An amount that rounds to nothing is no loss: "-0.00" would be.
    const auto zero = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c == u'0'; });
    };
    out.negative = d->negative && !(zero(d->integer) && zero(d->fraction));
    QString integer = d->integer;
    if (integer == u"0" && leadingZero == 0 && digits > 0)
        integer.clear();
    out.body = Group(integer, grouping, Text(thousandSep));
    if (digits > 0)
        out.body += Text(decimalSep) + d->fraction;
    return out;
}

// Shapes: "1" the number, "$" the symbol, "-" the minus sign; the rest is copied.
QString Fill(QStringView shape, const QString& number, const QString& symbol)
{
    // Every blank of a money shape stands next to the symbol; without a
    // symbol it would only trail or lead the amount.
    const bool dropBlanks = symbol.isEmpty() && shape.contains(u'$');
    QString out;
    for (const QChar c : shape) {
        if (c == u'1')
            out += number;
        else if (c == u'$')
            out += symbol;
        else if (c == u' ' && dropBlanks)
            continue;
        else
            out += c;
    }
    return out;
}

constexpr const char16_t* kNegativeNumber[] = {u"(1)", u"-1", u"- 1", u"1-", u"1 -"};
constexpr const char16_t* kPositiveCurrency[] = {u"$1", u"1$", u"$ 1", u"1 $"};
constexpr const char16_t* kNegativeCurrency[] = {u"($1)", u"-$1",  u"$-1",   u"$1-",  u"(1$)", u"-1$",
                                                 u"1-$",  u"1$-",  u"-1 $",  u"-$ 1", u"1 $-", u"$ 1-",
                                                 u"$ -1", u"1- $", u"($ 1)", u"(1 $)"};

// ------------------------------------------------------------ date and time

// A run of the same pattern letter, or a quoted literal.
struct PatternWalker
{
    const QString& pattern;
    qsizetype i = 0;

    bool AtEnd() const { return i >= pattern.size(); }

    // Copies a literal into out and answers true, or answers the letter and
    // the length of its run.
    bool Literal(QString& out)
    {
        const QChar c = pattern.at(i);
        if (c != u'\'')
            return false;
        ++i;
        if (i < pattern.size() && pattern.at(i) == u'\'') {
            out += u'\'';
            ++i;
            return true;
        }
        while (i < pattern.size()) {
            if (pattern.at(i) == u'\'') {
                if (i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
                    out += u'\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            out += pattern.at(i++);
        }
        return true;
    }

    int Run()
    {
        const QChar c = pattern.at(i);
        int n = 0;
        while (i < pattern.size() && pattern.at(i) == c) {
            ++i;
            ++n;
        }
        return n;
    }
};

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Whether the pattern shows the day as a number, outside quotes: then a full
// month name takes the form it has inside a date ("1 января", not "январь").
bool HasDayNumber(const QString& pattern)
{
    PatternWalker w{pattern};
    QString ignored;
    while (!w.AtEnd()) {
        if (w.Literal(ignored))
            continue;
        const QChar c = pattern.at(w.i);
        const int n = w.Run();
        if (c == u'd' && n <= 2)
            return true;
    }
    return false;
}

int QtDay(int dayOfWeek)
{
    return dayOfWeek == 1 ? 7 : dayOfWeek - 1;
}

// Lower case without dots and blanks: "a. m." and "AM" are both "am",
// "Jan." is "jan".
QString Fold(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c != u'.' && !c.isSpace())
            out += c.toLower();
    }
    return out;
}

// The words of a date: month names to their numbers, and words that may
// stand in a date without meaning anything to it (weekday names, the
// locale's own words such as "de" or "г").
struct DateWords
{
    QHash<QString, int> months;
    QSet<QString> ignored;
};

void AddLiteralWords(const QString& pattern, QSet<QString>& words)
{
    PatternWalker w{pattern};
    while (!w.AtEnd()) {
        QString literal;
        if (w.Literal(literal)) {
            static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
            for (const QString& word : literal.split(nonLetters, Qt::SkipEmptyParts))
                words.insert(Fold(word));
        } else {
            w.Run();
        }
    }
}

DateWords MakeDateWords(const CLocaleInfo& info)
{
    DateWords words;
    for (const QLocale& l : {info.Locale(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        for (int m = 1; m <= 12; ++m) {
            for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                words.months.insert(Fold(l.monthName(m, type)), m);
                words.months.insert(Fold(l.standaloneMonthName(m, type)), m);
            }
        }
        for (int d = 1; d <= 7; ++d) {
            for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                words.ignored.insert(Fold(l.dayName(d, type)));
                words.ignored.insert(Fold(l.standaloneDayName(d, type)));
            }
        }
    }
    AddLiteralWords(info.Get(CLocaleInfo::SLongDate), words.ignored);
    AddLiteralWords(info.Get(CLocaleInfo::SShortDate), words.ignored);
    words.ignored.remove(QString());
    return words;
}

// "MDY", "DMY" or "YMD": the order of the numbers in the locale's short date.
QString DateOrder(const CLocaleInfo& info)
{
    const QString pattern = info.Get(CLocaleInfo::SShortDate);
    struct Field
    {
        qsizetype at;
        QChar name;
    };
    Field fields[] = {{pattern.indexOf(u'd'), u'D'}, {pattern.indexOf(u'M'), u'M'}, {pattern.indexOf(u'y'), u'Y'}};
    for (const Field& f : fields) {
        if (f.at < 0)
            return QStringLiteral("MDY");
    }
    std::sort(std::begin(fields), std::end(fields), [](const Field& a, const Field& b) { return a.at < b.at; });
    return QString(fields[0].name) + fields[1].name + fields[2].name;
}

struct Number
{
    int value;
    qsizetype digits;
};

int FullYear(const Number& year)
{
    if (year.digits <= 2)
        return year.value < 30 ? 2000 + year.value : 1900 + year.value;
    return year.value;
}

// A clock time written with colons, searched inside a longer text.
const QRegularExpression& ColonTime()
{
    static const QRegularExpression re(QStringLiteral("\\d{1,2}\\s*:\\s*\\d{1,2}"));
    return re;
}

// The whole text is one time of day.
std::optional<QTime> ReadTime(const QString& text, const CLocaleInfo& info)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})(?:\\s*([:.])\\s*(\\d{1,2})(?:\\s*\\2\\s*(\\d{1,2}))?)?\\s*(.*)$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const bool hasMinute = m.hasCaptured(3);
    const int minute = hasMinute ? m.captured(3).toInt() : 0;
    const int second = m.hasCaptured(4) ? m.captured(4).toInt() : 0;
    const QString half = Fold(m.captured(5));
    if (!half.isEmpty()) {
        const bool am = half == Fold(info.Get(CLocaleInfo::S1159)) || half == u"am" || half == u"a";
        const bool pm = half == Fold(info.Get(CLocaleInfo::S2359)) || half == u"pm" || half == u"p";
        if (am == pm || hour > 12 || (pm && hour == 0))
            return std::nullopt;
        if (am && hour == 12)
            hour = 0;
        else if (pm && hour < 12)
            hour += 12;
    } else if (!hasMinute) {
        return std::nullopt; // a lone number is no time
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

QString CLocaleFormat::FormatNumber(QStringView value, const NUMBERFMTW& format)
{
    if (format.NegativeOrder >= std::size(kNegativeNumber))
        return QString();
    const std::optional<Layout> l =
        LayOut(value, format.NumDigits, format.LeadingZero, format.Grouping, format.lpDecimalSep, format.lpThousandSep);
    if (!l)
        return QString();
    if (!l->negative)
        return l->body;
    return Fill(kNegativeNumber[format.NegativeOrder], l->body, QString());
}

QString CLocaleFormat::FormatCurrency(QStringView value, const CURRENCYFMTW& format)
{
    if (format.NegativeOrder >= std::size(kNegativeCurrency) || format.PositiveOrder >= std::size(kPositiveCurrency))
        return QString();
    const std::optional<Layout> l =
        LayOut(value, format.NumDigits, format.LeadingZero, format.Grouping, format.lpDecimalSep, format.lpThousandSep);
    if (!l)
        return QString();
    const char16_t* shape =
        l->negative ? kNegativeCurrency[format.NegativeOrder] : kPositiveCurrency[format.PositiveOrder];
    return Fill(shape, l->body, Text(format.lpCurrencySymbol));
}

QString CLocaleFormat::FormatDate(const QString& pattern, int year, int month, int day, int dayOfWeek,
                                  const CLocaleInfo& locale)
{
    const QLocale& l = locale.Locale();
    const bool inDate = HasDayNumber(pattern);
    QString out;
    PatternWalker w{pattern};
    while (!w.AtEnd()) {
        if (w.Literal(out))
            continue;
        const QChar c = pattern.at(w.i);
        const int n = w.Run();
        if (c == u'd') {
            if (n == 1)
                out += QString::number(day);
            else if (n == 2)
                out += TwoDigits(day);
            else
                out += l.dayName(QtDay(dayOfWeek), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (c == u'M') {
            const QLocale::FormatType type = n == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
            if (n == 1)
                out += QString::number(month);
            else if (n == 2)
                out += TwoDigits(month);
            else
                out += inDate ? l.monthName(month, type) : l.standaloneMonthName(month, type);
        } else if (c == u'y') {
            if (n == 1)
                out += QString::number(year % 100);
            else if (n == 2)
                out += TwoDigits(year % 100);
            else
                out += QString::number(year);
        } else if (c == u'g') {
            // The era of the Gregorian calendar is never shown.
        } else {
            out += QString(n, c);
        }
    }
    return out;
}

QString CLocaleFormat::FormatTime(const QString& pattern, int hour, int minute, int second, const CLocaleInfo& locale)
{
    const QString half = locale.Get(hour < 12 ? CLocaleInfo::S1159 : CLocaleInfo::S2359);
    QString out;
    PatternWalker w{pattern};
    while (!w.AtEnd()) {
        if (w.Literal(out))
            continue;
        const QChar c = pattern.at(w.i);
        const int n = w.Run();
        const auto number = [&](int value) { out += n == 1 ? QString::number(value) : TwoDigits(value); };
        if (c == u'h')
            number(hour % 12 == 0 ? 12 : hour % 12);
        else if (c == u'H')
            number(hour);
        else if (c == u'm')
            number(minute);
        else if (c == u's')
            number(second);
        else if (c == u't')
            out += n == 1 ? half.left(1) : half;
        else
            out += QString(n, c);
    }
    return out;
}

std::optional<QDate> CLocaleFormat::ParseDate(const QString& input, const CLocaleInfo& locale, int currentYear)
{
    QString text = input;
    static const QRegularExpression isoTime(QStringLiteral("(\\d)T(\\d)"));
    text.replace(isoTime, QStringLiteral("\\1 \\2"));
    // A time of day comes after the date; it must be a time, and is dropped.
    const QRegularExpressionMatch time = ColonTime().match(text);
    if (time.hasMatch()) {
        if (!ReadTime(text.mid(time.capturedStart()), locale))
            return std::nullopt;
        text.truncate(time.capturedStart());
    }

    const DateWords words = MakeDateWords(locale);
    std::vector<Number> numbers;
    int namedMonth = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            const qsizetype start = i;
            while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
                ++i;
            if (i - start > 4)
                return std::nullopt;
            numbers.push_back({text.mid(start, i - start).toInt(), i - start});
        } else if (c.isLetter()) {
            const qsizetype start = i;
            while (i < text.size() && (text.at(i).isLetter() || text.at(i).isMark()))
                ++i;
            const QString word = Fold(text.mid(start, i - start));
            if (const auto m = words.months.constFind(word); m != words.months.cend()) {
                if (namedMonth != 0)
                    return std::nullopt;
                namedMonth = m.value();
            } else if (!words.ignored.contains(word)) {
                return std::nullopt;
            }
        } else {
            ++i;
        }
    }

    int year = currentYear;
    int month = 0;
    int day = 0;
    if (namedMonth != 0) {
        month = namedMonth;
        if (numbers.size() == 1) {
            day = numbers[0].value;
        } else if (numbers.size() == 2) {
            const bool yearFirst = numbers[0].digits >= 3 || numbers[0].value > 31;
            day = numbers[yearFirst ? 1 : 0].value;
            year = FullYear(numbers[yearFirst ? 0 : 1]);
            if (numbers[yearFirst ? 1 : 0].digits > 2)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    } else if (numbers.size() == 3 || numbers.size() == 2) {
        QString order = numbers.size() == 3 && numbers[0].digits >= 3 ? QStringLiteral("YMD") : DateOrder(locale);
        if (numbers.size() == 2)
            order.remove(u'Y');
        for (qsizetype k = 0; k < order.size(); ++k) {
            const Number& n = numbers[size_t(k)];
            if (order.at(k) == u'Y') {
                year = FullYear(n);
            } else if (n.digits > 2) {
                return std::nullopt;
            } else if (order.at(k) == u'M') {
                month = n.value;
            } else {
                day = n.value;
            }
        }
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1900 || year > 9999)
        return std::nullopt;
    return date;
}

std::optional<QTime> CLocaleFormat::ParseTime(const QString& text, const CLocaleInfo& locale, int currentYear)
{
    if (const std::optional<QTime> time = ReadTime(text, locale))
        return time;
    // A date may stand before the time.
    const QRegularExpressionMatch m = ColonTime().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<QTime> time = ReadTime(text.mid(m.capturedStart()), locale);
    QString before = text.left(m.capturedStart()).trimmed();
    if (before.endsWith(u'T')) // "2010-03-05T14:30"
        before.chop(1);
    if (!time || (!before.isEmpty() && !ParseDate(before, locale, currentYear)))
        return std::nullopt;
    return time;
}
