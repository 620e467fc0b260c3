// The replay's index of the day that holds each transaction answers as a
// walk over the days does, while it still walks, once it is built, after
// the transactions it was told about moved, and for an id two lines carry.

#include "model/CTransactionDayIndex.h"

#include <QTest>

namespace {

// Two months of three days; a transaction's id lies on the days listed.
struct CFixture
{
    CMonthList months;
    std::vector<CDay*> days;

    CFixture()
    {
        for (int m = 0; m < 2; ++m) {
            months.emplace_back();
            for (int d = 0; d < 3; ++d) {
                months.back().m_days.emplace_back();
                days.push_back(&months.back().m_days.back());
            }
        }
    }
    void Put(int id, size_t day) { days[day]->m_transactions.emplace_back(id, QStringLiteral("Line %1").arg(id)); }
    // Ids 1, 2 and 3 on the first day, the second month's second and its
    // last.
    void PutThreeLines()
    {
        Put(1, 0);
        Put(2, 4);
        Put(3, 5);
    }
    void Take(int id, size_t day)
    {
        days[day]->m_transactions.remove_if([id](const CTransaction& t) { return t.m_nId == id; });
    }
};

} // namespace

class tst_TransactionDayIndex : public QObject
{
    Q_OBJECT

private slots:
    void answersAsTheWalk_data()
    {
        // How many look-ups run before the moves: fewer than the walks
        // before the index is built, and more.
        QTest::addColumn<int>("lookupsBefore");
        QTest::newRow("still walking") << 0;
        QTest::newRow("at the build") << 4;
        QTest::newRow("built") << 12;
    }
    void answersAsTheWalk()
    {
        QFETCH(int, lookupsBefore);
        CFixture f;
        f.Put(1, 0);
        f.Put(2, 4);
        f.Put(7, 1);
        // One id on two days: the first of them, in the order of the months.
        f.Put(7, 5);
        f.Put(3, 5);
        CTransactionDayIndex index;
        auto check = [&] {
            for (int id : {1, 2, 3, 7, 9})
                QCOMPARE(index.Find(f.months, id), CTransactionDayIndex::FindByWalking(f.months, id));
        };
        for (int i = 0; i < lookupsBefore; ++i)
            QCOMPARE(index.Find(f.months, 2), f.days[4]);
        check();

        // A drag and its undo: deleted from one day, created on another.
        f.Take(2, 4);
        index.Removed(2, f.days[4]);
        QVERIFY(!index.Find(f.months, 2));
        f.Put(2, 3);
        index.Added(2, f.days[3]);
        check();
        f.Take(7, 1);
        index.Removed(7, f.days[1]);
        check();
        QCOMPARE(index.Find(f.months, 7), f.days[5]);
        f.Put(9, 2);
        index.Added(9, f.days[2]);
        check();

        // Days changed another way: answered afresh.
        f.Take(1, 0);
        f.Put(1, 5);
        index.Invalidate();
        check();
        QCOMPARE(index.Find(f.months, 1), f.days[5]);
    }

    // A file's own numbering may leave ids far apart or below 0; they are
    // answered as the walk answers them, also once moved, deleted or given
    // to a second line.
    void idsFarApartAnswerAsTheWalk()
    {
        CFixture f;
        const int ids[] = {5, 2000000000, -3, 70000, 4100};
        for (size_t i = 0; i < std::size(ids); ++i)
            f.Put(ids[i], i);
        CTransactionDayIndex index;
        index.Build(f.months);
        auto check = [&] {
            for (int id : {5, 2000000000, -3, 70000, 4100, 4101, 6, 0})
                QCOMPARE(index.Find(f.months, id), CTransactionDayIndex::FindByWalking(f.months, id));
            CTransactionDayIndex fresh;
            fresh.Build(f.months);
            QVERIFY(index.AnswersAs(fresh));
        };
        check();
        f.Take(70000, 3);
        index.Removed(70000, f.days[3]);
        f.Put(70000, 5);
        index.Added(70000, f.days[5]);
        check();
        f.Put(4101, 1);
        index.Added(4101, f.days[1]);
        f.Take(2000000000, 1);
        index.Removed(2000000000, f.days[1]);
        check();
        f.Put(-3, 0);
        index.Added(-3, f.days[0]);
        check();
        QCOMPARE(index.Find(f.months, -3), f.days[0]);
    }

    void aRecordOfManyLookUpsBuildsAtOnce_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<bool>("builtAtOnce");
        QTest::newRow("a drag") << "dt 2;ct 2::Line::1;" << false;
        QTest::newRow("four field changes") << "ss 1::1;ss 2::1;;ss 3::1;ss 7::1;" << false;
        QTest::newRow("creates only") << "ct 1::a;ct 2::b;ct 3::c;ct 4::d;ct 5::e;ct 6::f;" << false;
        QTest::newRow("five field changes") << "ss 1::1;ss 2::1;ss 3::1;ss 7::1;ss 9::1;" << true;
        QTest::newRow("deletes among creates") << "ct 4::a;dt 1;dt 2;ct 5::b;dt 3;dt 7;dt 9;" << true;
    }
    // A record of more look-ups than the walks before the build builds the
    // index at its first look-up: in a long period each walk costs about
    // what the build costs. The answers stay those of the walk.
    void aRecordOfManyLookUpsBuildsAtOnce()
    {
        QFETCH(QString, commands);
        QFETCH(bool, builtAtOnce);
        CFixture f;
        f.PutThreeLines();
        CTransactionDayIndex index;
        index.ExpectCommands(commands);
        QVERIFY(!index.IsBuilt());
        QCOMPARE(index.Find(f.months, 3), f.days[5]);
        QCOMPARE(index.IsBuilt(), builtAtOnce);
        for (int id : {1, 2, 3, 9})
            QCOMPARE(index.Find(f.months, id), CTransactionDayIndex::FindByWalking(f.months, id));
    }

    void theCheckKeepsOnlyAnIndexOfTheSameDays_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("fromSnapshot");
        QTest::addColumn<bool>("kept");
        for (const bool fromSnapshot : {false, true}) {
            const char* how = fromSnapshot ? "built from a snapshot" : "built over the months";
            const auto row = [&](const char* name, const char* change, bool kept) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(how))))
                    << QString::fromLatin1(change) << fromSnapshot << kept;
            };
            row("nothing changed", "none", true);
            row("a line added unreported", "line", false);
            row("a day added to the last month", "day", false);
            row("the last day gone", "last day", false);
            row("the last month gone", "month", false);
            row("the months copied", "copy", false);
        }
    }
    // The check before each replay keeps the index only while the months
    // hold the very days it was built over, in their order, with as many
    // lines: any other change, unreported, could leave it naming a day that
    // is gone or missing a line.
    void theCheckKeepsOnlyAnIndexOfTheSameDays()
    {
        QFETCH(QString, change);
        QFETCH(bool, fromSnapshot);
        QFETCH(bool, kept);
        CFixture f;
        f.PutThreeLines();
        CTransactionDayIndex index;
        if (fromSnapshot) {
            CTransactionDayIndex::CSnapshot snapshot;
            for (CDay* pDay : f.days) {
                snapshot.days.push_back(pDay);
                for (const CTransaction& t : pDay->m_transactions)
                    snapshot.lines.emplace_back(t.m_nId, pDay);
            }
            index.BuildFrom(snapshot);
        } else {
            index.Build(f.months);
        }
        CMonthList copied;
        CMonthList* pMonths = &f.months;
        if (change == QLatin1String("line")) {
            f.Put(8, 2);
        } else if (change == QLatin1String("day")) {
            f.months.back().m_days.emplace_back();
        } else if (change == QLatin1String("last day")) {
            f.months.back().m_days.pop_back();
        } else if (change == QLatin1String("month")) {
            f.months.pop_back();
        } else if (change == QLatin1String("copy")) {
            copied = f.months;
            pMonths = &copied;
        }
        index.Check(*pMonths);
        QCOMPARE(index.IsBuilt(), kept);
        for (int id : {1, 2, 3, 8})
            QCOMPARE(index.Find(*pMonths, id), CTransactionDayIndex::FindByWalking(*pMonths, id));
    }
};

QTEST_APPLESS_MAIN(tst_TransactionDayIndex)
#include "tst_TransactionDayIndex.moc"
