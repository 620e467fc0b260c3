/*
 * Records edits through CManager, replays their undo and redo texts and compares the SQLite rows
 * and the in-memory lists with snapshots. A Session must be opened first; its Do then runs an
 * edit, keeps the two texts, recalculates and takes both snapshots, and its Undo and Redo play a
 * kept text back. One test walks a long session to its start and forward again, others look at
 * single edits, malformed commands and statements that fail half way. The batched replay is
 * checked against a twin session that executes the same commands one at a time.
 */
#include "ProjectDump.h"

#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CDayBalances.h"
#include "model/CManager.h"
#include "model/CPeriodMoveTexts.h"
#include "model/CProjectCalculator.h"
#include "model/CUndoRecord.h"
#include "model/SQLite3Exception.h"
#include "platform/CClock.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <array>
#include <memory>
#include <vector>

using ProjectDump::Cell;
using ProjectDump::Rows;

namespace {

// Sets four members by name and leaves the others of the item at their defaults.
CCurrencyItem Currency(const char* codeStr, int code, const QString& name, const QString& symbol)
{
    CCurrencyItem item;
    item.codeStr = codeStr;
    item.code = code;
    item.name = name;
    item.symbol = symbol;
    return item;
}

// A value of -1 means no budget for that month. Tests copy the array and overwrite the first entry
// for one budget that holds every month, or all twelve for monthly budgets.
const std::array<double, 12> s_noBudgets{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

} // namespace

// An open project as the document holds it, with its undo and redo lists.
struct Session
{
    // Open hands the addresses of the calculator and of the lists below to one another, so a
    // Session must stay where it is once it has been opened.
    CManager manager;
    CSettings settings;
    CProject project{nullptr};
    CMonthList months;
    CAccountList accounts;
    CCategoryList categories;
    CAccountFilter filter;
    CProjectCalculator calculator;
    CReportList reports;
    CShopingList shoping;
    // The day the user is looking at. A replay may change all three when a period command leaves
    // this day outside the project. The starting value is the same day as the fixed clock of the
    // test class.
    int year = 2010;
    int month = 6;
    int day = 15;
    // Entry k leads from snapshot k to snapshot k + 1, so there is always one more snapshot than
    // there are records. An undo of record k is compared with tables[k], a redo of it with
    // tables[k + 1].
    std::vector<CUndoRecord> records;
    // The tables and the model after each action; the first entry before
    // any.
    std::vector<QStringList> tables;
    std::vector<QStringList> memory;

    // Builds an empty project for the year 2010 in a new database file. The order matters: the
    // months are built from the project's dates, the calculator is attached to finished lists, and
    // the first snapshots come after a recalculation, as the later ones do.
    void Open(const QString& path, CUtilFuncs* pUtil)
    {
        manager.SetUtilFuncs(pUtil);
        manager.CreateDatabase(path);
        // Nothing here needs to survive a power cut; syncing every statement
        // would only make the tests slow.
        manager.GetDatabase().Execute("PRAGMA synchronous = OFF");
        manager.SetCalculator(&calculator);
        // All three currencies become known to the settings, but only USD joins the project below.
        // EUR and RUB are there for tests that add a project currency later.
        for (const CCurrencyItem& c : {Currency("EUR", 47, "Euro", "E"), Currency("USD", 144, "US Dollar", "$"),
                                       Currency("RUB", 120, "Ruble", "R")})
            manager.InsertCurrency(c, settings.currencyItems, true);
        project.m_start = CTime(2010, 1, 1, 0, 0, 0);
        project.m_finish = CTime(2010, 12, 31, 0, 0, 0);
        // The texts of the setup steps are dropped, so no record reaches back beyond the first
        // snapshot.
        QString undo, redo;
        manager.AddProjectCurrency("USD", settings.currencyItems, project, undo, redo);
        manager.SetBaseCurrency("USD", settings.currencyItems, project, undo, redo);
        manager.BuildMonths(project.m_start, project.m_finish, months);
        calculator.Attach(&months, &accounts, &categories, &project, &filter);
        manager.SaveProjectSettings(project);
        Recalculate();
        tables.push_back(ProjectDump::Tables(manager));
        memory.push_back(Memory());
    }

    // What the document does after every action, undo and redo.
    void Recalculate()
    {
        // The filter holds addresses of accounts, and an edit or a replay may have added or
        // removed some, so it is built anew with each account switched on.
        filter.clear();
        for (CAccount& a : accounts)
            filter.push_back(CAccountFilterEntry{&a, true});
        // The balances are created for the accounts before they are filled, and filled before the
        // totals are worked out.
        calculator.m_pMonths = &months;
        calculator.CreateAccountDayBalances(project, accounts);
        calculator.FillDayBalances();
        calculator.Recalculate(false);
        calculator.Start(CProjectCalculator::CFinishedNotice(), &months, 1);
    }

    // The action appends to both texts of a new record. If it records nothing, QVERIFY leaves Do
    // before anything is stored, so records and snapshots stay in step; the calling test itself
    // still goes on, because the macro returns only from the function it stands in.
    template <typename Action> void Do(Action action)
    {
        CUndoRecord record;
        action(record.m_strUndo, record.m_strRedo);
        QVERIFY(record.HasCommands());
        records.push_back(record);
        Recalculate();
        tables.push_back(ProjectDump::Tables(manager));
        memory.push_back(Memory());
    }

    // Plays a whole text through the batched path of the manager and then recalculates. It takes
    // no snapshot, so the lists keep the states that Do saw and can be compared with afterwards.
    void Replay(const QString& commands, CUndoCommand& work)
    {
        manager.ReplayCommands(commands, work, months, accounts, categories, project, settings, year, month, day,
                               &calculator, &reports, nullptr, &shoping);
        Recalculate();
    }

    // Nothing tracks which records are currently undone. Callers must undo from the last record to
    // the first and redo in the opposite order, since a text fits only the state it was recorded
    // for. The record's own command object serves as the work object, and keeps what was parsed
    // last.
    void Undo(size_t index) { Replay(records[index].m_strUndo, records[index].m_undoCommand); }
    void Redo(size_t index) { Replay(records[index].m_strRedo, records[index].m_redoCommand); }

    // The reports are not part of this dump, so a test that cares about them has to look at the
    // reports list itself.
    QStringList Memory() { return ProjectDump::Memory(months, accounts, categories, project, &shoping); }

    // Looks the transaction up by id again at each call. A pointer kept by a test would not
    // survive a period change, which replaces the months, or a delete followed by its undo.
    CTransaction* Transaction(int id) { return manager.FindTransactionById(months, id); }
    CDay* Day(int y, int m, int d) { return manager.FindDay(CSimpleDate(y, m, d), months); }

    // Adds a transaction by ids and returns the id it was given. Tests pass -1 where there is no
    // category or target account; type 1 is an expense and type 2 a transfer. The day must lie in
    // the project's current period. The description is derived from the name, so Transfer gets
    // "about Transfer".
    int Insert(QString& undo, QString& redo, int y, int m, int d, int h, int mi, int s, const QString& name, int type,
               int accountId, int categoryId, int targetId, double amount)
    {
        return manager.InsertTransaction(
            Day(y, m, d), CTime(y, m, d, h, mi, s), name, type, manager.FindAccountById(accountId, accounts),
            manager.FindCategoryById(categoryId, categories), manager.FindAccountById(targetId, accounts), amount,
            QString(), false, "about " + name, &months, 0, undo, redo, true);
    }

    // The id decides the other fields, so a few accounts cover different cases: id 2 has the
    // number "No. 2" and type 2, id 3 an empty number and type 3. The currency is looked up in the
    // project, so it has to be added there before an account can use it.
    CAccount NewAccount(int id, const QString& name, const char* code)
    {
        CAccount account;
        account.m_nId = id;
        account.m_strName = name;
        account.m_strNumber = id % 2 ? QString() : QString("No. %1").arg(id);
        account.m_nType = id % 6;
        account.m_pCurrency = project.FindCurrencyByCode(code);
        return account;
    }

    // Returns the category by value for InsertCategory to place in a list. A parent must be passed
    // as the address of the object inside the category list, not of a copy, because the
    // subcategory refers back to it.
    CCategory NewCategory(int id, const QString& name, int type, CCategory* pParent = nullptr)
    {
        CCategory category;
        category.m_nId = id;
        category.m_strName = name;
        category.SetType(type);
        if (pParent)
            pParent->AttachSubcategory(&category);
        return category;
    }
};

class tst_Replay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before the shared session, which is given this object's address and whose database
    // lies in the folder above. Members are destroyed in reverse order, so the session goes first.
    CUtilFuncs m_util;
    // Raised for each opened session, so that every session gets a database file of its own,
    // starting with replay-1.db.
    int m_nDb = 0;
    // The one session shared by the rows of the test with malformed commands; it is made by the
    // first row that runs.
    std::unique_ptr<Session> m_pHostile;

    void Open(Session& s) { s.Open(m_dir.filePath(QString("replay-%1.db").arg(++m_nDb)), &m_util); }

    // The load of the database into fresh lists, as the next opening would
    // see it.
    QStringList Loaded(CManager& manager)
    {
        // Each load needs the result of earlier ones: the settings refer to known currencies, the
        // months follow from the loaded period, and transactions look for their days, accounts and
        // categories. The result has the same form as Session::Memory, so the two can be compared
        // line by line.
        CCurrencyList known;
        CProject project(nullptr);
        CMonthList months;
        CAccountList accounts;
        CCategoryList categories;
        CShopingList shoping;
        manager.LoadCurrencies(known);
        manager.LoadProjectSettings(project, known);
        manager.BuildMonths(project.m_start, project.m_finish, months);
        manager.LoadAccounts(accounts, project);
        manager.LoadCategories(categories);
        manager.LoadTransactions(months, accounts, categories);
        manager.LoadNotes(months);
        manager.LoadShopingList(shoping, categories);
        return ProjectDump::Memory(months, accounts, categories, project, &shoping);
    }

    // Loading keeps the hour and minute of a transaction's time.
    static QStringList WithoutSeconds(QStringList dump)
    {
        // Works on its own copy of the dump. In lines that start with "t " field 10 is the time as
        // hhmmss, and integer division drops the last two digits: 123015 becomes 1230 and then
        // 123000. The index has to follow the field order that ProjectDump writes.
        for (QString& line : dump) {
            if (!line.startsWith("t "))
                continue;
            QStringList fields = line.split('|');
            fields[10] = QString::number(fields[10].toInt() / 100 * 100);
            line = fields.join('|');
        }
        return dump;
    }

    // A user's session: every kind of edit the document and its dialogs
    // record, a period change among them.
    void RunSession(Session& s)
    {
        // The steps build on one another and on ids given in order, so they need a session that
        // was only just opened. Names contain colons, quotes and semicolons to send them through
        // the escaping of the texts.
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertAccount(s.NewAccount(1, "Cash: \"wallet\"", "USD"), s.accounts, s.project, u, r, true);
        });
        // Has to come before the next step, where an account is created in euros.
        s.Do([&](QString& u, QString& r) {
            s.manager.AddProjectCurrency("EUR", s.settings.currencyItems, s.project, u, r);
        });
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertAccount(s.NewAccount(2, "Euro; account", "EUR"), s.accounts, s.project, u, r, true);
            s.manager.InsertAccount(s.NewAccount(3, "Spare", "USD"), s.accounts, s.project, u, r, true);
        });
        // The pointers to Food and Travel are taken from the end of the list right after each was
        // inserted, because the subcategories must go into the list of the stored object.
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertCategory(s.NewCategory(1, "Food", CCategory::Expense), s.categories, u, r, true);
            CCategory* food = &s.categories.back();
            s.manager.InsertCategory(s.NewCategory(2, "Lunch", CCategory::Expense, food), food->m_subcategories, u, r,
                                     true);
            s.manager.InsertCategory(s.NewCategory(3, "Dinner", CCategory::Expense, food), food->m_subcategories, u, r,
                                     true);
            s.manager.InsertCategory(s.NewCategory(4, "Salary", CCategory::Income), s.categories, u, r, true);
            s.manager.InsertCategory(s.NewCategory(5, "Travel", CCategory::Expense), s.categories, u, r, true);
            CCategory* travel = &s.categories.back();
            s.manager.InsertCategory(s.NewCategory(6, "Train", CCategory::Expense, travel), travel->m_subcategories, u,
                                     r, true);
        });
        // Food gets one amount of 100 in mode 1. Lunch gets an amount for each month in mode 2,
        // from 20 in January to 31 in December, which makes 22 for March.
        s.Do([&](QString& u, QString& r) {
            std::array<double, 12> budgets = s_noBudgets;
            budgets[0] = 100;
            s.manager.SetCategoryBudgets(s.manager.FindCategoryById(1, s.categories), 1, budgets, u, r);
            for (size_t i = 0; i < 12; ++i)
                budgets[i] = 20.0 + double(i);
            s.manager.SetCategoryBudgets(s.manager.FindCategoryById(2, s.categories), 2, budgets, u, r);
        });
        // These lines receive the ids 1 to 6 in this order, and later steps address them by those
        // numbers: 3 is the big lunch, 4 the dinner, 5 the transfer and 6 the ticket.
        s.Do([&](QString& u, QString& r) {
            s.Insert(u, r, 2010, 1, 20, 9, 0, 0, "January pay", 0, 1, 4, -1, 2000);
            s.Insert(u, r, 2010, 2, 3, 12, 30, 15, "Early lunch", 1, 1, 2, -1, 12.5);
            s.Insert(u, r, 2010, 3, 5, 12, 30, 0, "Lunch: big", 1, 1, 2, -1, 60);
            s.Insert(u, r, 2010, 3, 9, 19, 0, 0, "Dinner 'out'", 1, 1, 3, -1, 70);
            s.Insert(u, r, 2010, 4, 1, 8, 0, 0, "To euros", 2, 1, -1, 2, 300);
            s.Insert(u, r, 2010, 6, 15, 10, 0, 0, "Ticket", 1, 2, 6, -1, 45);
        });
        // Puts several changes of one line, and one change of another, into a single record. The
        // 80 set here for a March lunch is well above the 22 budgeted for that month, which the
        // overrun step further down relies on.
        s.Do([&](QString& u, QString& r) {
            CTransaction* t = s.Transaction(3);
            s.manager.SetAmount(80.0, t, s.Day(2010, 3, 5), &s.project, u, r);
            s.manager.SetName(t, "Lunch, bigger", u, r);
            s.manager.SetDescription(t, QString(), u, r);
            s.manager.SetChecked(t, true, u, r);
            s.manager.SetCategory(s.manager.FindCategoryById(3, s.categories), s.Transaction(6), u, r);
        });
        // The line moves to account 3 before it becomes a transfer to account 1. It started out on
        // account 1, so the other order would make it a transfer from that account to itself for a
        // moment.
        s.Do([&](QString& u, QString& r) {
            CTransaction* t = s.Transaction(4);
            s.manager.SetTime(t, CSimpleTime(20, 15, 5), u, r);
            s.manager.SetAccount(t, s.manager.FindAccountById(3, s.accounts), s.months, u, r);
            s.manager.SetType(s.Day(2010, 3, 9), t, 2, s.months, u, r, s.manager.FindAccountById(1, s.accounts));
        });
        s.Do([&](QString& u, QString& r) { s.manager.DeleteTransaction(s.Day(2010, 4, 1), 5, u, r); });
        s.Do([&](QString& u, QString& r) {
            CAccount* a = s.manager.FindAccountById(1, s.accounts);
            s.manager.EditAccount(a, "Cash box", "kept at home", "Bank: none", "12/34", 2, u, r);
            s.manager.SetAccountCurrency(s.manager.FindAccountById(3, s.accounts), s.project.FindCurrencyByCode("EUR"),
                                         &s.calculator, s.months, u, r);
        });
        // The new name Lunches matters below, where a shopping item names its category by the text
        // "Food : Lunches". The new parent of Train is given by name too.
        s.Do([&](QString& u, QString& r) {
            s.manager.RenameCategory(s.manager.FindCategoryById(2, s.categories), "Lunches", u, r);
            s.manager.SetCategoryParentAndType(s.categories, 6, "Food", 2, nullptr, u, r);
            s.manager.MoveCategoryUpDown(s.categories, 4, 1, u, r);
        });
        // One note has the characters that need escaping, a line break among them. The other lies
        // in January, a month that the later period change leaves out.
        s.Do([&](QString& u, QString& r) {
            s.manager.SetDayNote(s.Day(2010, 3, 5), "Met Anna; paid \"twice\"\nok", u, r);
            s.manager.SetDayNote(s.Day(2010, 1, 20), "January", u, r);
        });
        s.Do([&](QString& u, QString& r) {
            s.manager.AddShopingItem(s.shoping, s.categories, "Bread", "Food : Lunches", 2, "2,50", "Baker", "fresh", u,
                                     r, true);
            s.manager.AddShopingItem(s.shoping, s.categories, "Rail card", "Travel", 5, "", "", "", u, r, true);
        });
        // The items are found by the ids 1 and 2, in the order in which they were added. The
        // second one leaves Travel here, before that category is deleted.
        s.Do([&](QString& u, QString& r) {
            s.manager.SetShopingItemChecked(s.shoping, s.manager.FindShopingItem(s.shoping, 1), true, u, r);
            s.manager.EditShopingItem(s.shoping, s.categories, s.manager.FindShopingItem(s.shoping, 2), "Rail card 2",
                                      "Salary", 1, "99", "Station", "yearly", u, r);
        });
        // Needs a line over its budget, left by the steps above. If there is none, QVERIFY ends
        // only this lambda, and the check in Do then reports that nothing was recorded.
        s.Do([&](QString& u, QString& r) {
            QVERIFY(!s.calculator.m_newOverruns.empty());
            const int id = s.calculator.m_newOverruns.front().m_nTransactionId;
            s.manager.SetBudgetError(id, true, s.calculator.m_newOverruns, s.calculator.m_acknowledgedOverruns, u, r);
        });
        // The new period starts in March, so the lines and the note of January and February fall
        // outside it. It also adds the months up to March 2011, without which the next step would
        // have no day for its line.
        s.Do([&](QString& u, QString& r) {
            s.manager.ChangeProjectSettings(s.months, s.project, CTime(2010, 3, 1, 0, 0, 0),
                                            CTime(2011, 3, 31, 0, 0, 0), u, r);
        });
        // The symbol ends in a colon, so currency texts go through the escaping as well.
        s.Do([&](QString& u, QString& r) {
            s.Insert(u, r, 2011, 2, 14, 20, 0, 0, "Valentine", 1, 2, 3, -1, 90);
            s.manager.SetCurrencySymbol("EUR", s.settings.currencyItems, s.project, "EUR:", u, r);
        });
        // Train was moved under Food earlier. RUB is added in this record and removed in the next
        // one, so undoing the next one has to bring it back.
        s.Do([&](QString& u, QString& r) {
            s.manager.DeleteCategory(5, s.categories, u, r);
            s.manager.AddProjectCurrency("RUB", s.settings.currencyItems, s.project, u, r);
        });
        s.Do([&](QString& u, QString& r) {
            s.manager.SetBaseCurrency("EUR", s.settings.currencyItems, s.project, u, r);
            s.manager.RemoveProjectCurrency("RUB", s.settings.currencyItems, s.project, u, r);
        });
        s.Do([&](QString& u, QString& r) {
            s.manager.AddReport(u, r, s.reports, "My report", 3, 1, CTime(2010, 3, 1, 0, 0, 0),
                                CTime(2010, 5, 31, 0, 0, 0), nullptr, nullptr, 1, true, true, false, true);
        });
    }

    // The model's transactions with every field a replay sets, their days'
    // counts and the accounts' running balances: what the in-place replay of
    // creates and deletes must leave as the replay command by command does.
    static QStringList Placed(Session& s)
    {
        // Days are left out only when they have neither lines nor a count, so a count that stays
        // behind on an emptied day shows up as a difference. Lines are written in the order of the
        // day's list, which makes a changed order visible too.
        QStringList dump;
        for (const CMonth& m : s.months)
            for (const CDay& d : m.m_days) {
                if (d.m_transactions.empty() && d.m_nTransactionCount == 0)
                    continue;
                dump << QString("day %1 count %2").arg(d.GetDate().GetPacked()).arg(d.m_nTransactionCount);
                for (const CTransaction& t : d.m_transactions)
                    dump << ProjectDump::TransactionText(t, d) +
                                QString("|%1|%2|%3").arg(t.m_nParentId).arg(t.m_nExtraId).arg(t.m_fRate);
            }
        // The balances are read before the earliest project start used here, at the end of March,
        // at the end of the first year and at the end of the widest period, so a line that landed
        // on a wrong day shifts at least one of them when it crosses such a date.
        for (CAccount& a : s.accounts)
            if (CDayBalances* store = a.GetDayBalances())
                for (const CSimpleDate& date : {CSimpleDate(2009, 1, 1), CSimpleDate(2010, 3, 31),
                                                CSimpleDate(2010, 12, 31), CSimpleDate(2011, 12, 31)})
                    dump << QString("balance %1 %2 %3").arg(a.m_nId).arg(date.GetPacked()).arg(store->GetValue(date));
        return dump;
    }

    // Replays a text command by command through ExecuteCommand, in one batch.
    static void ReplayOneByOne(Session& s, const QString& commands, CUndoCommand& work)
    {
        // The commands share one database transaction, as they do in the batched replay. The work
        // object is reused, so at the end it holds the last command. The recalculation afterwards
        // is the one Session::Replay does, which makes the two results comparable.
        s.manager.RunInTransaction([&] {
            for (const QString& command : CUndoCommand::SplitCommands(commands)) {
                work.Parse(command);
                s.manager.ExecuteCommand(work, s.months, s.accounts, s.categories, s.project, s.settings, s.year,
                                         s.month, s.day, &s.calculator, &s.reports, nullptr, &s.shoping);
            }
        });
        s.Recalculate();
    }

private slots:
    // Code that asks for the current day gets 15 June 2010, whatever the real date. A test that
    // changes the clock must set it back to this value.
    void initTestCase() { CClock::SetFixed(CTime(2010, 6, 15, 12, 0, 0).GetTime()); }
    void cleanupTestCase() { CClock::UseSystemClock(); }

    // Runs the long session, checks that a load from the database gives the same model, then
    // undoes all records and redoes them, comparing with the snapshots at every step.
    void undoAllAndRedoAllRetraceTheSession()
    {
        Session s;
        Open(s);
        RunSession(s);
        const size_t n = s.records.size();
        QCOMPARE(s.tables.size(), n + 1);
        {
            const QStringList a = Loaded(s.manager), b = s.memory.back();
            if (a != b) {
                qDebug().noquote() << "LOADED\n" << a.join('\n');
                qDebug().noquote() << "MEMORY\n" << b.join('\n');
            }
            QCOMPARE(a, WithoutSeconds(b));
        }

        // The index is unsigned, so it is compared before it is lowered and the body never sees a
        // wrapped value. With three records the body runs for 2, 1 and 0.
        for (size_t k = n; k-- > 0;) {
            s.Undo(k);
            // On a mismatch the lines found on only one side are printed before the check below
            // ends the test. The search ignores order and repeats, so lines that merely changed
            // places print nothing although the comparison still fails.
            if (ProjectDump::Tables(s.manager) != s.tables[k]) {
                const QStringList a = ProjectDump::Tables(s.manager);
                for (const QString& line : a)
                    if (!s.tables[k].contains(line))
                        qDebug().noquote() << "now only:" << line;
                for (const QString& line : s.tables[k])
                    if (!a.contains(line))
                        qDebug().noquote() << "then only:" << line;
            }
            QVERIFY2(ProjectDump::Tables(s.manager) == s.tables[k], qPrintable(QString("undo of step %1").arg(k)));
            if (s.Memory() != s.memory[k]) {
                qDebug() << "memory after undo of step" << k;
                const QStringList a = s.Memory();
                for (const QString& line : a)
                    if (!s.memory[k].contains(line))
                        qDebug().noquote() << "now only:" << line;
                for (const QString& line : s.memory[k])
                    if (!a.contains(line))
                        qDebug().noquote() << "then only:" << line;
            }
            QCOMPARE(s.Memory(), s.memory[k]);
            // The database alone must describe the older state too, so it is loaded afresh after
            // each undo and not just compared row by row.
            QCOMPARE(Loaded(s.manager), WithoutSeconds(s.memory[k]));
        }
        // Back at the start, the project has its twelve months and nothing else.
        QVERIFY(s.months.size() == 12 && s.accounts.empty() && s.categories.empty() && s.shoping.empty());
        for (size_t k = 0; k < n; ++k) {
            s.Redo(k);
            QVERIFY2(ProjectDump::Tables(s.manager) == s.tables[k + 1], qPrintable(QString("redo of step %1").arg(k)));
            QCOMPARE(s.Memory(), s.memory[k + 1]);
        }
        QVERIFY(!s.manager.InTransaction());
    }

    void deletesAndCreatesOfOneLineFindItWhereverTheyNameIt_data()
    {
        // The line lies on 10 March; "@MMDD" stands for its command text
        // written for that day of 2010.
        QTest::addColumn<QString>("commands");
        // The packed day on which the line must end up, or 0 if it must be gone.
        QTest::addColumn<int>("landedOn");
        QTest::newRow("moved as the grid records a drag") << "dt @0310;ct @0420;" << 20100420;
        // The delete finds the line by its id, so it goes even though the text names 1 May while
        // the line lies on 10 March.
        QTest::newRow("a delete that names another day") << "dt @0501;" << 0;
        QTest::newRow("deleted and created where it was") << "dt @0310;ct @0310;" << 20100310;
        // The second create finds the id already in use and does nothing, so the line stays on 20
        // April.
        QTest::newRow("created twice after its delete") << "dt @0310;ct @0420;ct @0601;" << 20100420;
        QTest::newRow("deleted twice, then created") << "dt @0310;dt @0310;ct @0420;" << 20100420;
        QTest::newRow("another command between") << "dt @0310;sn 2::Renamed;ct @0420;ct @0601;" << 20100420;
        // Without a delete in front, the create meets a line that still exists and leaves it on
        // its own day.
        QTest::newRow("created where it already is") << "ct @0420;" << 20100310;
        QTest::newRow("moved there and back") << "dt @0310;ct @0420;dt @0420;ct @0310;" << 20100310;
    }
    void deletesAndCreatesOfOneLineFindItWhereverTheyNameIt()
    {
        QFETCH(QString, commands);
        QFETCH(int, landedOn);
        Session s;
        Open(s);
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertAccount(s.NewAccount(1, "Cash", "USD"), s.accounts, s.project, u, r, true);
            s.Insert(u, r, 2010, 3, 10, 9, 0, 0, "Line", 1, 1, -1, -1, 25);
            s.Insert(u, r, 2010, 3, 12, 9, 0, 0, "Other", 1, 1, -1, -1, 4);
        });
        QCOMPARE(s.Transaction(1)->m_strName, QString("Line"));
        // A copy, because the replay deletes the object that the id refers to now.
        const CTransaction line = *s.Transaction(1);
        // Swaps each marker of five characters for the line's full text on that day: "@0310" gives
        // the number 310, added to 20100000 makes 20100310. The loop ends because the inserted
        // text has no such marker of its own.
        for (int from = commands.indexOf('@'); from >= 0; from = commands.indexOf('@'))
            commands.replace(from, 5, line.GetCommandText(20100000 + commands.mid(from + 1, 4).toInt()));
        CUndoCommand work;
        s.Replay(commands, work);

        // The whole year is searched, so a second copy left on some other day is counted too.
        int copies = 0;
        int day = 0;
        for (CMonth& month : s.months)
            for (CDay& d : month.m_days)
                for (const CTransaction& t : d.m_transactions)
                    if (t.m_nId == 1) {
                        ++copies;
                        day = d.GetDate().GetPacked();
                    }
        QCOMPARE(copies, landedOn ? 1 : 0);
        QCOMPARE(day, landedOn);
        QCOMPARE(Cell(s.manager, "select count(*) from transactions where id = 1"), QString(landedOn ? "1" : "0"));
        if (landedOn)
            QCOMPARE(Cell(s.manager, "select startDate from transactions where id = 1"), QString::number(landedOn));
        // The day stores hold the spending on the day it landed on, from
        // there on.
        const CDayBalances* store = s.accounts.front().GetDayBalances();
        // On 11 March the line of 25 counts only if it stayed on the 10th. The other line falls on
        // the 12th and is not in this balance yet.
        QCOMPARE(store->GetValue(CSimpleDate(2010, 3, 11)), landedOn == 20100310 ? -25.0 : 0.0);
        // By the end of the year both lines count, 25 and 4 making -29; if the line was deleted,
        // just the 4 is left.
        QCOMPARE(store->GetValue(CSimpleDate(2010, 12, 31)), landedOn ? -29.0 : -4.0);
    }

    void undoingAnAmountChangeRestoresMemoryAndRow()
    {
        Session s;
        Open(s);
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertAccount(s.NewAccount(1, "Cash", "USD"), s.accounts, s.project, u, r, true);
        });
        s.Do([&](QString& u, QString& r) { s.Insert(u, r, 2010, 3, 10, 9, 0, 0, "Lunch", 1, 1, -1, -1, 12.5); });
        s.Do([&](QString& u, QString& r) {
            s.manager.SetAmount(20.0, s.Transaction(1), s.Day(2010, 3, 10), &s.project, u, r);
        });
        QCOMPARE(Cell(s.manager, "select amount from transactions"), QString("20.0"));
        // Record 0 is the account, 1 the new line and 2 the change from 12.5 to 20.
        s.Undo(2);
        QCOMPARE(s.Transaction(1)->GetAmount(), 12.5);
        QCOMPARE(Cell(s.manager, "select amount from transactions"), QString("12.5"));
        // The account's running balance follows: the expense of 12.50 lowers
        // it from that day on.
        const CDayBalances* balances = s.accounts.front().GetDayBalances();
        // The day before must still read 0, which shows that the balance changes from the line's
        // own day and no earlier.
        QCOMPARE(balances->GetValue(CSimpleDate(2010, 3, 10)), -12.5);
        QCOMPARE(balances->GetValue(CSimpleDate(2010, 3, 9)), 0.0);
        s.Redo(2);
        QCOMPARE(s.Transaction(1)->GetAmount(), 20.0);
        QCOMPARE(Cell(s.manager, "select amount from transactions"), QString("20.0"));
    }

    void undoingACategoryChangeRestoresTheColumn()
    {
        Session s;
        Open(s);
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertAccount(s.NewAccount(1, "Cash", "USD"), s.accounts, s.project, u, r, true);
            s.manager.InsertCategory(s.NewCategory(7, "Food", CCategory::Expense), s.categories, u, r, true);
            s.manager.InsertCategory(s.NewCategory(8, "Fun", CCategory::Expense), s.categories, u, r, true);
            s.Insert(u, r, 2010, 3, 10, 9, 0, 0, "Lunch", 1, 1, 7, -1, 12.5);
        });
        s.Do([&](QString& u, QString& r) {
            s.manager.SetCategory(s.manager.FindCategoryById(8, s.categories), s.Transaction(1), u, r);
        });
        QCOMPARE(Cell(s.manager, "select categoryId from transactions"), QString("8"));
        s.Undo(1);
        QCOMPARE(Cell(s.manager, "select categoryId from transactions"), QString("7"));
        QCOMPARE(s.Transaction(1)->GetCategoryId(), 7);
        // Compares addresses: the line must point at the category in the list, not just carry the
        // right id.
        QVERIFY(s.Transaction(1)->m_pCategory == s.manager.FindCategoryById(7, s.categories));
    }

    // Deleting Travel takes its subcategory and its budget with it, so a single undo has to
    // rebuild the parent, the child and the budget together.
    void undoingADeletedCategoryRestoresItShownWithItsSubcategories()
    {
        Session s;
        Open(s);
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertCategory(s.NewCategory(1, "Travel", CCategory::Expense), s.categories, u, r, true);
            CCategory* travel = &s.categories.back();
            s.manager.InsertCategory(s.NewCategory(2, "Train", CCategory::Expense, travel), travel->m_subcategories, u,
                                     r, true);
            std::array<double, 12> budgets = s_noBudgets;
            budgets[0] = 75;
            s.manager.SetCategoryBudgets(travel, 1, budgets, u, r);
        });
        const QStringList before = ProjectDump::Tables(s.manager);
        s.Do([&](QString& u, QString& r) { s.manager.DeleteCategory(1, s.categories, u, r); });
        QVERIFY(s.categories.empty());
        s.Undo(1);
        QCOMPARE(ProjectDump::Tables(s.manager), before);
        QCOMPARE(s.categories.size(), size_t(1));
        const CCategory& travel = s.categories.front();
        QVERIFY(travel.m_bShown);
        // The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(travel.m_nBudgetMode, qint16(CCategory::SameEveryMonth));
        QCOMPARE(travel.m_subcategories.size(), size_t(1));
        // The child must point at the parent as it stands in the list now; the object it pointed
        // at before the delete is gone.
        QVERIFY(travel.m_subcategories.front().m_pParent == &travel);
        QVERIFY(travel.m_subcategories.front().m_bShown);
    }

    void undoingADeletedTransactionRestoresItsIdSecondsAndParent()
    {
        Session s;
        Open(s);
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertAccount(s.NewAccount(1, "Cash", "USD"), s.accounts, s.project, u, r, true);
            s.manager.InsertAccount(s.NewAccount(2, "Bank", "USD"), s.accounts, s.project, u, r, true);
            s.Insert(u, r, 2010, 3, 10, 9, 0, 0, "First", 1, 1, -1, -1, 1);
            s.Insert(u, r, 2010, 3, 10, 14, 25, 37, "Transfer", 2, 1, -1, 2, 40);
        });
        CTransaction* t = s.Transaction(2);
        // The parent id is set directly on the object, and the row is then written to match. This
        // leaves no record of its own, so the delete below is what has to carry the 17 in its undo
        // text.
        t->SetParentId(17);
        s.manager.UpdateTransactionRow(t, 20100310);
        const QString row = Cell(s.manager, "select * from transactions where id = 2");
        // The row is written out in full: 17 is the parent id, 20100310 the day and 142537 the
        // time with its seconds.
        QCOMPARE(row, QString("2|Transfer|40.0|about Transfer|2|17|1|2|-1|-1|-1|20100310|142537|0"));
        s.Do([&](QString& u, QString& r) { s.manager.DeleteTransaction(s.Day(2010, 3, 10), 2, u, r); });
        s.Do([&](QString& u, QString& r) { s.Insert(u, r, 2010, 3, 11, 9, 0, 0, "Later", 1, 1, -1, -1, 2); });
        // The next new transaction takes the free id again.
        QCOMPARE(s.Transaction(2)->m_strName, QString("Later"));
        // The later line has to go first. It occupies id 2, and a create does nothing while its id
        // is in use.
        s.Undo(2);
        QVERIFY(!s.Transaction(2));
        s.Undo(1);
        QCOMPARE(Cell(s.manager, "select * from transactions where id = 2"), row);
        // Looked up again, because the old pointer referred to the object that the delete removed.
        t = s.Transaction(2);
        QVERIFY(t);
        QCOMPARE(t->GetTime(), CSimpleTime(14, 25, 37));
        QCOMPARE(t->m_nParentId, 17);
        QCOMPARE(t->GetTargetAccount(), s.manager.FindAccountById(2, s.accounts));
        QCOMPARE(s.manager.FindDayOfTransaction(s.months, 2), s.Day(2010, 3, 10));
        // The target's running balance has the transfer again.
        QCOMPARE(s.accounts.back().GetDayBalances()->GetValue(CSimpleDate(2010, 3, 10)), 40.0);
    }

    void aPeriodCommandAmongOthersCommitsEverythingAndReplacesTheMonths()
    {
        Session s;
        Open(s);
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertAccount(s.NewAccount(1, "Cash", "USD"), s.accounts, s.project, u, r, true);
            s.Insert(u, r, 2010, 3, 10, 9, 0, 0, "March", 1, 1, -1, -1, 5);
            s.Insert(u, r, 2010, 1, 10, 9, 0, 0, "January", 1, 1, -1, -1, 6);
        });
        // The period change stands between two other edits. The undo text starts with the latest
        // edit, so the amount is put back first, then the period, then the name, which is by then
        // applied to a line in the new months.
        s.Do([&](QString& u, QString& r) {
            s.manager.SetName(s.Transaction(1), "Renamed", u, r);
            s.manager.ChangeProjectSettings(s.months, s.project, CTime(2010, 3, 1, 0, 0, 0),
                                            CTime(2010, 6, 30, 0, 0, 0), u, r);
            s.manager.SetAmount(9.0, s.Transaction(1), s.Day(2010, 3, 10), &s.project, u, r);
        });
        // Kept only to compare addresses after the undo. It must not be read through then, since
        // the months it points into have been replaced.
        const CMonth* firstMonth = &s.months.front();
        s.Undo(1);
        QCOMPARE(s.months.size(), size_t(12));
        QVERIFY(&s.months.front() != firstMonth);
        QVERIFY(s.calculator.m_pMonths == &s.months);
        QCOMPARE(s.Transaction(1)->m_strName, QString("March"));
        QCOMPARE(s.Transaction(1)->GetAmount(), 5.0);
        // This line lies in January, outside the shortened period, so finding it shows that lines
        // left out by the change come back.
        QVERIFY(s.Transaction(2));
        QVERIFY(!s.manager.InTransaction());
        // SQLite itself reports that no transaction is open, independently of the manager's own
        // view.
        QVERIFY(sqlite3_get_autocommit(s.manager.GetDatabase().Handle()) != 0);

        // What a second connection sees is what was committed.
        SQLite3DB other;
        other.Open(s.manager.GetDatabasePath().toUtf8().constData());
        SQLite3Table rows = other.QueryTable("select name, amount from transactions order by id");
        QCOMPARE(rows.RowCount(), 2);
        rows.SelectRow(0);
        // The field text is a plain character pointer, so it is wrapped to compare the content and
        // not the address.
        QCOMPARE(QByteArray(rows.FieldText(0)), QByteArray("March"));
        QCOMPARE(QByteArray(rows.FieldText(1)), QByteArray("5.0"));
        SQLite3Table settings = other.QueryTable("select startDate, finishDate from projectSettings");
        settings.SelectRow(0);
        QCOMPARE(QByteArray(settings.FieldText(0)) + "-" + settings.FieldText(1), QByteArray("20100101-20101231"));
    }

    // The shown day stays when it lies in the restored period, whose last day still counts as
    // inside. Otherwise the current day is shown if it lies inside, and failing that the first day
    // of the period.
    void undoingAPeriodChangeMovesTheShownDayOnlyWhenItFallsOutside_data()
    {
        QTest::addColumn<int>("shownYear");
        QTest::addColumn<int>("shownMonth");
        QTest::addColumn<int>("shownDay");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("expected");
        const qint64 inside = CTime(2010, 2, 20, 12, 0, 0).GetTime();
        const qint64 outside = CTime(2012, 2, 20, 12, 0, 0).GetTime();
        QTest::newRow("shown day inside") << 2010 << 4 << 7 << inside << "2010-4-7";
        QTest::newRow("last day of the period") << 2010 << 12 << 31 << inside << "2010-12-31";
        QTest::newRow("outside, today inside") << 2011 << 5 << 7 << inside << "2010-2-20";
        QTest::newRow("outside, today outside") << 2011 << 5 << 7 << outside << "2010-1-1";
    }
    void undoingAPeriodChangeMovesTheShownDayOnlyWhenItFallsOutside()
    {
        QFETCH(int, shownYear);
        QFETCH(int, shownMonth);
        QFETCH(int, shownDay);
        QFETCH(qint64, now);
        QFETCH(QString, expected);
        Session s;
        Open(s);
        // Extends the project to the end of 2011, so that undoing it cuts the period back to 2010
        // and a shown day in 2011 falls outside.
        s.Do([&](QString& u, QString& r) {
            s.manager.ChangeProjectSettings(s.months, s.project, CTime(2010, 1, 1, 0, 0, 0),
                                            CTime(2011, 12, 31, 0, 0, 0), u, r);
        });
        s.year = shownYear;
        s.month = shownMonth;
        s.day = shownDay;
        // The row's clock applies to the undo alone. It is set back before the comparisons,
        // because a failing one leaves the function at once and would pass the changed clock on to
        // the tests that follow.
        CClock::SetFixed(now);
        s.Undo(0);
        CClock::SetFixed(CTime(2010, 6, 15, 12, 0, 0).GetTime());
        QCOMPARE(QString("%1-%2-%3").arg(s.year).arg(s.month).arg(s.day), expected);
        QCOMPARE(s.months.size(), size_t(12));
    }

    void acknowledgedOverrunsFollowTheirTransactionsIntoTheNewMonths()
    {
        Session s;
        Open(s);
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertAccount(s.NewAccount(1, "Cash", "USD"), s.accounts, s.project, u, r, true);
            s.manager.InsertCategory(s.NewCategory(1, "Food", CCategory::Expense), s.categories, u, r, true);
            std::array<double, 12> budgets = s_noBudgets;
            budgets[0] = 10;
            s.manager.SetCategoryBudgets(&s.categories.front(), 1, budgets, u, r);
            s.Insert(u, r, 2010, 5, 10, 9, 0, 0, "Feast", 1, 1, 1, -1, 50);
        });
        // A spending of 50 against a budget of 10 gives one overrun, whose id the next step
        // acknowledges.
        QCOMPARE(s.calculator.m_newOverruns.size(), size_t(1));
        s.Do([&](QString& u, QString& r) {
            s.manager.SetBudgetError(1, true, s.calculator.m_newOverruns, s.calculator.m_acknowledgedOverruns, u, r);
        });
        s.Do([&](QString& u, QString& r) {
            s.manager.ChangeProjectSettings(s.months, s.project, CTime(2010, 4, 1, 0, 0, 0),
                                            CTime(2010, 9, 30, 0, 0, 0), u, r);
        });
        QCOMPARE(s.calculator.m_acknowledgedOverruns.size(), size_t(1));
        // The error holds addresses of a day and a transaction. The period change rebuilt the
        // months, so both must point at the new objects and not at the old ones.
        const CBudgetError& error = s.calculator.m_acknowledgedOverruns.front();
        QCOMPARE(error.m_pDay, s.Day(2010, 5, 10));
        QCOMPARE(error.m_pTransaction, s.Transaction(1));
        // The period change comes off first and then the acknowledgement, after which the errors
        // table is empty. Redoing the acknowledgement stores the transaction's id, 1, again.
        s.Undo(2);
        s.Undo(1);
        QCOMPARE(Rows(s.manager, "select count(*) from errors"), QStringList{"0"});
        s.Redo(1);
        QCOMPARE(Rows(s.manager, "select id from errors"), QStringList{"1"});
    }

    // Each row is a command that must leave tables, model, reports and shown day as they were. The
    // rows are meant for the state at the end of RunSession, so changing that session can turn one
    // of them into a command that does something.
    void hostileShortAndUnknownCommandsAreInert_data()
    {
        QTest::addColumn<QString>("command");
        // Twelve budget values with a separator in front of each, so the text can follow directly
        // on the field before it.
        const QString budgets = "::1.0::2.0::3.0::4.0::5.0::6.0::7.0::8.0::9.0::10.0::11.0::12.0";
        // Among the rows are unknown codes, commands with too few fields, ids that do not exist or
        // are taken, amounts that are not finite, and days such as 31 February or a thirteenth
        // month. The long "et" row has a correct first half and an infinite amount in the second,
        // so the command must be rejected as a whole and not applied in part.
        const QStringList rows{
            "",
            "x",
            "ab;",
            "zz 1::2;",
            "ec",
            "ct 1::x;",
            "ct 99::N::1::5.000000::99::-1::d::n::-1::-1::-1::120000::20100315;",
            "ct 99::N::1::5.000000::1::-1::d::n::-1::-1::-1::120000::20300101;",
            "ct 99::N::1::5.000000::1::-1::d::n::-1::-1::-1::120000::20100231;",
            "ct 3::N::1::5.000000::1::-1::d::n::-1::-1::-1::120000::20100315;",
            "ct 99::N::1::nan::1::-1::d::n::-1::-1::-1::120000::20100315;",
            "dt 9999;",
            "et 3::x::1;",
            "et 3::N::1::5.0::1::-1::d::n::-1::-1::-1::120000::20100305::3::M::1::inf::1::-1::d::n::-1::-1::-1::"
            "120000;",
            "ss 9999::y;",
            "sn 9999::x;",
            "sv 3::nan;",
            "sv 3::-inf;",
            "sv 3;",
            "sa 3::99;",
            "st 3::99;",
            "sc 3::99;",
            "sy 9999::0;",
            "si 9999::120000;",
            "so 9999::x;",
            "su 3;",
            "sp 20101301::20110101::;",
            "sp 20111231::20100101::;",
            "sp 0::0::;",
            "sp 20100101;",
            "sp 20100101::21100102::;",
            "sp 19690101::20100101::;",
            "ca 1::dup::d::n::b::1::USD;",
            "ca 9::short;",
            "da 99;",
            "da 1;",
            "ea 99::a::b::c::d::1::USD;",
            "sr 99::USD;",
            "sr 1::XXX;",
            "cc 1::dup::1::y::0.0::0.0::0::-1" + budgets + "::2::1;",
            "cc 50::short::1;",
            "dc 99;",
            "dc 1;",
            "ac XXX;",
            "du EUR;",
            "du USD;",
            "du XXX;",
            "ec XXX::s;",
            "bc XXX;",
            "bc RUB;",
            "cr 1::r::1::0::20101301::20100101::1::::1::::0::1;",
            "dr 1::nothing;",
            "sm 99::x;",
            "se 99:: ::1;",
            "sd 99::U;",
            "sl 99::1" + budgets + ";",
            "sl 1::1::nan::2.0::3.0::4.0::5.0::6.0::7.0::8.0::9.0::10.0::11.0::12.0;",
            "sl 1::1::2.0;",
            "sg 99::Y;",
            "sg 99::N;",
            "cn 99999999::x;",
            "cn 20300101::x;",
            "cn 20100101;",
            "ch 1::1::dup::s::-::c::p::0;",
            "ch 50::1;",
            "dh 99;",
            "eh 99::1::n::s::-::c::p::0;",
            "sh 99::y;",
        };
        // The empty command gets a readable name, since its own text would leave the row without
        // one in the test output.
        for (const QString& row : rows)
            QTest::newRow(qPrintable(row.isEmpty() ? QString("(empty)") : row)) << row;
    }
    void hostileShortAndUnknownCommandsAreInert()
    {
        QFETCH(QString, command);
        // One session for every row: each command is compared with the state
        // just before it.
        if (!m_pHostile) {
            m_pHostile = std::make_unique<Session>();
            Open(*m_pHostile);
            RunSession(*m_pHostile);
        }
        // Building the long session once keeps the many rows quick. Taking the state anew for each
        // row means that a command which does change something fails its own row and not the ones
        // after it.
        Session& s = *m_pHostile;
        const QStringList tables = ProjectDump::Tables(s.manager);
        const QStringList memory = s.Memory();
        const int reports = int(s.reports.size());
        CUndoCommand parsed;
        parsed.Parse(command);
        // The command is executed directly, without splitting and without a surrounding replay, so
        // it reaches the manager just as Parse left it.
        s.manager.ExecuteCommand(parsed, s.months, s.accounts, s.categories, s.project, s.settings, s.year, s.month,
                                 s.day, &s.calculator, &s.reports, nullptr, &s.shoping);
        QCOMPARE(ProjectDump::Tables(s.manager), tables);
        QCOMPARE(s.Memory(), memory);
        QCOMPARE(int(s.reports.size()), reports);
        // The session starts with this day shown, and none of the rows may move it, not even the
        // period commands.
        QCOMPARE(QString("%1-%2-%3").arg(s.year).arg(s.month).arg(s.day), QString("2010-6-15"));
        QVERIFY(!s.manager.InTransaction());
    }

    void commandsOfKindsNobodyWritesChangeNothing()
    {
        Session s;
        Open(s);
        RunSession(s);
        const QStringList tables = ProjectDump::Tables(s.manager);
        const QStringList memory = s.Memory();
        // The text is a valid delete of a line that the session did create. Replacing the kind
        // after parsing leaves the fields usable, so only the unknown kind can keep the line from
        // being deleted.
        for (int kind : {-1, 1402, 999, 2004}) {
            CUndoCommand command;
            command.Parse("dt 3;");
            command.m_nKind = kind;
            s.manager.ExecuteCommand(command, s.months, s.accounts, s.categories, s.project, s.settings, s.year,
                                     s.month, s.day, &s.calculator, &s.reports, nullptr, &s.shoping);
        }
        QCOMPARE(ProjectDump::Tables(s.manager), tables);
        QCOMPARE(s.Memory(), memory);
    }

    void listsTheCallerDoesNotGiveAreLeftAlone()
    {
        Session s;
        Open(s);
        RunSession(s);
        const QStringList tables = ProjectDump::Tables(s.manager);
        // Calculator, reports and shopping list are all passed as null here. The commands must
        // then leave the database alone as well, or the rows would no longer match lists the
        // caller still holds.
        for (const char* text : {"dh 1;", "sh 1::n;", "dr 1::My report;", "sg 3::Y;"}) {
            CUndoCommand command;
            command.Parse(text);
            s.manager.ExecuteCommand(command, s.months, s.accounts, s.categories, s.project, s.settings, s.year,
                                     s.month, s.day, nullptr, nullptr, nullptr, nullptr);
        }
        QCOMPARE(ProjectDump::Tables(s.manager), tables);
    }

    void aRecordThatFailsHalfWayIsRolledBackWhole()
    {
        Session s;
        Open(s);
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertAccount(s.NewAccount(1, "Cash", "USD"), s.accounts, s.project, u, r, true);
            s.Insert(u, r, 2010, 3, 10, 9, 0, 0, "One", 1, 1, -1, -1, 5);
        });
        s.Do([&](QString& u, QString& r) {
            s.manager.SetName(s.Transaction(1), "Two", u, r);
            s.manager.SetDayNote(s.Day(2010, 3, 10), "note", u, r);
        });
        const QStringList before = ProjectDump::Tables(s.manager);
        // The day had no note before, so undoing the note deletes its row, and the trigger makes
        // SQLite refuse exactly that.
        s.manager.GetDatabase().Execute(
            "create trigger refuse before delete on notes begin select raise(abort, 'refused'); end");
        // Undo runs the note command first, then the name.
        const QString undo = s.records[1].m_strUndo;
        QVERIFY(undo.startsWith("cn "));
        CUndoCommand work;
        // Moves the first command behind the second: "cn A;sn B;" becomes "sn B;cn A;". The name
        // is then already changed when the note is refused, so there is something to roll back. In
        // that order the failure happens half way and not at the start.
        const QString reversed = undo.mid(undo.indexOf(';') + 1) + undo.left(undo.indexOf(';') + 1);
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception,
                                 s.manager.ReplayCommands(reversed, work, s.months, s.accounts, s.categories, s.project,
                                                          s.settings, s.year, s.month, s.day, &s.calculator, nullptr,
                                                          nullptr, nullptr));
        QCOMPARE(ProjectDump::Tables(s.manager), before);
        QVERIFY(!s.manager.InTransaction());
        QVERIFY(sqlite3_get_autocommit(s.manager.GetDatabase().Handle()) != 0);
    }

    // A record of amounts and approvals of many lines (a group edit's) has
    // its rows written together: the rows, the lines and the balances come
    // out as the replay of each command alone gives them, with a line named
    // twice, approvals between the amounts and more lines than one
    // statement takes.
    void amountsAndApprovalsOfManyLinesReplayAsTheirCommandsOneByOne_data()
    {
        QTest::addColumn<int>("lines");
        // With approvals, every third line is also marked as checked just before its amount
        // changes, so the two kinds of command alternate in the text.
        QTest::addColumn<bool>("approvals");
        QTest::addColumn<bool>("twice");
        QTest::newRow("one line") << 1 << false << false;
        QTest::newRow("3 lines, one amount changed twice") << 3 << false << true;
        QTest::newRow("255 lines") << 255 << false << false;
        QTest::newRow("256 lines") << 256 << false << false;
        QTest::newRow("600 lines, approvals between") << 600 << true << false;
        QTest::newRow("300 lines, approvals, one amount twice") << 300 << true << true;
    }
    void amountsAndApprovalsOfManyLinesReplayAsTheirCommandsOneByOne()
    {
        QFETCH(int, lines);
        QFETCH(bool, approvals);
        QFETCH(bool, twice);
        Session batched;
        Session alone;
        // Both sessions go through the same steps and differ only in how the record is replayed
        // later.
        for (Session* p : {&batched, &alone}) {
            Session& s = *p;
            Open(s);
            s.Do([&](QString& u, QString& r) {
                s.manager.InsertAccount(s.NewAccount(1, "Cash", "USD"), s.accounts, s.project, u, r, true);
                s.manager.InsertAccount(s.NewAccount(2, "Card", "USD"), s.accounts, s.project, u, r, true);
            });
            s.Do([&](QString& u, QString& r) {
                // Days stop at 28, so the date exists in every month. For a transfer the target is
                // the other account: an even i goes from 1 to 2, an odd one from 2 to 1. With i =
                // 2 this is a transfer of 12 from account 1 to account 2 on 3 March.
                for (int i = 0; i < lines; ++i)
                    s.Insert(u, r, 2010, 1 + i % 12, 1 + i % 28, 9, 0, 0, QString("Line %1").arg(i), i % 3,
                             1 + i % 2, -1, i % 3 == 2 ? 2 - i % 2 : -1, 10.0 + i % 7);
            });
            // Amounts whole and not (stored apart), one of them the line's own.
            s.Do([&](QString& u, QString& r) {
                // The lines were inserted into an empty database, so line i has the id i + 1.
                // Every fourth line gets 20, the others 11.25 + i, which is 12.25 for i = 1.
                for (int i = 0; i < lines; ++i) {
                    CTransaction* pT = s.Transaction(i + 1);
                    if (approvals && i % 3 == 0)
                        s.manager.SetChecked(pT, true, u, r);
                    s.manager.SetAmount(i % 4 == 0 ? 20.0 : 11.25 + i, pT, s.Day(2010, 1 + i % 12, 1 + i % 28),
                                        &s.project, u, r);
                }
                // The first line goes from 10 to 20 and then to 33.5. Its undo therefore names the
                // line twice and has to end at 10, its redo at 33.5, so a batch that kept the
                // wrong one of the two amounts would be noticed.
                if (twice)
                    s.manager.SetAmount(33.5, s.Transaction(1), s.Day(2010, 1, 1), &s.project, u, r);
            });
        }
        QCOMPARE(batched.tables, alone.tables);
        // Undo comes first and the redo then starts from the state it left. Record 2 holds the
        // amounts, so the tables must match snapshot 2 after the undo and snapshot 3 after the
        // redo.
        for (const bool undo : {true, false}) {
            const QString& commands = undo ? batched.records[2].m_strUndo : batched.records[2].m_strRedo;
            CUndoCommand work;
            batched.Replay(commands, work);
            ReplayOneByOne(alone, commands, work);
            QCOMPARE(ProjectDump::Tables(batched.manager), ProjectDump::Tables(alone.manager));
            QCOMPARE(batched.Memory(), alone.Memory());
            QCOMPARE(Placed(batched), Placed(alone));
            QCOMPARE(Loaded(batched.manager), WithoutSeconds(batched.Memory()));
            QCOMPARE(ProjectDump::Tables(batched.manager), batched.tables[undo ? 2 : 3]);
        }
    }

    // A row the batch cannot write fails the replay, which is rolled back
    // whole: no row holds a part of the record.
    void aRefusedRowOfManyAmountsRollsBackTheWholeRecord()
    {
        Session s;
        Open(s);
        s.Do([&](QString& u, QString& r) {
            s.manager.InsertAccount(s.NewAccount(1, "Cash", "USD"), s.accounts, s.project, u, r, true);
            for (int i = 0; i < 40; ++i)
                s.Insert(u, r, 2010, 3, 1 + i % 28, 9, 0, 0, QString("Line %1").arg(i), 1, 1, -1, -1, 5.0);
        });
        s.Do([&](QString& u, QString& r) {
            // The new amounts run from 7.5 to 46.5. The line with id 33 has i = 32 and so gets
            // 39.5.
            for (int i = 0; i < 40; ++i)
                s.manager.SetAmount(7.5 + i, s.Transaction(i + 1), s.Day(2010, 3, 1 + i % 28), &s.project, u, r);
        });
        const QStringList before = ProjectDump::Tables(s.manager);
        // Refuses the update of a single row in the middle of the record, while the rows for the
        // other lines would be accepted.
        s.manager.GetDatabase().Execute("create trigger refuse before update of amount on transactions "
                                        "when new.id = 33 begin select raise(abort, 'refused'); end");
        CUndoCommand work;
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception,
                                 s.manager.ReplayCommands(s.records[1].m_strUndo, work, s.months, s.accounts,
                                                          s.categories, s.project, s.settings, s.year, s.month, s.day,
                                                          &s.calculator, nullptr, nullptr, nullptr));
        QCOMPARE(ProjectDump::Tables(s.manager), before);
        QVERIFY(!s.manager.InTransaction());
        // The next statement of the manager writes nothing kept by the
        // failed record.
        s.manager.GetDatabase().Execute("drop trigger refuse");
        QString u, r;
        s.manager.SetName(s.Transaction(1), "Renamed", u, r);
        QCOMPARE(Cell(s.manager, "select count(*) from transactions where amount = 5.0"), QString("0"));
        QCOMPARE(Cell(s.manager, "select amount from transactions where id = 33"), QString("39.5"));
    }

    void aPeriodCommandInsideAPlainTransactionKeepsOneOpen()
    {
        Session s;
        Open(s);
        s.Do([&](QString& u, QString& r) {
            s.manager.ChangeProjectSettings(s.months, s.project, CTime(2010, 1, 1, 0, 0, 0),
                                            CTime(2010, 3, 31, 0, 0, 0), u, r);
        });
        // Opened on the database directly and not through the manager's own RunInTransaction, so
        // the period command meets a transaction that the manager did not start.
        s.manager.GetDatabase().Execute("begin transaction");
        CUndoCommand command;
        // Only the first command of the undo text is used, the one that sets the period back to
        // the whole year.
        command.Parse(CUndoCommand::SplitCommands(s.records[0].m_strUndo).first());
        s.manager.ExecuteCommand(command, s.months, s.accounts, s.categories, s.project, s.settings, s.year, s.month,
                                 s.day, &s.calculator, nullptr, nullptr, nullptr);
        // Zero means that a transaction is open. The commit below depends on it, as SQLite raises
        // an error for a commit without one.
        QVERIFY(sqlite3_get_autocommit(s.manager.GetDatabase().Handle()) == 0);
        s.manager.GetDatabase().Execute("commit transaction");
        QCOMPARE(s.months.size(), size_t(12));
        QCOMPARE(Cell(s.manager, "select finishDate from projectSettings"), QString("20101231"));
    }
    // The undo and redo of period changes move every transaction twice; the
    // creates and deletes among them are replayed in place. The rows, the
    // days and the balances come out as the replay of each parsed command
    // gives them, and undoing both changes brings back the original rows.
    void periodChangesReplayAsTheirCommandsOneByOne()
    {
        // Both changes keep the commands of every move, as a change of lines
        // with seconds or parents keeps theirs.
        struct CEveryMoveRecorded
        {
            // The setting is shared by the whole program, so the destructor switches it off again
            // even when a failed comparison leaves the test early.
            CEveryMoveRecorded() { CPeriodMoveTexts::RecordEveryMove(true); }
            ~CEveryMoveRecorded() { CPeriodMoveTexts::RecordEveryMove(false); }
        } every;
        Session inPlace;
        Session oneByOne;
        for (Session* s : {&inPlace, &oneByOne}) {
            Open(*s);
            s->Do([&](QString& u, QString& r) {
                s->manager.InsertAccount(s->NewAccount(1, "Cash", "USD"), s->accounts, s->project, u, r, true);
                s->manager.AddProjectCurrency("EUR", s->settings.currencyItems, s->project, u, r);
                s->manager.InsertAccount(s->NewAccount(2, "Euro", "EUR"), s->accounts, s->project, u, r, true);
                s->manager.InsertCategory(s->NewCategory(1, "Food", CCategory::Expense), s->categories, u, r, true);
                // The names cover an empty text, the field separator, the command end, both kinds
                // of quotes and a line break.
                const QStringList names = {"", "a::b; c", "quote ' and \"", "line\nbreak", "Plain"};
                int n = 0;
                // Twelve months with three days of three lines each make 108 lines. On each day
                // the hours fall from 20 to 15 to 10, so lines are inserted latest first and their
                // order within a day is tested as well.
                for (int month = 1; month <= 12; ++month)
                    for (int day : {1, 14, 28})
                        for (int k = 0; k < 3; ++k, ++n) {
                            const int type = n % 3;
                            const int id = s->Insert(u, r, 2010, month, day, 20 - 5 * k, 7 * k, n % 60,
                                                     names[n % names.size()], type, 1 + n % 2, type == 1 ? 1 : -1,
                                                     type == 2 ? 2 - n % 2 : -1, 1.25 * n + 0.005);
                            // Every fifth line gets a parent id, on the object and in its row
                            // alike, since no recorded edit sets one. The period changes below
                            // have to carry it through their moves.
                            if (n % 5 == 0) {
                                s->Transaction(id)->SetParentId(n);
                                s->manager.GetDatabase().Execute("update transactions set parentId=?1 where id=?2",
                                                                 {QByteArray::number(n), QByteArray::number(id)});
                            }
                        }
            });
            // The first change widens the period by a year on both sides, the second narrows it to
            // March through October, so that lines of four months fall outside.
            s->Do([&](QString& u, QString& r) {
                s->manager.ChangeProjectSettings(s->months, s->project, CTime(2009, 1, 1, 0, 0, 0),
                                                 CTime(2011, 12, 31, 0, 0, 0), u, r);
            });
            s->Do([&](QString& u, QString& r) {
                s->manager.ChangeProjectSettings(s->months, s->project, CTime(2010, 3, 1, 0, 0, 0),
                                                 CTime(2010, 10, 31, 0, 0, 0), u, r);
            });
        }
        // The two sessions must have recorded the same text, or comparing their replays would mean
        // nothing. More than 100 creates show that the moves of the 108 lines really are in it.
        QCOMPARE(inPlace.records[2].m_strUndo, oneByOne.records[2].m_strUndo);
        QVERIFY(inPlace.records[2].m_strUndo.count("ct ") > 100);

        // Replays one record in both sessions, batched in one and command by command in the other,
        // and compares the results. A failing check returns only from this lambda, so the lines
        // after the call still run.
        const auto step = [&](bool undo, size_t index) {
            CUndoRecord& a = inPlace.records[index];
            CUndoRecord& b = oneByOne.records[index];
            if (undo) {
                inPlace.Undo(index);
                ReplayOneByOne(oneByOne, b.m_strUndo, b.m_undoCommand);
                // The in-place replay must also leave the work command as the single steps do,
                // holding the last command's text and fields.
                QCOMPARE(a.m_undoCommand.GetText(), b.m_undoCommand.GetText());
                QCOMPARE(a.m_undoCommand.GetFields(), b.m_undoCommand.GetFields());
            } else {
                inPlace.Redo(index);
                ReplayOneByOne(oneByOne, b.m_strRedo, b.m_redoCommand);
                QCOMPARE(a.m_redoCommand.GetText(), b.m_redoCommand.GetText());
            }
            QCOMPARE(ProjectDump::Tables(inPlace.manager), ProjectDump::Tables(oneByOne.manager));
            QCOMPARE(inPlace.Memory(), oneByOne.Memory());
            QCOMPARE(Placed(inPlace), Placed(oneByOne));
        };
        // The records come off in reverse order and are put back in their own. After both undos
        // the tables and the model must equal snapshot 1, taken before either period change.
        step(true, 2);
        QCOMPARE(ProjectDump::Tables(inPlace.manager), inPlace.tables[2]);
        step(true, 1);
        QCOMPARE(ProjectDump::Tables(inPlace.manager), inPlace.tables[1]);
        QCOMPARE(inPlace.Memory(), inPlace.memory[1]);
        step(false, 1);
        QCOMPARE(ProjectDump::Tables(inPlace.manager), inPlace.tables[2]);
        step(false, 2);
        QCOMPARE(ProjectDump::Tables(inPlace.manager), inPlace.tables[3]);
    }
};

// Creates an application object without a graphical interface, so the tests also run where there
// is no display.
QTEST_GUILESS_MAIN(tst_Replay)
#include "tst_Replay.moc"
