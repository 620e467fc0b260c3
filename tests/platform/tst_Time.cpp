/*
 * Checks CTime's conversion between local calendar fields and UTC seconds, and the clock that
 * CClock can pin. The expected seconds presume that the process runs in Berlin's time zone.
 */
#include "platform/CClock.h"
#include "platform/CTime.h"

#include <QTest>

class tst_Time : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test, so a pinned clock does not leak into the next one even
    // when a check fails early.
    void cleanup() { CClock::UseSystemClock(); }

    void fieldsAreReadInLocalTime()
    {
        // 2009-03-07 22:30:00 in Berlin (UTC+1) is 21:30 UTC.
        const CTime t(2009, 3, 7, 22, 30, 0);
        QCOMPARE(t.GetTime(), qint64(1236461400));
        QCOMPARE(t.GetYear(), 2009);
        QCOMPARE(t.GetMonth(), 3);
        QCOMPARE(t.GetDay(), 7);
        QCOMPARE(t.GetHour(), 22);
        // Days count from Sunday as 1.
        QCOMPARE(t.GetDayOfWeek(), 7); // a Saturday
    }

    void midnightIsLocalMidnightInSummerToo()
    {
        const CTime summer(2009, 7, 1, 0, 0, 0);
        QCOMPARE(summer.GetHour(), 0);
        QCOMPARE(summer.GetDay(), 1);
        QCOMPARE((CTime(2009, 7, 2, 0, 0, 0) - summer).GetTotalSeconds(), qint64(86400));
    }

    void pinnedClockGivesTheCurrentTime()
    {
        CClock::SetFixed(1236461400);
        QCOMPARE(CTime::GetCurrentTime().GetTime(), qint64(1236461400));
        CClock::UseSystemClock();
        QVERIFY(CTime::GetCurrentTime().GetYear() >= 2024);
    }
};

QTEST_APPLESS_MAIN(tst_Time)
#include "tst_Time.moc"
