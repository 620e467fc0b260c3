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
        S2359            // afternoon designator, "PM"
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
