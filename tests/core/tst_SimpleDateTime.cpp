#include "core/CSimpleDate.h"
#include "core/CSimpleTime.h"
#include "core/CUtilFuncs.h"
#include "platform/CClock.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

class tst_SimpleDateTime : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { CClock::UseSystemClock(); }

    void packing_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("third");
        QTest::addColumn<int>("packed");
        QTest::newRow("7 March 2009") << 2009 << 3 << 7 << 20090307;
        QTest::newRow("31 December 2009") << 2009 << 12 << 31 << 20091231;
        QTest::newRow("midnight") << 0 << 0 << 0 << 0;
        QTest::newRow("one second before midnight") << 23 << 59 << 59 << 235959;
        QTest::newRow("09:05:03") << 9 << 5 << 3 << 90503;
    }
    void packing()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, third);
        QFETCH(int, packed);
        QCOMPARE(CSimpleDate(first, second, third).GetPacked(), packed);
        QCOMPARE(CSimpleTime(first, second, third).GetPacked(), packed);
        CSimpleDate date(-5, -5, -5);
        date.SetPacked(packed);
        QCOMPARE(date, CSimpleDate(first, second, third));
        CSimpleTime time(-5, -5, -5);
        time.SetPacked(packed);
        QCOMPARE(time, CSimpleTime(first, second, third));
    }

    void emptyDatePacksToMinus10101()
    {
        QCOMPARE(CSimpleDate(-1, -1, -1).GetPacked(), -10101);
        CSimpleDate d(0, 0, 0);
        d.SetPacked(-10101);
        QCOMPARE(d.GetPacked(), -10101);
    }

    void dateOfALateEveningIsTheLocalDate()
    {
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", "Pacific/Auckland");
        tzset();
        // 2009-03-07 23:30 in Auckland (UTC+13) is 10:30 UTC the same day,
        // and 2009-03-07 10:30 UTC is the evening of the 7th there.
        const CTime evening(2009, 3, 7, 23, 30, 0);
        QCOMPARE(evening.GetTime(), qint64(1236421800));
        QCOMPARE(CSimpleDate(evening), CSimpleDate(2009, 3, 7));
        QCOMPARE(CSimpleTime(evening), CSimpleTime(23, 30, 0));
        // 2009-03-07 12:00 UTC is already the 8th in Auckland.
        QCOMPARE(CSimpleDate(CTime(qint64(1236427200))), CSimpleDate(2009, 3, 8));
        qputenv("TZ", oldTz);
        tzset();
    }

    void conversionsToTime()
    {
        const CTime t = CSimpleTime(23, 59, 59).ToTime();
        QCOMPARE(CSimpleDate(t), CSimpleDate(2009, 1, 1));
        QCOMPARE(CSimpleTime(t), CSimpleTime(23, 59, 59));

        const CTime midnight = CSimpleDate(2009, 7, 15).ToTime();
        QCOMPARE(midnight.GetHour(), 0);
        QCOMPARE(CSimpleDate(midnight), CSimpleDate(2009, 7, 15));

        // A day beyond the month's end rolls over.
        QCOMPARE(CSimpleDate(CSimpleDate(2009, 4, 31).ToTime()), CSimpleDate(2009, 5, 1));
    }

    void todayAndNowComeFromTheClock()
    {
        CClock::SetFixed(CTime(2010, 2, 14, 8, 15, 30).GetTime());
        QCOMPARE(CSimpleDate(), CSimpleDate(2010, 2, 14));
        QCOMPARE(CSimpleTime(), CSimpleTime(8, 15, 30));
    }

    void toolboxPacksMomentsLikeTheRecords()
    {
        CUtilFuncs util;
        QCOMPARE(util.DateToYmd(CTime(2009, 3, 7, 22, 45, 0)), 20090307);
        const CTime t = util.YmdToDate(20091231);
        QCOMPARE(CSimpleDate(t), CSimpleDate(2009, 12, 31));
        QCOMPARE(t.GetHour(), 0);
    }
};

QTEST_APPLESS_MAIN(tst_SimpleDateTime)
#include "tst_SimpleDateTime.moc"
