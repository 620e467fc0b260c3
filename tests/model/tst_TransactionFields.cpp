/*
 * Tests how editing one field of a transaction carries through the engine. Each data-driven or
 * plain test builds a fresh Project with an expense, an income and a transfer, calls CManager
 * setters, and then looks at up to four places: the transactions table, the objects in memory, the
 * running balances, and the undo and redo command strings. Edits are mostly picked by number
 * through one shared switch, so the same nine fields can be put through equal values, the record
 * of changes, replay of the commands and a failing database. Later tests work through length
 * limits, text escaping and balance arithmetic with concrete figures.
 */
#include "EngineFixture.h"
#include "model/SQLite3Exception.h"

#include <QTest>

#include <cmath>

namespace {

bool Near(double a, double b)
{
    return std::abs(a - b) < 1e-4;
}

} // namespace

class tst_TransactionFields : public QObject
{
    Q_OBJECT

    // An expense of 50 on 10 March 2011 (id 1), an income of 100 (id 2) and a
    // transfer of 50 from EUR to USD (id 3) on the same day.
    struct Project : CEngineFixture
    {
        Project()
        {
            m_pDay = Day(2011, 3, 10);
            // The third argument is the type: 1 expense, 0 income, 2 transfer. The last is a fixed
            // id, which the data rows and expected command strings rely on. Together the three
            // bookings leave EUR at -50 + 100 - 50 = 0 and USD at +65, so 50 EUR arrive as 65 USD.
            // Changing an amount here shifts nearly all the expected balances below.
            Add(m_pDay, "Groceries", 1, m_pEur, 50.0, m_pFood, nullptr, CSimpleTime(8, 0, 0), 1);
            Add(m_pDay, "Salary", 0, m_pEur, 100.0, m_pSalary, nullptr, CSimpleTime(9, 0, 0), 2);
            Add(m_pDay, "Change", 2, m_pEur, 50.0, nullptr, m_pUsd, CSimpleTime(10, 0, 0), 3);
        }
        CTransaction* T(int id) { return m_pDay->FindTransaction(id); }
        // Reads the stored cell instead of the object in memory, so a test can tell that the edit
        // reached the database. The column name is pasted into the statement unquoted and must be
        // a plain identifier.
        QString Column(const char* column, int id)
        {
            return ProjectDump::Cell(m_manager,
                                     QString("select %1 from transactions where id=%2").arg(column).arg(id).toUtf8());
        }
        // The change of an account's running balance on the day and after it.
        double Eur() const { return Store(m_pEur, 2011, 3, 10); }
        double Usd() const { return Store(m_pUsd, 2011, 3, 10); }
        // Set before the first Add, since the bookings need the day. The setters that take a day
        // instead of the month list are given this one.
        CDay* m_pDay = nullptr;
    };

    // Runs one field edit by number on the given transaction.
    static void Edit(Project& p, int field, CTransaction* t, QString& undo, QString& redo)
    {
        CManager& m = p.m_manager;
        // The numbers tie in with the "field" column of the data tables, so renumbering a case
        // means changing those too. There is no default: an unknown number edits nothing. The new
        // values differ from what the fixture holds for the ids used in AddFields, so each of
        // those edits has something to record.
        switch (field) {
        case 0:
            m.SetAccount(t, p.m_pHidden, p.m_months, undo, redo);
            break;
        case 1:
            m.SetTargetAccount(t, p.m_pHidden, p.m_months, undo, redo);
            break;
        case 2:
            m.SetAmount(80.0, t, p.m_pDay, p.m_pProject.get(), undo, redo);
            break;
        case 3:
            m.SetCategory(p.m_pTravel, t, undo, redo);
            break;
        case 4:
            // Turns the transfer into an income, which needs no target account, hence the null
            // last argument.
            m.SetType(p.m_pDay, t, 0, p.m_months, undo, redo, nullptr);
            break;
        case 5:
            m.SetName(t, "Renamed", undo, redo);
            break;
        case 6:
            m.SetDescription(t, "Note", undo, redo);
            break;
        case 7:
            m.SetTime(t, CSimpleTime(23, 1, 2), undo, redo);
            break;
        case 8:
            m.SetChecked(t, true, undo, redo);
            break;
        }
    }

    // Rows shared by the replay test and the failing-statement test. The target, amount and type
    // edits run on transfer 3, which has a target account and a converted amount; the others run
    // on expense 1.
    static void AddFields()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("id");
        QTest::newRow("account") << 0 << 1;
        QTest::newRow("target") << 1 << 3;
        QTest::newRow("amount") << 2 << 3;
        QTest::newRow("category") << 3 << 1;
        QTest::newRow("type") << 4 << 3;
        QTest::newRow("name") << 5 << 1;
        QTest::newRow("description") << 6 << 1;
        QTest::newRow("time") << 7 << 1;
        QTest::newRow("checked") << 8 << 1;
    }

private slots:
    // Qt Test pairs a slot with its _data slot by name and runs it once per row. The names and
    // types given to addColumn must match those in QFETCH, or the run fails.
    void anEqualValueRecordsNothing_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("account") << 0;
        QTest::newRow("target") << 1;
        QTest::newRow("amount") << 2;
        QTest::newRow("category") << 3;
        QTest::newRow("type") << 4;
        QTest::newRow("name") << 5;
        QTest::newRow("description") << 6;
        QTest::newRow("time") << 7;
        QTest::newRow("checked") << 8;
    }
    void anEqualValueRecordsNothing()
    {
        QFETCH(int, field);
        Project p;
        // The transfer is used for all nine fields, and the values below are the ones the fixture
        // gave it: no category, no description, not checked, 10:00:00.
        CTransaction* t = p.T(3);
        QString undo, redo;
        CManager& m = p.m_manager;
        switch (field) {
        case 0:
            // Setting the account it already has still returns true: an equal value counts as
            // success, unlike the null and stray arguments in accountChangesMoveTheBooking, which
            // return false.
            QVERIFY(m.SetAccount(t, p.m_pEur, p.m_months, undo, redo));
            break;
        case 1:
            QVERIFY(m.SetTargetAccount(t, p.m_pUsd, p.m_months, undo, redo));
            break;
        case 2:
            // The amount is passed with a minus sign and must still count as equal to the stored
            // 50, so the sign alone makes no edit.
            m.SetAmount(-50.0, t, p.m_pDay, p.m_pProject.get(), undo, redo);
            break;
        case 3:
            m.SetCategory(nullptr, t, undo, redo);
            break;
        case 4:
            m.SetType(p.m_pDay, t, 2, p.m_months, undo, redo, p.m_pEur);
            break;
        case 5:
            m.SetName(t, "Change", undo, redo);
            break;
        case 6:
            m.SetDescription(t, QString(), undo, redo);
            break;
        case 7:
            // This passes a full date and time, where Edit passes a time of day. The matching
            // 10:00:00 has to be recognised as equal in this form as well.
            m.SetTime(t, CTime(2011, 3, 10, 10, 0, 0), undo, redo);
            break;
        case 8:
            m.SetChecked(t, false, undo, redo);
            break;
        }
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        QCOMPARE(p.Eur(), 0.0);
        QVERIFY(Near(p.Usd(), 65.0));
    }

    // Expected commands have the form "code id::value;". Field 4 has no row here, as typeChanges
    // checks the commands of a type edit, which can come in pairs.
    void statementsAndCommands_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("redo");
        QTest::newRow("account") << 0 << 1 << "accountId"
                                 << "3"
                                 << "sa 1::1;"
                                 << "sa 1::3;";
        QTest::newRow("target") << 1 << 3 << "targetAccountId"
                                << "3"
                                << "st 3::2;"
                                << "st 3::3;";
        QTest::newRow("amount") << 2 << 3 << "amount"
                                << "80.0"
                                << "sv 3::50.000000;"
                                << "sv 3::80.000000;";
        QTest::newRow("category") << 3 << 1 << "categoryId"
                                  << "30"
                                  << "sc 1::10;"
                                  << "sc 1::30;";
        QTest::newRow("name") << 5 << 1 << "name"
                              << "Renamed"
                              << "sn 1::Groceries;"
                              << "sn 1::Renamed;";
        QTest::newRow("description") << 6 << 1 << "description"
                                     << "Note"
                                     << "so 1::__empty__;"
                                     << "so 1::Note;";
        // Times are written as hours, minutes and seconds run together as one number, without a
        // leading zero: 23:01:02 gives 230102 and 08:00:00 gives 80000.
        QTest::newRow("time") << 7 << 1 << "startTime"
                              << "230102"
                              << "si 1::80000;"
                              << "si 1::230102;";
        QTest::newRow("ticking") << 8 << 1 << "isChecked"
                                 << "1"
                                 << "ss 1::n;"
                                 << "ss 1::y;";
    }
    void statementsAndCommands()
    {
        QFETCH(int, field);
        QFETCH(int, id);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, undo);
        QFETCH(QString, redo);
        Project p;
        // Both strings start non-empty to show where new text goes. Undo commands are put in front
        // and redo commands at the end, so several edits sharing the strings are undone newest
        // first and redone oldest first.
        QString u = "earlier;", r = "earlier;";
        Edit(p, field, p.T(id), u, r);
        QCOMPARE(p.Column(column.toUtf8(), id), stored);
        QCOMPARE(u, undo + "earlier;");
        QCOMPARE(r, "earlier;" + redo);
    }

    // Whatever keeps figures or fields read from the lines (the day list's
    // opening balance and editor) learns of each edit from the record of
    // changes: an edit of what a figure reads changes the figures; a name,
    // a note or an approval only the fields; an equal value nothing.
    void theRecordOfChangesCountsEachEdit_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("figures");
        QTest::newRow("account") << 0 << 1 << true;
        QTest::newRow("target") << 1 << 3 << true;
        QTest::newRow("amount") << 2 << 3 << true;
        QTest::newRow("category") << 3 << 1 << true;
        QTest::newRow("type") << 4 << 3 << true;
        QTest::newRow("name") << 5 << 1 << false;
        QTest::newRow("description") << 6 << 1 << false;
        QTest::newRow("time") << 7 << 1 << true;
        QTest::newRow("checked") << 8 << 1 << false;
    }
    void theRecordOfChangesCountsEachEdit()
    {
        QFETCH(int, field);
        QFETCH(int, id);
        QFETCH(bool, figures);
        Project p;
        // Held by reference, so the later questions are answered from the manager's current record
        // and not from a copy taken before the edit.
        const CModelChanges& changes = p.m_manager.Changes();
        const CModelChanges::CMark before = changes.Mark();
        QString undo, redo;
        Edit(p, field, p.T(id), undo, redo);
        QCOMPARE(changes.FiguresChangedSince(before), figures);
        // Holds for all nine rows: an edit that changes figures also counts as a change of values,
        // while the reverse need not be true.
        QVERIFY(changes.ValuesChangedSince(before));
        // The same value again changes nothing.
        const CModelChanges::CMark after = changes.Mark();
        QString again, againRedo;
        Edit(p, field, p.T(id), again, againRedo);
        QVERIFY(again.isEmpty());
        QVERIFY(!changes.ValuesChangedSince(after));
    }

    void editsThenUndoAndRedoRestoreTheTable_data() { AddFields(); }
    void editsThenUndoAndRedoRestoreTheTable()
    {
        QFETCH(int, field);
        QFETCH(int, id);
        Project p;
        // Three snapshots are taken because the table, the objects and the balances could each be
        // restored without the others.
        const QStringList rowsBefore = p.Rows();
        const QStringList memoryBefore = p.Memory();
        const QList<double> storesBefore = p.Stores();
        QString undo, redo;
        Edit(p, field, p.T(id), undo, redo);
        QVERIFY(!undo.isEmpty());
        const QStringList rowsAfter = p.Rows();
        const QStringList memoryAfter = p.Memory();
        // Makes sure the edit reached the table; otherwise the comparison after the undo would
        // pass without proving anything.
        QVERIFY(rowsAfter != rowsBefore);

        p.Replay(undo);
        QCOMPARE(p.Rows(), rowsBefore);
        QCOMPARE(p.Memory(), memoryBefore);
        // Compared with a tolerance, as adding and taking away a converted amount need not return
        // to exactly the same double.
        const QList<double> stores = p.Stores();
        for (qsizetype i = 0; i < stores.size(); ++i)
            QVERIFY(Near(stores[i], storesBefore[i]));
        p.Replay(redo);
        QCOMPARE(p.Rows(), rowsAfter);
        QCOMPARE(p.Memory(), memoryAfter);
    }

    void aFailingStatementChangesNothing_data()
    {
        AddFields();
        // Numbers 9 and 10 are unknown to Edit and are handled by the lambda in the test itself.
        QTest::newRow("type with a target") << 9 << 1;
        QTest::newRow("row rewrite") << 10 << 1;
    }
    void aFailingStatementChangesNothing()
    {
        QFETCH(int, field);
        QFETCH(int, id);
        Project p;
        const QStringList memory = p.Memory();
        const QList<double> stores = p.Stores();
        // With the table gone, the next statement on it throws. The snapshots of memory and
        // balances are taken before this, and the checks afterwards compare just those, since
        // there are no rows left to read.
        p.m_manager.GetDatabase().Execute("drop table transactions");
        QString undo, redo;
        auto run = [&] {
            // Expense to transfer with a target is the type change that sets two fields, so a
            // failure must leave both the type and the target as they were.
            if (field == 9)
                p.m_manager.SetType(p.m_pDay, p.T(id), 2, p.m_months, undo, redo, p.m_pUsd);
            else if (field == 10)
                p.m_manager.UpdateTransactionRow(p.T(id), 20110310);
            else
                Edit(p, field, p.T(id), undo, redo);
        };
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, run());
        // A setter must therefore not leave memory, balances or commands changed when its
        // statement throws. If it did, the project in memory would disagree with the database, or
        // an undo step would exist for an edit that never happened.
        QCOMPARE(p.Memory(), memory);
        QCOMPARE(p.Stores(), stores);
        QVERIFY(undo.isEmpty() && redo.isEmpty());
    }

    void aLongNameIsCutTo60()
    {
        Project p;
        const QString name = QString("n").repeated(75);
        QString undo, redo;
        p.m_manager.SetName(p.T(1), name, undo, redo);
        QCOMPARE(p.T(1)->m_strName, name.left(60));
        QCOMPARE(p.Column("name", 1), name.left(60));
        // The command carries the shortened name, so a redo gives the same 60 characters that were
        // stored.
        QCOMPARE(redo, "sn 1::" + name.left(60) + ";");
        // The stored name is the shorter one, so the same 75 characters
        // change it again.
        p.m_manager.SetName(p.T(1), name, undo, redo);
        QCOMPARE(CUndoCommand::SplitCommands(undo).size(), 2);
    }

    // A description is kept to 64 KB however it comes in, so that no edit
    // makes a project its next open refuses as damaged.
    void aLongDescriptionIsCutTo64KB_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
        // The rows sit on both sides of the limit: 65536 characters stay, 65537 lose one, and 1 <<
        // 20 = 1048576 is cut to 65536. The letter d takes one byte in UTF-8, so characters and
        // bytes agree here.
        QTest::newRow("64 KB stays whole") << 65536 << 65536;
        QTest::newRow("64 KB and one is cut") << 65537 << 65536;
        QTest::newRow("a megabyte is cut") << (1 << 20) << 65536;
    }
    void aLongDescriptionIsCutTo64KB()
    {
        QFETCH(int, typed);
        QFETCH(int, stored);
        Project p;
        const QString description(typed, u'd');
        QString undo, redo;
        p.m_manager.SetDescription(p.T(1), description, undo, redo);
        QCOMPARE(p.T(1)->m_strDescription.size(), qsizetype(stored));
        QCOMPARE(p.Column("description", 1).size(), qsizetype(stored));
        QCOMPARE(redo, "so 1::" + description.left(stored) + ";");
    }

    void textFieldsOfTheCommands()
    {
        Project p;
        QString undo, redo;
        p.m_manager.SetDescription(p.T(1), "old: text", undo, redo);
        p.m_manager.SetDescription(p.T(1), QString(), undo, redo);
        // The two strings are equal by the choice of values. Undo gets "so 1::__empty__;" first
        // and the old text in front of it; redo gets the old text first and "so 1::__empty__;"
        // after it. The colon is replaced because "::" separates the id from the value, and an
        // empty text gets a marker of its own.
        QCOMPARE(undo, QString("so 1::old__colon__ text;so 1::__empty__;"));
        QCOMPARE(redo, QString("so 1::old__colon__ text;so 1::__empty__;"));
        QCOMPARE(p.Column("description", 1), QString());

        QString undo2, redo2;
        p.m_manager.SetName(p.T(1), "a:b", undo2, redo2);
        QCOMPARE(redo2, QString("sn 1::a__colon__b;"));
        // The table has its own replacement for a colon, __dp__, while commands use __colon__. The
        // two must not be mixed up when either is read back.
        QCOMPARE(p.Column("name", 1), QString("a__dp__b"));
    }

    void amountChangesMoveTheBalances()
    {
        Project p;
        QString undo, redo;
        // Expense 50 -> 80: 30 less from the day on.
        p.m_manager.SetAmount(80.0, p.T(1), p.m_pDay, p.m_pProject.get(), undo, redo);
        QCOMPARE(p.Eur(), -30.0);
        // The day before stays untouched and the last day of the year moves by the same 30,
        // because a booking changes the running balance from its own day onward.
        QCOMPARE(p.Store(p.m_pEur, 2011, 3, 9), 0.0);
        QCOMPARE(p.Store(p.m_pEur, 2011, 12, 31), -30.0);
        // Transfer 50 -> 80: the source loses 30 more, the target gains 39.
        p.m_manager.SetAmountById(80.0, p.T(3), p.m_months, p.m_pProject.get(), undo, redo);
        QCOMPARE(p.Eur(), -60.0);
        QVERIFY(Near(p.Usd(), 104.0));
        // Income 100 -> 40.
        p.m_manager.SetAmount(40.0, p.T(2), p.m_pDay, p.m_pProject.get(), undo, redo);
        QCOMPARE(p.Eur(), -120.0);
        QCOMPARE(p.T(2)->GetAmount(), 40.0);
    }

    void typeChanges_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("target");
        QTest::addColumn<double>("eur");
        QTest::addColumn<double>("usd");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("redo");
        // Before: EUR -50 + 100 - 50 = 0, USD +65.
        QTest::newRow("income to expense lowers by 200") << 2 << 1 << 0 << -200.0 << 65.0 << "sy 2::0;"
                                                         << "sy 2::1;";
        QTest::newRow("expense to income raises by 100") << 1 << 0 << 0 << 100.0 << 65.0 << "sy 1::1;"
                                                         << "sy 1::0;";
        // A transfer needs a target account, so this edit is refused: no commands, unchanged
        // balances and the old type. Target 0 stands for no account in these rows.
        QTest::newRow("expense to transfer without a target") << 1 << 2 << 0 << 0.0 << 65.0 << ""
                                                              << "";
        // EUR stays at 0, since an expense and a transfer both take 50 from the source, while USD
        // gains another 65. Redo sets the target before the type, because a change to transfer
        // without a target is refused; undo goes the other way round.
        QTest::newRow("expense to transfer") << 1 << 2 << 2 << 0.0 << 130.0 << "sy 1::1;st 1::-1;"
                                             << "st 1::2;sy 1::2;";
        QTest::newRow("income to transfer") << 2 << 2 << 2 << -200.0 << 195.0 << "sy 2::0;st 2::-1;"
                                            << "st 2::2;sy 2::2;";
        // Undone, the target comes back before the transfer does.
        QTest::newRow("transfer to income") << 3 << 0 << 0 << 100.0 << 0.0 << "st 3::2;sy 3::2;"
                                            << "sy 3::0;st 3::-1;";
        QTest::newRow("transfer to expense") << 3 << 1 << 0 << 0.0 << 0.0 << "st 3::2;sy 3::2;"
                                             << "sy 3::1;st 3::-1;";
    }
    void typeChanges()
    {
        QFETCH(int, id);
        QFETCH(int, type);
        QFETCH(int, target);
        QFETCH(double, eur);
        QFETCH(double, usd);
        QFETCH(QString, undo);
        QFETCH(QString, redo);
        Project p;
        QCOMPARE(p.Eur(), 0.0);
        QVERIFY(Near(p.Usd(), 65.0));
        QString u, r;
        p.m_manager.SetType(p.m_pDay, p.T(id), type, p.m_months, u, r, p.AccountById(target));
        QCOMPARE(u, undo);
        QCOMPARE(r, redo);
        QCOMPARE(p.Eur(), eur);
        QVERIFY(Near(p.Usd(), usd));
        // An empty expected undo marks a refused change, where the original type must remain: 1
        // for the expense with id 1, 0 for the income with id 2.
        QCOMPARE(p.T(id)->m_nType, undo.isEmpty() ? (id == 1 ? 1 : 0) : type);
    }

    void accountChangesMoveTheBooking()
    {
        Project p;
        QString undo, redo;
        // The transfer now leaves the hidden EUR account: same currency, the
        // target keeps its 65.
        QVERIFY(p.m_manager.SetAccount(p.T(3), p.m_pHidden, p.m_months, undo, redo));
        // The transfer's -50 leaves EUR, which goes from 0 to 50, and lands on the hidden account.
        QCOMPARE(p.Eur(), 50.0);
        QCOMPARE(p.Store(p.m_pHidden, 2011, 3, 10), -50.0);
        QVERIFY(Near(p.Usd(), 65.0));
        QCOMPARE(p.T(3)->m_nAccountId, 3);
        // From the USD account itself: the target no longer gains converted.
        QVERIFY(p.m_manager.SetAccount(p.T(3), p.m_pUsd, p.m_months, undo, redo));
        QCOMPARE(p.Store(p.m_pHidden, 2011, 3, 10), 0.0);
        // Source and target are now the same account, so -50 and an unconverted +50 cancel out.
        // Had the target kept its converted 65, the balance would be 15.
        QVERIFY(Near(p.Usd(), 0.0));
        // An income moves with its sign.
        QVERIFY(p.m_manager.SetAccount(p.T(2), p.m_pHidden, p.m_months, undo, redo));
        QCOMPARE(p.Eur(), -50.0);
        QCOMPARE(p.Store(p.m_pHidden, 2011, 3, 10), 100.0);
        // Missing pieces are refused, not crashed on.
        QVERIFY(!p.m_manager.SetAccount(p.T(2), nullptr, p.m_months, undo, redo));
        QVERIFY(!p.m_manager.SetAccount(nullptr, p.m_pEur, p.m_months, undo, redo));
        CTransaction stray(99, "stray");
        // This transaction was never added to a day of the project, so there is no booking to move
        // and the call returns false.
        QVERIFY(!p.m_manager.SetTargetAccount(&stray, p.m_pEur, p.m_months, undo, redo));
    }

    void targetChangesMoveTheConvertedAmount()
    {
        Project p;
        QString undo, redo;
        QVERIFY(p.m_manager.SetTargetAccount(p.T(3), p.m_pHidden, p.m_months, undo, redo));
        QVERIFY(Near(p.Usd(), 0.0));
        // Both accounts are in EUR, so the target gains the plain 50 and the 65 is taken back from
        // USD.
        QCOMPARE(p.Store(p.m_pHidden, 2011, 3, 10), 50.0);
        QVERIFY(p.m_manager.SetTargetAccount(p.T(3), nullptr, p.m_months, undo, redo));
        QCOMPARE(p.Store(p.m_pHidden, 2011, 3, 10), 0.0);
        // No target is stored as -1, and the redo command writes the same number.
        QCOMPARE(p.T(3)->m_nTargetAccountId, -1);
        QCOMPARE(undo, QString("st 3::3;st 3::2;"));
        QCOMPARE(redo, QString("st 3::3;st 3::-1;"));
    }

    void rewritingARow()
    {
        Project p;
        CTransaction* t = p.T(1);
        t->m_strName = "New: name";
        t->SetAmount(7.25);
        t->m_bChecked = true;
        // The fields were set directly on the object, so this call alone brings them into the
        // table. The date comes from the argument: the row gets 11 March although the transaction
        // still belongs to 10 March.
        p.m_manager.UpdateTransactionRow(t, 20110311);
        QCOMPARE(p.Rows().first(), QString("1|New__dp__ name|7.25||1|-1|1|-1|10|-1|-1|20110311|80000|1"));
        // Another id: that row is rewritten and takes the transaction's id.
        t->m_nId = 9;
        // Row 2, the salary, is overwritten and becomes row 9, while row 1 keeps what was written
        // before. That is why the list below has ids 1, 3 and 9 and the new name twice.
        p.m_manager.UpdateTransactionRow(t, 20110310, 2);
        QCOMPARE(ProjectDump::Rows(p.m_manager, "select id, name, startDate from transactions order by id"),
                 (QStringList{"1|New__dp__ name|20110311", "3|Change|20110310", "9|New__dp__ name|20110310"}));
        // A null transaction must be tolerated. No check follows, so the test fails here only if
        // the call throws or crashes.
        p.m_manager.UpdateTransactionRow(nullptr, 20110310);
    }

    void anAccountWithoutCurrencyBooksUnconverted()
    {
        Project p;
        CAccount* bare = p.AddAccount(4, "No currency", QString(), 0.0, true);
        // The account joins after the fixture has been set up, so its day balances are created
        // here over the project's whole range before anything is booked on it.
        bare->CreateDayBalances(p.m_pProject->m_start, p.m_pProject->m_finish);
        QString undo, redo;
        QVERIFY(p.m_manager.SetTargetAccount(p.T(3), bare, p.m_months, undo, redo));
        QCOMPARE(p.Store(bare, 2011, 3, 10), 50.0);
        // The account is now both source and target, so -50 and +50 cancel out, as with the USD
        // account above.
        QVERIFY(p.m_manager.SetAccount(p.T(3), bare, p.m_months, undo, redo));
        QCOMPARE(p.Store(bare, 2011, 3, 10), 0.0);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_TransactionFields)
#include "tst_TransactionFields.moc"
