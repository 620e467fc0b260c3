#include "core/CLocaleFormat.h"

#include "core/CLocaleInfo.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <vector>

namespace {

// ---------------------------------------------------------------- numbers

// The digits of a number being laid out: every amount shown goes through
// here, several hundred for a paint of the month, so they stay on the stack.
using Digits = QVarLengthArray<char16_t, 64>;

// A number laid out for a shape: its sign and its text without the sign.
struct Layout
{
    bool negative = false;
    Digits body;
};

qsizetype TextLength(const char16_t* text)
{
    qsizetype n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

// The grouping number lists the group sizes from the decimal point leftward,
// one digit each: 3 groups by threes, 32 takes three and then twos. A last
// digit 0 stops grouping after the listed groups (30: "1234,567"); otherwise
// the last size repeats. 0 groups nothing.
void Group(const char16_t* integer, qsizetype length, quint32 grouping, const char16_t* separator, Digits& out)
{
    char listed[16];
    const char* const listedEnd = std::to_chars(listed, listed + sizeof listed, grouping).ptr;
    std::array<int, sizeof listed> sizes{};
    size_t count = 0;
    for (const char* p = listed; p < listedEnd && *p != '0'; ++p)
        sizes[count++] = *p - '0';
    if (count == 0) {
        out.append(integer, length);
        return;
    }
    const bool repeat = listedEnd[-1] != '0';
    // Where each group starts, from the last group leftward.
    QVarLengthArray<qsizetype, 32> starts;
    qsizetype end = length;
    for (size_t k = 0; end > 0; ++k) {
        if (k >= count && !repeat) {
            starts.append(0);
            break;
        }
        const qsizetype size = k < count ? sizes[k] : sizes[count - 1];
        end = qMax<qsizetype>(0, end - size);
        starts.append(end);
    }
    const qsizetype groups = starts.size();
    const qsizetype separatorLength = TextLength(separator);
    for (qsizetype g = groups; g-- > 0;) {
        if (g + 1 != groups)
            out.append(separator, separatorLength);
        const qsizetype from = starts[g];
        out.append(integer + from, (g == 0 ? length : starts[g - 1]) - from);
    }
}

// "-1234.5" laid out with the format's decimals, rounded half away from
// zero on the digits themselves ("2.675" with two decimals is 2.68, whatever
// binary double it came from), grouped; nothing for any other text (a number
// in exponent form, a blank, a second point).
std::optional<Layout> LayOut(QStringView value, quint32 numDigits, quint32 leadingZero, quint32 grouping,
                             const char16_t* decimalSep, const char16_t* thousandSep)
{
    const char16_t* const text = value.utf16();
    const qsizetype size = value.size();
    qsizetype i = 0;
    const bool negative = size > 0 && text[0] == u'-';
    if (negative)
        ++i;
    const auto skipDigits = [&] {
        while (i < size && text[i] >= u'0' && text[i] <= u'9')
            ++i;
    };
    const qsizetype integerStart = i;
    skipDigits();
    const qsizetype integerLength = i - integerStart;
    qsizetype fractionStart = i;
    qsizetype fractionLength = 0;
    if (i < size && text[i] == u'.') {
        fractionStart = ++i;
        skipDigits();
        fractionLength = i - fractionStart;
    }
    if (i != size || (integerLength == 0 && fractionLength == 0))
        return std::nullopt;

    const qsizetype digits = qsizetype(qMin(numDigits, CLocaleFormat::kMaxDigits));
    // The integer digits and the kept decimals, rounded by the next one.
    Digits all;
    all.append(text + integerStart, integerLength);
    all.append(text + fractionStart, qMin(fractionLength, digits));
    while (all.size() < integerLength + digits)
        all.append(u'0');
    const bool up = digits < fractionLength && text[fractionStart + digits] >= u'5';
    if (up) {
        qsizetype k = all.size() - 1;
        for (; k >= 0; --k) {
            if (all[k] == u'9') {
                all[k] = u'0';
            } else {
                ++all[k];
                break;
            }
        }
        if (k < 0)
            all.insert(all.begin(), u'1');
    }
    // The integer part without leading zeros, "0" for none.
    const qsizetype integerEnd = all.size() - digits;
    qsizetype first = 0;
    while (integerEnd - first > 1 && all[first] == u'0')
        ++first;
    const char16_t zero[] = {u'0'};
    const char16_t* integer = all.constData() + first;
    qsizetype integerDigits = integerEnd - first;
    if (integerDigits == 0) {
        integer = zero;
        integerDigits = 1;
    }
    Layout out;
    // An amount that rounds to nothing is no loss: "-0.00" would be.
    out.negative = negative && std::any_of(all.cbegin(), all.cend(), [](char16_t c) { return c != u'0'; });
    if (integerDigits == 1 && integer[0] == u'0' && leadingZero == 0 && digits > 0)
        integerDigits = 0;
    Group(integer, integerDigits, grouping, thousandSep, out.body);
    if (digits > 0) {
        out.body.append(decimalSep, TextLength(decimalSep));
        out.body.append(all.constData() + integerEnd, digits);
    }
    return out;
}

// Shapes: "1" the number, "$" the symbol, "-" the minus sign; the rest is copied.
QString Fill(QStringView shape, const Digits& number, const char16_t* symbol)
{
    const qsizetype symbolLength = TextLength(symbol);
    // Every blank of a money shape stands next to the symbol; without a
    // symbol it would only trail or lead the amount.
    const bool dropBlanks = symbolLength == 0 && shape.contains(u'$');
    QString out;
    out.reserve(shape.size() + number.size() + symbolLength);
    for (const QChar c : shape) {
        if (c == u'1')
            out.append(reinterpret_cast<const QChar*>(number.constData()), number.size());
        else if (c == u'$')
            out.append(reinterpret_cast<const QChar*>(symbol), symbolLength);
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
        return QString(reinterpret_cast<const QChar*>(l->body.constData()), l->body.size());
    return Fill(kNegativeNumber[format.NegativeOrder], l->body, nullptr);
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
    return Fill(shape, l->body, format.lpCurrencySymbol);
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
