#include "core/CLocaleInfo.h"

#include <QMutex>
#include <QMutexLocker>

#include <clocale>
#include <locale.h>
#include <optional>

namespace {

QMutex s_mutex;
std::optional<CLocaleInfo> s_userDefault;

QLocale Effective(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Reduces a formatted number to its shape: the currency symbol becomes "$",
// the digits with their separators one "1", blanks of any width one " " and
// any minus sign "-". Marks of writing direction are dropped.
QString Shape(const QLocale& locale, QString text, const QString& symbol)
{
    if (!symbol.isEmpty())
        text.replace(symbol, QStringLiteral("\x01"));
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const QString minus = locale.negativeSign();
    QString shape;
    bool inNumber = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QStringView rest = QStringView(text).mid(i);
        const bool digit = c.isDigit();
        // A separator belongs to the number only between digits: a blank
        // that groups digits may also stand between number and symbol.
        const auto followedByDigit = [&](qsizetype length) {
            return i + length < text.size() && text.at(i + length).isDigit();
        };
        const bool separator =
            inNumber && ((rest.startsWith(decimal) && followedByDigit(decimal.size())) ||
                         (!group.isEmpty() && rest.startsWith(group) && followedByDigit(group.size())));
        if (digit || separator) {
            if (!inNumber)
                shape += u'1';
            inNumber = true;
            continue;
        }
        inNumber = false;
        if (c == u'\x01')
            shape += u'$';
        else if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F))
            shape += u' ';
        else if (c == u'-' || c == QChar(0x2212) || rest.startsWith(minus))
            shape += u'-';
        else if (c == QChar(0x200E) || c == QChar(0x200F) || c == QChar(0x061C))
            continue;
        else
            shape += c;
    }
    return shape;
}

int IndexOf(const QString& shape, std::initializer_list<const char16_t*> shapes, int fallback)
{
    int n = 0;
    for (const char16_t* s : shapes) {
        if (shape == QStringView(s))
            return n;
        ++n;
    }
    return fallback;
}

// The C library's monetary conventions of a locale, as localeconv() gives
// them: where the symbol and the sign of a negative amount go.
struct CNegativeMoney
{
    int csPrecedes;
    int sepBySpace;
    int signPosn;
};

std::optional<CNegativeMoney> NegativeMoneyOf(const QLocale& locale)
{
    const QByteArray name = locale.name().toLatin1();
    locale_t c = nullptr;
    for (const QByteArray& candidate : {name + ".UTF-8", name + ".utf8", name}) {
        c = newlocale(LC_MONETARY_MASK, candidate.constData(), nullptr);
        if (c)
            break;
    }
    if (!c)
        return std::nullopt;
    // Only this thread's locale changes, and only for the one call.
    const locale_t previous = uselocale(c);
    const lconv* conventions = localeconv();
    const CNegativeMoney money{conventions->n_cs_precedes, conventions->n_sep_by_space, conventions->n_sign_posn};
    uselocale(previous);
    freelocale(c);
    return money;
}

QString Grouping(const QLocale& locale)
{
    const QString group = locale.groupSeparator();
    if (group.isEmpty())
        return QStringLiteral("0");
    // Large enough that a locale which leaves short numbers ungrouped still
    // shows three groups; the leftmost group may be short and is not counted.
    const QStringList parts = locale.toString(123456789012LL).split(group);
    if (parts.size() < 3)
        return QStringLiteral("0");
    const qsizetype primary = parts.at(parts.size() - 1).size();
    const qsizetype secondary = parts.at(parts.size() - 2).size();
    if (primary == secondary)
        return QString::number(primary) + QStringLiteral(";0");
    return QString::number(primary) + u';' + QString::number(secondary) + QStringLiteral(";0");
}

// Qt's time patterns name the zone ("t") and write the day half as "AP";
// the settings' patterns know no zone and write the day half "tt".
QString TimePattern(const QLocale& locale)
{
    const QString qt = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar c = qt.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
        } else if (quoted) {
            out += c;
        } else if (c == u't') {
            // The zone, with any brackets around it.
            if (out.endsWith(u'('))
                out.chop(1);
            while (i + 1 < qt.size() && qt.at(i + 1) == u't')
                ++i;
            if (i + 1 < qt.size() && qt.at(i + 1) == u')')
                ++i;
        } else if (c == u'A' || c == u'a') {
            out += QStringLiteral("tt");
            if (i + 1 < qt.size() && (qt.at(i + 1) == u'P' || qt.at(i + 1) == u'p'))
                ++i;
        } else {
            out += c;
        }
    }
    return out.simplified();
}

// The short date with the full year: a two-digit year cannot tell 1930
// from 2030 when a date is typed or imported back.
QString ShortDatePattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    if (!pattern.contains(QStringLiteral("yyyy")))
        pattern.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return pattern;
}

// Order of day, month and year in a date pattern: 0 M-D-Y, 1 D-M-Y, 2 Y-M-D.
QString DateOrder(const QString& pattern)
{
    const qsizetype day = pattern.indexOf(u'd');
    const qsizetype month = pattern.indexOf(u'M');
    const qsizetype year = pattern.indexOf(u'y');
    if (year >= 0 && (month < 0 || year < month) && (day < 0 || year < day))
        return QStringLiteral("2");
    if (day >= 0 && month >= 0 && day < month)
        return QStringLiteral("1");
    return QStringLiteral("0");
}

// The first character of a pattern that is neither a field letter, a blank
// nor quoted: the separator of its fields.
QString FieldSeparator(const QString& pattern)
{
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return QString();
}

// Decimals of an amount as the locale writes one.
QString CurrencyDigits(const QLocale& locale)
{
    const QString amount = locale.toCurrencyString(1.0);
    const qsizetype point = amount.lastIndexOf(locale.decimalPoint());
    if (point < 0)
        return QStringLiteral("0");
    int digits = 0;
    for (qsizetype i = point + locale.decimalPoint().size(); i < amount.size() && amount.at(i).isDigit(); ++i)
        ++digits;
    return QString::number(digits);
}

QString Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

CLocaleInfo::CLocaleInfo() : CLocaleInfo(QLocale::system()) {}

CLocaleInfo::CLocaleInfo(const QLocale& locale) : m_locale(Effective(locale))
{
    Fill();
}

void CLocaleInfo::Fill()
{
    const QLocale& l = m_locale;
    const QString symbol = l.currencySymbol(QLocale::CurrencySymbol);
    m_items[SCurrency] = symbol;
    m_items[SIntlSymbol] = l.currencySymbol(QLocale::CurrencyIsoCode);

    const QString positive = Shape(l, l.toCurrencyString(1.5), symbol);
    const int positiveOrder = IndexOf(positive, {u"$1", u"1$", u"$ 1", u"1 $"}, 0);
    m_items[ICurrency] = QString::number(positiveOrder);
    // The negative order is the C library's: Qt writes many locales'
    // negative amounts in the accounting form "(1.50 $)", which the user's
    // own conventions do not ask for. Only a locale the C library lacks, or
    // one that leaves the order open, takes Qt's form; without a match there
    // the sign goes in front, the way the positive order puts the symbol.
    int negativeOrder = -1;
    if (const std::optional<CNegativeMoney> money = NegativeMoneyOf(l))
        negativeOrder = NegativeCurrencyOrder(money->csPrecedes, money->sepBySpace, money->signPosn);
    if (negativeOrder < 0) {
        static const int fallbackNegative[] = {1, 5, 9, 8};
        const QString negative = Shape(l, l.toCurrencyString(-1.5), symbol);
        negativeOrder = IndexOf(negative,
                                {u"($1)", u"-$1", u"$-1", u"$1-", u"(1$)", u"-1$", u"1-$", u"1$-", u"-1 $", u"-$ 1",
                                 u"1 $-", u"$ 1-", u"$ -1", u"1- $", u"($ 1)", u"(1 $)"},
                                fallbackNegative[positiveOrder]);
    }
    m_items[INegCurr] = QString::number(negativeOrder);

    m_items[SGrouping] = Grouping(l);
    m_items[ILZero] = l.toString(0.5, 'f', 1).startsWith(l.zeroDigit()) ? QStringLiteral("1") : QStringLiteral("0");
    m_items[SDecimal] = l.decimalPoint();
    m_items[SThousand] = l.groupSeparator();
    const QString number = Shape(l, l.toString(-1.5, 'f', 1), QString());
    m_items[INegNumber] = QString::number(IndexOf(number, {u"(1)", u"-1", u"- 1", u"1-", u"1 -"}, 1));
    m_items[IDigits] = QStringLiteral("2");
    m_items[IFirstDayOfWeek] = QString::number(int(l.firstDayOfWeek()) - 1);
    m_items[SLongDate] = l.dateFormat(QLocale::LongFormat);
    m_items[STimeFormat] = TimePattern(l);
    m_items[SShortDate] = ShortDatePattern(l);
    m_items[S1159] = l.amText();
    m_items[S2359] = l.pmText();

    const QString territory = QLocale::territoryToCode(l.territory());
    m_items[ILanguage] = l.name();
    m_items[SLanguage] = QLocale::languageToString(l.language());
    m_items[SAbbrevLangName] = QLocale::languageToCode(l.language(), QLocale::ISO639Part2).toUpper();
    m_items[SNativeLangName] = l.nativeLanguageName();
    m_items[ICountry] = territory;
    m_items[SCountry] = QLocale::territoryToString(l.territory());
    m_items[SAbbrevCtryName] = territory;
    m_items[SNativeCtryName] = l.nativeTerritoryName();
    m_items[IDefaultLanguage] = l.name();
    m_items[IDefaultCountry] = territory;
    // Texts are UTF-8 throughout.
    m_items[IDefaultCodePage] = QStringLiteral("65001");
    m_items[IDefaultAnsiCodePage] = QStringLiteral("65001");
    m_items[IMeasure] = Flag(l.measurementSystem() == QLocale::ImperialUSSystem);
    m_items[ICurrDigits] = CurrencyDigits(l);
    m_items[IIntlCurrDigits] = m_items[ICurrDigits];
    m_items[SMonDecimalSep] = m_items[SDecimal];
    m_items[SMonThousandSep] = m_items[SThousand];
    m_items[SMonGrouping] = m_items[SGrouping];

    const QString shortDate = m_items[SShortDate];
    const QString time = m_items[STimeFormat];
    m_items[SDate] = FieldSeparator(shortDate);
    m_items[STime] = FieldSeparator(time);
    m_items[IDate] = DateOrder(shortDate);
    m_items[ILDate] = DateOrder(m_items[SLongDate]);
    m_items[ICentury] = Flag(shortDate.contains(QLatin1String("yyyy")));
    m_items[IDayLZero] = Flag(shortDate.contains(QLatin1String("dd")));
    m_items[IMonLZero] = Flag(shortDate.contains(QLatin1String("MM")));
    m_items[ITLZero] = Flag(time.contains(QLatin1String("hh")) || time.contains(QLatin1String("HH")));
    m_items[ITimeMarkPosn] = Flag(time.startsWith(QLatin1String("tt")));
    m_items[SYearMonth] = QStringLiteral("MMMM yyyy");

    m_items[SPositiveSign] = l.positiveSign();
    m_items[SNegativeSign] = l.negativeSign();
    // The parts of the two currency orders: symbol first, a blank between
    // symbol and number, and where the sign of a negative amount goes.
    static const bool positiveFirst[4] = {true, false, true, false};
    static const bool positiveBlank[4] = {false, false, true, true};
    static const bool negativeFirst[16] = {true,  true, true,  true, false, false, false, false,
                                           false, true, false, true, true,  false, true,  false};
    static const int negativeSign[16] = {0, 1, 4, 2, 0, 1, 3, 2, 1, 1, 2, 2, 4, 3, 0, 0};
    m_items[IPosSignPosn] = QStringLiteral("3");
    m_items[IPosSymPrecedes] = Flag(positiveFirst[positiveOrder]);
    m_items[IPosSepBySpace] = Flag(positiveBlank[positiveOrder]);
    const int negative = qBound(0, negativeOrder, 15);
    m_items[INegSymPrecedes] = Flag(negativeFirst[negative]);
    m_items[INegSepBySpace] = Flag(negative >= 8);
    m_items[INegSignPosn] = QString::number(negativeSign[negative]);

    m_items[SEngLanguage] = QLocale::languageToString(l.language());
    m_items[SEngCountry] = QLocale::territoryToString(l.territory());
    const QLocale english(QLocale::English, l.territory());
    m_items[SEngCurrName] = english.territory() == l.territory() ? english.currencySymbol(QLocale::CurrencyDisplayName)
                                                                 : m_items[SIntlSymbol];
    m_items[SNativeCurrName] = l.currencySymbol(QLocale::CurrencyDisplayName);
    m_items[ICalendarType] = QStringLiteral("1");
    m_items[IOptionalCalendar] = QStringLiteral("1");
    m_items[IPaperSize] =
        l.measurementSystem() == QLocale::ImperialUSSystem ? QStringLiteral("1") : QStringLiteral("9");
    m_items[IFirstWeekOfYear] = l.firstDayOfWeek() == Qt::Monday ? QStringLiteral("2") : QStringLiteral("0");
    m_items[SSortName] = QStringLiteral("Default");
    m_items[IDigitSubstitution] = l.zeroDigit() == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("2");
}

int CLocaleInfo::NegativeCurrencyOrder(int csPrecedes, int sepBySpace, int signPosn)
{
    // [symbol first][sign position 0-4][separation 0-2]. Sign positions:
    // 0 brackets, 1 sign before number and symbol, 2 sign after both,
    // 3 sign just before the symbol, 4 sign just after it.
    static const int orders[2][5][3] = {
        {{4, 15, 4}, {5, 8, 5}, {7, 10, 7}, {6, 6, 13}, {7, 10, 7}},
        {{0, 14, 0}, {1, 9, 1}, {3, 11, 3}, {1, 9, 1}, {2, 2, 12}},
    };
    if (csPrecedes < 0 || csPrecedes > 1 || signPosn < 0 || signPosn > 4 || sepBySpace < 0 || sepBySpace > 2)
        return -1;
    return orders[csPrecedes][signPosn][sepBySpace];
}

QString CLocaleInfo::Get(Item item) const
{
    return m_items.value(item);
}

void CLocaleInfo::Set(Item item, const QString& text)
{
    m_items[item] = text;
}

CLocaleInfo CLocaleInfo::UserDefault()
{
    QMutexLocker lock(&s_mutex);
    if (!s_userDefault)
        s_userDefault.emplace(QLocale::system());
    return *s_userDefault;
}

void CLocaleInfo::SetUserDefault(const CLocaleInfo& info)
{
    QMutexLocker lock(&s_mutex);
    s_userDefault = info;
}

void CLocaleInfo::ResetUserDefault()
{
    QMutexLocker lock(&s_mutex);
    s_userDefault.reset();
}
