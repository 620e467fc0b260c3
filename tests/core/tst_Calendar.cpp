/*
 * Checks calendar arithmetic, account type names, quote stripping and rectangle conversion through
 * one CUtilFuncs object that the tests share. Tests with a table come in pairs: QtTest runs the
 * slot ending in _data first to fill the rows, then calls the slot of the same name once per row,
 * which fetches its columns by name and compares. Some day-stepping cases cross the clock changes
 * of Europe/Berlin, so their results depend on the process running in that time zone.
 */
#include "core/CUtilFuncs.h"

#include <QTest>

// Lets a CTime be held in a QVariant, which the CTime columns and their QFETCH rely on. It has to
// stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(CTime)

class tst_Calendar : public QObject
{
    Q_OBJECT

    CUtilFuncs m_util;

private slots:
    // The February rows cover each branch of the Gregorian rule: 2008 divides by 4, 2009 does not,
    // 2100 divides by 100 but not by 400, and 2000 divides by 400.
    void daysInMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");

        QTest::newRow("February 2008") << 2008 << 2 << 29;
        QTest::newRow("February 2009") << 2009 << 2 << 28;
        QTest::newRow("February 2100") << 2100 << 2 << 28;
        QTest::newRow("February 2000") << 2000 << 2 << 29;
        QTest::newRow("December") << 2009 << 12 << 31;
        QTest::newRow("January") << 2010 << 1 << 31;
        QTest::newRow("April") << 2010 << 4 << 30;
        QTest::newRow("September") << 2010 << 9 << 30;
        // From its first midnight to the next month's, this month lasts 30 days and 23 hours;
        // counting whole 24-hour days would give 30.
        QTest::newRow("March, daylight saving begins") << 2010 << 3 << 31;
        QTest::newRow("October, daylight saving ends") << 2010 << 10 << 31;
    }
    void daysInMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(m_util.GetDaysInMonth(year, month), days);
    }

    void previousMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("previousYear");
        QTest::addColumn<int>("previousMonth");

        QTest::newRow("January") << 2010 << 1 << 2009 << 12;
        QTest::newRow("March") << 2010 << 3 << 2010 << 2;
        QTest::newRow("December") << 2010 << 12 << 2010 << 11;
    }
    void previousMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, previousYear);
        QFETCH(int, previousMonth);
        // Both results start at 0, which no row expects, so an output left unwritten fails the
        // comparison.
        int y = 0;
        int m = 0;
        m_util.GetPreviousMonth(year, month, y, m);
        QCOMPARE(y, previousYear);
        QCOMPARE(m, previousMonth);
    }

    // The tests run in Europe/Berlin: summer time began on 28 March 2010 at
    // 02:00 and ended on 31 October 2010 at 03:00.
    void steppingADayKeepsTheTimeOfDay_data()
    {
        QTest::addColumn<CTime>("time");
        QTest::addColumn<CTime>("previous");
        QTest::addColumn<CTime>("next");

        QTest::newRow("into a leap day") << CTime(2008, 3, 1, 14, 30, 0) << CTime(2008, 2, 29, 14, 30, 0)
                                         << CTime(2008, 3, 2, 14, 30, 0);
        QTest::newRow("over the year's end")
            << CTime(2009, 12, 31, 9, 0, 0) << CTime(2009, 12, 30, 9, 0, 0) << CTime(2010, 1, 1, 9, 0, 0);
        QTest::newRow("back over the year's start")
            << CTime(2010, 1, 1, 0, 0, 0) << CTime(2009, 12, 31, 0, 0, 0) << CTime(2010, 1, 2, 0, 0, 0);
        // Adding 24 hours to 9:00 on 27 March would give 10:00 on the 28th, because the clock
        // skips an hour in between.
        QTest::newRow("the day before summer time")
            << CTime(2010, 3, 27, 9, 0, 0) << CTime(2010, 3, 26, 9, 0, 0) << CTime(2010, 3, 28, 9, 0, 0);
        QTest::newRow("the day summer time begins")
            << CTime(2010, 3, 28, 0, 0, 0) << CTime(2010, 3, 27, 0, 0, 0) << CTime(2010, 3, 29, 0, 0, 0);
        // This day lasts 25 hours: going back 24 hours from 23:30 would land at 00:30 on the same
        // date instead of on the 30th.
        QTest::newRow("the day summer time ends")
            << CTime(2010, 10, 31, 23, 30, 0) << CTime(2010, 10, 30, 23, 30, 0) << CTime(2010, 11, 1, 23, 30, 0);
        QTest::newRow("end of February") << CTime(2009, 2, 28, 12, 0, 5) << CTime(2009, 2, 27, 12, 0, 5)
                                         << CTime(2009, 3, 1, 12, 0, 5);
    }
    void steppingADayKeepsTheTimeOfDay()
    {
        QFETCH(CTime, time);
        QFETCH(CTime, previous);
        QFETCH(CTime, next);
        QCOMPARE(m_util.GetPreviousDay(time), previous);
        QCOMPARE(m_util.GetDayBefore(time), previous);
        QCOMPARE(m_util.GetNextDay(time), next);
    }

    // From 9:00 on 27 March to 9:00 on the 28th 23 hours pass, so the difference is 82800 seconds
    // and not 86400, while date and hour read like a plain next day.
    void summerTimeDaysAreNot24Hours()
    {
        const CTime before(2010, 3, 27, 9, 0, 0);
        const CTime next = m_util.GetNextDay(before);
        QCOMPARE((next - before).GetTotalSeconds(), 23 * 3600);
        QCOMPARE(next.GetDay(), 28);
        QCOMPARE(next.GetHour(), 9);
    }

    void accountTypeNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");

        QTest::newRow("0") << 0 << "Other";
        QTest::newRow("1") << 1 << "Bank";
        QTest::newRow("2") << 2 << "Cash";
        QTest::newRow("3") << 3 << "Checking";
        QTest::newRow("4") << 4 << "CCard";
        QTest::newRow("5") << 5 << "Saving";
        // Numbers on either side of 0 to 5 give an empty name.
        QTest::newRow("6") << 6 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void accountTypeNames()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(m_util.GetAccountTypeName(type), name);
    }

    void strippingQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");

        QTest::newRow("quoted field") << "\"abc\""
                                      << "abc";
        QTest::newRow("only a closing quote") << "abc\""
                                              << "abc";
        QTest::newRow("only an opening quote") << "\"abc"
                                               << "abc";
        QTest::newRow("two quotes") << "\"\""
                                    << "";
        // The one character is both first and last; it may be taken off once only.
        QTest::newRow("one quote") << "\""
                                   << "";
        QTest::newRow("quotes inside") << "a\"b\"c"
                                       << "a\"b\"c";
        QTest::newRow("no quotes") << "abc"
                                   << "abc";
        QTest::newRow("doubled quotes keep the inner ones") << "\"\"a\"\""
                                                            << "\"a\"";
        QTest::newRow("empty") << ""
                               << "";
    }
    void strippingQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(m_util.StripQuotes(text), stripped);
    }

    // In the first RectFToRect case the far edges are 1.7 + 3.6 = 5.3 and 2.2 + 4.9 = 7.1, cut to
    // 5 and 7, so the size is 5 - 1 by 7 - 2. Cutting width and height on their own would give 3
    // by 4.
    void rectanglesBetweenIntegerAndFloatingPoint()
    {
        QCOMPARE(m_util.RectToRectF(QRect(10, 20, 30, 40)), QRectF(10, 20, 30, 40));
        // x, y, x + width and y + height, each truncated toward zero.
        QCOMPARE(m_util.RectFToRect(QRectF(1.7, 2.2, 3.6, 4.9)), QRect(QPoint(1, 2), QSize(4, 5)));
        // Negative edges tell truncation from rounding down: -1.5 becomes -1, not -2, and the
        // right edge -0.5 becomes 0, which leaves a width of 1.
        QCOMPARE(m_util.RectFToRect(QRectF(-1.5, -2.5, 1.0, 1.0)), QRect(QPoint(-1, -2), QSize(1, 1)));
    }
};

QTEST_APPLESS_MAIN(tst_Calendar)
#include "tst_Calendar.moc"
