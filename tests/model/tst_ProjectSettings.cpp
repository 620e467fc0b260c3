/*
 * Checks the edits that change a project as a whole: its currencies, base currency, currency
 * symbols, password and period. A test sets up a Fixture, calls the manager and then compares the
 * objects in memory, the rows of the database and the undo and redo texts, as far as the edit
 * touches them. An edit that changes nothing must leave the texts empty. The period change is the
 * largest case: it is compared with the same work done step by step on a second project, in its
 * texts and its rows, and is also made to fail halfway.
 */
#include "ProjectDump.h"

#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CPeriodMoveTexts.h"
#include "model/SQLite3Exception.h"

#include <QTemporaryDir>
#include <QTest>

using ProjectDump::Cell;
using ProjectDump::Rows;

namespace {

// Sets no flags; Open marks the currency that belongs to the project.
CCurrencyItem Currency(const char* codeStr, int code, const QString& name, const QString& symbol)
{
    CCurrencyItem item;
    item.codeStr = codeStr;
    item.code = code;
    item.name = name;
    item.symbol = symbol;
    return item;
}

} // namespace

class tst_ProjectSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by the managers of the fixtures through a pointer, so it must live longer than they
    // do.
    CUtilFuncs m_util;
    // Counts databases, not tests: a test with two fixtures uses up two numbers and gets two
    // separate files.
    int m_nDb = 0;

    // A new project database; the known currencies USD, EUR and RUB; a
    // project in U.S. dollars over 2010.
    struct Fixture
    {
        CManager manager;
        CCurrencyList known;
        CProject project{nullptr};
        // Stays empty until a test calls BuildMonths; currency tests do without days.
        CMonthList months;
        CAccountList accounts;
        CCategoryList categories;
    };

    // Sets up the project in memory after creating the database. The known currencies are not
    // written to the currency table here, so a test that reads their rows has to insert them
    // first.
    void Open(Fixture& f)
    {
        f.manager.SetUtilFuncs(&m_util);
        f.manager.CreateDatabase(m_dir.filePath(QString("settings-%1.db").arg(++m_nDb)));
        f.known = {Currency("USD", 144, "US Dollar", "$"), Currency("EUR", 47, "Euro", "E"),
                   Currency("RUB", 120, "Russian Ruble", "R")};
        // Both flags are set before the item is copied into the project, so the project's own USD
        // carries them too.
        f.known.front().inProject = true;
        f.known.front().isBase = true;
        f.project.m_currencies.push_back(f.known.front());
        // Follows the push, since the base has to be one of the project's currencies.
        f.project.SetBaseCurrency("USD");
        f.project.m_start = CTime(2010, 1, 1, 0, 0, 0);
        f.project.m_finish = CTime(2010, 12, 31, 0, 0, 0);
    }

    // The code must belong to the project, because the lookup yields null for any other. The
    // returned reference is to the last account in the fixture's list.
    CAccount& AddAccount(Fixture& f, int id, const char* code)
    {
        CAccount account;
        account.m_nId = id;
        account.m_strName = QString("Account %1").arg(id);
        account.m_pCurrency = f.project.FindCurrencyByCode(code);
        QString undo, redo;
        f.manager.InsertAccount(account, f.accounts, f.project, undo, redo, true);
        return f.accounts.back();
    }

    // Needs BuildMonths and AddAccount first: it looks up the day and books on the first account.
    // The time is 10:30 throughout, so several entries on one day are ties.
    int AddTransaction(Fixture& f, int y, int m, int d, int id, double amount)
    {
        CDay* day = f.manager.FindDay(CSimpleDate(y, m, d), f.months);
        QString undo, redo;
        return f.manager.InsertTransaction(day, CTime(y, m, d, 10, 30, 0), QString("T%1").arg(id), 1,
                                           &f.accounts.front(), nullptr, nullptr, amount, QString(), false, QString(),
                                           &f.months, id, undo, redo, true);
    }

    // Walks months, days and entries in their stored order and gives texts such as 20100301:3, so
    // it shows on which day an entry sits as well as its place within the day.
    static QStringList TransactionIdsByDay(CMonthList& months)
    {
        QStringList ids;
        for (CMonth& m : months)
            for (CDay& d : m.m_days)
                for (CTransaction& t : d.m_transactions)
                    ids << QString("%1:%2").arg(d.GetDate().GetPacked()).arg(t.m_nId);
        return ids;
    }

private slots:
    void addingTheEuroWritesTheCurrenciesAndItsCommands()
    {
        Fixture f;
        Open(f);
        // The texts start out filled to show where a command goes: the undo command lands in front
        // of x; and the redo command behind y;. Undoing a series must run backwards, redoing it
        // forwards.
        QString undo = "x;", redo = "y;";
        f.manager.AddProjectCurrency("EUR", f.known, f.project, undo, redo);
        QCOMPARE(Cell(f.manager, "select startDate, finishDate, baseCurrency, projectVersion, currencies from "
                                 "projectSettings"),
                 QString("20100101|20101231|USD|4|USD;EUR;"));
        QCOMPARE(undo, QString("du EUR;x;"));
        QCOMPARE(redo, QString("y;ac EUR;"));
        QCOMPARE(f.project.m_currencies.size(), size_t(2));
        // The project's entry is filled from the known currency, number 47 included, and marked as
        // held. The flag in the known list must change along with it.
        const CCurrencyItem& added = f.project.m_currencies.back();
        QCOMPARE(added.codeStr, QString("EUR"));
        QCOMPARE(added.code, 47);
        QVERIFY(added.inProject);
        QVERIFY(!added.isBase);
        QVERIFY(f.manager.FindCurrencyByCodeStr("EUR", f.known)->inProject);
    }

    // Three reasons for refusal: the code is already held, it is not known, or it differs in case,
    // since eur does not match EUR.
    void addingACurrencyTwiceOrAnUnknownOneChangesNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("already in the project") << "USD";
        QTest::newRow("not a known currency") << "XXX";
        QTest::newRow("lower case") << "eur";
    }
    void addingACurrencyTwiceOrAnUnknownOneChangesNothing()
    {
        QFETCH(QString, code);
        Fixture f;
        Open(f);
        // Dumped after the fixture is open, so the comparison covers just the refused call.
        const QStringList before = ProjectDump::Tables(f.manager);
        QString undo, redo;
        f.manager.AddProjectCurrency(code, f.known, f.project, undo, redo);
        QCOMPARE(ProjectDump::Tables(f.manager), before);
        QVERIFY(undo.isEmpty());
        QVERIFY(redo.isEmpty());
        QCOMPARE(f.project.m_currencies.size(), size_t(1));
    }

    void removingACurrencyWritesTheRestAndItsCommands()
    {
        Fixture f;
        Open(f);
        QString undo, redo;
        f.manager.AddProjectCurrency("EUR", f.known, f.project, undo, redo);
        f.manager.AddProjectCurrency("RUB", f.known, f.project, undo, redo);
        // Emptied so that the texts checked below hold the removal alone.
        undo.clear();
        redo.clear();
        // EUR stands between USD and RUB, so the test also shows that the remaining order is kept
        // and that the base still leads to USD after an element before the end is gone.
        f.manager.RemoveProjectCurrency("EUR", f.known, f.project, undo, redo);
        QCOMPARE(Cell(f.manager, "select currencies from projectSettings"), QString("USD;RUB;"));
        QCOMPARE(undo, QString("ac EUR;"));
        QCOMPARE(redo, QString("du EUR;"));
        QVERIFY(!f.manager.FindCurrencyByCodeStr("EUR", f.known)->inProject);
        QVERIFY(!f.project.FindCurrencyByCode("EUR"));
        QCOMPARE(f.project.m_pBase->codeStr, QString("USD"));

        // Removing it once more finds nothing in the project and must not record a command.
        undo.clear();
        f.manager.RemoveProjectCurrency("EUR", f.known, f.project, undo, redo);
        QVERIFY(undo.isEmpty());
    }

    void aCurrencyNameKeepsItsApostropheThroughTheTable()
    {
        Fixture f;
        Open(f);
        CCurrencyList list;
        // The name and the symbol between them hold an accent, an apostrophe and a double quote.
        // In memory they stay as typed; the table holds an escaped form of each, which the load
        // has to turn back.
        f.manager.InsertCurrency(Currency("XOF", 165, "Côte d'Ivoire franc", "F\""), list, true);
        QCOMPARE(list.back().name, QString("Côte d'Ivoire franc"));
        // The apostrophe as its marker, then the stored form of user text.
        QCOMPARE(Rows(f.manager, "select * from currency"),
                 QStringList{"165|C=C3=B4te d{__amp__onequote;}Ivoire franc|XOF|F__quotex2__"});
        // Loaded into a fresh list, so the values come from the row and not from the item inserted
        // above.
        CCurrencyList loaded;
        f.manager.LoadCurrencies(loaded);
        QCOMPARE(loaded.size(), size_t(1));
        QCOMPARE(loaded.front().name, QString("Côte d'Ivoire franc"));
        QCOMPARE(loaded.front().symbol, QString("F\""));
        QCOMPARE(loaded.front().codeStr, QString("XOF"));
        QCOMPARE(loaded.front().code, 165);
    }

    void settingTheSymbolWritesItOnceWithItsCommands()
    {
        Fixture f;
        Open(f);
        // The rows must exist before a symbol can be updated in them. The insertions go to a
        // scratch list because the fixture's known list holds these currencies already and would
        // get them twice.
        for (const CCurrencyItem& c : f.known) {
            CCurrencyList scratch;
            f.manager.InsertCurrency(c, scratch, true);
        }
        QString undo, redo;
        // USD has the symbol $ already, so nothing is recorded.
        f.manager.SetCurrencySymbol("USD", f.known, f.project, "$", undo, redo);
        QVERIFY(undo.isEmpty());
        QVERIFY(redo.isEmpty());

        f.manager.SetCurrencySymbol("USD", f.known, f.project, "US:$", undo, redo);
        // A colon has two stored forms, __dp__ in the table and __colon__ in a command. The
        // command needs its own because a double colon separates its fields.
        QCOMPARE(Cell(f.manager, "select symbol from currency where codeStr='USD'"), QString("US__dp__$"));
        QCOMPARE(f.project.m_currencies.front().symbol, QString("US:$"));
        QCOMPARE(undo, QString("ec USD::$;"));
        QCOMPARE(redo, QString("ec USD::US__colon__$;"));

        undo.clear();
        redo.clear();
        // EUR is known but not in the project, and its symbol can still be changed. An empty
        // symbol is stored as an empty text, while the command writes __empty__ so that the field
        // is not lost.
        f.manager.SetCurrencySymbol("EUR", f.known, f.project, "", undo, redo);
        QCOMPARE(Cell(f.manager, "select symbol from currency where codeStr='EUR'"), QString(""));
        QCOMPARE(undo, QString("ec EUR::E;"));
        QCOMPARE(redo, QString("ec EUR::__empty__;"));
    }

    void theBaseMovesOnlyToACurrencyOfTheProject()
    {
        Fixture f;
        Open(f);
        QString undo, redo;
        // EUR is known but not held by the project at this point, so the base, the flags and the
        // texts must stay as they are.
        f.manager.SetBaseCurrency("EUR", f.known, f.project, undo, redo);
        QVERIFY(undo.isEmpty());
        QCOMPARE(f.project.m_pBase->codeStr, QString("USD"));
        QVERIFY(f.manager.FindCurrencyByCodeStr("USD", f.known)->isBase);
        QVERIFY(!f.manager.FindCurrencyByCodeStr("EUR", f.known)->isBase);

        f.manager.AddProjectCurrency("EUR", f.known, f.project, undo, redo);
        undo.clear();
        redo.clear();
        f.manager.SetBaseCurrency("EUR", f.known, f.project, undo, redo);
        QCOMPARE(undo, QString("bc USD;"));
        QCOMPARE(redo, QString("bc EUR;"));
        QCOMPARE(f.project.m_pBase->codeStr, QString("EUR"));
        // The base must be the project's own element, not an equal copy from the known list.
        QVERIFY(f.project.m_pBase == f.project.FindCurrencyByCode("EUR"));
        // Moving the base leaves the order of the currency list alone; EUR stays second.
        QCOMPARE(Cell(f.manager, "select baseCurrency, currencies from projectSettings"), QString("EUR|USD;EUR;"));
        QVERIFY(!f.manager.FindCurrencyByCodeStr("USD", f.known)->isBase);
        QVERIFY(f.manager.FindCurrencyByCodeStr("EUR", f.known)->isBase);

        // Choosing the present base again counts as no change and records nothing.
        undo.clear();
        f.manager.SetBaseCurrency("EUR", f.known, f.project, undo, redo);
        QVERIFY(undo.isEmpty());
    }

    void theSettingsRowTakesCodesAsValuesOnly()
    {
        Fixture f;
        Open(f);
        // Without currencies there is no base either, so both columns must be saved as empty texts
        // while the version is still written.
        f.project.ClearCurrencies();
        f.manager.SaveProjectSettings(f.project);
        QCOMPARE(Cell(f.manager, "select baseCurrency, projectVersion, currencies from projectSettings"),
                 QString("|4|"));

        // Codes come from project files anyone may have made.
        f.project.m_currencies.push_back(Currency("U'D", 1, "Quote", "q"));
        // Quotes, semicolons and dashes in a code must come back letter for letter. The count at
        // the end shows that the accounts table is still there, with its 0 rows.
        f.project.m_currencies.push_back(Currency("');drop table accounts;--", 2, "Drop", "d"));
        f.project.SetBaseCurrency("U'D");
        f.manager.SaveProjectSettings(f.project);
        QCOMPARE(Cell(f.manager, "select baseCurrency, currencies from projectSettings"),
                 QString("U'D|U'D;');drop table accounts;--;"));
        QCOMPARE(Rows(f.manager, "select count(*) from accounts"), QStringList{"0"});
    }

    void thePasswordStaysInMemory()
    {
        Fixture f;
        Open(f);
        // The dump is compared after the password and hint are set: both change the project object
        // but no row.
        const QStringList before = ProjectDump::Tables(f.manager);
        f.manager.SetProjectPassword(f.project, "0123abcd", "my hint");
        QCOMPARE(f.project.m_strPassword, QString("0123abcd"));
        QCOMPARE(f.project.m_strHint, QString("my hint"));
        QCOMPARE(ProjectDump::Tables(f.manager), before);
    }

    void changingThePeriodDeletesWhatFallsOutsideAndMovesTheRest()
    {
        Fixture f;
        Open(f);
        f.manager.BuildMonths(f.project.m_start, f.project.m_finish, f.months);
        AddAccount(f, 1, "USD");
        // Entries 2 and 3 lie on either side of the new start, 28 February and 1 March, and entry
        // 4 on the old last day. Entry 5 is added after 4 though it is dated earlier, so the order
        // of days differs from the order of ids.
        AddTransaction(f, 2010, 1, 10, 1, 10.0);
        AddTransaction(f, 2010, 2, 28, 2, 20.0);
        AddTransaction(f, 2010, 3, 1, 3, 30.0);
        AddTransaction(f, 2010, 12, 31, 4, 40.0);
        AddTransaction(f, 2010, 7, 4, 5, 50.0);

        QString undo = "u;", redo = "r;";
        f.manager.ChangeProjectSettings(f.months, f.project, CTime(2010, 3, 1, 0, 0, 0), CTime(2011, 3, 31, 0, 0, 0),
                                        undo, redo);
        // March 2010 to March 2011 makes 13 months, counting both ends.
        QCOMPARE(f.months.size(), size_t(13));
        QCOMPARE(f.months.front().m_nMonth, 3);
        QCOMPARE(f.months.back().m_nYear, 2011);
        QCOMPARE(TransactionIdsByDay(f.months), (QStringList{"20100301:3", "20100704:5", "20101231:4"}));
        QCOMPARE(Rows(f.manager, "select id, startDate from transactions order by id"),
                 (QStringList{"3|20100301", "4|20101231", "5|20100704"}));
        QCOMPARE(Cell(f.manager, "select startDate, finishDate, projectVersion from projectSettings"),
                 QString("20100301|20110331|4"));
        // The undo text is built from the front, so the last entry moved, number 4 of 31 December,
        // follows directly after the period command. The redo text runs forwards and begins with
        // entry 1, the first one deleted.
        QVERIFY(undo.startsWith("sp 20100101::20101231::;dt 4::T4::"));
        QVERIFY(undo.endsWith("u;"));
        QVERIFY(redo.startsWith("r;dt 1::T1::"));
        QVERIFY(redo.endsWith("sp 20100301::20110331::;"));
        // Two deletions, then a delete and an insert per moved transaction.
        QCOMPARE(redo.count("dt "), 5);
        QCOMPARE(redo.count("ct "), 3);
        // Undoing mirrors the counts: five entries to create, the two deleted and the three moved,
        // and three moved copies to delete.
        QCOMPARE(undo.count("ct "), 5);
        QCOMPARE(undo.count("dt "), 3);
    }

    // The texts of a change are those of its steps recorded one after the
    // other (each inverse command put in front of the undo text, each
    // command appended to the redo text), the period command in front of
    // the undo text and at the end of the redo text.
    void aPeriodChangeRecordsTheTextsOfItsStepsInTurn_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // The first row loses entries at both ends, the second at the start alone, and the third
        // none, so that one consists purely of moves.
        QTest::newRow("shorter at both ends") << 20100301 << 20101031;
        QTest::newRow("later") << 20100301 << 20110331;
        QTest::newRow("a year more at each end") << 20090101 << 20111231;
    }
    void aPeriodChangeRecordsTheTextsOfItsStepsInTurn()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        // Unpacks yyyymmdd: 20100301 divided by 10000 gives 2010, then 3 for the month and 1 for
        // the day.
        const CTime start(from / 10000, from / 100 % 100, from % 100, 0, 0, 0);
        const CTime finish(to / 10000, to / 100 % 100, to % 100, 0, 0, 0);
        Fixture changed;
        Fixture stepped;
        // Both projects get the same entries under the same ids; otherwise their command texts
        // could not be compared.
        for (Fixture* f : {&changed, &stepped}) {
            Open(*f);
            f->manager.BuildMonths(f->project.m_start, f->project.m_finish, f->months);
            AddAccount(*f, 1, "USD");
            // Several a day, in and out of order of their times, with texts
            // that the command fields escape.
            int id = 0;
            // Makes 108 entries, three on each of 36 days. Their times fall as n rises, 20:00,
            // 16:05, 12:10, so the order of insertion is the reverse of the order in time. The
            // names contain a semicolon and a double colon, which are also the separators of the
            // command texts.
            for (int month = 1; month <= 12; ++month)
                for (int day : {1, 15, 28})
                    for (int n = 0; n < 3; ++n) {
                        CDay* pDay = f->manager.FindDay(CSimpleDate(2010, month, day), f->months);
                        QString undo, redo;
                        ++id;
                        f->manager.InsertTransaction(
                            pDay, CTime(2010, month, day, 20 - 4 * n, 5 * n, 0), QString("T%1; a::b").arg(id),
                            1 + id % 2, &f->accounts.front(), nullptr, nullptr, id * 1.25, QString(), id % 3 == 0,
                            n == 1 ? QString() : QString("line\nof %1").arg(id), &f->months, id, undo, redo, true);
                    }
        }

        QString undo = "u;", redo = "r;";
        changed.manager.ChangeProjectSettings(changed.months, changed.project, start, finish, undo, redo);

        // The same steps, one command at a time.
        QString expectedUndo = "u;", expectedRedo = "r;";
        CMonthList& months = stepped.months;
        // Year times 12 plus month numbers the months without a gap: December 2010 is 24132 and
        // January 2011 is 24133. The comparison thus works across years, and it goes by whole
        // months, as the period does.
        const int first = start.GetYear() * 12 + start.GetMonth();
        const int last = finish.GetYear() * 12 + finish.GetMonth();
        for (CMonth& month : months) {
            const int index = month.m_nYear * 12 + month.m_nMonth;
            if (index >= first && index <= last)
                continue;
            // Takes the first entry until the day is empty, since deleting an entry removes it
            // from the list being walked.
            for (CDay& day : month.m_days)
                while (!day.m_transactions.empty())
                    stepped.manager.DeleteTransaction(&day, day.m_transactions.front().m_nId, expectedUndo,
                                                      expectedRedo);
        }
        CMonthList newMonths;
        stepped.manager.BuildMonths(start, finish, newMonths);
        for (CMonth& month : months)
            for (CDay& day : month.m_days) {
                CDay* pTarget = stepped.manager.FindDay(day.GetDate(), newMonths);
                // Days of the months cleared above have no target and no entries left, so they are
                // passed over.
                if (!pTarget || day.m_transactions.empty())
                    continue;
                // The ids are collected first because the loop below deletes from the very list
                // they come from.
                QList<int> ids;
                for (const CTransaction& t : day.m_transactions)
                    ids << t.m_nId;
                for (int id : ids) {
                    // Copied before the deletion, which takes the original out of the day.
                    const CTransaction copy(day.FindTransaction(id));
                    stepped.manager.DeleteTransaction(&day, id, expectedUndo, expectedRedo);
                    QVERIFY(stepped.manager.AddTransactionToDay(pTarget, &copy, &newMonths, expectedUndo, expectedRedo,
                                                                true) != -1);
                }
                // Sorted once the day's entries have arrived, so that the order by day can be
                // compared at the end.
                pTarget->SortTransactions();
            }
        // The period commands are added last: what is put in front now stays in front of all the
        // steps, and what is appended stays behind them.
        expectedUndo.prepend(QString("sp 20100101::20101231::;"));
        expectedRedo.append(QString("sp %1::%2::;").arg(from).arg(to));

        // Makes sure that the texts are long before they are compared, since two nearly empty
        // texts would also be equal.
        QVERIFY(undo.count(';') > 50);
        QCOMPARE(undo, expectedUndo);
        QCOMPARE(redo, expectedRedo);
        QCOMPARE(TransactionIdsByDay(changed.months), TransactionIdsByDay(newMonths));
    }

    // The commands of the moves are made apart from the moves, by workers
    // that each take a stretch of days: however many share them, and
    // however far a stretch outgrows the room it was given (amounts of
    // hundreds of digits), the texts are those of the change itself.
    void theMovesCommandsAreTheSameWhoeverMakesThem()
    {
        Fixture f;
        Open(f);
        f.manager.BuildMonths(f.project.m_start, f.project.m_finish, f.months);
        AddAccount(f, 1, "USD");
        int id = 0;
        // Gives 96 entries on 24 days. Odd ids get amounts of 1e300 and more, even ids small ones,
        // so the lengths of the commands differ widely within a day.
        for (int month = 1; month <= 12; ++month)
            for (int day : {2, 16})
                for (int n = 0; n < 4; ++n) {
                    ++id;
                    AddTransaction(f, 2010, month, day, id, id % 2 ? 1e300 * id : id * 0.5);
                }
        CMonthList newMonths;
        f.manager.BuildMonths(CTime(2009, 1, 1, 0, 0, 0), CTime(2011, 12, 31, 0, 0, 0), newMonths);
        // A pair holds the old day and the day with the same date in the new months. The new
        // period covers the old one, so each of these days has a target. The pairs keep pointers,
        // so both lists of months must stay as they are until the texts are made.
        std::vector<CPeriodMoveTexts::CDayMove> moves;
        for (CMonth& month : f.months)
            for (CDay& day : month.m_days)
                if (!day.m_transactions.empty())
                    moves.emplace_back(&day, f.manager.FindDay(day.GetDate(), newMonths));

        QStringList undos;
        QStringList redos;
        // Runs from a single worker to 500, far more than the 24 days there are to share.
        for (int workers : {1, 2, 3, 7, 500}) {
            CPeriodMoveTexts texts;
            texts.Start(moves, nullptr, workers);
            // Must come before the texts are read, since it ends the work that Start set going.
            texts.Finish();
            undos << texts.UndoText(u"sp 20100101::20101231::;", u"");
            redos << texts.TakeRedoText(u"sp 20090101::20111231::;");
        }
        // Has to run after the loop: the change replaces the fixture's months, which the pairs
        // above point into.
        QString undo, redo;
        f.manager.ChangeProjectSettings(f.months, f.project, CTime(2009, 1, 1, 0, 0, 0), CTime(2011, 12, 31, 0, 0, 0),
                                        undo, redo);
        // Nothing falls outside the longer period, so undoing creates just the 96 moved entries.
        QCOMPARE(undo.count("ct "), id);
        for (qsizetype i = 0; i < undos.size(); ++i) {
            QCOMPARE(undos[i], undo);
            QCOMPARE(redos[i], redo);
        }
    }

    void aStartInTheMiddleOfAMonthKeepsThatWholeMonth()
    {
        Fixture f;
        Open(f);
        f.project.m_start = CTime(2010, 11, 1, 0, 0, 0);
        f.project.m_finish = CTime(2010, 12, 31, 0, 0, 0);
        f.manager.BuildMonths(f.project.m_start, f.project.m_finish, f.months);
        AddAccount(f, 1, "USD");
        AddTransaction(f, 2010, 11, 3, 1, 10.0);
        AddTransaction(f, 2010, 12, 20, 2, 20.0);

        QString undo, redo;
        // The new start is 15 November, yet the entry of 3 November must stay: a month that the
        // period touches is kept whole, with its 30 days.
        f.manager.ChangeProjectSettings(f.months, f.project, CTime(2010, 11, 15, 0, 0, 0), CTime(2011, 2, 10, 0, 0, 0),
                                        undo, redo);
        QCOMPARE(f.months.size(), size_t(4));
        QCOMPARE(f.months.front().m_days.size(), size_t(30));
        QCOMPARE(TransactionIdsByDay(f.months), (QStringList{"20101103:1", "20101220:2"}));
        QCOMPARE(Rows(f.manager, "select id from transactions order by id"), (QStringList{"1", "2"}));
    }

    // A batch rolled back after an edit had changed a line leaves the line
    // ahead of its row: a period change must not take the line for its row
    // and skip it, or the file keeps what the window no longer shows. A
    // load of the lines makes them the rows again, and the change may skip.
    void aPeriodChangeWritesLinesThatARollbackLeftAheadOfTheirRows()
    {
        Fixture f;
        Open(f);
        f.manager.BuildMonths(f.project.m_start, f.project.m_finish, f.months);
        AddAccount(f, 1, "USD");
        AddTransaction(f, 2010, 6, 10, 1, 20.0);
        // Checked first, so that the flag seen later is known to come from the rollback and not
        // from the ordinary insertion.
        QVERIFY(!f.manager.LinesMayDifferFromFile());
        CTransaction* pLine = f.manager.FindTransactionById(f.months, 1);
        QVERIFY(pLine);
        QString undo, redo;
        // SetName changes the line and its row within the batch. The exception then rolls the row
        // back, while the line in memory keeps the new name.
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, f.manager.RunInTransaction([&] {
            f.manager.SetName(pLine, QStringLiteral("Shown"), undo, redo);
            throw SQLite3Exception(SQLite3Exception::WrapperError, "refused");
        }));
        QCOMPARE(pLine->m_strName, QStringLiteral("Shown"));
        QVERIFY(f.manager.LinesMayDifferFromFile());

        // June lies inside the new period as well, so this entry is one whose row could otherwise
        // be left untouched.
        f.manager.ChangeProjectSettings(f.months, f.project, CTime(2010, 3, 1, 0, 0, 0), CTime(2011, 3, 31, 0, 0, 0),
                                        undo, redo);
        // Built from the project's new period and filled from the database, so the name compared
        // below is the one in the row.
        CMonthList loaded;
        f.manager.BuildMonths(f.project.m_start, f.project.m_finish, loaded);
        f.manager.LoadTransactions(loaded, f.accounts, f.categories);
        const CTransaction* pRow = f.manager.FindTransactionById(loaded, 1);
        QVERIFY(pRow);
        QCOMPARE(pRow->m_strName, QStringLiteral("Shown"));
        // The load has just made lines and rows agree, which must clear the mark.
        QVERIFY(!f.manager.LinesMayDifferFromFile());
    }

    void aFailedPeriodChangeLeavesTheDatabaseAndThePeriod()
    {
        Fixture f;
        Open(f);
        f.manager.BuildMonths(f.project.m_start, f.project.m_finish, f.months);
        AddAccount(f, 1, "USD");
        AddTransaction(f, 2010, 1, 10, 1, 10.0);
        AddTransaction(f, 2010, 6, 10, 2, 20.0);
        // The line of January goes, the line of June keeps its row as it
        // is; the period's own row is refused, the last of the change's
        // statements.
        f.manager.GetDatabase().Execute(
            "create trigger refuse before update on projectSettings begin select raise(abort, 'refused'); end");
        // Taken with the trigger in place, so that the trigger itself does not count as a
        // difference.
        const QStringList before = ProjectDump::Tables(f.manager);

        QString undo = "u;", redo = "r;";
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception,
                                 f.manager.ChangeProjectSettings(f.months, f.project, CTime(2010, 3, 1, 0, 0, 0),
                                                                 CTime(2010, 12, 31, 0, 0, 0), undo, redo));
        // By the time the settings row is refused, the January row has been deleted. Finding it
        // again shows that the change runs as one transaction and is rolled back whole.
        QCOMPARE(ProjectDump::Tables(f.manager), before);
        // No transaction may stay open, or the next edit would run inside the failed one.
        QVERIFY(!f.manager.InTransaction());
        // The period in memory must not run ahead of the stored one, and the texts must not offer
        // commands for a change that did not happen.
        QCOMPARE(CSimpleDate(f.project.m_start).GetPacked(), 20100101);
        QCOMPARE(CSimpleDate(f.project.m_finish).GetPacked(), 20101231);
        QCOMPARE(undo, QString("u;"));
        QCOMPARE(redo, QString("r;"));
    }

    // The rows a change leaves are those its steps write one at a time: the
    // delete of each moved row and the insert of its copy.
    void aPeriodChangeWritesTheRowsOfItsSteps()
    {
        // From November 2009 to September 2010, so the old year loses its last three months and
        // the rest moves.
        const CTime start(2009, 11, 1, 0, 0, 0);
        const CTime finish(2010, 9, 30, 0, 0, 0);
        Fixture changed;
        Fixture stepped;
        for (Fixture* f : {&changed, &stepped}) {
            Open(*f);
            f->manager.BuildMonths(f->project.m_start, f->project.m_finish, f->months);
            AddAccount(*f, 1, "USD");
            int id = 0;
            // Four entries a month, on days 3, 10, 17 and 24. Seconds, long fractions, empty
            // names, quotes and equals signs are there because a row that is kept or copied by
            // another path could differ in just such details.
            for (int month = 1; month <= 12; ++month)
                for (int n = 0; n < 4; ++n) {
                    CDay* pDay = f->manager.FindDay(CSimpleDate(2010, month, 3 + 7 * n), f->months);
                    QString undo, redo;
                    ++id;
                    f->manager.InsertTransaction(pDay, CTime(2010, month, 3 + 7 * n, 23 - n, 59, 58),
                                                 n == 2 ? QString() : QString("T%1 '%2' = ok").arg(id).arg(n), n % 3,
                                                 &f->accounts.front(), nullptr, nullptr, id * 1.0000005, QString(),
                                                 id % 2 == 0, QString("\"%1\"").arg(id), &f->months, id, undo, redo,
                                                 true);
                }
        }
        QString undo, redo;
        changed.manager.ChangeProjectSettings(changed.months, changed.project, start, finish, undo, redo);

        CMonthList newMonths;
        stepped.manager.BuildMonths(start, finish, newMonths);
        for (CMonth& month : stepped.months)
            for (CDay& day : month.m_days) {
                CDay* pTarget = stepped.manager.FindDay(day.GetDate(), newMonths);
                // Empties the day from the front. An entry without a target day is deleted and
                // nothing more; the others are written again from the copy, which is made before
                // the original goes.
                while (!day.m_transactions.empty()) {
                    const CTransaction copy(&day.m_transactions.front());
                    stepped.manager.DeleteTransaction(&day, copy.m_nId, undo, redo);
                    if (pTarget)
                        QVERIFY(stepped.manager.AddTransactionToDay(pTarget, &copy, &newMonths, undo, redo, true) !=
                                -1);
                }
            }
        const char* const all = "select * from transactions order by id";
        // Nine months with four entries each remain. The fixed number keeps two equally wrong
        // tables from passing as equal.
        QCOMPARE(Rows(changed.manager, all).size(), 36);
        QCOMPARE(Rows(changed.manager, all), Rows(stepped.manager, all));
        // SQLite keeps a type with each value, and a number and the same number as text look alike
        // in a dump. Comparing typeof shows whether the change stored a value in another form than
        // the steps do.
        QCOMPARE(Rows(changed.manager, "select typeof(id), typeof(amount), typeof(startTime), typeof(isChecked) "
                                       "from transactions group by 1, 2, 3, 4"),
                 Rows(stepped.manager, "select typeof(id), typeof(amount), typeof(startTime), typeof(isChecked) "
                                       "from transactions group by 1, 2, 3, 4"));
    }

    void monthsCoverTheWholeStartAndFinishMonths()
    {
        Fixture f;
        Open(f);
        CMonthList months;
        // Starts on the 15th and finishes on the 10th, in different years, so the test covers both
        // cut months and the turn of the year.
        f.manager.BuildMonths(CTime(2010, 11, 15, 0, 0, 0), CTime(2011, 2, 10, 0, 0, 0), months);
        QStringList built;
        for (const CMonth& m : months)
            built << QString("%1-%2:%3").arg(m.m_nYear).arg(m.m_nMonth).arg(m.m_days.size());
        QCOMPARE(built, (QStringList{"2010-11:30", "2010-12:31", "2011-1:31", "2011-2:28"}));
        // The first day is the 1st of the month, not the start date.
        QCOMPARE(months.front().m_days.front().GetDate(), CSimpleDate(2010, 11, 1));
        // 1 November 2010 was a Monday.
        QCOMPARE(months.front().m_days.front().m_nWeekday, 1);
    }
};

// Qt Test finds the private slots through the meta-object, so the moc output has to be included
// below. No GUI is started.
QTEST_GUILESS_MAIN(tst_ProjectSettings)
#include "tst_ProjectSettings.moc"
