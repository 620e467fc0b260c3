/*
 * Pins down, with Qt Test, how numbers, money, dates and times become text under a given locale,
 * and how such text is read back. Tests mostly come in pairs: a slot ending in _data fills a
 * table, and the slot of the same name runs once per row. They share process-wide state, namely
 * the user default locale, the clock and the language table, which init() sets before a row and
 * cleanup() puts back. Some call CLocaleFormat with a hand-made format record, others go through
 * CUtilFuncs with a settings object. In the latter case the locale has to be set before the
 * settings are built.
 */
#include "LocaleTestTools.h"
#include "core/CLanguage.h"
#include "core/CLocaleFormat.h"
#include "core/CLocaleInfo.h"
#include "core/CSettings.h"
#include "core/CSimpleTime.h"
#include "core/CUtilFuncs.h"
#include "platform/CClock.h"

#include <QTest>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

CLocaleInfo Locale(const QString& name)
{
    // QLocale falls back to the C locale for a name it can't parse, so a misspelt name raises no
    // error here and shows up only in the compared texts.
    return CLocaleInfo(QLocale(name));
}

// A toolbox with settings made from the user's locale as it is now pinned.
struct Toolbox
{
    // Declared before util, so it is destroyed after it: util holds just the raw pointer taken
    // from here.
    std::unique_ptr<CSettings> settings = std::make_unique<CSettings>();
    CUtilFuncs util{&g_language};
    // The settings are attached by hand. With no settings, FormatAmount, FormatCurrency and
    // FormatNumber answer "Error", as withoutSettingsMoneyIsAnError() checks.
    Toolbox() { util.m_pSettings = settings.get(); }
};

// Fills the record by position, so the arguments must keep this order. The separators are passed
// as pointers, and the caller has to keep their strings alive while the record is in use.
NUMBERFMTW NumberFormat(quint32 digits, quint32 leadingZero, quint32 grouping, const char16_t* decimal,
                        const char16_t* thousand, quint32 negativeOrder)
{
    return NUMBERFMTW{digits, leadingZero, grouping, decimal, thousand, negativeOrder};
}

// Wednesday 15 June 2011, 10:00 local time.
qint64 PinnedNow()
{
    // Two tests rest on this moment: parseDate() takes the missing year of "3/5" from it (2011),
    // and parseTime() expects 15 June 2011 as the day of its results. Changing it means changing
    // those expectations.
    return CTime(2011, 6, 15, 10, 0, 0).GetTime();
}

} // namespace

// Qt Test finds the tests through the private slots, so a new test needs no registration. init(),
// cleanup() and the slots ending in _data are called around the tests and do not count as tests.
class tst_LocaleFormat : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row of a table, not just once per slot, so a row may change the shared
    // state freely.
    void init()
    {
        // Tests that name no locale of their own count on American texts because of this line.
        CLocaleInfo::SetUserDefault(Locale(QStringLiteral("en_US")));
        CClock::SetFixed(PinnedNow());
        g_language.SetEnglish();
    }
    // Runs after a failed row too, because a failing QCOMPARE just returns from the slot. That is
    // why tests such as monthYearComesFromTheTextTable() can leave the language switched.
    void cleanup()
    {
        CLocaleInfo::ResetUserDefault();
        CClock::UseSystemClock();
        g_language.SetEnglish();
    }

    // ------------------------------------------------------------- numbers

    void numbersFollowTheFormatRecord_data()
    {
        // The value travels as decimal text with a point, not as a double, so the rounding rows
        // below work on exactly the digits written.
        QTest::addColumn<QString>("value");
        QTest::addColumn<uint>("digits");
        QTest::addColumn<uint>("leadingZero");
        QTest::addColumn<uint>("grouping");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("thousand");
        QTest::addColumn<uint>("negativeOrder");
        QTest::addColumn<QString>("expected");

        QTest::newRow("groups of three") << "1234567.891000" << 2u << 1u << 3u << "."
                                         << "," << 1u << "1,234,567.89";
        // The digits of the grouping are read from the decimal mark leftwards and the last one
        // repeats: 32 cuts 1234567 into 567, then 34, then 12.
        QTest::newRow("three then twos") << "1234567.891000" << 2u << 1u << 32u << "."
                                         << "," << 1u << "12,34,567.89";
        QTest::newRow("no grouping") << "1234567.891000" << 2u << 1u << 0u << "."
                                     << "," << 1u << "1234567.89";
        // A final 0 ends the grouping instead of repeating it: 30 splits off 567 and leaves 1234
        // whole.
        QTest::newRow("one group only") << "1234567.891000" << 2u << 1u << 30u << "."
                                        << "," << 1u << "1234,567.89";
        QTest::newRow("short number ungrouped") << "999.000000" << 2u << 1u << 3u << "."
                                                << "," << 1u << "999.00";
        // One digit in front of the separator is enough to group. With no decimals wanted, the
        // decimal comma disappears as well.
        QTest::newRow("four digits grouped") << "1234.000000" << 0u << 1u << 3u << ","
                                             << "." << 1u << "1.234";
        QTest::newRow("German") << "1234567.891000" << 2u << 1u << 3u << ","
                                << "." << 1u << "1.234.567,89";
        QTest::newRow("Russian blank") << "1234567.891000" << 2u << 1u << 3u << ","
                                       << "\u00A0" << 1u << "1\u00A0234\u00A0567,89";
        // An empty separator gives the same text as grouping 0, even though the grouping is still
        // 3.
        QTest::newRow("thousands off") << "1234567.891000" << 2u << 1u << 3u << "."
                                       << "" << 1u << "1234567.89";
        // Separators may be longer than one character and go in whole, so no code may count on a
        // width of one.
        QTest::newRow("long separators") << "1234567.500000" << 1u << 1u << 3u << "<>"
                                         << "::" << 1u << "1::234::567<>5";

        // Orders 0 to 4 place the sign round the finished number: brackets, minus in front, minus
        // and blank in front, minus behind, blank and minus behind.
        QTest::newRow("negative 0") << "-1234.500000" << 2u << 1u << 3u << "."
                                    << "," << 0u << "(1,234.50)";
        QTest::newRow("negative 1") << "-1234.500000" << 2u << 1u << 3u << "."
                                    << "," << 1u << "-1,234.50";
        QTest::newRow("negative 2") << "-1234.500000" << 2u << 1u << 3u << "."
                                    << "," << 2u << "- 1,234.50";
        QTest::newRow("negative 3") << "-1234.500000" << 2u << 1u << 3u << "."
                                    << "," << 3u << "1,234.50-";
        QTest::newRow("negative 4") << "-1234.500000" << 2u << 1u << 3u << "."
                                    << "," << 4u << "1,234.50 -";
        // 5 is the first order past the range. The answer is an empty text, not a fallback to some
        // other order.
        QTest::newRow("negative order out of range") << "-1.000000" << 2u << 1u << 3u << "."
                                                     << "," << 5u << "";
        // Order 0 would put brackets round a negative number, but a positive one stays bare.
        QTest::newRow("positive ignores the order") << "1.000000" << 2u << 1u << 3u << "."
                                                    << "," << 0u << "1.00";

        QTest::newRow("leading zero") << "0.500000" << 2u << 1u << 3u << "."
                                      << "," << 1u << "0.50";
        QTest::newRow("no leading zero") << "0.500000" << 2u << 0u << 3u << "."
                                         << "," << 1u << ".50";
        // The minus stands directly before the decimal mark once the zero is gone.
        QTest::newRow("no leading zero, negative") << "-0.500000" << 2u << 0u << 3u << "."
                                                   << "," << 1u << "-.50";
        // Without decimals, dropping the zero would leave no digit, so the 0 stays although
        // leadingZero is 0.
        QTest::newRow("no leading zero, no decimals") << "0.400000" << 0u << 0u << 3u << "."
                                                      << "," << 1u << "0";

        QTest::newRow("no decimals, no separator") << "1234.400000" << 0u << 1u << 3u << "."
                                                   << "," << 1u << "1,234";
        // Rounding half to even would give 2 here. The next row expects the mirror image, -3, so
        // halves move away from zero on both sides.
        QTest::newRow("half rounds away from zero") << "2.500000" << 0u << 1u << 3u << "."
                                                    << "," << 1u << "3";
        QTest::newRow("negative half away from zero") << "-2.500000" << 0u << 1u << 3u << "."
                                                      << "," << 1u << "-3";
        // The double nearest to 2.675 lies slightly below it and would round to 2.67. Rounding the
        // written digits gives 2.68.
        QTest::newRow("rounds the decimal text") << "2.675000" << 2u << 1u << 3u << "."
                                                 << "," << 1u << "2.68";
        // The carry runs through all the nines and adds a digit, 999999.995 to 1000000.00, so
        // grouping has to come after rounding.
        QTest::newRow("carry into a new group") << "999999.995000" << 2u << 1u << 3u << "."
                                                << "," << 1u << "1,000,000.00";
        // The sign is settled after rounding. Order 0 would otherwise show (0.00).
        QTest::newRow("rounds to zero: no minus") << "-0.001000" << 2u << 1u << 3u << "."
                                                  << "," << 0u << "0.00";
        // Places beyond the given text are filled with zeros.
        QTest::newRow("more digits than given") << "1.500000" << 8u << 1u << 3u << "."
                                                << "," << 1u << "1.50000000";
        // 40 decimals are asked for and nine are written, without an error.
        QTest::newRow("digits capped at nine") << "1.500000" << 40u << 1u << 3u << "."
                                               << "," << 1u << "1.500000000";
        // Zeros in front of the text are dropped before grouping, or this would come out as 0,001.
        QTest::newRow("leading zeros of the text") << "0001.000000" << 0u << 1u << 3u << "."
                                                   << "," << 1u << "1";

        // This row and the next three hold text that is not a plain decimal number. Exponents,
        // infinity and a comma as decimal mark count as such, and the answer is an empty text, not
        // a zero.
        QTest::newRow("not a number") << "abc" << 2u << 1u << 3u << "."
                                      << "," << 1u << "";
        QTest::newRow("exponent form") << "1e5" << 2u << 1u << 3u << "."
                                       << "," << 1u << "";
        QTest::newRow("infinity") << "inf" << 2u << 1u << 3u << "."
                                  << "," << 1u << "";
        QTest::newRow("German decimal comma in") << "1,5" << 2u << 1u << 3u << "."
                                                 << "," << 1u << "";
    }
    void numbersFollowTheFormatRecord()
    {
        QFETCH(QString, value);
        QFETCH(uint, digits);
        QFETCH(uint, leadingZero);
        QFETCH(uint, grouping);
        QFETCH(QString, decimal);
        QFETCH(QString, thousand);
        QFETCH(uint, negativeOrder);
        QFETCH(QString, expected);
        // The record points into decimal and thousand, which live until the slot ends. utf16() is
        // zero-terminated, so an empty separator arrives as an empty string and not as null.
        const NUMBERFMTW format =
            NumberFormat(digits, leadingZero, grouping, reinterpret_cast<const char16_t*>(decimal.utf16()),
                         reinterpret_cast<const char16_t*>(thousand.utf16()), negativeOrder);
        QCOMPARE(CLocaleFormat::FormatNumber(value, format), expected);
    }

    void amountsFollowTheCurrencyOrders_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<uint>("negativeOrder");
        QTest::addColumn<uint>("positiveOrder");
        QTest::addColumn<QString>("expected");

        // The position in the list is the order number: entry 5 is "-1.1$" and entry 12 is "$
        // -1.1". Adding or moving an entry shifts the expectations of those behind it.
        const char* negative[] = {"($1.1)", "-$1.1",  "$-1.1",  "$1.1-",  "(1.1$)", "-1.1$",  "1.1-$",   "1.1$-",
                                  "-1.1 $", "-$ 1.1", "1.1 $-", "$ 1.1-", "$ -1.1", "1.1- $", "($ 1.1)", "(1.1 $)"};
        // The positive order stays at 0 here, so a change in the result can come only from the
        // negative one.
        for (uint order = 0; order < 16; ++order)
            QTest::addRow("negative %u", order) << "-1.100000"
                                                << "$" << order << 0u << negative[order];
        const char* positive[] = {"$1.1", "1.1$", "$ 1.1", "1.1 $"};
        // The negative order is held at 0, the brackets, which a positive amount must not pick up.
        for (uint order = 0; order < 4; ++order)
            QTest::addRow("positive %u", order) << "1.100000"
                                                << "$" << 0u << order << positive[order];

        // Order 12 is the form "$ -1.1". A symbol of two characters takes the place of the dollar
        // sign as one piece.
        QTest::newRow("long symbol") << "-1.100000"
                                     << "R$" << 12u << 2u << "R$ -1.1";
        // Positive order 3 puts a blank between number and symbol. With an empty symbol that blank
        // goes too, so no "1.1 " with a trailing blank is left.
        QTest::newRow("no symbol, symbol after") << "1.100000"
                                                 << "" << 8u << 3u << "1.1";
        QTest::newRow("no symbol, negative after") << "-1.100000"
                                                   << "" << 8u << 3u << "-1.1";
        // Order 9 is "-$ 1.1". Taking out the symbol alone would leave "- 1.1", so the blank has
        // to go with it.
        QTest::newRow("no symbol, negative 9") << "-1.100000"
                                               << "" << 9u << 2u << "-1.1";
        // The brackets stand for the minus and stay when the symbol goes; only the blank of "($
        // 1.1)" is lost.
        QTest::newRow("no symbol, brackets") << "-1.100000"
                                             << "" << 14u << 2u << "(1.1)";
        QTest::newRow("no symbol before") << "1.100000"
                                          << "" << 0u << 0u << "1.1";
        // 16 is one past the last negative order, and 4 in the next row one past the last positive
        // order. Both give an empty text.
        QTest::newRow("negative order 16") << "-1.100000"
                                           << "$" << 16u << 0u << "";
        QTest::newRow("positive order 4") << "1.100000"
                                          << "$" << 0u << 4u << "";
    }
    void amountsFollowTheCurrencyOrders()
    {
        QFETCH(QString, value);
        QFETCH(QString, symbol);
        QFETCH(uint, negativeOrder);
        QFETCH(uint, positiveOrder);
        QFETCH(QString, expected);
        // The fields are, by position, digits, leading zero, grouping, decimal mark, thousand
        // separator, negative order, positive order and symbol. With one decimal, -1.100000
        // becomes the 1.1 of the table.
        const CURRENCYFMTW format{
            1u, 1u, 3u, u".", u",", negativeOrder, positiveOrder, reinterpret_cast<const char16_t*>(symbol.utf16())};
        QCOMPARE(CLocaleFormat::FormatCurrency(value, format), expected);
    }

    void amountsInTheInterfaceLocales_data()
    {
        // The columns are compared in this order with two FormatAmount calls and three
        // FormatNumber calls. One further check in the test is worked out from negativeNumber.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("negativeAmount");
        QTest::addColumn<QString>("positiveAmount");
        QTest::addColumn<QString>("negativeNumber");
        QTest::addColumn<QString>("wholeNumber");
        QTest::addColumn<QString>("half");

        QTest::newRow("en_US") << "en_US"
                               << "-$1,234,567.89"
                               << "$1,234,567.89"
                               << "-1,234,567.89"
                               << "1,234"
                               << "0.50";
        // The C locale is expected to give the same texts as en_US, dollar sign and grouping
        // included, and not the bare numbers of the C library.
        QTest::newRow("C as en_US") << "C"
                                    << "-$1,234,567.89"
                                    << "$1,234,567.89"
                                    << "-1,234,567.89"
                                    << "1,234"
                                    << "0.50";
        QTest::newRow("de_DE") << "de_DE"
                               << "-1.234.567,89 €"
                               << "1.234.567,89 €"
                               << "-1.234.567,89"
                               << "1.234"
                               << "0,50";
        // The minus stands before the symbol and a blank after it, the form "-$ 1.1" of order 9.
        QTest::newRow("pt_BR") << "pt_BR"
                               << "-R$ 1.234.567,89"
                               << "R$ 1.234.567,89"
                               << "-1.234.567,89"
                               << "1.234"
                               << "0,50";
        // Spanish groups every number of four digits and more by threes.
        QTest::newRow("es_ES") << "es_ES"
                               << "-1.234.567,89 €"
                               << "1.234.567,89 €"
                               << "-1.234.567,89"
                               << "1.234"
                               << "0,50";
        QTest::newRow("ru_RU") << "ru_RU"
                               << "-1\u00A0234\u00A0567,89 ₽"
                               << "1\u00A0234\u00A0567,89 ₽"
                               << "-1\u00A0234\u00A0567,89"
                               << "1\u00A0234"
                               << "0,50";
    }
    void amountsInTheInterfaceLocales()
    {
        QFETCH(QString, locale);
        QFETCH(QString, negativeAmount);
        QFETCH(QString, positiveAmount);
        QFETCH(QString, negativeNumber);
        QFETCH(QString, wholeNumber);
        QFETCH(QString, half);
        // The sign and symbol order follows the C library's data for the locale, so that locale
        // must be available. Otherwise the row stops with this message instead of a puzzling
        // difference in the text.
        const QByteArray missing = MissingCLocale(locale);
        QVERIFY2(missing.isEmpty(), missing.constData());
        // This has to come before the Toolbox, whose settings take their formats from the default
        // locale when they are built.
        CLocaleInfo::SetUserDefault(Locale(locale));
        const Toolbox t;
        // -1 means the digit count of the settings, which is two here, so .891 is written as .89.
        QCOMPARE(t.util.FormatAmount(-1234567.891, -1), negativeAmount);
        QCOMPARE(t.util.FormatAmount(1234567.891, -1), positiveAmount);
        QCOMPARE(t.util.FormatNumber(-1234567.891, -1), negativeNumber);
        QCOMPARE(t.util.FormatNumber(1234.0, 0), wholeNumber);
        QCOMPARE(t.util.FormatNumber(0.5, -1), half);
        // The expected text is cut from negativeNumber: the minus goes at the front and three
        // characters at the end, as in "-1.234.567,89" to "1.234.567". A new row therefore needs a
        // one-character minus and mark and exactly two decimals.
        QCOMPARE(t.util.FormatNumber(1234567.0, 0), QString(negativeNumber).remove(0, 1).chopped(3));
    }

    // Negative amounts follow the C library's conventions of the user's
    // locale, never the accounting brackets some locales' data suggest.
    void negativeAmountsAsTheLocaleWritesThem_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // French groups with U+202F, the narrow no-break space, unlike the U+00A0 of the Russian
        // row.
        QTest::newRow("fr_FR") << "fr_FR" << -1234567.9 << "-1\u202F234\u202F567,90 €";
        QTest::newRow("en_GB") << "en_GB" << -1.5 << "-£1.50";
        QTest::newRow("en_US") << "en_US" << -1.5 << "-$1.50";
        QTest::newRow("de_DE") << "de_DE" << -1234567.9 << "-1.234.567,90 €";
        QTest::newRow("ru_RU") << "ru_RU" << -1234567.9 << "-1\u00A0234\u00A0567,90 ₽";
        QTest::newRow("pt_BR, sign before the symbol") << "pt_BR" << -1.5 << "-R$ 1,50";
        // The sign stands between symbol and number, the form "$ -1.1" of order 12. With pt_BR
        // above, both places of the sign after a leading symbol's position are covered.
        QTest::newRow("nl_NL, sign after the symbol") << "nl_NL" << -1234567.9 << "€ -1.234.567,90";
    }
    void negativeAmountsAsTheLocaleWritesThem()
    {
        QFETCH(QString, locale);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        const QByteArray missing = MissingCLocale(locale);
        QVERIFY2(missing.isEmpty(), missing.constData());
        CLocaleInfo::SetUserDefault(Locale(locale));
        const Toolbox t;
        QCOMPARE(t.util.FormatAmount(amount, -1), expected);
    }

    // The C library's conventions (n_cs_precedes, n_sep_by_space,
    // n_sign_posn) onto the sixteen negative orders.
    void negativeOrderOfTheCConventions_data()
    {
        // The first three columns are the values that localeconv() reports for negative amounts.
        // The row name shows the text they describe, and the last column is the order with that
        // text, or -1 if there is none to give.
        QTest::addColumn<int>("csPrecedes");
        QTest::addColumn<int>("sepBySpace");
        QTest::addColumn<int>("signPosn");
        QTest::addColumn<int>("order");
        // Sign position 0 stands for brackets and no minus.
        QTest::newRow("($1.1)") << 1 << 0 << 0 << 0;
        QTest::newRow("-$1.1") << 1 << 0 << 1 << 1;
        QTest::newRow("$-1.1") << 1 << 0 << 4 << 2;
        QTest::newRow("$1.1-") << 1 << 0 << 2 << 3;
        QTest::newRow("(1.1$)") << 0 << 0 << 0 << 4;
        QTest::newRow("-1.1$") << 0 << 0 << 1 << 5;
        QTest::newRow("1.1-$") << 0 << 0 << 3 << 6;
        QTest::newRow("1.1$-") << 0 << 0 << 2 << 7;
        // The minus comes right after the symbol, which is already last, so the text equals that
        // of sign position 2 and two inputs share order 7.
        QTest::newRow("1.1$- after the symbol") << 0 << 0 << 4 << 7;
        QTest::newRow("-1.1 $") << 0 << 1 << 1 << 8;
        QTest::newRow("-$ 1.1") << 1 << 1 << 1 << 9;
        // The minus comes right before the symbol, which is already first, so the result is order
        // 9 just as with sign position 1.
        QTest::newRow("-$ 1.1 before the symbol") << 1 << 1 << 3 << 9;
        QTest::newRow("1.1 $-") << 0 << 1 << 2 << 10;
        QTest::newRow("$ 1.1-") << 1 << 1 << 2 << 11;
        // Separation 2 puts the blank between symbol and sign when the two are neighbours: "$",
        // blank, "-1.1".
        QTest::newRow("$ -1.1") << 1 << 2 << 4 << 12;
        QTest::newRow("1.1- $") << 0 << 2 << 3 << 13;
        QTest::newRow("($ 1.1)") << 1 << 1 << 0 << 14;
        QTest::newRow("(1.1 $)") << 0 << 1 << 0 << 15;
        // Separation 2 with the sign in front describes "- $1.1", which is not among the sixteen.
        // The order without the blank is taken, so sign and symbol keep their places.
        QTest::newRow("- $1.1 has no order: -$1.1") << 1 << 2 << 1 << 1;
        // Here the blank would follow the sign, "$- 1.1". Again the blank is given up and the
        // sequence of symbol and sign is kept.
        QTest::newRow("$- 1.1 has no order: $-1.1") << 1 << 1 << 4 << 2;
        // 127 is CHAR_MAX where char is signed, the C library's way of saying that a value is not
        // given. The caller learns this from -1, which is no order.
        QTest::newRow("unspecified, as in C") << 127 << 127 << 127 << -1;
        // 5 here and 3 in the next row are the first values past their ranges. They give -1 and
        // are not forced into the range.
        QTest::newRow("sign position 5") << 0 << 1 << 5 << -1;
        QTest::newRow("separation 3") << 1 << 3 << 1 << -1;
        QTest::newRow("negative") << -1 << 0 << 1 << -1;
    }
    void negativeOrderOfTheCConventions()
    {
        QFETCH(int, csPrecedes);
        QFETCH(int, sepBySpace);
        QFETCH(int, signPosn);
        QFETCH(int, order);
        QCOMPARE(CLocaleInfo::NegativeCurrencyOrder(csPrecedes, sepBySpace, signPosn), order);
    }

    void symbolRules_data()
    {
        // The columns after the flag belong to four calls: FormatAmount, then FormatCurrency with
        // the locale's own symbol, with a foreign one and with the marker.
        QTest::addColumn<bool>("showDefault");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("ownSymbol");
        QTest::addColumn<QString>("otherSymbol");
        QTest::addColumn<QString>("marker");

        QTest::newRow("default symbol shown") << true << "$1,234.50"
                                              << "$1,234.50"
                                              << "€1,234.50"
                                              << "$1,234.50";
        // Hiding also applies to FormatCurrency when the symbol passed equals the default one. A
        // foreign symbol stays, since the amount would be ambiguous without it, and so does the
        // marker's.
        QTest::newRow("default symbol hidden") << false << "1,234.50"
                                               << "1,234.50"
                                               << "€1,234.50"
                                               << "$1,234.50";
    }
    void symbolRules()
    {
        QFETCH(bool, showDefault);
        QFETCH(QString, amount);
        QFETCH(QString, ownSymbol);
        QFETCH(QString, otherSymbol);
        QFETCH(QString, marker);
        Toolbox t;
        // The flag is changed after the settings were built and without ApplyNumberFormats(), so
        // it has to take effect at the next call.
        t.settings->showDefaultCurrencySymbol = showDefault;
        QCOMPARE(t.util.FormatAmount(1234.5, -1), amount);
        QCOMPARE(t.util.FormatCurrency(1234.5, QStringLiteral("$"), -1), ownSymbol);
        QCOMPARE(t.util.FormatCurrency(1234.5, QStringLiteral("€"), -1), otherSymbol);
        // The marker stands for the default symbol and asks for it explicitly, so the $ appears
        // even while the default symbol is hidden.
        QCOMPARE(t.util.FormatCurrency(1234.5, CUtilFuncs::kDefaultSymbolMarker, -1), marker);
        QCOMPARE(CUtilFuncs::kDefaultSymbolMarker, QStringLiteral("{_def_}"));
    }

    void hiddenSymbolLeavesNoBlank()
    {
        // German writes a blank between number and symbol, which makes a leftover blank visible.
        // In en_US there would be none to see.
        CLocaleInfo::SetUserDefault(Locale(QStringLiteral("de_DE")));
        Toolbox t;
        t.settings->showDefaultCurrencySymbol = false;
        QCOMPARE(t.util.FormatAmount(-5.0, -1), QStringLiteral("-5,00"));
        QCOMPARE(t.util.FormatAmount(5.0, -1), QStringLiteral("5,00"));
        // A symbol other than the default is still shown while the default is hidden, and it keeps
        // its blank.
        QCOMPARE(t.util.FormatCurrency(5.0, QStringLiteral("$"), -1), QStringLiteral("5,00 $"));
    }

    void digitCountHoldsForOneCallOnly()
    {
        Toolbox t;
        // Both records are copied before the first call, so the comparisons at the end see what
        // the calls did to the settings.
        const CURRENCYFMTW before = t.settings->currencyFormat;
        const NUMBERFMTW numberBefore = t.settings->numberFormat;
        // With no decimals 1234.5 is a half and moves up to 1,235.
        QCOMPARE(t.util.FormatAmount(1234.5, 0), QStringLiteral("$1,235"));
        QCOMPARE(t.util.FormatCurrency(1234.5, QStringLiteral("€"), 3), QStringLiteral("€1,234.500"));
        QCOMPARE(t.util.FormatNumber(1234.5, 0), QStringLiteral("1,235"));
        // These calls come after those with their own digit count on purpose. If a count of 0 or 3
        // had stuck, the two decimals would be missing or wrong.
        QCOMPARE(t.util.FormatAmount(1234.5, -1), QStringLiteral("$1,234.50"));
        QCOMPARE(t.util.FormatNumber(1234.5, -1), QStringLiteral("1,234.50"));
        QCOMPARE(t.settings->currencyFormat.NumDigits, before.NumDigits);
        // The € of the call above must not remain in the record of the settings either.
        QCOMPARE(t.settings->currencyFormat.lpCurrencySymbol, before.lpCurrencySymbol);
        QCOMPARE(t.settings->numberFormat.NumDigits, numberBefore.NumDigits);
    }

    void settingsChangeTheFormats()
    {
        Toolbox t;
        // The changes are made first and ApplyNumberFormats() is called once after them, which is
        // the order to follow when several settings change together.
        t.settings->useThousand = false;
        t.settings->decimals = 3;
        t.settings->SetCurrencySymbol(QStringLiteral("US$"));
        t.settings->ApplyNumberFormats();
        // The fourth decimal of .2345 is a 5, so three decimals give .235. The symbol takes the
        // place of the $, directly before the number.
        QCOMPARE(t.util.FormatAmount(1234567.2345, -1), QStringLiteral("US$1234567.235"));
        QCOMPARE(t.util.FormatNumber(-1234567.2345, -1), QStringLiteral("-1234567.235"));
    }

    void withoutSettingsMoneyIsAnError()
    {
        const CUtilFuncs util(&g_language);
        QCOMPARE(util.FormatAmount(1.0, -1), QStringLiteral("Error"));
        QCOMPARE(util.FormatCurrency(1.0, QStringLiteral("$"), 2), QStringLiteral("Error"));
        // Plain numbers depend on the settings too, even when the digit count is given in the
        // call.
        QCOMPARE(util.FormatNumber(1.0, 2), QStringLiteral("Error"));
    }

    void normalizeNumberText_data()
    {
        // The normalized text holds digits, at most one minus at the front and points as decimal
        // marks, whatever the locale. It is not yet checked to be a number.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("thousands , decimal .") << "en_US"
                                               << "-1,234.50 USD"
                                               << "-1234.50";
        // The point is the German thousand separator and is dropped, while the comma becomes the
        // point: 1.234,5 to 1234.5.
        QTest::newRow("thousands . decimal ,") << "de_DE"
                                               << "1.234,5"
                                               << "1234.5";
        QTest::newRow("blank thousands") << "ru_RU"
                                         << "1\u00A0234,5 ₽"
                                         << "1234.5";
        // Russian groups with a blank, so a point has no other role there and counts as a decimal
        // mark beside the comma.
        QTest::newRow("point in a comma locale") << "ru_RU"
                                                 << "1.5"
                                                 << "1.5";
        // A minus behind a digit is dropped and the digits close up, so "1-2" reads as 12 and not
        // as an error.
        QTest::newRow("minus inside") << "en_US"
                                      << "1-2"
                                      << "12";
        QTest::newRow("two minus signs") << "de_DE"
                                         << "--3"
                                         << "-3";
        // Both marks are kept. This lets ParseNumber() refuse the text instead of reading a wrong
        // number.
        QTest::newRow("two decimal marks") << "ru_RU"
                                           << "1,2,3"
                                           << "1.2.3";
        QTest::newRow("nothing numeric") << "en_US"
                                         << "abc"
                                         << "";
    }
    void normalizeNumberText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        CLocaleInfo::SetUserDefault(Locale(locale));
        const Toolbox t;
        QCOMPARE(t.util.NormalizeNumberText(text), expected);
    }

    void ownDecimalSeparatorIsADecimalMark()
    {
        Toolbox t;
        // The separators are neither point nor comma, so the marks must come from the settings and
        // not from a fixed list.
        t.settings->SetDecimalSeparator(QStringLiteral("/"));
        t.settings->SetThousandSeparator(QStringLiteral("'"));
        t.settings->ApplyNumberFormats();
        QCOMPARE(t.util.NormalizeNumberText(QStringLiteral("1'234/5")), QStringLiteral("1234.5"));
        // The same settings write the very text that was read above, so the two directions agree.
        QCOMPARE(t.util.FormatNumber(1234.5, 1), QStringLiteral("1'234/5"));
    }

    void parseNumber_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");

        QTest::newRow("grouped") << "en_US"
                                 << "1,234.50" << true << 1234.5;
        // The symbol and the blank fall away first, which brings the minus to the front, where it
        // counts.
        QTest::newRow("amount with symbol") << "en_US"
                                            << "$ -12.5" << true << -12.5;
        QTest::newRow("no integer digits") << "en_US"
                                           << ".5" << true << 0.5;
        QTest::newRow("German") << "de_DE"
                                << "1.234,5" << true << 1234.5;
        QTest::newRow("German amount") << "de_DE"
                                       << "-1.234,50 €" << true << -1234.5;
        // From here on the text is refused. The 0.0 in these rows just fills the column and is not
        // compared.
        QTest::newRow("empty") << "en_US"
                               << "" << false << 0.0;
        QTest::newRow("letters only") << "en_US"
                                      << "abc" << false << 0.0;
        // A lone minus, like the lone point below, gets through the normalizing but has no digit
        // and so is no number.
        QTest::newRow("minus only") << "en_US"
                                    << "-" << false << 0.0;
        QTest::newRow("point only") << "en_US"
                                    << "." << false << 0.0;
        QTest::newRow("two decimal marks") << "en_US"
                                           << "1.2.3" << false << 0.0;
        QTest::newRow("two German decimal marks") << "de_DE"
                                                  << "1,2,3" << false << 0.0;
    }
    void parseNumber()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        CLocaleInfo::SetUserDefault(Locale(locale));
        const Toolbox t;
        const std::optional<double> read = t.util.ParseNumber(text);
        // Whether a value came back is compared first. Reading an empty optional would be
        // undefined, so the value is looked at only in the rows that expect one.
        QCOMPARE(read.has_value(), ok);
        if (ok)
            QCOMPARE(*read, value);
    }

    void removeBlanks()
    {
        // Neither settings nor language are needed here. Blank, tab, line feed and backspace go,
        // while the carriage return stays: "\ref" in the expected text is \r followed by ef.
        const CUtilFuncs util;
        QCOMPARE(util.RemoveBlanks(QStringLiteral(" a b\tc\nd\re\bf ")), QStringLiteral("abcd\ref"));
    }

    // ------------------------------------------------------ dates and times

    void datesInTheInterfaceLocales_data()
    {
        // The long forms use 1 January 2010, a Friday. The short date uses 5 March, where month
        // and day differ, so swapped fields show up. The morning time has no seconds and the
        // evening time has them.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("longDate");
        QTest::addColumn<QString>("noWeekday");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("morning");
        QTest::addColumn<QString>("evening");

        QTest::newRow("en_US") << "en_US"
                               << "Friday, January 1, 2010"
                               << "January 1, 2010"
                               << "Friday"
                               << "03/05/2010"
                               << "09:05 AM"
                               << "09:05:07 PM";
        // The C locale is expected to give the American names, order and day halves here as well.
        QTest::newRow("C as en_US") << "C"
                                    << "Friday, January 1, 2010"
                                    << "January 1, 2010"
                                    << "Friday"
                                    << "03/05/2010"
                                    << "09:05 AM"
                                    << "09:05:07 PM";
        QTest::newRow("de_DE") << "de_DE"
                               << "Freitag, 1. Januar 2010"
                               << "1. Januar 2010"
                               << "Freitag"
                               << "05.03.2010"
                               << "09:05"
                               << "21:05:07";
        QTest::newRow("pt_BR") << "pt_BR"
                               << "sexta-feira, 1 de janeiro de 2010"
                               << "1 de janeiro de 2010"
                               << "sexta-feira"
                               << "05/03/2010"
                               << "09:05"
                               << "21:05:07";
        QTest::newRow("es_ES") << "es_ES"
                               << "viernes, 1 de enero de 2010"
                               << "1 de enero de 2010"
                               << "viernes"
                               << "05/03/2010"
                               << "09:05"
                               << "21:05:07";
        QTest::newRow("ru_RU") << "ru_RU"
                               << "пятница, 1 января 2010 г."
                               << "1 января 2010 г."
                               << "пятница"
                               << "05.03.2010"
                               << "09:05"
                               << "21:05:07";
    }
    void datesInTheInterfaceLocales()
    {
        QFETCH(QString, locale);
        QFETCH(QString, longDate);
        QFETCH(QString, noWeekday);
        QFETCH(QString, weekday);
        QFETCH(QString, shortDate);
        QFETCH(QString, morning);
        QFETCH(QString, evening);
        CLocaleInfo::SetUserDefault(Locale(locale));
        // No settings are attached: dates and times get by with the default locale, unlike numbers
        // and money.
        const CUtilFuncs util(&g_language);
        QCOMPARE(util.FormatLongDate(1, 1, 2010), longDate);
        QCOMPARE(util.FormatLongDateNoWeekday(1, 1, 2010), noWeekday);
        QCOMPARE(util.FormatWeekdayName(1, 1, 2010), weekday);
        // The arguments are month, day, year in every locale; only the text follows the locale's
        // order, such as 05.03.2010 in German.
        QCOMPARE(util.FormatShortDate(3, 5, 2010), shortDate);
        // -1 for the seconds leaves them out together with their separator.
        QCOMPARE(util.FormatTime(9, 5, -1), morning);
        QCOMPARE(util.FormatTime(21, 5, 7), evening);
        QCOMPARE(util.FormatSimpleTime(CSimpleTime(21, 5, 7)), evening);
    }

    void datePatterns_data()
    {
        QTest::addColumn<QString>("shortPattern");
        QTest::addColumn<QString>("longPattern");
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("noWeekday");

        // Single M and d are widened to two digits in the short date, 3/5 to 03/05, but the d of
        // the long date stays single.
        QTest::newRow("American") << "M/d/yyyy"
                                  << "dddd, MMMM d, yyyy"
                                  << "03/05/2010"
                                  << "March 5, 2010";
        QTest::newRow("German, unchanged") << "dd.MM.yyyy"
                                           << "dddd, d. MMMM yyyy"
                                           << "05.03.2010"
                                           << "5. March 2010";
        // The year is not widened, so yy gives 10. In the long pattern the comma goes with the
        // weekday even with no blank behind it.
        QTest::newRow("two-digit year stays") << "d/M/yy"
                                              << "dddd,d MMMM"
                                              << "05/03/10"
                                              << "5 March";
        QTest::newRow("ISO order") << "yyyy-M-d"
                                   << "ddd, d MMM yyyy"
                                   << "2010-03-05"
                                   << "5 Mar 2010";
        // With no comma after the weekday only the weekday itself is taken out, which leaves the
        // blank in front of the 5.
        QTest::newRow("abbreviated weekday alone") << "d.M.yyyy"
                                                   << "ddd d MMMM"
                                                   << "05.03.2010"
                                                   << " 5 March";
        // Only a comma and blank that follow the weekday go with it. Those before it stay, so the
        // text ends in ", ".
        QTest::newRow("weekday after") << "MM/dd/yyyy"
                                       << "MMMM d, yyyy, dddd"
                                       << "03/05/2010"
                                       << "March 5, 2010, ";
        // Quoted text passes through unchanged: the y of 'Day' is no year and is not widened, and
        // the doubled quote inside quotes gives one apostrophe.
        QTest::newRow("quoted text") << "'Day' d M yyyy"
                                     << "'It''s' d MMMM"
                                     << "Day 05 03 2010"
                                     << "It's 5 March";
    }
    void datePatterns()
    {
        QFETCH(QString, shortPattern);
        QFETCH(QString, longPattern);
        QFETCH(QString, shortDate);
        QFETCH(QString, noWeekday);
        // The patterns are set in a copy of the American locale, so names stay English, and the
        // copy takes effect once it is made the user default.
        CLocaleInfo info = Locale(QStringLiteral("en_US"));
        info.Set(CLocaleInfo::SShortDate, shortPattern);
        info.Set(CLocaleInfo::SLongDate, longPattern);
        CLocaleInfo::SetUserDefault(info);
        const CUtilFuncs util(&g_language);
        QCOMPARE(util.FormatShortDate(3, 5, 2010), shortDate);
        QCOMPARE(util.FormatLongDateNoWeekday(3, 5, 2010), noWeekday);
    }

    void dateTokens_data()
    {
        // Every row shows 5 March; only the year varies.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("expected");

        QTest::newRow("every token") << "en_US"
                                     << "d dd ddd dddd M MM MMM MMMM y yy yyyy" << 2010
                                     << "5 05 Fri Friday 3 03 Mar March 10 10 2010";
        // y drops the zero that yy keeps: 2005 gives 5 and 05.
        QTest::newRow("short year") << "en_US"
                                    << "y yy" << 2005 << "5 05";
        // Inside the quotes d and M are text and '' is one apostrophe, giving d'M. The free d
        // gives 5, and '' outside quotes gives an apostrophe too.
        QTest::newRow("quotes") << "en_US"
                                << "'d''M' d ''" << 2010 << "d'M 5 '";
        // A date pattern knows no hours, minutes or seconds, so h, m and s come out as they are.
        QTest::newRow("time letters are text") << "en_US"
                                               << "h:m:s d" << 2010 << "h:m:s 5";
        // Next to a day number Russian needs the genitive, марта. The following row, without a
        // day, needs the nominative, март.
        QTest::newRow("month inside a date") << "ru_RU"
                                             << "d MMMM" << 2010 << "5 марта";
        QTest::newRow("month alone") << "ru_RU"
                                     << "MMMM yyyy" << 2010 << "март 2010";
        QTest::newRow("German weekday") << "de_DE"
                                        << "dddd" << 2010 << "Freitag";
    }
    void dateTokens()
    {
        QFETCH(QString, locale);
        QFETCH(QString, pattern);
        QFETCH(int, year);
        QFETCH(QString, expected);
        // The CTime serves only to find the weekday, which FormatDate takes as an argument beside
        // the date.
        const CTime day(year, 3, 5, 12, 0, 0);
        QCOMPARE(CLocaleFormat::FormatDate(pattern, year, 3, 5, day.GetDayOfWeek(), Locale(locale)), expected);
    }

    void dayOutOfRangeRollsOver()
    {
        const CUtilFuncs util(&g_language);
        // April has 30 days, so the 31st is written as 1 May. Reading is stricter: parseDate()
        // refuses 2/30/2010.
        QCOMPARE(util.FormatShortDate(4, 31, 2010), QStringLiteral("05/01/2010"));
        QCOMPARE(util.FormatWeekdayName(1, 1, 2010), QStringLiteral("Friday"));
    }

    void timePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("expected");

        // Without seconds the pattern loses ":ss", and h is widened to hh, so "h:mm:ss tt" works
        // as "hh:mm tt".
        QTest::newRow("seconds dropped, hours widened") << "h:mm:ss tt" << 9 << 5 << -1 << "09:05 AM";
        QTest::newRow("seconds kept") << "h:mm:ss tt" << 9 << 5 << 7 << "09:05:07 AM";
        // On the 12-hour clock hour 0 is written as 12 AM, and hour 12 in the next row as 12 PM.
        QTest::newRow("midnight") << "h:mm:ss tt" << 0 << 0 << 0 << "12:00:00 AM";
        QTest::newRow("noon") << "h:mm:ss tt" << 12 << 30 << -1 << "12:30 PM";
        // A single t gives just the first letter of the day half; 13 becomes 01.
        QTest::newRow("one-letter day half") << "h:mm t" << 13 << 0 << -1 << "01:00 P";
        QTest::newRow("24 hours") << "HH:mm:ss" << 7 << 8 << 9 << "07:08:09";
        QTest::newRow("24 hours widened") << "H:mm:ss" << 7 << 8 << -1 << "07:08";
        // SS is recognized as seconds as well, or the text would end in a stray part.
        QTest::newRow("upper-case seconds dropped") << "HH:mm:SS" << 7 << 8 << -1 << "07:08";
        // Only the hours are widened. A single m stays unpadded, so minute 8 is one digit.
        QTest::newRow("unpadded minutes") << "HH:m" << 7 << 8 << 9 << "07:8";
        // The quoted h is text and is neither widened nor read as a second hour. No separator is
        // left over, as the pattern has no seconds.
        QTest::newRow("quoted hour mark") << "HH'h'mm" << 9 << 5 << -1 << "09h05";
        QTest::newRow("date letters are text") << "HH:mm d" << 9 << 5 << -1 << "09:05 d";
    }
    void timePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(QString, expected);
        CLocaleInfo info = Locale(QStringLiteral("en_US"));
        info.Set(CLocaleInfo::STimeFormat, pattern);
        CLocaleInfo::SetUserDefault(info);
        // An object without language and settings is enough: the pattern and the day halves come
        // from the user default locale.
        QCOMPARE(CUtilFuncs().FormatTime(hour, minute, second), expected);
    }

    void monthYearComesFromTheTextTable()
    {
        const CUtilFuncs util(&g_language);
        QCOMPARE(util.FormatMonthYear(2010, 1), QStringLiteral("January 2010"));
        QCOMPARE(util.FormatMonthYear(2010, 12), QStringLiteral("December 2010"));
        // The language changes while the locale stays en_US, so März can only come from the
        // language table. The existing util sees the change because it was given the address of
        // g_language.
        g_language.SetGerman();
        QCOMPARE(util.FormatMonthYear(2011, 3), QStringLiteral("März 2011"));
        // Without a language table the month name is empty, but the blank before the year is still
        // written.
        QCOMPARE(CUtilFuncs().FormatMonthYear(2011, 3), QStringLiteral(" 2011"));
    }

    void parseDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: the text is no date

        const QDate march5(2010, 3, 5);
        QTest::newRow("American") << "en_US"
                                  << "3/5/2010" << march5;
        QTest::newRow("American, padded") << "en_US"
                                          << "03/05/2010" << march5;
        // The year-first form is read in en_US although the locale's own order is month, day,
        // year.
        QTest::newRow("ISO") << "en_US"
                             << "2010-03-05" << march5;
        // A time behind the date is accepted and has no effect on the result, whose time is
        // checked to be noon.
        QTest::newRow("ISO with time") << "en_US"
                                       << "2010-03-05T14:30:00" << march5;
        QTest::newRow("month name") << "en_US"
                                    << "March 5, 2010" << march5;
        QTest::newRow("with weekday") << "en_US"
                                      << "Friday, March 5, 2010" << march5;
        QTest::newRow("short month name") << "en_US"
                                          << "5 Mar 2010" << march5;
        QTest::newRow("with time") << "en_US"
                                   << "3/5/2010 2:30 PM" << march5;
        // 10 is read as 2010 and 75 in the next row as 1975, so the century changes somewhere
        // between the two. The rows don't fix the exact year.
        QTest::newRow("two-digit year, 2000s") << "en_US"
                                               << "3/5/10" << march5;
        QTest::newRow("two-digit year, 1900s") << "en_US"
                                               << "3/5/75" << QDate(1975, 3, 5);
        // The year is taken from the pinned clock, 2011.
        QTest::newRow("no year: this year") << "en_US"
                                            << "3/5" << QDate(2011, 3, 5);
        QTest::newRow("German") << "de_DE"
                                << "05.03.2010" << march5;
        QTest::newRow("German long") << "de_DE"
                                     << "Freitag, 5. März 2010" << march5;
        QTest::newRow("Spanish") << "es_ES"
                                 << "5/3/2010" << march5;
        // Words that belong to the locale's long date, such as de here and г. in the Russian row,
        // are passed over. An unknown word such as hello makes the text fail.
        QTest::newRow("Spanish long") << "es_ES"
                                      << "5 de marzo de 2010" << march5;
        QTest::newRow("Brazilian") << "pt_BR"
                                   << "05/03/2010" << march5;
        QTest::newRow("Russian") << "ru_RU"
                                 << "05.03.2010" << march5;
        QTest::newRow("Russian long") << "ru_RU"
                                      << "5 марта 2010 г." << march5;
        QTest::newRow("C reads as American") << "C"
                                             << "3/5/2010" << march5;

        QTest::newRow("empty") << "en_US"
                               << "" << QDate();
        QTest::newRow("words") << "en_US"
                               << "hello" << QDate();
        QTest::newRow("unknown word") << "en_US"
                                      << "hello 3/5/2010" << QDate();
        // The locale's order is binding. Reading this as 13 May would hide a typing error, so the
        // text is refused.
        QTest::newRow("month 13 is not swapped") << "en_US"
                                                 << "13/5/2010" << QDate();
        QTest::newRow("30 February") << "en_US"
                                     << "2/30/2010" << QDate();
        QTest::newRow("day 0") << "en_US"
                               << "3/0/2010" << QDate();
        // In American order 25 would be the month, so the date is refused for the same reason as
        // the row with month 13.
        QTest::newRow("German order in America") << "en_US"
                                                 << "25.12.2010" << QDate();
        // The time is not used, yet it must be valid, or the whole text is refused.
        QTest::newRow("bad time after the date") << "en_US"
                                                 << "3/5/2010 25:00" << QDate();
        QTest::newRow("four numbers") << "en_US"
                                      << "1/2/3/4" << QDate();
        QTest::newRow("five-digit year") << "en_US"
                                         << "3/5/20100" << QDate();
        QTest::newRow("month name alone") << "en_US"
                                          << "March" << QDate();
        QTest::newRow("two month names") << "en_US"
                                         << "March 5 April 2010" << QDate();
        // Four digits alone don't make a year acceptable; 1850 is too early.
        QTest::newRow("before 1900") << "en_US"
                                     << "3/5/1850" << QDate();
        QTest::newRow("a lone number") << "en_US"
                                       << "42" << QDate();
    }
    void parseDate()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        CLocaleInfo::SetUserDefault(Locale(locale));
        const std::optional<CTime> read = CUtilFuncs().ParseDate(text);
        // An invalid QDate in the table stands for a text that must be refused, so the two flags
        // have to agree.
        QCOMPARE(read.has_value(), expected.isValid());
        // A refused text is fully checked at this point. Going on would read an empty optional.
        if (!read)
            return;
        QCOMPARE(QDate(read->GetYear(), read->GetMonth(), read->GetDay()), expected);
        // The result is always at noon, also in the row whose text says 2:30 PM.
        QCOMPARE(read->GetHour(), 12);
        QCOMPARE(read->GetMinute(), 0);
        QCOMPARE(read->GetSecond(), 0);
    }

    void parseTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected"); // invalid: the text is no time

        QTest::newRow("24 hours") << "en_US"
                                  << "14:30" << QTime(14, 30);
        QTest::newRow("with seconds") << "en_US"
                                      << "14:30:15" << QTime(14, 30, 15);
        QTest::newRow("afternoon") << "en_US"
                                   << "2:30 PM" << QTime(14, 30);
        // 12 AM is hour 0, so 12:05 AM becomes 00:05, while 12:05 pm below stays 12:05.
        QTest::newRow("half-hour past midnight") << "en_US"
                                                 << "12:05 AM" << QTime(0, 5);
        QTest::newRow("past noon") << "en_US"
                                   << "12:05 pm" << QTime(12, 5);
        // The day half makes a lone hour a time. Without it, the row with "14" is refused.
        QTest::newRow("hour and day half") << "en_US"
                                           << "2 PM" << QTime(14, 0);
        QTest::newRow("point separator") << "de_DE"
                                         << "9.45" << QTime(9, 45);
        // A date in front is passed over and does not set the day of the result, which stays that
        // of the pinned clock.
        QTest::newRow("date before") << "en_US"
                                     << "3/5/2010 14:30" << QTime(14, 30);
        QTest::newRow("Spanish day half") << "es_ES"
                                          << "2:30 p. m." << QTime(14, 30);
        QTest::newRow("blanks around") << "en_US"
                                       << "  8:00  " << QTime(8, 0);

        QTest::newRow("empty") << "en_US"
                               << "" << QTime();
        QTest::newRow("words") << "en_US"
                               << "noon" << QTime();
        QTest::newRow("hour 25") << "en_US"
                                 << "25:00" << QTime();
        QTest::newRow("minute 60") << "en_US"
                                   << "14:60" << QTime();
        // With a day half the hour must fit the 12-hour clock. 13 PM is refused and not read as
        // 13:00.
        QTest::newRow("13 PM") << "en_US"
                               << "13:00 PM" << QTime();
        QTest::newRow("a lone number") << "en_US"
                                       << "14" << QTime();
        QTest::newRow("unknown day half") << "en_US"
                                          << "2:30 XM" << QTime();
        // The date in front is checked even though it isn't used: month 13 spoils a time that is
        // valid by itself.
        QTest::newRow("bad date before") << "en_US"
                                         << "13/5/2010 14:30" << QTime();
    }
    void parseTime()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        CLocaleInfo::SetUserDefault(Locale(locale));
        const std::optional<CTime> read = CUtilFuncs().ParseTime(text);
        QCOMPARE(read.has_value(), expected.isValid());
        if (!read)
            return;
        // The day comes from the pinned clock, also for the text that starts with 3/5/2010.
        QCOMPARE(QDate(read->GetYear(), read->GetMonth(), read->GetDay()), QDate(2011, 6, 15));
        QCOMPARE(QTime(read->GetHour(), read->GetMinute(), read->GetSecond()), expected);
    }

    void cLocaleOfTheProcessChangesNothing()
    {
        // Switches the decimal mark that printf() and strtod() use in the whole process, which
        // code relying on them would pass on into its results.
        const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
        QVERIFY2(set, "the de_DE.UTF-8 locale must be installed");
        char printed[16];
        // A control: if printf() did not write a comma now, the checks below would pass without
        // proving anything.
        std::snprintf(printed, sizeof printed, "%.1f", 1.5);
        QCOMPARE(QByteArray(printed), QByteArray("1,5"));

        // All results are collected first and compared only after the C locale is back, because a
        // failing comparison leaves the slot at once and would skip the restoring call.
        const Toolbox t;
        const QString amount = t.util.FormatAmount(-1234567.891, -1);
        const QString number = t.util.FormatNumber(0.5, 3);
        const std::optional<double> parsed = t.util.ParseNumber(QStringLiteral("1,234.5"));
        const std::optional<CTime> date = t.util.ParseDate(QStringLiteral("3/5/2010"));
        const QString time = t.util.FormatTime(21, 5, 7);
        // 2394 divided by 1000 is 2.394, written with two decimals as 2.39 and with a point
        // despite the German process locale.
        const QString description = CUtilFuncs::MakeProcessorDescription(QStringLiteral("CPU"), 2394);
        std::setlocale(LC_ALL, "C");

        QCOMPARE(amount, QStringLiteral("-$1,234,567.89"));
        QCOMPARE(number, QStringLiteral("0.500"));
        // Must stand before the value is read, since QVERIFY leaves the slot when the optional is
        // empty. The same holds for the date below.
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, 1234.5);
        QVERIFY(date.has_value());
        QCOMPARE(date->GetMonth(), 3);
        QCOMPARE(date->GetDay(), 5);
        QCOMPARE(time, QStringLiteral("09:05:07 PM"));
        QCOMPARE(description, QStringLiteral("CPU ( 2.39 GHz )"));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included after it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_LocaleFormat)
#include "tst_LocaleFormat.moc"
