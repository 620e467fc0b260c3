#include "core/CSimpleDate.h"
#include "core/CSimpleTime.h"
#include "core/CUtilFuncs.h"
#include "platform/CClock.h"

#include <QTest>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// The C library's own conversion of the same fields, daylight-saving flag -1.
qint64 LibraryMoment(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return qint64(std::mktime(&tm));
}

// The offset from UTC at noon of a date, for finding the days on which the
// zone changes it.
long NoonOffset(int year, int month, int day)
{
    const std::time_t t = std::time_t(LibraryMoment(year, month, day, 12, 0, 0));
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

// Sets TZ (unset for a null zone) for the life of the object.
class CZone
{
public:
    explicit CZone(const char* zone) : m_old(qgetenv("TZ")), m_bHad(qEnvironmentVariableIsSet("TZ"))
    {
        if (zone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    }
    ~CZone()
    {
        if (m_bHad)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_bHad;
};

struct CFields
{
    int year, month, day, hour, minute, second;
};

} // namespace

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

    // Every moment built from calendar fields is the C library's answer for
    // them: around each change of the zone's offset in the years below
    // (whole hours of the day before, the day and the day after, with the
    // minutes that fall into a gap or a repeated hour), at the ends of the
    // years, and for fields that roll over. In an hour that a change to
    // winter time repeats, both conversions start from the offset of their
    // previous call, so each case is asked after the same winter and the
    // same summer moment. The calendar steps agree with the fields read back.
    void conversionsMatchTheCLibrary_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("TZ unset") << QByteArray();
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("Sao Paulo, changes at midnight") << QByteArray("America/Sao_Paulo");
        QTest::newRow("Havana, changes at midnight") << QByteArray("America/Havana");
        QTest::newRow("Lord Howe, half-hour change") << QByteArray("Australia/Lord_Howe");
        QTest::newRow("Apia, a day left out") << QByteArray("Pacific/Apia");
        QTest::newRow("Auckland, southern summer") << QByteArray("Pacific/Auckland");
        QTest::newRow("rule in the variable") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
    }
    void conversionsMatchTheCLibrary()
    {
        QFETCH(QByteArray, zone);
        const CZone setZone(zone.isEmpty() ? nullptr : zone.constData());
        CUtilFuncs util;
        std::vector<CFields> cases;
        for (int year : {1971, 2009, 2011, 2016, 2018, 2019, 2030}) {
            for (int month = 1; month <= 12; ++month) {
                const int days = util.GetDaysInMonth(year, month);
                for (int day = 1; day <= days; ++day) {
                    const bool change = day > 1 ? NoonOffset(year, month, day) != NoonOffset(year, month, day - 1)
                                                : NoonOffset(year, month, 1) != NoonOffset(year, month - 1, 28);
                    if (!change)
                        continue;
                    for (int shift : {-1, 0, 1})
                        for (int hour = 0; hour < 24; ++hour)
                            for (int minute : {0, 15, 30, 59})
                                cases.push_back({year, month, day + shift, hour, minute, 0});
                }
            }
            cases.push_back({year, 12, 31, 23, 59, 59});
            cases.push_back({year + 1, 1, 1, 0, 0, 0});
        }
        // Fields beyond their ranges roll over like the C library's.
        cases.push_back({2009, 4, 31, 0, 0, 0});
        cases.push_back({2009, 13, 1, 0, 0, 0});
        cases.push_back({2009, 0, 0, 0, 0, 0});
        cases.push_back({2009, 12, 32, 24, 0, 0});
        cases.push_back({2009, 6, 15, 12, 0, 60});
        cases.push_back({2009, 6, 15, 12, -1, -1});
        cases.push_back({2009, -14, 400, -30, 200, 5000});

        for (const CFields& f : cases) {
            for (int primeMonth : {1, 7}) {
                (void)CTime(f.year, primeMonth, 15, 12, 0, 0);
                (void)LibraryMoment(f.year, primeMonth, 15, 12, 0, 0);
                const CTime built(f.year, f.month, f.day, f.hour, f.minute, f.second);
                const qint64 library = LibraryMoment(f.year, f.month, f.day, f.hour, f.minute, f.second);
                if (built.GetTime() != library)
                    QFAIL(qPrintable(QStringLiteral("%1-%2-%3 %4:%5:%6 after month %7: %8, the C library %9")
                                         .arg(f.year)
                                         .arg(f.month)
                                         .arg(f.day)
                                         .arg(f.hour)
                                         .arg(f.minute)
                                         .arg(f.second)
                                         .arg(primeMonth)
                                         .arg(built.GetTime())
                                         .arg(library)));
            }
            // A step of a day is the C library's answer for the same time
            // of day on the next or previous calendar date, each asked right
            // after the moment the step starts from.
            if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > util.GetDaysInMonth(f.year, f.month))
                continue;
            for (int days : {1, -1}) {
                const CTime moment(f.year, f.month, f.day, 9, 0, 0);
                const CTime::Fields from = moment.GetLocalFields();
                (void)LibraryMoment(f.year, f.month, f.day, 9, 0, 0);
                const CTime step = days > 0 ? util.GetNextDay(moment) : util.GetPreviousDay(moment);
                QCOMPARE(step.GetTime(),
                         LibraryMoment(from.year, from.month, from.day + days, from.hour, from.minute, from.second));
            }
        }
    }

    // The length of every month, as the rule of probing the 27th to the 31st
    // at one minute past midnight through the C library gives it.
    void daysInMonthFollowTheLibrarysRollOver_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("TZ unset") << QByteArray();
        QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo");
        QTest::newRow("Apia") << QByteArray("Pacific/Apia");
    }
    void daysInMonthFollowTheLibrarysRollOver()
    {
        QFETCH(QByteArray, zone);
        const CZone setZone(zone.isEmpty() ? nullptr : zone.constData());
        CUtilFuncs util;
        for (int year = 1900; year <= 2100; ++year) {
            for (int month = -1; month <= 14; ++month) {
                int expected = 31;
                for (int d = 27; d <= 31; ++d) {
                    const CSimpleDate probe(CTime(LibraryMoment(year, month, d, 0, 1, 0)));
                    if (probe.GetMonth() != month) {
                        expected = d - 1;
                        break;
                    }
                }
                if (util.GetDaysInMonth(year, month) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1-%2: %3 days, the C library's roll-over %4")
                                         .arg(year)
                                         .arg(month)
                                         .arg(util.GetDaysInMonth(year, month))
                                         .arg(expected)));
            }
        }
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
