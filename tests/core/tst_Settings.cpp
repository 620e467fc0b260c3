/*
 * Checks the values a new CSettings takes from the user's default locale and the environment, and
 * then what its setters, ApplyNumberFormats, CopyFrom and lookups do with them. Qt Test runs init
 * before each test and each table row, so a test starts with American English and no http_proxy. A
 * test that needs another locale or proxy must put it in place before it builds its CSettings,
 * because the constructor reads both. A function ending in _data fills the table which the test of
 * the same name then fetches row by row. The format records point into buffers of the settings
 * object, so several tests compare addresses as well as text.
 */
#include "LocaleTestTools.h"
#include "core/CLocaleInfo.h"
#include "core/CSettings.h"
#include "platform/CFolders.h"

#include <QTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The name has to be plain Latin-1, as "en_US" is. QLocale falls back to the C locale for a name
// it can't use, so a misspelt name gives other answers and no error.
CLocaleInfo Locale(const char* name)
{
    return CLocaleInfo(QLocale(QString::fromLatin1(name)));
}

// A null pointer becomes "<null>", so it can't pass for an empty text in a comparison. Any other
// pointer has to lead to a zero-terminated buffer, since fromUtf16 gets no length and reads up to
// the zero.
QString Text(const char16_t* p)
{
    return p ? QString::fromUtf16(p) : QStringLiteral("<null>");
}

} // namespace

// Qt Test finds the tests by their place under private slots. A test moved out of that section
// would still compile but would no longer run.
class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    // The default locale and the environment belong to the whole process, so what one test sets
    // would reach the next one. A test that fails halfway needs no tidying of its own for these
    // two, because they are put back here before the next row.
    void init()
    {
        CLocaleInfo::SetUserDefault(Locale("en_US"));
        // A proxy set on the machine that runs the tests would otherwise turn useProxy on in each
        // new CSettings.
        qunsetenv("http_proxy");
    }
    // Runs once, after the last test, and takes back the locale that init has set.
    void cleanupTestCase() { CLocaleInfo::ResetUserDefault(); }

    // These values don't depend on the locale rows further down. They are written out as numbers,
    // so a changed default has to be changed here too.
    void generalDefaults()
    {
        const CSettings s;
        QCOMPARE(s.defaultTextColor, COLORREF(0x000000));
        QCOMPARE(s.positiveTextColor, COLORREF(0x008000));
        // A COLORREF keeps red in its lowest byte, while the Argb form keeps it in the third byte
        // below an alpha of FF. The same dark red of 128 is therefore 0x000080 here and 0xFF800000
        // in negativeTextArgb. Green sits in the middle of both forms, which is why 0x8000 looks
        // alike in the two positive colours.
        QCOMPARE(s.negativeTextColor, COLORREF(0x000080));
        QCOMPARE(s.extraTextColor, COLORREF(0x808080));
        QCOMPARE(s.defaultTextArgb, 0xFF000000u);
        QCOMPARE(s.positiveTextArgb, 0xFF008000u);
        QCOMPARE(s.negativeTextArgb, 0xFF800000u);
        QCOMPARE(s.extraTextArgb, 0xFF808080u);

        QCOMPARE(s.font.lfCharSet, quint8(1));
        QCOMPARE(s.font.lfOutPrecision, quint8(0));
        QCOMPARE(s.font.lfClipPrecision, quint8(0));
        QCOMPARE(s.font.lfQuality, quint8(2));
        QCOMPARE(s.font.lfPitchAndFamily, quint8(0));
        QCOMPARE(FaceName(s.font), QStringLiteral("Arial"));
        // A negative lfHeight asks for the height of the characters, a positive one for that of
        // the whole cell. The sign matters to GetLogFont as well, as the logFont test shows.
        QCOMPARE(s.font.lfHeight, -11);
        QCOMPARE(s.font.lfWeight, 400);
        QCOMPARE(s.font.lfWidth, 0);
        QCOMPARE(s.font.lfEscapement, 0);
        QCOMPARE(s.font.lfOrientation, 0);
        QCOMPARE(s.font.lfItalic, quint8(0));
        QCOMPARE(s.font.lfUnderline, quint8(0));
        QCOMPARE(s.font.lfStrikeOut, quint8(0));

        QCOMPARE(s.autoSave, true);
        QCOMPARE(s.autoSaveMinutes, 10);
        QCOMPARE(s.autoCheckTransactions, 1);
        QCOMPARE(s.autoCheckBudget, 1);
    }

    // Backups are on, 30 are kept and no folder is set. QString() in a comparison equals an empty
    // text as well as a null one, so the path may be either.
    void backupDefaults()
    {
        const CSettings s;
        QCOMPARE(s.backup, 1);
        QCOMPARE(s.backupCount, 30);
        QCOMPARE(s.backupPath, QString());
    }

    // Each row pairs a locale with what a new CSettings must take from it. curBefore goes together
    // with positiveCurrency: 0 and 2 put the symbol before the amount, 1 and 3 after it. So pt_BR
    // with 2 has true and de_DE with 3 has false. startDay counts from 1 for Sunday, which makes
    // Monday 2.
    void internationalDefaultsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("curBefore");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("thousand");
        QTest::addColumn<int>("startDay");
        QTest::addColumn<uint>("negativeCurrency");
        QTest::addColumn<uint>("positiveCurrency");
        QTest::newRow("en_US") << "en_US"
                               << "$"
                               << "USD" << true << "."
                               << "," << 1 << 1u << 0u;
        QTest::newRow("de_DE") << "de_DE"
                               << "€"
                               << "EUR" << false << ","
                               << "." << 2 << 8u << 3u;
        QTest::newRow("pt_BR") << "pt_BR"
                               << "R$"
                               << "BRL" << true << ","
                               << "." << 1 << 9u << 2u;
        // The thousands separator is a no-break space. It is written as an escape because it looks
        // like a plain blank in an editor, and a plain blank would not compare equal.
        QTest::newRow("ru_RU") << "ru_RU"
                               << "₽"
                               << "RUB" << false << ","
                               << "\u00A0" << 2 << 8u << 3u;
    }
    void internationalDefaultsFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, symbol);
        QFETCH(QString, code);
        QFETCH(bool, curBefore);
        QFETCH(QString, decimal);
        QFETCH(QString, thousand);
        QFETCH(int, startDay);
        QFETCH(uint, negativeCurrency);
        QFETCH(uint, positiveCurrency);
        // A text that isn't empty fails the row at once and is printed as the message. The result
        // is held in a variable because the macro takes a bare pointer into it.
        const QByteArray missing = MissingCLocale(locale);
        QVERIFY2(missing.isEmpty(), missing.constData());
        // This must come before the next line: the constructor asks the default locale, and these
        // comparisons look at nothing but constructed values.
        CLocaleInfo::SetUserDefault(CLocaleInfo(QLocale(locale)));
        const CSettings s;
        QCOMPARE(s.GetCurrencySymbol(), symbol);
        QCOMPARE(s.globalCurrencySmb, symbol);
        QCOMPARE(s.defaultCurrency, code);
        QCOMPARE(s.globalDefCurrency, code);
        // The language doesn't follow the locale: it is "en" in the German, Brazilian and Russian
        // rows too. The two decimals and the working days below are likewise the same in each row.
        QCOMPARE(s.language, QStringLiteral("en"));
        QCOMPARE(s.decimals, 2);
        QCOMPARE(s.curBefore, curBefore);
        QCOMPARE(s.showCurencyOnTotalAmounts, false);
        QCOMPARE(s.showDefaultCurrencySymbol, true);
        QCOMPARE(s.useThousand, true);
        QCOMPARE(s.startDayOfWeek, startDay);
        // Day 1 is Sunday and day 7 is Saturday, so the flags that are off stand at both ends of
        // the array and not side by side.
        const bool days[] = {s.workDay1, s.workDay2, s.workDay3, s.workDay4, s.workDay5, s.workDay6, s.workDay7};
        const bool expectedDays[] = {false, true, true, true, true, true, false};
        for (int d = 0; d < 7; ++d)
            QCOMPARE(days[d], expectedDays[d]);

        QCOMPARE(s.numberFormat.NumDigits, 2u);
        QCOMPARE(s.numberFormat.LeadingZero, 1u);
        QCOMPARE(s.numberFormat.Grouping, 3u);
        // Plain numbers have the same negative layout in each row, while the currency record below
        // takes its own from the locale, such as 1 for en_US and 9 for pt_BR.
        QCOMPARE(s.numberFormat.NegativeOrder, 1u);
        QCOMPARE(Text(s.numberFormat.lpDecimalSep), decimal);
        QCOMPARE(Text(s.numberFormat.lpThousandSep), thousand);
        QCOMPARE(s.currencyFormat.NumDigits, 2u);
        QCOMPARE(s.currencyFormat.LeadingZero, 1u);
        QCOMPARE(s.currencyFormat.Grouping, 3u);
        QCOMPARE(s.currencyFormat.NegativeOrder, negativeCurrency);
        QCOMPARE(s.currencyFormat.PositiveOrder, positiveCurrency);
        QCOMPARE(Text(s.currencyFormat.lpCurrencySymbol), symbol);
        // The records read the object's own buffers.
        QVERIFY(s.numberFormat.lpDecimalSep == s.decimalSeparator);
        // These lines compare addresses. The same text held in some other buffer would fail.
        QVERIFY(s.numberFormat.lpThousandSep == s.thousandSeparator);
        QVERIFY(s.currencyFormat.lpCurrencySymbol == s.currencySmb);
    }

    // Each row changes a single answer of the American locale and names the setting that must
    // follow it. The item travels as an int and is cast back to CLocaleInfo::Item in the test; the
    // expected value is text, so one column serves numbers, flags and codes.
    void localeAnswersMapOntoTheSettings_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // The group sizes are joined into one number and the closing 0 is dropped: "3;2;0" gives
        // 32 and "3;0" gives 3.
        QTest::newRow("grouping 3;2;0") << int(CLocaleInfo::SGrouping) << "3;2;0"
                                        << "grouping"
                                        << "32";
        QTest::newRow("grouping 3;0") << int(CLocaleInfo::SGrouping) << "3;0"
                                      << "grouping"
                                      << "3";
        // Without the closing ";0" the result is 0 and not 3, so the ending matters as much as the
        // size before it.
        QTest::newRow("grouping 3") << int(CLocaleInfo::SGrouping) << "3"
                                    << "grouping"
                                    << "0";
        QTest::newRow("grouping 0;0") << int(CLocaleInfo::SGrouping) << "0;0"
                                      << "grouping"
                                      << "0";
        // The locale counts its days from 0 for Monday, the settings from 1 for Sunday. The three
        // rows fit (n + 1) % 7 + 1: Sunday is 6 and gives 1, Monday is 0 and gives 2, Saturday is
        // 5 and gives 7.
        QTest::newRow("week from Sunday") << int(CLocaleInfo::IFirstDayOfWeek) << "6"
                                          << "startDay"
                                          << "1";
        QTest::newRow("week from Monday") << int(CLocaleInfo::IFirstDayOfWeek) << "0"
                                          << "startDay"
                                          << "2";
        QTest::newRow("week from Saturday") << int(CLocaleInfo::IFirstDayOfWeek) << "5"
                                            << "startDay"
                                            << "7";
        // The value holds defaultCurrency and then globalDefCurrency. The first is mapped to
        // another code, here TRL to TRY, while the second keeps what the locale said. A code
        // without a mapping, such as EUR below, is the same in both.
        QTest::newRow("TRL") << int(CLocaleInfo::SIntlSymbol) << "TRL"
                             << "codes"
                             << "TRY TRL";
        QTest::newRow("RUR") << int(CLocaleInfo::SIntlSymbol) << "RUR"
                             << "codes"
                             << "RUB RUR";
        QTest::newRow("VEF") << int(CLocaleInfo::SIntlSymbol) << "VEF"
                             << "codes"
                             << "VEB VEF";
        QTest::newRow("EUR") << int(CLocaleInfo::SIntlSymbol) << "EUR"
                             << "codes"
                             << "EUR EUR";
        // Answers 0 and 2 put the symbol before the amount, 1 and 3 after it. The blank that sets
        // 2 and 3 apart has no effect on curBefore.
        QTest::newRow("symbol first") << int(CLocaleInfo::ICurrency) << "0"
                                      << "curBefore"
                                      << "1";
        QTest::newRow("symbol first, blank") << int(CLocaleInfo::ICurrency) << "2"
                                             << "curBefore"
                                             << "1";
        QTest::newRow("symbol after") << int(CLocaleInfo::ICurrency) << "1"
                                      << "curBefore"
                                      << "0";
        QTest::newRow("symbol after, blank") << int(CLocaleInfo::ICurrency) << "3"
                                             << "curBefore"
                                             << "0";
        // Twelve characters are cut to the nine that the symbol's buffer keeps.
        QTest::newRow("symbol of 12") << int(CLocaleInfo::SCurrency) << "ABCDEFGHIJKL"
                                      << "symbol"
                                      << "ABCDEFGHI";
        // Digits are taken out of a symbol that comes from the locale, just as applyNumberFormats
        // expects for one that was set by hand.
        QTest::newRow("symbol with digits") << int(CLocaleInfo::SCurrency) << "R2$"
                                            << "symbol"
                                            << "R$";
    }
    void localeAnswersMapOntoTheSettings()
    {
        QFETCH(int, item);
        QFETCH(QString, answer);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // Starts from a full American locale, so the answers that the row doesn't name stay as the
        // other tests know them.
        CLocaleInfo info = Locale("en_US");
        info.Set(CLocaleInfo::Item(item), answer);
        CLocaleInfo::SetUserDefault(info);
        const CSettings s;
        // Stays empty when the row names a field that no branch below knows. No row expects an
        // empty value, so a mistyped field name fails and doesn't pass unnoticed.
        QString actual;
        // Both records must have the same grouping. When they differ, " differs" is added to the
        // text, so the single comparison at the end covers the two of them.
        if (field == u"grouping")
            actual = QString::number(s.numberFormat.Grouping) +
                     (s.currencyFormat.Grouping == s.numberFormat.Grouping ? QString() : QStringLiteral(" differs"));
        else if (field == u"startDay")
            actual = QString::number(s.startDayOfWeek);
        else if (field == u"codes")
            actual = s.defaultCurrency + u' ' + s.globalDefCurrency;
        else if (field == u"curBefore")
            actual = QString::number(int(s.curBefore));
        else if (field == u"symbol")
            actual = s.GetCurrencySymbol();
        QCOMPARE(actual, value);
    }

    // Programs often run under the C locale, for instance when no language is set. The settings
    // then have to come out as for en_US.
    void theCLocaleAnswersAsAmericanEnglish()
    {
        const CLocaleInfo c(QLocale::c());
        const CLocaleInfo us = Locale("en_US");
        // The loop goes by the numbers of the items, from SCurrency to STimeFormat. An item
        // declared outside these two would not be compared.
        for (int item = CLocaleInfo::SCurrency; item <= CLocaleInfo::STimeFormat; ++item)
            QCOMPARE(c.Get(CLocaleInfo::Item(item)), us.Get(CLocaleInfo::Item(item)));
        // One fixed answer is checked as well, since the loop would also pass if both locales
        // answered with the same wrong text.
        QCOMPARE(c.Get(CLocaleInfo::SCurrency), QStringLiteral("$"));
    }

    // Quotes in a date pattern mark literal words, as the two 'de' of the Spanish row. In the time
    // patterns "HH" fills up to two digits and "H" doesn't, and "tt" stands for the morning or
    // afternoon mark. Hindi groups by three and then by twos, so 1234567 is shown as 12,34,567.
    void localeAnswers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("grouping");
        QTest::addColumn<QString>("negativeNumber");
        QTest::addColumn<QString>("longDate");
        QTest::addColumn<QString>("time");
        QTest::newRow("en_US") << "en_US"
                               << "3;0"
                               << "1"
                               << "dddd, MMMM d, yyyy"
                               << "h:mm:ss tt";
        QTest::newRow("de_DE") << "de_DE"
                               << "3;0"
                               << "1"
                               << "dddd, d. MMMM yyyy"
                               << "HH:mm:ss";
        QTest::newRow("es_ES") << "es_ES"
                               << "3;0"
                               << "1"
                               << "dddd, d 'de' MMMM 'de' yyyy"
                               << "H:mm:ss";
        QTest::newRow("hi_IN") << "hi_IN"
                               << "3;2;0"
                               << "1"
                               << "dddd, d MMMM yyyy"
                               << "h:mm:ss tt";
    }
    void localeAnswers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, grouping);
        QFETCH(QString, negativeNumber);
        QFETCH(QString, longDate);
        QFETCH(QString, time);
        // The braces are needed: with round brackets this line would declare a function that takes
        // a QLocale called locale.
        const CLocaleInfo info{QLocale(locale)};
        QCOMPARE(info.Get(CLocaleInfo::SGrouping), grouping);
        QCOMPARE(info.Get(CLocaleInfo::INegNumber), negativeNumber);
        QCOMPARE(info.Get(CLocaleInfo::ILZero), QStringLiteral("1"));
        QCOMPARE(info.Get(CLocaleInfo::IDigits), QStringLiteral("2"));
        QCOMPARE(info.Get(CLocaleInfo::SLongDate), longDate);
        QCOMPARE(info.Get(CLocaleInfo::STimeFormat), time);
    }

    // One settings object is asked before and after the default locale changes. Its answers follow
    // the locale in force at the call, not the one it was built under.
    void localePatterns()
    {
        const CSettings s;
        QCOMPARE(s.GetLocaleLongDatePattern(), QStringLiteral("dddd, MMMM d, yyyy"));
        QCOMPARE(s.GetLocaleTimePattern(), QStringLiteral("h:mm:ss tt"));
        QCOMPARE(s.GetLocaleShortTimePattern(), QStringLiteral("h:mm tt"));
        CLocaleInfo info = Locale("de_DE");
        // Literal text after the seconds shows that just ":ss" is dropped: "HH:mm:ss' Uhr'"
        // becomes "HH:mm' Uhr'" and keeps its quoted part.
        info.Set(CLocaleInfo::STimeFormat, QStringLiteral("HH:mm:ss' Uhr'"));
        CLocaleInfo::SetUserDefault(info);
        QCOMPARE(s.GetLocaleShortTimePattern(), QStringLiteral("HH:mm' Uhr'"));
    }

    void networkDefaultsFollowTheSystemProxy_data()
    {
        QTest::addColumn<QByteArray>("httpProxy");
        QTest::addColumn<bool>("useProxy");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("no proxy") << QByteArray() << false << "" << 0;
        QTest::newRow("host and port") << QByteArray("http://proxy.example:3128") << true << "proxy.example" << 3128;
    }
    void networkDefaultsFollowTheSystemProxy()
    {
        QFETCH(QByteArray, httpProxy);
        QFETCH(bool, useProxy);
        QFETCH(QString, address);
        QFETCH(int, port);
        // The row without a proxy leaves the variable unset, as init left it. For the other row it
        // has to be set before the constructor runs.
        if (!httpProxy.isEmpty())
            qputenv("http_proxy", httpProxy);
        const CSettings s;
        QCOMPARE(s.useProxy, useProxy);
        QCOMPARE(s.proxyAddr, address);
        QCOMPARE(s.proxyPort, port);
        QCOMPARE(s.proxyUseAuthentication, false);
        QCOMPARE(s.proxyUserName, QString());
        QCOMPARE(s.proxyPassword, QString());
        // The access type is derived from useProxy: 3 with a proxy, 1 without one.
        QCOMPARE(s.GetInternetAccessType(), useProxy ? 3 : 1);
        const CProxySettings copy = s.GetProxySettings();
        QCOMPARE(copy.useProxy, useProxy);
        QCOMPARE(copy.proxyAddr, address);
        QCOMPARE(copy.proxyPort, port);
    }

    // The table has texts on both sides of the limit of nine characters. "{&emp;}" is the marker
    // for an empty text and must come out as "", not as seven characters.
    void characterBuffersKeepNineCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("empty marker") << "{&emp;}"
                                      << "";
        QTest::newRow("empty text") << ""
                                    << "";
        QTest::newRow("twelve characters") << "ABCDEFGHIJKL"
                                           << "ABCDEFGHI";
        QTest::newRow("nine characters") << "ABCDEFGHI"
                                         << "ABCDEFGHI";
        QTest::newRow("one sign") << "€"
                                  << "€";
    }
    void characterBuffersKeepNineCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        CSettings s;
        s.SetCurrencySymbol(text);
        s.SetThousandSeparator(text);
        s.SetDecimalSeparator(text);
        QCOMPARE(s.GetCurrencySymbol(), kept);
        QCOMPARE(Text(s.thousandSeparator), kept);
        QCOMPARE(Text(s.decimalSeparator), kept);
        // Index 9 is the tenth unit. After nine kept characters it has to be the closing zero,
        // without which Text would read past the buffer.
        QCOMPARE(s.currencySmb[9], u'\0');
    }

    // ApplyNumberFormats also puts right what it finds: the symbol ends up without digits and a
    // backup count below 1 becomes 1. So "1a2b3" with -5 becomes "ab" with 1, while a count of 3
    // is kept.
    void applyNumberFormats_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("backupCount");
        QTest::addColumn<QString>("keptSymbol");
        QTest::addColumn<int>("keptBackupCount");
        QTest::newRow("digit after letters") << "ABC1" << 0 << "ABC" << 1;
        QTest::newRow("digits between") << "1a2b3" << -5 << "ab" << 1;
        QTest::newRow("no digits") << "€" << 3 << "€" << 3;
    }
    void applyNumberFormats()
    {
        QFETCH(QString, symbol);
        QFETCH(int, backupCount);
        QFETCH(QString, keptSymbol);
        QFETCH(int, keptBackupCount);
        CSettings s;
        s.SetCurrencySymbol(symbol);
        s.backupCount = backupCount;
        // A plain member, written directly. Both format records have to show it as NumDigits once
        // ApplyNumberFormats has run.
        s.decimals = 3;
        s.ApplyNumberFormats();
        QCOMPARE(s.GetCurrencySymbol(), keptSymbol);
        QCOMPARE(s.backupCount, keptBackupCount);
        QCOMPARE(s.numberFormat.NumDigits, 3u);
        QCOMPARE(s.currencyFormat.NumDigits, 3u);
    }

    // Turning grouping off empties the separator that the records show but leaves the "," in the
    // object's own buffer. That is what makes it possible to turn grouping on again without asking
    // the locale.
    void groupingOffEmptiesTheThousandsSeparator()
    {
        CSettings s;
        s.useThousand = false;
        s.ApplyNumberFormats();
        // The records have to lead to an empty text and not to a null pointer, which Text would
        // show as "<null>".
        QCOMPARE(Text(s.numberFormat.lpThousandSep), QString());
        QCOMPARE(Text(s.currencyFormat.lpThousandSep), QString());
        QCOMPARE(Text(s.thousandSeparator), QStringLiteral(","));
        s.useThousand = true;
        s.ApplyNumberFormats();
        QVERIFY(s.numberFormat.lpThousandSep == s.thousandSeparator);
        QVERIFY(s.currencyFormat.lpThousandSep == s.thousandSeparator);
    }

    // The days run from 1 to 7 June, Saturday to Friday, so each weekday occurs once.
    void isDayOff_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("off");
        // 1 June 2024 is a Saturday.
        QTest::newRow("Saturday") << 1 << true;
        QTest::newRow("Sunday") << 2 << true;
        QTest::newRow("Monday") << 3 << false;
        QTest::newRow("Tuesday") << 4 << false;
        QTest::newRow("Wednesday") << 5 << false;
        QTest::newRow("Thursday") << 6 << false;
        QTest::newRow("Friday") << 7 << false;
    }
    void isDayOff()
    {
        QFETCH(int, day);
        QFETCH(bool, off);
        CSettings s;
        // The first and the last second of a day must give the same answer, so the time of day has
        // no say in it.
        QCOMPARE(s.IsDayOff(CTime(2024, 6, day, 0, 0, 0)), off);
        QCOMPARE(s.IsDayOff(CTime(2024, 6, day, 23, 59, 59)), off);
        // A working Saturday.
        s.workDay7 = true;
        // Saturday belongs to workDay7. The flag is changed after the two comparisons above, which
        // need the default week, and IsDayOff has to see the change at once.
        QCOMPARE(s.IsDayOff(CTime(2024, 6, 1, 12, 0, 0)), false);
    }

    // The default colour is for amounts that are neither above nor below zero. That takes in -0.0,
    // which compares equal to 0.0, and a value that is not a number, for which both comparisons
    // are false.
    void amountColours_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("colour");
        QTest::newRow("zero") << 0.0 << "default";
        QTest::newRow("negative zero") << -0.0 << "default";
        QTest::newRow("a cent below") << -0.01 << "negative";
        QTest::newRow("a cent above") << 0.01 << "positive";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "default";
    }
    void amountColours()
    {
        QFETCH(double, amount);
        QFETCH(QString, colour);
        CSettings s;
        // This colour differs from the black a new object starts with, so the rows for zero also
        // show that GetAmountColor reads the setting. The other two colours stay at their
        // defaults.
        s.SetDefaultTextColor(1, 2, 3);
        const COLORREF expected = colour == u"default"    ? RGB(1, 2, 3)
                                  : colour == u"negative" ? RGB(128, 0, 0)
                                                          : RGB(0, 128, 0);
        QCOMPARE(s.GetAmountColor(amount), expected);
    }

    // The negative row lies just past the middle between two results: -7.125001 goes to -7.13,
    // away from zero. In the large row the step from .987 to .99 is 0.003, well above the roughly
    // 0.0001 by which QCOMPARE lets doubles of this size differ, so an unrounded result would
    // still fail.
    void roundToDecimals_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        QTest::newRow("12.3456 to 2") << 12.3456 << 2 << 12.35;
        QTest::newRow("12.344 to 2") << 12.344 << 2 << 12.34;
        QTest::newRow("negative") << -7.125001 << 2 << -7.13;
        QTest::newRow("to whole") << 1234.56 << 0 << 1235.0;
        QTest::newRow("to 3") << 0.12345 << 3 << 0.123;
        QTest::newRow("large") << 123456789.987 << 2 << 123456789.99;
    }
    void roundToDecimals()
    {
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        CSettings s;
        s.decimals = decimals;
        s.ApplyNumberFormats();
        QCOMPARE(s.RoundToDecimals(amount), rounded);

        // The same under a locale whose decimal separator is a comma.
        QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8"), "the de_DE.UTF-8 locale must be installed");
        char buf[16];
        // Proves that the C library now writes a comma. If it didn't, the second rounding would
        // run under the same conditions as the first and show nothing.
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        QCOMPARE(QByteArray(buf), QByteArray("1,5"));
        // The result is kept until the "C" locale is back. QCOMPARE leaves the function when it
        // fails, and the comma would then stay in force for the tests that follow.
        const double underGerman = s.RoundToDecimals(amount);
        std::setlocale(LC_ALL, "C");
        QCOMPARE(underGerman, rounded);
    }

    // The first argument is added to the negative height, so a positive step makes the font
    // smaller: -11 + 2 is -9 and -11 - 3 is -14. The flag chooses between the weights 700 and 400.
    void logFont()
    {
        const CSettings s;
        const LOGFONTW bold = s.GetLogFont(2, true);
        QCOMPARE(bold.lfHeight, -9);
        QCOMPARE(bold.lfWeight, 700);
        QCOMPARE(FaceName(bold), QStringLiteral("Arial"));
        QCOMPARE(bold.lfQuality, quint8(2));
        const LOGFONTW plain = s.GetLogFont(-3, false);
        QCOMPARE(plain.lfHeight, -14);
        QCOMPARE(plain.lfWeight, 400);
        // GetLogFont hands out a changed copy; the font in the settings keeps its height.
        QCOMPARE(s.font.lfHeight, -11);
    }

    void currencyItems()
    {
        CSettings s;
        CCurrencyItem usd;
        usd.codeStr = QStringLiteral("USD");
        usd.symbol = QStringLiteral("$");
        usd.code = 144;
        s.currencyItems.push_back(usd);
        // A copy of the first item, with the same number 144. The two differ in code text and
        // symbol, and the code text is what the lookups below go by.
        CCurrencyItem eur = usd;
        eur.codeStr = QStringLiteral("EUR");
        eur.symbol = QStringLiteral("€");
        s.currencyItems.push_back(eur);

        // Looked up after the last push_back, because found points into the list and adding items
        // may move them. It may be used until ClearCurrencyItems destroys the item.
        CCurrencyItem* found = s.FindCurrencyItem(QStringLiteral("USD"));
        QVERIFY(found == &s.currencyItems.front());
        // Upper and lower case count as different, and a code that isn't found gives null. Callers
        // have to check for it.
        QVERIFY(!s.FindCurrencyItem(QStringLiteral("usd")));
        QVERIFY(!s.FindCurrencyItem(QStringLiteral("XXX")));

        // A symbol of "-" means that the old one is kept, while the project flag is still set. The
        // next call passes a real symbol and replaces it.
        s.UpdateCurrencyItem(QStringLiteral("USD"), 1, QStringLiteral("-"));
        QCOMPARE(found->inProject, true);
        QCOMPARE(found->symbol, QStringLiteral("$"));
        s.UpdateCurrencyItem(QStringLiteral("USD"), 0, QStringLiteral("US$"));
        QCOMPARE(found->inProject, false);
        QCOMPARE(found->symbol, QStringLiteral("US$"));
        // An unknown code changes nothing and adds no item.
        s.UpdateCurrencyItem(QStringLiteral("usd"), 1, QStringLiteral("x"));
        QCOMPARE(found->inProject, false);
        QCOMPARE(found->symbol, QStringLiteral("US$"));
        QCOMPARE(s.currencyItems.back().symbol, QStringLiteral("€"));

        s.ClearCurrencyItems();
        QVERIFY(s.currencyItems.empty());
        QVERIFY(!s.FindCurrencyItem(QStringLiteral("EUR")));
    }

    // The source gets values unlike those a new object starts with. A setting that CopyFrom
    // forgets then stays at its default in b and shows up as a difference.
    void copyFromTakesEverySettingButTheCurrencyList()
    {
        CSettings a;
        a.useProxy = true;
        a.proxyUseAuthentication = true;
        a.proxyAddr = QStringLiteral("proxy");
        a.proxyPort = 81;
        a.proxyUserName = QStringLiteral("joe");
        a.proxyPassword = QStringLiteral("pw");
        a.font.lfItalic = 1;
        SetFaceName(a.font, QStringLiteral("Liberation Sans"));
        a.SetDefaultTextColor(1, 2, 3);
        a.SetPositiveTextColor(4, 5, 6);
        a.SetNegativeTextColor(7, 8, 9);
        a.SetExtraTextColor(10, 11, 12);
        a.workDay1 = true;
        a.startDayOfWeek = 4;
        a.autoSave = false;
        a.autoSaveMinutes = 3;
        a.autoCheckTransactions = 0;
        a.autoCheckBudget = 0;
        a.globalCurrencySmb = QStringLiteral("g");
        a.showCurencyOnTotalAmounts = true;
        a.showDefaultCurrencySymbol = false;
        a.defaultCurrency = QStringLiteral("EUR");
        a.globalDefCurrency = QStringLiteral("DEM");
        a.language = QStringLiteral("de");
        a.decimals = 4;
        a.curBefore = false;
        a.useThousand = false;
        a.SetCurrencySymbol(QStringLiteral("€"));
        a.SetThousandSeparator(QStringLiteral("'"));
        a.SetDecimalSeparator(QStringLiteral(";"));
        a.backup = 0;
        a.backupCount = 5;
        a.backupPath = QStringLiteral("/b");
        // The layouts and the grouping are written straight into the records. The test expects
        // them to survive ApplyNumberFormats and to arrive in the copy.
        a.numberFormat.NegativeOrder = 4;
        a.currencyFormat.NegativeOrder = 15;
        a.currencyFormat.PositiveOrder = 2;
        a.numberFormat.Grouping = 32;
        a.ApplyNumberFormats();
        // One item is enough to tell an empty list that was left alone from a list that was
        // copied.
        a.currencyItems.emplace_back();

        CSettings b;
        b.CopyFrom(&a);
        b.ApplyNumberFormats();
        // The JSON forms compare many settings at once. The lines after them look at single
        // members, the buffers and the format records, which must hold good for the copy on its
        // own.
        QCOMPARE(b.GeneralToJson(), a.GeneralToJson());
        QCOMPARE(b.InternationalToJson(), a.InternationalToJson());
        QCOMPARE(b.NetworkToJson(), a.NetworkToJson());
        QCOMPARE(b.BackupToJson(), a.BackupToJson());
        QCOMPARE(b.proxyPassword, QStringLiteral("pw"));
        QCOMPARE(b.extraTextColor, a.extraTextColor);
        QCOMPARE(b.extraTextArgb, a.extraTextArgb);
        QCOMPARE(b.positiveTextArgb, a.positiveTextArgb);
        QCOMPARE(Text(b.decimalSeparator), QStringLiteral(";"));
        QCOMPARE(Text(b.thousandSeparator), QStringLiteral("'"));
        QCOMPARE(b.numberFormat.NegativeOrder, 4u);
        QCOMPARE(b.numberFormat.Grouping, 32u);
        QCOMPARE(b.currencyFormat.NegativeOrder, 15u);
        QCOMPARE(b.currencyFormat.PositiveOrder, 2u);
        QCOMPARE(b.currencyFormat.NumDigits, 4u);
        QVERIFY(b.currencyItems.empty());
        // The copy's records read its own buffers, never the source's.
        QVERIFY(b.numberFormat.lpDecimalSep == b.decimalSeparator);
        QVERIFY(b.currencyFormat.lpCurrencySymbol == b.currencySmb);
        // The copy has grouping turned off like its source, so the record shows no separator
        // although b.thousandSeparator holds "'".
        QCOMPARE(Text(b.currencyFormat.lpThousandSep), QString());
    }

    // GetInstallFolder asks CFolders at each call, so one settings object sees both answers. An
    // empty folder brings back the folder of the running program.
    void installFolderIsTheProgramsFolder()
    {
        CFolders::SetInstallFolder(QStringLiteral("/opt/ct"));
        const CSettings s;
        QCOMPARE(s.GetInstallFolder(), QStringLiteral("/opt/ct"));
        CFolders::SetInstallFolder(QString());
        QCOMPARE(s.GetInstallFolder(), QCoreApplication::applicationDirPath());
    }
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_Settings.moc"
