/*
 * Runs the manager's edits of transactions (insert, add, batch placement, move, delete,
 * acknowledging an overrun) and its searches against a small set of months, and checks what each
 * one leaves behind. A test builds its own CEngineFixture, makes the edit through m_manager, and
 * compares the table's rows, the days in memory, the running balances and the undo and redo texts.
 * Those texts are the thread through many of the tests: an edit puts its undo commands in front of
 * what the string holds and its redo commands behind it, so replaying a string from left to right
 * takes back or repeats a whole action. Data slots feed rows of inputs and expected results to the
 * test of the same name.
 */
#include "EngineFixture.h"
#include "core/CSettings.h"
#include "model/CDayPlacement.h"
#include "model/SQLite3Exception.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Midnight of a date, for calls where the time of day plays no part.
CTime At(int year, int month, int day)
{
    return CTime(year, month, day, 0, 0, 0);
}

// A missing day becomes the text "none", so a search that finds nothing is compared the same way
// as one that finds a day, and a failure prints both values.
QString Packed(const CDay* day)
{
    return day ? QString::number(day->GetDate().GetPacked()) : QString("none");
}

// The tolerance is absolute because QCOMPARE on doubles is relative: a residue of 1e-12 left after
// adding and taking back an amount would not compare equal to 0.0, yet it passes here.
bool Near(double a, double b)
{
    return std::abs(a - b) < 1e-4;
}

using ProjectDump::DayListing;

// Transactions of "hour:id" items, each with a rate and extra id of its own
// and a name that tells them apart.
std::vector<CTransaction> Transactions(const QString& items, const QString& prefix, int first)
{
    // The position in the list, counted from first, makes the marks. With prefix "new" and first
    // 100, "12:9 9:8" gives id 9 at 12:00, named new100 with rate 100 and extra id 1100, then id 8
    // at 9:00, named new101 with rate 101 and extra id 1101. Two items with the same hour and id
    // can therefore still be told apart.
    std::vector<CTransaction> out;
    // Empty parts are skipped, so an empty string gives no transactions instead of one with id 0.
    for (const QString& item : items.split(u' ', Qt::SkipEmptyParts)) {
        const int n = first + int(out.size());
        CTransaction t(item.section(u':', 1).toInt(), prefix + QString::number(n));
        t.SetTime(item.section(u':', 0, 0).toInt(), 0, 0);
        t.m_fRate = float(n);
        t.m_nExtraId = 1000 + n;
        out.push_back(t);
    }
    return out;
}

} // namespace

// Each slot starts from fresh fixtures and gives explicit ids or counts on the first free one
// being 1, so a test must not rely on rows that another has added.
class tst_TransactionEdits : public QObject
{
    Q_OBJECT

private slots:
    // Checks the escaping in both directions: the written text first, then the same text split,
    // parsed and read back field by field.
    void recordTextEscapesFieldsAndMarksEmptyOnes()
    {
        CEngineFixture f;
        QString undo, redo;
        // The name holds the characters that would break a command: a colon is part of the "::"
        // between fields and a semicolon ends a command, so a raw one would cut the text in the
        // wrong place. Both kinds of quote and both line end characters are included too.
        const QString name = "Rent: \"May\"; it's\r\n";
        // The date 2009-01-01 in the time argument is a dummy. Just 14:25 is taken from it, and
        // the record ends in 20110310, the date of the day passed.
        const int id = f.m_manager.InsertTransaction(f.Day(2011, 3, 10), CTime(2009, 1, 1, 14, 25, 0), name, 1,
                                                     f.m_pEur, f.m_pBread, f.m_pUsd, -12.5, "EUR", true, QString(),
                                                     &f.m_months, 7, undo, redo, true);
        QCOMPARE(id, 7);
        // A target is kept only for a transfer; the amount has no sign.
        const QString text = "7::Rent__colon__ __quotex2__May__quotex2____semi_colon__ "
                             "it__quotex1__s__end_line____new_line__::1::12.500000::1::-1::__empty__::y::-1::-1::11::"
                             "142500::20110310;";
        // One insert gives the same record to both texts and only the verb differs: undo deletes
        // it, redo creates it. The full record after "dt" is what lets a deletion be turned round
        // into a creation.
        QCOMPARE(undo, "dt " + text);
        QCOMPARE(redo, "ct " + text);

        CUndoCommand parsed;
        // The split must yield the command whole although the name contained a semicolon. The
        // marker __empty__ reads back as an empty string in field 6, so the later fields keep
        // their places and the count stays 13.
        parsed.Parse(CUndoCommand::SplitCommands(redo).first());
        QCOMPARE(parsed.GetKind(), int(CUndoCommand::CreateTransaction));
        QCOMPARE(parsed.FieldCount(), 13);
        QCOMPARE(parsed.Field(1), name);
        QCOMPARE(parsed.Field(6), QString());
        QCOMPARE(parsed.Field(7), QString("y"));
        QCOMPARE(parsed.Field(12), QString("20110310"));
    }

    void insertWritesTheRow()
    {
        CEngineFixture f;
        QString undo, redo;
        // Type 2 is a transfer, so the dollar account passed as the target is kept, where the
        // expense in the test above stores -1. The requested id 0 asks for the next free one,
        // which is 1 in an empty table.
        f.m_manager.InsertTransaction(f.Day(2011, 3, 10), CTime(2009, 1, 1, 8, 5, 9), "Shop & go", 2, f.m_pEur,
                                      f.m_pFood, f.m_pUsd, 20.25, QString(), false, "50% off", &f.m_months, 0, undo,
                                      redo, true);
        // The time 8:05:09 is stored as the number 80509, without a leading zero and with its
        // seconds. The ampersand and the percent sign are replaced by tokens in the row.
        QCOMPARE(f.Rows(), QStringList{"1|Shop __amp__ go|20.25|50__per__ off|2|-1|1|2|10|-1|-1|20110310|80509|0"});
        // The transaction in memory starts without a parent and without an extra id, both -1, and
        // the day's own count has to follow its list.
        const CTransaction& t = f.Day(2011, 3, 10)->m_transactions.front();
        QCOMPARE(t.m_nParentId, -1);
        QCOMPARE(t.m_nExtraId, -1);
        QCOMPARE(t.m_nTargetAccountId, 2);
        QCOMPARE(f.Day(2011, 3, 10)->m_nTransactionCount, 1);
    }

    // In UTF-8 the letter is the bytes C3 A9, so the first pass gives =C3=A9. The second pass
    // escapes the equals signs themselves, as 3D, and gives =3DC3=3DA9. A reader therefore has to
    // unescape twice; once would leave =C3=A9 in the name.
    void nameIsStoredEscapedTwice()
    {
        CEngineFixture f;
        f.Add(f.Day(2011, 3, 10), QString::fromUtf8("é"), 1, f.m_pEur, 1.0);
        QCOMPARE(ProjectDump::Cell(f.m_manager, "select name from transactions"), QString("=3DC3=3DA9"));
        QCOMPARE(f.m_manager.UnescapeSqlText(f.m_manager.UnescapeSqlText("=3DC3=3DA9")), QString::fromUtf8("é"));
    }

    // A positive id is taken as it is, which a replay needs to bring a transaction back under its
    // old number. Zero or less asks for a new one: 0 gives 1 in the empty table, 57 stays 57, and
    // -3 gives 58, one above the 57 just used.
    void idRules()
    {
        CEngineFixture f;
        QCOMPARE(f.Add(f.Day(2011, 3, 10), "a", 1, f.m_pEur, 1.0, nullptr, nullptr, CSimpleTime(9, 0, 0), 0), 1);
        QCOMPARE(f.Add(f.Day(2011, 3, 10), "b", 1, f.m_pEur, 1.0, nullptr, nullptr, CSimpleTime(9, 0, 0), 57), 57);
        QCOMPARE(f.Add(f.Day(2011, 3, 11), "c", 1, f.m_pEur, 1.0, nullptr, nullptr, CSimpleTime(9, 0, 0), -3), 58);
        QCOMPARE(f.Rows().size(), 3);
    }

    void addingToADayDropsTheSeconds()
    {
        CEngineFixture f;
        // The source has id 0, so the call has to give the new transaction an id and return it.
        CTransaction source(0, "Lunch");
        source.SetAccount(f.m_pEur);
        source.m_nType = CTransaction::Expense;
        source.SetAmount(12.0);
        source.SetTime(14, 25, 37);
        QString undo, redo;
        const int id = f.m_manager.AddTransactionToDay(f.Day(2011, 3, 10), &source, &f.m_months, undo, redo, true);
        QCOMPARE(id, 1);
        // The 37 seconds are gone from both the row and the day. If just one side dropped them,
        // the project in memory would differ from the same project loaded again.
        QCOMPARE(ProjectDump::Cell(f.m_manager, "select startTime from transactions"), QString("142500"));
        QCOMPARE(f.Day(2011, 3, 10)->m_transactions.front().GetTime().GetPacked(), 142500);

        // A copy under its own positive id keeps it.
        source.m_nId = 40;
        // The last argument decides whether the table is written. It is false here, so id 40 goes
        // into the day while the table still holds the one row from before.
        QCOMPARE(f.m_manager.AddTransactionToDay(f.Day(2011, 3, 11), &source, &f.m_months, undo, redo, false), 40);
        QCOMPARE(f.Rows().size(), 1);
    }

    // Inserting orders the day exactly as appending and sorting the whole
    // day does, rate and extraId staying with their positions, also for a
    // day out of order and for a time and id that are already there.
    void insertingOrdersTheDayAsSortingDoes()
    {
        CEngineFixture f(false);
        // The seed is fixed, and the standard sets the output of mt19937, so a round that fails
        // does so again on the next run. The plain remainder is used since the standard
        // distributions may give different numbers from one library to another.
        std::mt19937 random(11);
        auto field = [&](int n) { return int(random() % unsigned(n)); };
        for (int round = 0; round < 300; ++round) {
            CDay& day = *f.Day(2011, 3, 10);
            day.m_transactions.clear();
            // Up to seven transactions on three hours with ids from 1 to 6, so equal times, and
            // equal times with equal ids, come up often.
            const int count = field(8);
            for (int i = 0; i < count; ++i) {
                CTransaction t(1 + field(6), QString("old%1").arg(i));
                t.SetTime(field(3), 0, 0);
                t.m_fRate = float(i + 1);
                t.m_nExtraId = 100 + i;
                day.m_transactions.push_back(t);
            }
            // About one round in four leaves the day in the order it was filled, which tests
            // inserting into a day that was not sorted before.
            if (field(4) != 0)
                day.SortTransactions();
            // The copy has to be taken before the insert, as it is the day on which the slow way,
            // append and sort, is carried out.
            CDay expected = day;

            CTransaction added(1 + field(6), "new");
            added.SetAccount(f.m_pEur);
            added.SetTime(field(3), 0, 0);
            QString undo, redo;
            // The id is at least 1, so it must come back unchanged. The table is not written,
            // which keeps 300 rounds in memory alone.
            QCOMPARE(f.m_manager.AddTransactionToDay(&day, &added, &f.m_months, undo, redo, false), added.m_nId);

            // Adding does not take over every field of the source: the new transaction gets no
            // parent, rate 0 and extra id -1. The expected one needs the same values, or the
            // listings would differ for a reason that has nothing to do with order.
            CTransaction built = added;
            built.m_nParentId = -1;
            built.m_fRate = 0.0f;
            built.m_nExtraId = -1;
            expected.m_transactions.push_back(built);
            expected.SortTransactions();
            QCOMPARE(DayListing(day), DayListing(expected));
        }
    }

    // Placing a batch of transactions at once leaves each day as inserting
    // them one by one in the order they came leaves it: ties in time among
    // them and with the day's, a day out of order, and the ties in time and
    // id that make the inserts sort the whole day.
    void placingABatchLeavesTheDaysAsOneByOne_data()
    {
        // Items are written "hour:id". Their order in the string is the order in the day or in the
        // batch, and it matters, since transactions of the same hour are told apart by it.
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("incoming");
        QTest::newRow("empty day") << QString("") << QString("12:9 12:7 9:8 12:8");
        QTest::newRow("all after the day's") << QString("9:1 10:2") << QString("12:5 11:6");
        QTest::newRow("all before the day's") << QString("15:1 16:2") << QString("12:5 9:6 12:4");
        QTest::newRow("ties in time with the day's")
            << QString("9:1 12:2 12:4 15:3") << QString("12:7 12:5 12:3 9:9 15:2 12:1");
        QTest::newRow("day out of order") << QString("15:1 9:2 12:3") << QString("12:8 10:9 12:2");
        // 12:5 stands both in the day and in the batch, so time and id cannot settle which comes
        // first.
        QTest::newRow("same time and id as one of the day") << QString("9:1 12:5 15:3") << QString("12:7 12:5 9:9");
        QTest::newRow("same time and id twice among the new") << QString("9:1 15:3") << QString("12:7 12:8 12:7 10:6");
        // The two 12:5 lie on either side of 9:1, so this day is also out of order. The next row
        // puts the repeated pair side by side in a sorted day, to test the repetition by itself.
        QTest::newRow("day holding a time and id twice") << QString("12:5 9:1 12:5") << QString("12:7 10:2");
        QTest::newRow("sorted day holding a time and id twice")
            << QString("9:1 12:5 12:5") << QString("12:7 10:2 14:3");
    }
    void placingABatchLeavesTheDaysAsOneByOne()
    {
        QFETCH(QString, day);
        QFETCH(QString, incoming);
        CEngineFixture f(false);
        // Two days, so the batch sorts out which goes where.
        CDay& first = *f.Day(2011, 3, 10);
        CDay& second = *f.Day(2011, 3, 11);
        // Numbering starts at 100 for the batch and at 0 for the day, so names, rates and extra
        // ids of old and new transactions do not meet and a swapped pair shows up in the listing.
        const std::vector<CTransaction> incomingList = Transactions(incoming, "new", 100);
        CDayPlacement placement;
        std::vector<CDay> expected;
        // The second day takes the batch in the opposite order.
        for (CDay* pDay : {&first, &second}) {
            for (const CTransaction& t : Transactions(day, "old", 0))
                pDay->m_transactions.push_back(t);
            // The copy is taken once the day holds its old transactions and before anything is
            // placed, so both ways start from the same list.
            expected.push_back(*pDay);
            std::vector<CTransaction> batch = incomingList;
            if (pDay == &second)
                std::reverse(batch.begin(), batch.end());
            for (const CTransaction& t : batch) {
                // The reference day takes each transaction at once through InsertInOrder, while
                // the placement just collects it until PlaceAll. Both must get the batch in the
                // same order, as ties depend on it.
                expected.back().InsertInOrder(t);
                placement.Add(*pDay, t);
            }
        }
        // One call serves both days, and the placement has to be empty afterwards, so that a
        // second call could not place the same transactions again.
        placement.PlaceAll();
        QVERIFY(placement.IsEmpty());
        QCOMPARE(DayListing(first), DayListing(expected[0]));
        QCOMPARE(DayListing(second), DayListing(expected[1]));
        // The old transactions were pushed straight into the list, past the count, which therefore
        // starts at 0. The placement adds just its own: 4 for the first row's batch of four.
        QCOMPARE(first.m_nTransactionCount, int(incomingList.size()));
    }

    // The same over many random days and batches, ties in time and in id
    // common.
    void placingRandomBatchesLeavesTheDaysAsOneByOne()
    {
        CEngineFixture f(false);
        std::mt19937 random(53);
        auto field = [&](int n) { return int(random() % unsigned(n)); };
        for (int round = 0; round < 300; ++round) {
            CDay& day = *f.Day(2011, 3, 10);
            day.m_transactions.clear();
            // Every tenth day crowded, half of those with no id twice.
            const bool crowded = round % 10 == 0;
            // A round divisible by 20 is also divisible by 10, so unique ids occur in crowded
            // rounds: 0, 20, 40 and so on are crowded with unique ids, 10, 30, 50 and so on are
            // crowded with repeats.
            const bool unique = round % 20 == 0;
            int nextId = 1;
            // Four hours for up to 59 old and 299 new transactions make long runs of equal times.
            // The counter nextId is shared by the day and the batch, so in a unique round no id of
            // one occurs in the other.
            auto item = [&] {
                return QString("%1:%2").arg(field(4)).arg(unique ? nextId++ : 1 + field(crowded ? 400 : 12));
            };
            QStringList dayItems, incomingItems;
            // The bound is drawn once, in the loop's first part. Calling field() in the condition
            // would draw a new bound on each pass.
            for (int i = 0, n = field(crowded ? 60 : 8); i < n; ++i)
                dayItems << item();
            for (int i = 0, n = field(crowded ? 300 : 10); i < n; ++i)
                incomingItems << item();
            for (const CTransaction& t : Transactions(dayItems.join(u' '), "old", 0))
                day.m_transactions.push_back(t);
            if (field(4) != 0)
                day.SortTransactions();
            CDay expected = day;
            CDayPlacement placement;
            // The batch is numbered from 1000, beyond the at most 59 old transactions, so the
            // marks of the two groups stay apart.
            for (const CTransaction& t : Transactions(incomingItems.join(u' '), "new", 1000)) {
                expected.InsertInOrder(t);
                placement.Add(day, t);
            }
            placement.PlaceAll();
            QCOMPARE(DayListing(day), DayListing(expected));
        }
    }

    // An insert that lacks its day, its months, its account or its source returns -1 and leaves no
    // trace in the day, the table or the texts.
    void missingRecordsInsertNothing()
    {
        CEngineFixture f;
        QString undo, redo;
        CDay* day = f.Day(2011, 3, 10);
        // Everything but the three pointers is valid, so a refusal can be put down to the one that
        // is null.
        auto insert = [&](CDay* d, CAccount* account, CMonthList* months) {
            return f.m_manager.InsertTransaction(d, At(2011, 3, 10), "x", 1, account, nullptr, nullptr, 5.0, QString(),
                                                 false, QString(), months, 0, undo, redo, true);
        };
        QCOMPARE(insert(nullptr, f.m_pEur, &f.m_months), -1);
        QCOMPARE(insert(day, f.m_pEur, nullptr), -1);
        QCOMPARE(insert(day, nullptr, &f.m_months), -1);
        QCOMPARE(f.m_manager.AddTransactionToDay(day, nullptr, &f.m_months, undo, redo, true), -1);
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        QVERIFY(day->m_transactions.empty());
        QVERIFY(f.Rows().isEmpty());

        // Deleting an id that is not there, or from no day, does nothing without an error. Nothing
        // may be recorded either: an undo text would create a transaction that had not existed.
        f.m_manager.DeleteTransaction(day, 99, undo, redo);
        f.m_manager.DeleteTransaction(nullptr, 99, undo, redo);
        f.m_manager.DeleteTransactionById(f.m_months, 99, undo, redo);
        QVERIFY(undo.isEmpty() && redo.isEmpty());
    }

    void findPreviousAndNextMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        // The fixture's months run from January 2010 to December 2011, so these two rows cross the
        // one turn of the year inside it and the next two stand at its ends.
        QTest::newRow("January looks into the year before") << 2011 << 1 << "2010-12"
                                                            << "2011-2";
        QTest::newRow("December looks into the year after") << 2010 << 12 << "2010-11"
                                                            << "2011-1";
        QTest::newRow("first month") << 2010 << 1 << "none"
                                     << "2010-2";
        QTest::newRow("last month") << 2011 << 12 << "2011-11"
                                    << "none";
        // The search starts from a month that has to exist: for June 2012 there is no previous
        // month, although December 2011 lies before it.
        QTest::newRow("a month outside") << 2012 << 6 << "none"
                                         << "none";
    }
    void findPreviousAndNextMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, previous);
        QFETCH(QString, next);
        CEngineFixture f(false);
        // The month is printed without a leading zero, so February 2011 reads 2011-2.
        auto text = [](const CMonth* m) { return m ? QString("%1-%2").arg(m->m_nYear).arg(m->m_nMonth) : "none"; };
        QCOMPARE(text(f.m_manager.FindPreviousMonth(f.m_months, year, month)), previous);
        QCOMPARE(text(f.m_manager.FindNextMonth(f.m_months, year, month)), next);
    }

    void findDay()
    {
        CEngineFixture f(false);
        // The time of day must not count: one minute before midnight still belongs to 28 February.
        // The two dates after it are the first day past the months and the last one before them.
        QCOMPARE(Packed(f.m_manager.FindDay(CTime(2011, 2, 28, 23, 59, 0), f.m_months)), QString("20110228"));
        QCOMPARE(Packed(f.m_manager.FindDay(At(2012, 1, 1), f.m_months)), QString("none"));
        QCOMPARE(Packed(f.m_manager.FindDay(At(2009, 12, 31), f.m_months)), QString("none"));
    }

    void findMatchingTransaction_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("account");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("expected");
        // The constants serve as wildcards for numbers and the amount. For date and time the rows
        // use marks of their own, 0 and -1, which the test turns into AnyTime(); the time needs -1
        // because 0 would mean midnight.
        const int any = CManager::AnyValue;
        const double anyAmount = CManager::AnyAmount;
        // With nothing to filter by, the first transaction in the order of the days wins. That is
        // id 5 on 2 January 2010, although it is added last.
        QTest::newRow("every filter a wildcard") << "" << any << anyAmount << 0 << -1 << any << any << any << 5;
        QTest::newRow("name, first in list order") << "Coffee" << any << anyAmount << 0 << -1 << any << any << any << 1;
        QTest::newRow("names are case-sensitive") << "coffee" << any << anyAmount << 0 << -1 << any << any << any << -1;
        QTest::newRow("name and account") << "Coffee" << any << anyAmount << 0 << -1 << 2 << any << any << 2;
        QTest::newRow("type") << "" << 2 << anyAmount << 0 << -1 << any << any << any << 4;
        QTest::newRow("amount") << "" << any << 2000.0 << 0 << -1 << any << any << any << 3;
        // The search asks for 9:00:59 and finds the one at 9:00:00. The amount 3.5 alone would not
        // do, as id 1 on the same day has it too.
        QTest::newRow("seconds are not compared") << "" << any << 3.5 << 20110310 << 90059 << any << any << any << 2;
        QTest::newRow("hour and minute are") << "" << any << anyAmount << 20110310 << 81500 << any << any << any << 1;
        QTest::newRow("a day without one") << "" << any << anyAmount << 20110311 << -1 << any << any << any << -1;
        QTest::newRow("a date outside the months")
            << "" << any << anyAmount << 20120101 << -1 << any << any << any << -1;
        // -1 is a real filter that asks for transactions without a category, and just id 4 has
        // none. With the wildcard instead, the same search gives 5, so the two values must not be
        // mixed up.
        QTest::newRow("no category is -1") << "" << any << anyAmount << 0 << -1 << any << any << -1 << 4;
        QTest::newRow("target") << "" << any << anyAmount << 0 << -1 << any << 2 << any << 4;
        QTest::newRow("category and account") << "" << any << anyAmount << 0 << -1 << 2 << any << 10 << 2;
    }
    void findMatchingTransaction()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(double, amount);
        QFETCH(int, date);
        QFETCH(int, time);
        QFETCH(int, account);
        QFETCH(int, target);
        QFETCH(int, category);
        QFETCH(int, expected);
        CEngineFixture f;
        // Ids are given explicitly so that the expected results can name them. The order of adding
        // differs from the order of the dates, which shows that the search follows the days.
        f.Add(f.Day(2011, 3, 10), "Coffee", 1, f.m_pEur, 3.5, f.m_pFood, nullptr, CSimpleTime(8, 15, 30), 1);
        f.Add(f.Day(2011, 3, 10), "Coffee", 1, f.m_pUsd, 3.5, f.m_pFood, nullptr, CSimpleTime(9, 0, 0), 2);
        f.Add(f.Day(2011, 3, 1), "Salary", 0, f.m_pEur, 2000.0, f.m_pSalary, nullptr, CSimpleTime(7, 0, 0), 3);
        f.Add(f.Day(2011, 3, 15), "Move", 2, f.m_pEur, 100.0, nullptr, f.m_pUsd, CSimpleTime(12, 0, 0), 4);
        f.Add(f.Day(2010, 1, 2), "Tea", 1, f.m_pEur, 2.0, f.m_pFood, nullptr, CSimpleTime(10, 0, 0), 5);

        // The packed number is taken apart by division: 20110310 / 10000 is 2011, 20110310 / 100 %
        // 100 is 3 and 20110310 % 100 is 10. The time 90059 gives 9, 0 and 59 in the same way.
        const CTime dateArg = date ? At(date / 10000, date / 100 % 100, date % 100) : CManager::AnyTime();
        const CTime timeArg =
            time >= 0 ? CTime(2009, 1, 1, time / 10000, time / 100 % 100, time % 100) : CManager::AnyTime();
        const CTransaction* found = f.m_manager.FindMatchingTransaction(f.m_months, name, type, amount, dateArg,
                                                                        timeArg, account, target, category);
        QCOMPARE(found ? found->m_nId : -1, expected);
    }

    void bookingOnTheRunningBalances_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("target");
        QTest::addColumn<double>("eur");
        QTest::addColumn<double>("usd");
        QTest::newRow("income") << 0 << 20 << 0 << 100.0 << 0.0;
        QTest::newRow("expense") << 1 << 10 << 0 << -100.0 << 0.0;
        // The type says expense, but category 20 is one for income, so the account gains 100
        // instead of losing it.
        QTest::newRow("the category's kind decides over the type") << 1 << 20 << 0 << 100.0 << 0.0;
        // 100 euros leave the first account and arrive as 100 * 1.3 = 130 dollars in the other.
        // Without a target, in the next row, the euros still leave and no account gains.
        QTest::newRow("transfer at 1.3") << 2 << 0 << 2 << -100.0 << 130.0;
        QTest::newRow("transfer without a target") << 2 << 0 << 0 << -100.0 << 0.0;
    }
    void bookingOnTheRunningBalances()
    {
        QFETCH(int, type);
        QFETCH(int, category);
        QFETCH(int, target);
        QFETCH(double, eur);
        QFETCH(double, usd);
        CEngineFixture f;
        CDay* day = f.Day(2011, 3, 10);
        const int id = f.Add(day, "x", type, f.m_pEur, 100.0, f.CategoryById(category), f.AccountById(target));
        // A booking counts from its own day onwards: the day before stays at exactly 0, while the
        // day itself and the last day of the period carry the full amount. The factor is 1 while
        // the transaction exists and 0 once it is deleted.
        auto check = [&](double factor) {
            QCOMPARE(f.Store(f.m_pEur, 2011, 3, 9), 0.0);
            QCOMPARE(f.Store(f.m_pUsd, 2011, 3, 9), 0.0);
            for (const CSimpleDate& d : {CSimpleDate(2011, 3, 10), CSimpleDate(2011, 12, 31)}) {
                QVERIFY(Near(f.Store(f.m_pEur, d.GetYear(), d.GetMonth(), d.GetDay()), factor * eur));
                QVERIFY(Near(f.Store(f.m_pUsd, d.GetYear(), d.GetMonth(), d.GetDay()), factor * usd));
            }
        };
        check(1.0);
        // The rows write 0 for no target, whereas the table stores -1.
        QCOMPARE(ProjectDump::Cell(f.m_manager, "select targetAccountId from transactions"),
                 QString::number(target ? target : -1));

        QString undo, redo;
        // Deleting has to reverse the booking on both accounts of a transfer as well as remove the
        // row, the list entry and the count. Passing the same check with factor 0 proves the
        // balances.
        f.m_manager.DeleteTransaction(day, id, undo, redo);
        check(0.0);
        QVERIFY(f.Rows().isEmpty());
        QVERIFY(day->m_transactions.empty());
        QCOMPARE(day->m_nTransactionCount, 0);

        // The undo text re-creates it, and the running balances with it.
        QVERIFY(undo.startsWith("ct "));
        f.Replay(undo);
        check(1.0);
        QCOMPARE(f.Rows().size(), 1);
    }

    // Three ways of asking for the day the transaction is already on: the same day as source and
    // target, a shift of 0 days, and its own date. A recorded command here would give the user an
    // undo step without an effect.
    void moveToTheSameDayRecordsNothing()
    {
        CEngineFixture f;
        CDay* day = f.Day(2011, 3, 10);
        f.Add(day, "x", 1, f.m_pEur, 10.0);
        const QStringList rows = f.Rows();
        CBudgetErrorList found, acknowledged;
        QString undo, redo;
        f.m_manager.MoveTransaction(&day->m_transactions.front(), f.m_months, day, day, found, acknowledged, undo,
                                    redo);
        f.m_manager.MoveTransactionByPeriod(&day->m_transactions.front(), f.m_months, 0, true, found, acknowledged,
                                            undo, redo);
        f.m_manager.MoveTransactionToDate(&day->m_transactions.front(), f.m_months, At(2011, 3, 10), found,
                                          acknowledged, undo, redo);
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        QCOMPARE(f.Rows(), rows);
    }

    // A caller that knows the day holding the transaction moves it exactly
    // as a move by date does; a day that does not hold it is not trusted.
    void moveFromAKnownDayIsAMoveByDate_data()
    {
        QTest::addColumn<bool>("rightDay");
        QTest::newRow("the day that holds it") << true;
        QTest::newRow("another day") << false;
    }
    void moveFromAKnownDayIsAMoveByDate()
    {
        QFETCH(bool, rightDay);
        // Two fixtures get the same edits, one moved by date and one from a given day, so rows and
        // texts can be compared as a whole. In the second data row the given day is 12 March,
        // which holds just id 6; id 5 must still be found on the 10th and id 6 must stay.
        CEngineFixture byDate;
        CEngineFixture fromDay;
        QString undo[2], redo[2];
        int index = 0;
        for (CEngineFixture* f : {&byDate, &fromDay}) {
            CDay* source = f->Day(2011, 3, 10);
            f->Add(source, "Lunch", 1, f->m_pEur, 40.0, f->m_pFood, nullptr, CSimpleTime(14, 25, 0), 5);
            f->Add(f->Day(2011, 3, 12), "Other", 1, f->m_pEur, 1.0, f->m_pFood, nullptr, CSimpleTime(15, 0, 0), 6);
            CTransaction* t = source->FindTransaction(5);
            CBudgetErrorList found, acknowledged;
            if (f == &byDate)
                f->m_manager.MoveTransactionToDate(t, f->m_months, At(2011, 3, 20), found, acknowledged, undo[index],
                                                   redo[index]);
            else
                f->m_manager.MoveTransactionFromDay(t, rightDay ? source : f->Day(2011, 3, 12), f->m_months,
                                                    At(2011, 3, 20), found, acknowledged, undo[index], redo[index]);
            QVERIFY(!source->FindTransaction(5));
            QVERIFY(f->Day(2011, 3, 20)->FindTransaction(5));
            QVERIFY(f->Day(2011, 3, 12)->FindTransaction(6));
            ++index;
        }
        QCOMPARE(fromDay.Rows(), byDate.Rows());
        QCOMPARE(undo[1], undo[0]);
        QCOMPARE(redo[1], redo[0]);
    }

    void moveKeepsTheIdAndOverrunsFollow()
    {
        CEngineFixture f;
        CDay* source = f.Day(2011, 3, 10);
        CDay* target = f.Day(2011, 3, 20);
        f.Add(source, "Lunch", 1, f.m_pEur, 40.0, f.m_pFood, nullptr, CSimpleTime(14, 25, 37), 5);
        f.Add(source, "Other", 1, f.m_pEur, 1.0, f.m_pFood, nullptr, CSimpleTime(15, 0, 0), 6);
        CTransaction* t = source->FindTransaction(5);
        // Taken before the move, while t still lies on the old day; after it the transaction is
        // looked up again through the target day instead of through t.
        const QString oldText = t->GetCommandText(20110310);
        // An overrun entry points at its transaction and at its day. After a move both pointers
        // have to lead to the new place, in the list of found overruns as well as in the
        // acknowledged one, or they would name the old day.
        CBudgetErrorList found{CBudgetError(t, source, f.m_pFood, 30.0, 40.0, 0)};
        CBudgetErrorList acknowledged{CBudgetError(t, source, f.m_pFood, 30.0, 40.0, 1)};
        // Text of an earlier edit is already present, to show on which side the move adds its own.
        QString undo = "older;", redo = "older;";
        f.m_manager.MoveTransaction(t, f.m_months, source, target, found, acknowledged, undo, redo);

        QCOMPARE(source->m_transactions.size(), size_t(1));
        CTransaction* moved = target->FindTransaction(5);
        QVERIFY(moved);
        QCOMPARE(moved->GetTime().GetPacked(), 142500);
        QCOMPARE(f.Rows().first(), QString("5|Lunch|40.0||1|-1|1|-1|10|-1|-1|20110320|142500|0"));
        const QString newText = moved->GetCommandText(20110320);
        // Undo deletes the transaction from the new day before it creates it on the old one, as
        // both records carry id 5. It stands in front of the older text because the latest edit is
        // taken back first; redo runs in the order of the edits and so grows at its end.
        QCOMPARE(undo, "dt " + newText + "ct " + oldText + "older;");
        QCOMPARE(redo, "older;dt " + oldText + "ct " + newText);
        for (const CBudgetErrorList* list : {&found, &acknowledged}) {
            QCOMPARE(list->front().m_pTransaction, moved);
            QCOMPARE(list->front().m_pDay, target);
        }
        // On the 19th just the other transaction's 1.0 is booked; from the 20th the moved 40.0 is
        // added, which makes -41.0.
        QCOMPARE(f.Store(f.m_pEur, 2011, 3, 19), -1.0);
        QCOMPARE(f.Store(f.m_pEur, 2011, 3, 20), -41.0);
    }

    void moveToAChosenDay_data()
    {
        // The way picks the call in the test's switch: 0 by date, 1 by a number of days, 2 to a
        // weekday, 3 to a working day or day off. The flag means forwards for way 1 and a day off
        // for way 3. An expected 20110310 means that the transaction stays where it is.
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("argument");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("expected");
        // 10 March 2011 is a Thursday (weekday 5).
        QTest::newRow("to a date") << 0 << 20110402 << false << 20110402;
        QTest::newRow("to a date outside the months") << 0 << 20120101 << false << 20110310;
        // From 10 March, 21 days lead to the 31st and the remaining 4 to 4 April. Ten days back
        // lead to 28 February, the last day of that month in 2011.
        QTest::newRow("25 days forward") << 1 << 25 << true << 20110404;
        QTest::newRow("10 days back over February") << 1 << 10 << false << 20110228;
        QTest::newRow("past the period") << 1 << 400 << true << 20110310;
        // The number still fits an int but leads far past the last month, so the move has to be
        // refused and not end on some wrong day.
        QTest::newRow("a huge number of days") << 1 << 2000000000 << true << 20110310;
        // Weekdays count from 1 for Sunday, so 5 is the Thursday the transaction is on. The search
        // begins on the day after and gives the 17th, not the 10th; Wednesday, 4, is six days
        // ahead on the 16th.
        QTest::newRow("the same weekday is a week later") << 2 << 5 << false << 20110317;
        QTest::newRow("the next Friday") << 2 << 6 << false << 20110311;
        QTest::newRow("the next Wednesday") << 2 << 4 << false << 20110316;
        QTest::newRow("no such weekday") << 2 << 9 << false << 20110310;
        // 10 March is a Thursday: the next day off is Saturday the 12th and the next working day
        // is Friday the 11th. For way 3 the argument 1 marks the case without working days, where
        // the search must end without a result.
        QTest::newRow("the next day off") << 3 << 0 << true << 20110312;
        QTest::newRow("the next working day") << 3 << 0 << false << 20110311;
        QTest::newRow("no working day at all") << 3 << 1 << false << 20110310;
    }
    void moveToAChosenDay()
    {
        QFETCH(int, way);
        QFETCH(int, argument);
        QFETCH(bool, flag);
        QFETCH(int, expected);
        CEngineFixture f;
        CSettings settings;
        // Monday to Friday are working days; "no working day at all" has none.
        const bool working = !(way == 3 && argument == 1);
        // The settings use the same numbering as the weekdays: 1 is Sunday and 7 is Saturday.
        settings.workDay1 = settings.workDay7 = false;
        settings.workDay2 = settings.workDay3 = settings.workDay4 = settings.workDay5 = settings.workDay6 = working;
        f.m_util.m_pSettings = &settings;
        f.Add(f.Day(2011, 3, 10), "x", 1, f.m_pEur, 10.0, nullptr, nullptr, CSimpleTime(9, 0, 0), 3);
        CTransaction* t = f.m_manager.FindTransactionById(f.m_months, 3);
        CBudgetErrorList found, acknowledged;
        QString undo, redo;
        switch (way) {
        case 0:
            f.m_manager.MoveTransactionToDate(t, f.m_months, At(argument / 10000, argument / 100 % 100, argument % 100),
                                              found, acknowledged, undo, redo);
            break;
        case 1:
            f.m_manager.MoveTransactionByPeriod(t, f.m_months, argument, flag, found, acknowledged, undo, redo);
            break;
        case 2:
            f.m_manager.MoveTransactionToWeekday(t, f.m_months, argument, found, acknowledged, undo, redo);
            break;
        case 3:
            f.m_manager.MoveTransactionToWorkday(t, f.m_months, flag, found, acknowledged, undo, redo);
            break;
        }
        // The day in memory and the date in the table are checked separately, and a move that did
        // not take place must leave the undo text empty.
        QCOMPARE(Packed(f.m_manager.FindDayOfTransaction(f.m_months, 3)), QString::number(expected));
        QCOMPARE(ProjectDump::Cell(f.m_manager, "select startDate from transactions"), QString::number(expected));
        QCOMPARE(undo.isEmpty(), expected == 20110310);
        // The settings are declared after the fixture and so are destroyed before it; the pointer
        // to them is cleared first.
        f.m_util.m_pSettings = nullptr;
    }

    void deletingADayRecordsTheLastDeletedFirst()
    {
        CEngineFixture f;
        CDay* day = f.Day(2011, 3, 10);
        f.Add(day, "A", 1, f.m_pEur, 1.0, nullptr, nullptr, CSimpleTime(8, 0, 0));
        f.Add(day, "B", 1, f.m_pEur, 2.0, nullptr, nullptr, CSimpleTime(9, 0, 0));
        f.Add(day, "C", 0, f.m_pEur, 4.0, nullptr, nullptr, CSimpleTime(10, 0, 0));
        // The texts are collected before the deletion, as the day's list is empty afterwards.
        QStringList texts;
        for (const CTransaction& t : day->m_transactions)
            texts << t.GetCommandText(20110310);
        QString undo, redo;
        f.m_manager.DeleteDayTransactions(day, undo, redo);
        // Undo creates C, B and A, the reverse of the order in which redo deletes them, because
        // each deletion puts its text in front of the earlier ones.
        QCOMPARE(undo, "ct " + texts[2] + "ct " + texts[1] + "ct " + texts[0]);
        QCOMPARE(redo, "dt " + texts[0] + "dt " + texts[1] + "dt " + texts[2]);
        QVERIFY(day->m_transactions.empty());
        QCOMPARE(day->m_nTransactionCount, 0);
        QVERIFY(f.Rows().isEmpty());
        QCOMPARE(f.Store(f.m_pEur, 2011, 3, 10), 0.0);
    }

    // The start's month stays in the period although the start is not its
    // first day; everything before and after goes, in the caller's batch.
    void deletingOutsideThePeriodComparesMonths()
    {
        CEngineFixture f;
        // The ids follow this order, so 1 is 31 October and 6 is 1 March. With a period from 15
        // November to 20 February, 1 November and 25 February lie outside by day but inside by
        // month, and they stay.
        const int dates[] = {20101031, 20101101, 20101115, 20110220, 20110225, 20110301};
        for (int date : dates)
            f.Add(f.Day(date / 10000, date / 100 % 100, date % 100), QString::number(date), 1, f.m_pEur, 1.0);
        CProject period(nullptr);
        period.m_start = CTime(2010, 11, 15, 0, 0, 0);
        period.m_finish = CTime(2011, 2, 20, 23, 59, 59);

        // The caller opens a batch of its own around the deletion. Were the deletion to commit by
        // itself, the rollback at the end could not bring the six rows back.
        f.m_manager.BeginTransaction();
        QString undo, redo;
        f.m_manager.DeleteTransactionsOutsidePeriod(f.m_months, period, undo, redo);
        QCOMPARE(ProjectDump::Rows(f.m_manager, "select startDate from transactions order by startDate"),
                 (QStringList{"20101101", "20101115", "20110220", "20110225"}));
        QCOMPARE(CUndoCommand::SplitCommands(undo).size(), 2);
        QVERIFY(!f.Day(2010, 10, 31)->FindTransaction(1));
        QVERIFY(!f.Day(2011, 3, 1)->FindTransaction(6));
        // Four expenses of 1.0 remain, so the balance at the end of the period is -4.0.
        QCOMPARE(f.Store(f.m_pEur, 2011, 12, 31), -4.0);
        // Only the outer batch commits: rolling it back brings the rows back.
        f.m_manager.RollbackTransaction();
        QCOMPARE(f.Rows().size(), 6);
    }

    // A stamp keeps the id, the pointer and the date it is given. Its time is cut to the minute,
    // so 14:25:37 becomes 14:25:00.
    void stampsKeepHourAndMinute()
    {
        CEngineFixture f;
        f.Add(f.Day(2011, 3, 10), "x", 1, f.m_pEur, 1.0, nullptr, nullptr, CSimpleTime(14, 25, 37));
        CTransaction* t = f.m_manager.FindTransactionById(f.m_months, 1);
        CTransactionStampList stamps;
        f.m_manager.AddTransactionStamp(stamps, t, CSimpleDate(2011, 3, 10));
        QCOMPARE(stamps.size(), size_t(1));
        QCOMPARE(stamps.front().m_nTransactionId, 1);
        QCOMPARE(stamps.front().m_pTransaction, t);
        QCOMPARE(stamps.front().m_date, CSimpleDate(2011, 3, 10));
        QCOMPARE(stamps.front().m_time, CSimpleTime(14, 25, 0));
    }

    // An action of several edits: its undo text brings the table back to the
    // dump before it, its redo text to the dump after it.
    void undoAndRedoTextsRestoreTheTable()
    {
        CEngineFixture f;
        f.Add(f.Day(2011, 3, 1), "Keep", 0, f.m_pEur, 5.0, f.m_pSalary);
        const QStringList before = f.Rows();
        const QStringList memoryBefore = f.Memory();

        QString undo, redo;
        CBudgetErrorList found, acknowledged;
        // The texts of all edits gather in the same two strings. "Keep" has id 1, so this one gets
        // 2 and the transfer gets 3, which the move and the deletions below refer to.
        f.Add(f.Day(2011, 3, 10), "Groceries: week", 1, f.m_pEur, 42.0, f.m_pBread, nullptr, CSimpleTime(8, 30, 0), 0,
              &undo, &redo);
        f.Add(f.Day(2011, 3, 10), "To dollars", 2, f.m_pEur, 100.0, nullptr, f.m_pUsd, CSimpleTime(9, 0, 0), 0, &undo,
              &redo);
        f.m_manager.MoveTransactionToDate(f.m_manager.FindTransactionById(f.m_months, 2), f.m_months, At(2011, 4, 2),
                                          found, acknowledged, undo, redo);
        f.m_manager.DeleteTransactionById(f.m_months, 3, undo, redo);
        f.m_manager.DeleteTransactionById(f.m_months, 1, undo, redo);
        const QStringList after = f.Rows();
        const QStringList memoryAfter = f.Memory();

        // Undo runs first, from the state after the edits, and redo then starts from the state
        // that undo restored. After undo just the income of 5.0 is left; after redo it is deleted
        // again and the expense of 42.0 remains.
        f.Replay(undo);
        QCOMPARE(f.Rows(), before);
        QCOMPARE(f.Memory(), memoryBefore);
        QVERIFY(Near(f.Store(f.m_pEur, 2011, 12, 31), 5.0));
        QVERIFY(Near(f.Store(f.m_pUsd, 2011, 12, 31), 0.0));
        f.Replay(redo);
        QCOMPARE(f.Rows(), after);
        QCOMPARE(f.Memory(), memoryAfter);
        QVERIFY(Near(f.Store(f.m_pEur, 2011, 12, 31), -42.0));
    }

    // A statement that fails leaves the days, the running balances and the
    // texts as they were, and the program going.
    void aFailingStatementChangesNothing_data()
    {
        // The number selects the edit in the test's switch and, for 5, also which table is
        // dropped.
        QTest::addColumn<int>("operation");
        QTest::newRow("insert") << 0;
        QTest::newRow("delete") << 1;
        QTest::newRow("delete a day") << 2;
        QTest::newRow("delete outside the period") << 3;
        QTest::newRow("move") << 4;
        QTest::newRow("acknowledge an overrun") << 5;
    }
    void aFailingStatementChangesNothing()
    {
        QFETCH(int, operation);
        CEngineFixture f;
        CDay* day = f.Day(2011, 3, 10);
        f.Add(day, "a", 0, f.m_pEur, 10.0);
        f.Add(day, "b", 2, f.m_pEur, 20.0, nullptr, f.m_pUsd);
        // The overrun belongs to the first transaction, id 1, so acknowledging it gets as far as
        // the failing statement. The other edits must leave the entry in its list as well.
        CBudgetErrorList found{CBudgetError(&day->m_transactions.front(), day, f.m_pFood, 1.0, 2.0, 0)};
        CBudgetErrorList acknowledged;
        // Days and balances are recorded before the table goes. The rows cannot be compared
        // afterwards, so the check rests on what is in memory.
        const QStringList memory = f.Memory();
        const QList<double> stores = f.Stores();
        // Dropping the table makes the edit's statement fail. An acknowledgement is written to the
        // table errors, so that one has to go for case 5.
        f.m_manager.GetDatabase().Execute(operation == 5 ? "drop table errors" : "drop table transactions");

        QString undo, redo;
        CProject period(nullptr);
        // The period starts in April, so both transactions of 10 March lie outside it and the
        // deletion has something to do.
        period.m_start = CTime(2011, 4, 1, 0, 0, 0);
        period.m_finish = CTime(2011, 12, 31, 0, 0, 0);
        auto run = [&] {
            switch (operation) {
            case 0:
                f.Add(day, "c", 1, f.m_pEur, 5.0, nullptr, nullptr, CSimpleTime(9, 0, 0), 0, &undo, &redo);
                break;
            case 1:
                // Id 2 is the transfer, so a reversal made too early would show in the balances of
                // two accounts.
                f.m_manager.DeleteTransaction(day, 2, undo, redo);
                break;
            case 2:
                f.m_manager.DeleteDayTransactions(day, undo, redo);
                break;
            case 3:
                f.m_manager.DeleteTransactionsOutsidePeriod(f.m_months, period, undo, redo);
                break;
            case 4:
                f.m_manager.MoveTransaction(&day->m_transactions.back(), f.m_months, day, f.Day(2011, 5, 1), found,
                                            acknowledged, undo, redo);
                break;
            case 5:
                f.m_manager.SetBudgetError(1, true, found, acknowledged, undo, redo);
                break;
            }
        };
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, run());
        QCOMPARE(f.Memory(), memory);
        QCOMPARE(f.Stores(), stores);
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        QCOMPARE(found.size(), size_t(1));
        QVERIFY(acknowledged.empty());
        // A batch left open by the failure would take in later edits without committing them.
        QVERIFY(!f.m_manager.InTransaction());
    }

    void acknowledgingAnOverrun()
    {
        CEngineFixture f;
        CDay* day = f.Day(2011, 3, 9);
        f.Add(day, "x", 1, f.m_pEur, 50.0, f.m_pFood, nullptr, CSimpleTime(9, 0, 0), 5);
        CTransaction* t = day->FindTransaction(5);
        // The lists are the calculator's own, so the look-ups through the calculator further down
        // see what SetBudgetError moves between them.
        CBudgetErrorList& found = f.m_calc.m_newOverruns;
        CBudgetErrorList& acknowledged = f.m_calc.m_acknowledgedOverruns;
        found.emplace_back(t, day, f.m_pFood, 100.0, 110.5, 0);

        QString undo, redo;
        // Acknowledging writes a row with the id and the two amounts, moves the entry from found
        // to acknowledged, and sets the marks on the entry and the day. The texts hold just the
        // answer, N to take it back and Y to repeat it.
        f.m_manager.SetBudgetError(5, true, found, acknowledged, undo, redo);
        QCOMPARE(ProjectDump::Rows(f.m_manager, "select * from errors"), QStringList{"5|100.0|110.5"});
        QVERIFY(found.empty());
        QCOMPARE(acknowledged.size(), size_t(1));
        QCOMPARE(acknowledged.front().m_nAcknowledged, 1);
        QCOMPARE(day->m_nHasOverrun, 1);
        QCOMPARE(undo, QString("sg 5::N;"));
        QCOMPARE(redo, QString("sg 5::Y;"));
        QCOMPARE(f.m_manager.FindBudgetErrorInCalculator(&f.m_calc, 5), &acknowledged.front());

        // A second acknowledgement finds nothing to move.
        f.m_manager.SetBudgetError(5, true, found, acknowledged, undo, redo);
        QCOMPARE(undo, QString("sg 5::N;"));
        QCOMPARE(acknowledged.size(), size_t(1));

        // Taking it back removes the row and returns the entry to the first list with both marks
        // at 0. The undo text now begins with Y, the reverse of this step, while redo gains N at
        // its end.
        f.m_manager.SetBudgetError(5, false, found, acknowledged, undo, redo);
        QVERIFY(ProjectDump::Rows(f.m_manager, "select * from errors").isEmpty());
        QCOMPARE(found.size(), size_t(1));
        QVERIFY(acknowledged.empty());
        QCOMPARE(found.front().m_nAcknowledged, 0);
        QCOMPARE(day->m_nHasOverrun, 0);
        QCOMPARE(undo, QString("sg 5::Y;sg 5::N;"));
        QCOMPARE(redo, QString("sg 5::Y;sg 5::N;"));
        // The look-up covers both lists: the entry was found among the acknowledged ones above and
        // is found here among the new ones. An unknown id or a null calculator gives null.
        QCOMPARE(f.m_manager.FindBudgetErrorInCalculator(&f.m_calc, 5), &found.front());
        QCOMPARE(f.m_manager.FindBudgetErrorInCalculator(&f.m_calc, 6), nullptr);
        QCOMPARE(f.m_manager.FindBudgetErrorInCalculator(nullptr, 5), nullptr);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_TransactionEdits)
#include "tst_TransactionEdits.moc"
