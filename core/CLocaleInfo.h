#pragma once

#include <QHash>
#include <QLocale>
#include <QString>

// What the user's locale says about numbers, money, weeks and date and time
// patterns, as the texts the settings and the formatting are built from
// (a currency symbol, "3;0" for the grouping, "1" for a negative number
// written "-1.1", ...). Taken from a QLocale, except the negative currency
// order, which the C library's conventions of the same locale give; a "C"
// or POSIX locale, which knows no currency and no customs, answers as
// American English does.
//
// The user's locale is the system's unless a test or the program sets
// another one; any thread may read it.
class CLocaleInfo
{
public:
    enum Item
    {
        SCurrency,       // currency symbol, "$"
        SIntlSymbol,     // three-letter currency code, "USD"
        ICurrency,       // positive currency order 0-3
        INegCurr,        // negative currency order 0-15
        SGrouping,       // "3;0", "3;2;0", "0"
        ILZero,          // "1" when 0.5 is written with its leading zero
        SDecimal,        // decimal separator
        SThousand,       // thousands separator
        INegNumber,      // negative number order 0-4
        IDigits,         // decimals of a number
        IFirstDayOfWeek, // 0 Monday ... 6 Sunday
        SLongDate,       // long date pattern, "dddd, MMMM d, yyyy"
        STimeFormat,     // time pattern, "h:mm:ss tt" ("tt" is AM/PM)
        SShortDate,      // short date pattern, "M/d/yyyy"
        S1159,           // morning designator, "AM"
        S2359,           // afternoon designator, "PM"

        // What the support report tells about the locale besides the above.
        ILanguage,            // the locale's name, "en_US"
        SLanguage,            // language name, "English"
        SAbbrevLangName,      // ISO 639-2 code in capitals, "ENG"
        SNativeLangName,      // language name in itself, "American English"
        ICountry,             // ISO 3166 territory code, "US"
        SCountry,             // territory name, "United States"
        SAbbrevCtryName,      // ISO 3166 territory code, "US"
        SNativeCtryName,      // territory name in its language
        IDefaultLanguage,     // as ILanguage
        IDefaultCountry,      // as ICountry
        IDefaultCodePage,     // the code page of texts: "65001", UTF-8
        IMeasure,             // "0" metric, "1" U.S.
        ICurrDigits,          // decimals of an amount
        IIntlCurrDigits,      // as ICurrDigits
        SMonDecimalSep,       // decimal separator of amounts
        SMonThousandSep,      // thousands separator of amounts
        SMonGrouping,         // grouping of amounts, as SGrouping
        SDate,                // separator of the short date, "/"
        STime,                // separator of the time, ":"
        IDate,                // short date order: "0" M-D-Y, "1" D-M-Y, "2" Y-M-D
        ILDate,               // long date order, as IDate
        ICentury,             // "1" when the short date has four-digit years
        IDayLZero,            // "1" when the short date writes the day with two digits
        IMonLZero,            // "1" when the short date writes the month with two digits
        ITLZero,              // "1" when the time writes the hour with two digits
        SPositiveSign,        // "+"
        SNegativeSign,        // "-"
        IPosSignPosn,         // where the sign of an amount above zero goes: "3"
        INegSignPosn,         // sign position 0-4 of INegCurr
        IPosSymPrecedes,      // "1" when the symbol comes first (ICurrency)
        IPosSepBySpace,       // "1" when a blank parts symbol and number (ICurrency)
        INegSymPrecedes,      // as IPosSymPrecedes, for INegCurr
        INegSepBySpace,       // as IPosSepBySpace, for INegCurr
        SEngLanguage,         // language name in English
        SEngCountry,          // territory name in English
        IDefaultAnsiCodePage, // as IDefaultCodePage
        ITimeMarkPosn,        // "1" when the day half comes before the time
        SYearMonth,           // year and month pattern, "MMMM yyyy"
        SEngCurrName,         // currency name in English, else the code
        SNativeCurrName,      // currency name in the locale's language
        ICalendarType,        // "1", the Gregorian calendar
        IPaperSize,           // "1" letter, "9" A4
        IOptionalCalendar,    // "1", the Gregorian calendar
        IFirstWeekOfYear,     // "0" the week of 1 January, "2" the first four-day week
        SSortName,            // "Default"
        IDigitSubstitution    // "1" the digits 0-9, "2" the locale's own digits
    };

    CLocaleInfo();
    explicit CLocaleInfo(const QLocale& locale);

    static CLocaleInfo UserDefault();
    static void SetUserDefault(const CLocaleInfo& info);
    // Back to the system's locale.
    static void ResetUserDefault();

    // The locale the texts were taken from (American English for "C").
    const QLocale& Locale() const { return m_locale; }
    QString Get(Item item) const;
    // Replaces one answer, for a locale the system does not have.
    void Set(Item item, const QString& text);

    // The negative currency order (0 to 15) for the C library's monetary
    // conventions of negative amounts (localeconv(): n_cs_precedes,
    // n_sep_by_space, n_sign_posn); -1 when they leave it open (the "C"
    // locale). The few combinations without an order of their own (a blank
    // between sign and symbol, or between sign and number) take the order
    // without that blank.
    static int NegativeCurrencyOrder(int csPrecedes, int sepBySpace, int signPosn);

private:
    void Fill();

    QLocale m_locale;
    QHash<int, QString> m_items;
};
