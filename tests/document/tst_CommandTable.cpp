// The main window's commands as the document answers them: every command
// number reaches its handler through the router; each dialog command takes
// its dialog's undo records oldest first, saves and redraws as far as the
// dialog's outcome allows; a dialog that could not be created changes
// nothing; Delete Transactions, the calculator and what the dialogs are
// handed.

#include "CommandTestTools.h"

#include "core/CUtilFuncs.h"
#include "document/CommandIds.h"
#include "model/CProject.h"

using namespace CommandTest;

// Makes a list of numbers usable as a data column; modalFlags below is one.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Reads an ISO date such as 2024-05-15; the time is midnight unless given. Text that is no date is
// not reported, so pass only valid dates.
CTime Date(const QString& text, int hour = 0, int minute = 0, int second = 0)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return CTime(date.year(), date.month(), date.day(), hour, minute, second);
}

// Two actions of a dialog, kept newest first as the dialogs keep them.
CUndoList DialogRecords()
{
    // Serves as the dialog's answer and as the expected undo list: taken oldest first and put in
    // front one by one, the records end in this same order.
    return {Record(QStringLiteral("newer")), Record(QStringLiteral("older"))};
}

// Inserts through the manager rather than by a command, so nothing reaches the document's undo
// list: both texts are dropped. It uses the first account, so there has to be one. A failed
// QVERIFY leaves only this helper; the calling case runs on.
void AddTransaction(CTovrinDoc& doc, CDay& day, const QString& name)
{
    const CSimpleDate& date = day.GetDate();
    QString undo, redo;
    QVERIFY(doc.m_manager.InsertTransaction(&day, CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 9, 0, 0), name,
                                            CTransaction::Expense, &doc.m_accounts.front(), nullptr, nullptr, 5.0,
                                            QString(), false, QString(), doc.m_pMonths.get(), -1, undo, redo,
                                            true) > 0);
}

int StoredTransactionsOn(CTovrinDoc& doc, int packed)
{
    const QString sql = QStringLiteral("select count(*) from transactions where startDate=%1").arg(packed);
    return CountRows(doc, sql.toUtf8().constData());
}

// Everything a command could change in the project: the tables, the
// period, the password, the notes, the stacks and the settings.
QStringList ProjectState(CTovrinDoc& doc)
{
    // The tables show what is stored; the rest is read from the objects in memory, so a change
    // made on one side only is seen too. The shown date and the pane flags are not part of the
    // state.
    QStringList state = DumpTables(doc);
    state << QString::number(doc.m_pProject->m_start.GetTime()) << QString::number(doc.m_pProject->m_finish.GetTime())
          << doc.m_pProject->m_strPassword << doc.m_pProject->m_strHint << doc.GetProjectPath();
    // Only days with a note are listed, each with its date, so a note that moved to another day
    // makes a difference.
    for (const CMonth& month : *doc.m_pMonths)
        for (const CDay& day : month.m_days)
            if (!day.m_strNote.isEmpty())
                state << QString::number(day.GetDate().GetPacked()) + day.m_strNote;
    // The bar keeps the stacks apart; without it an action moved from undo to redo could give the
    // same list.
    state << UndoTags(doc.m_undoList) << QStringLiteral("|") << UndoTags(doc.m_redoList);
    const CSettings& s = *doc.m_pSettings;
    for (const Json::Value& section : {s.GeneralToJson(), s.InternationalToJson(), s.NetworkToJson(), s.BackupToJson()})
        state << QString::fromStdString(section.toStyledString());
    return state;
}

} // namespace

// Every case sends a command through the fixture's router and then compares what it did to the
// document, the dialogs or the panes.
class tst_CommandTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void everyCommandReachesItsHandler_data();
    void everyCommandReachesItsHandler();
    void dialogOutcomesDecideWhatFollows_data();
    void dialogOutcomesDecideWhatFollows();
    void aDialogThatCannotBeCreatedChangesNothing_data();
    void aDialogThatCannotBeCreatedChangesNothing();
    void theNoteDialogThatCannotBeCreatedKeepsTheNote();
    void deleteTransactionsEmptiesTheDayUndoably_data();
    void deleteTransactionsEmptiesTheDayUndoably();
    void theCalculatorIsShownAgainWithoutTheModalFlag();
    void theChartStepFollowsThePeriodLength_data();
    void theChartStepFollowsThePeriodLength();
    void dialogsAreGivenTheirTitles_data();
    void dialogsAreGivenTheirTitles();
    void showTransactionsIsGivenTheShownDay();

private:
    // Names of test functions as plain text, which the compiler cannot check: a renamed slot has
    // to be renamed here as well.
    CFixtureHolder m_fixture{{"everyCommandReachesItsHandler", "dialogOutcomesDecideWhatFollows",
                              "aDialogThatCannotBeCreatedChangesNothing", "theChartStepFollowsThePeriodLength",
                              "dialogsAreGivenTheirTitles"}};
};

void tst_CommandTable::init()
{
    m_fixture.Init();
}

void tst_CommandTable::cleanup() {}

void tst_CommandTable::cleanupTestCase()
{
    m_fixture.Release();
}

void tst_CommandTable::everyCommandReachesItsHandler_data()
{
    // The shown date is 15 December 2024 in a project from November 2024 to
    // December 2025; the undo and redo stacks hold one action each; every
    // dialog answers as one that could not be created.
    QTest::addColumn<int>("id");
    // Events hold what the test log saw, then message boxes, then print requests, in that fixed
    // order, whatever order they came in. Stacks give the number of undo and redo records.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("stacks");

    const QString here = QStringLiteral("2024-12-15");
    const QString both = QStringLiteral("u1 r1");
    // A dialog row expects its one call and nothing more: no save, no move, both stacks untouched.
    auto dialog = [&](const char* name, int id, const char* event) {
        QTest::newRow(name) << id << QStringList{QString::fromLatin1(event)} << here << both;
    };
    auto move = [&](const char* name, int id, const char* position) {
        QTest::newRow(name) << id << QStringList() << QString::fromLatin1(position) << both;
    };
    auto other = [&](const char* name, int id, const QStringList& events, const char* stacks = "u1 r1") {
        QTest::newRow(name) << id << events << here << QString::fromLatin1(stacks);
    };

    // The numbers are written out instead of taken from CommandId, so a number changed there is
    // not silently followed here.
    dialog("Project Statistics", 32773, "RunProjectStatistics");
    dialog("Set Calendar Period", 32774, "RunCalendarPeriod");
    dialog("New Transaction", 32778, "RunNewTransaction");
    dialog("Show Transactions", 32779, "RunShowTransactions");
    dialog("pop-up New Transaction", 32780, "RunNewTransaction");
    dialog("pop-up Show Transactions", 32781, "RunShowTransactions");
    // Saves though the day has nothing to delete and the undo stack does not grow.
    other("Delete Transactions", 32782, {QStringLiteral("save")});
    other("Calculator", 32787, {QStringLiteral("ShowCalculator:Calculator")});
    dialog("Categories", 32790, "RunCategories");
    // No help file is shipped: the command says so.
    other("Help", 32802, {QStringLiteral("message")});
    move("next month", 32813, "2025-01-01");
    move("previous month", 32814, "2024-11-01");
    dialog("Accounts state", 32822, "RunAccountsState");
    // The menu's chart is asked for with 1, the pop-up's further down with 0; the two differ in
    // the period their titles name.
    dialog("Category Chart", 32828, "RunCategoryChart:1");
    dialog("Accounts", 32829, "RunAccounts");
    dialog("exchange rates", 32845, "RunExchangeRates");
    other("Web home", 32846, {QStringLiteral("open:https://www.corvane.com/tovrin/")});
    dialog("language menu New Transaction", 32847, "RunNewTransaction");
    dialog("Reports", 32854, "RunReports");
    // Nothing is due: the check says so.
    other("Verify Transactions", 32860, {QStringLiteral("message")});
    dialog("Check for Updates", 32864, "RunSoftwareUpdate");
    dialog("pop-up Category Chart", 32868, "RunCategoryChart:0");
    dialog("Options", 32870, "RunOptions");
    dialog("Support", 32871, "RunSupport");
    // Taken by the document like the rest, but with no effect this case can see.
    other("does nothing", 32872, {});
    dialog("Currency List", 32873, "RunExchangeRates");
    other("No Password", 32875, {QStringLiteral("save")});
    dialog("Set Password", 32876, "RunSetPassword");
    // The one dialog command here that saves although its dialog was not created.
    other("Note", 32877, {QStringLiteral("RunNotes"), QStringLiteral("save")});
    dialog("Search", 32884, "RunSearch");
    move("first day of month", 32890, "2024-12-01");
    move("project start month", 32891, "2024-11-01");
    move("last day of month", 32892, "2024-12-31");
    move("project end month", 32893, "2025-12-31");
    dialog("Export", 32899, "RunExport");
    dialog("Import", 32900, "RunImport");
    move("previous week", 32941, "2024-12-08");
    move("next week", 32942, "2024-12-22");
    move("next day", 32944, "2024-12-16");
    move("previous day", 32945, "2024-12-14");
    dialog("Restore", 32963, "RunRestoreBackup");
    dialog("Reminders", 32964, "RunReminders");
    dialog("Rename", 32965, "RunRenameProject");
    // The one action on the undo list moves over: u1 r1 becomes u0 r2. Redo does the reverse.
    other("Undo", 32968, {QStringLiteral("save")}, "u0 r2");
    other("Redo", 32969, {QStringLiteral("save")}, "u2 r0");
    dialog("Shopping List", 33000, "RunShoppingList");
    other("Save", 33023, {QStringLiteral("save")});
    other("Web Twitter", 33024, {QStringLiteral("open:https://twitter.com/corvanetovrin")});
    other("Web Facebook", 33025, {QStringLiteral("open:https://www.facebook.com/corvanetovrin")});
    dialog("File New", 57600, "RunNewProject");
    dialog("File Open", 57601, "RunOpenFileDialog");
    other("Print", 57607, {QStringLiteral("print:1")});
    other("Print Preview", 57609, {QStringLiteral("print:2")});
}

void tst_CommandTable::everyCommandReachesItsHandler()
{
    QFETCH(int, id);
    QFETCH(QStringList, events);
    QFETCH(QString, position);
    QFETCH(QString, stacks);
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;

    // Two note changes of a day far off, the second one undone.
    CDay* pFar = doc.GetDay(2025, 3, 3);
    QVERIFY(pFar);
    QString undo, redo;
    // Empties the note first, so that the records made below start from the same state in every
    // row. The texts of this step are dropped.
    doc.m_manager.SetDayNote(pFar, QString(), undo, redo);
    for (const char* note : {"first", "second"}) {
        CUndoRecord record;
        doc.m_manager.SetDayNote(pFar, QString::fromLatin1(note), record.m_strUndo, record.m_strRedo);
        QVERIFY(doc.AddUndoRecord(record));
    }
    // Two records, one of them undone, give the u1 r1 the table starts from.
    doc.Undo();
    // Undo saves too; that save has to be over before the log is cleared, or it would count as the
    // command's.
    QVERIFY(SettleSaves(doc));
    doc.m_nYear = 2024;
    doc.m_nMonth = 12;
    doc.m_nDay = 15;
    fix.log.events.clear();
    fix.view.updates.clear();

    QCOMPARE(fix.router.FindHandler(id), static_cast<CCommandTarget*>(&doc));
    QVERIFY(fix.router.Route(id));

    QStringList seen = fix.log.events;
    for (int n = 0; n < fix.env->messages.shown.size(); ++n)
        seen << QStringLiteral("message");
    for (const CSeenUpdate& update : fix.view.updates)
        if (update.nPrintMode != 0)
            seen << QStringLiteral("print:%1").arg(update.nPrintMode);
    events.replaceInStrings(QStringLiteral("<install>"), fix.env->install);
    QCOMPARE(seen, events);
    QCOMPARE(fix.Position(), position);
    QCOMPARE(QStringLiteral("u%1 r%2").arg(doc.m_undoList.size()).arg(doc.m_redoList.size()), stacks);
    // Whether or not the command set the flag, it must be down again afterwards.
    QCOMPARE(doc.m_bModalOpen, quint8(0));
}

void tst_CommandTable::dialogOutcomesDecideWhatFollows_data()
{
    // Before each command the panes' flags are "10000:3:0", a state no
    // command makes: a command that redraws "as is" shows it again. The
    // dialogs answer with two undo records, newest first; "taken" means
    // they are on the undo list oldest first, that is newest first again.
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("modalResult");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("secondFlag");
    QTest::addColumn<QList<int>>("modalFlags");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("updates");

    // No update at all, which differs from asIs: one update with the flags as they stood before
    // the command.
    const QStringList none;
    const QStringList asIs{QStringLiteral("10000:3:0")};
    const QStringList all{QStringLiteral("11111:0:0")};
    const QStringList accounts{QStringLiteral("11111:1:1")};
    const QStringList options{QStringLiteral("11111:4:0"), QStringLiteral("11111:5:0")};
    // One entry for each dialog run, holding the document's modal flag while that dialog was open.
    const QList<int> flagged{1};
    const QList<int> unflagged{0};

    // clang-format off
    QTest::newRow("statistics") << 32773 << IDOK << true << false << flagged << 0 << false << none;
    // Changed means one save, the records taken and all panes redrawn. The second flag in the next
    // row alters none of that, and the unchanged row after it still redraws but neither saves nor
    // takes records.
    QTest::newRow("show transactions changed") << 32779 << IDOK << true << false << flagged << 1 << true << all;
    QTest::newRow("show transactions and categories changed") << 32779 << IDOK << true << true << flagged << 1 << true << all;
    QTest::newRow("show transactions unchanged") << 32779 << IDCANCEL << false << false << flagged << 0 << false << all;
    QTest::newRow("pop-up show transactions changed") << 32781 << IDOK << true << false << flagged << 1 << true << all;
    // Categories redraw with the flags as they stand, changed or not.
    QTest::newRow("categories changed") << 32790 << IDOK << true << false << flagged << 1 << true << asIs;
    QTest::newRow("categories unchanged") << 32790 << IDCANCEL << false << false << flagged << 0 << false << asIs;
    // The second flag stands for the Manager choice here. It leads on to a second dialog: two flag
    // entries and two saves, yet the undo list holds the two records only once.
    QTest::newRow("accounts state, Manager, accounts changed") << 32822 << IDOK << true << true << QList<int>{1, 1} << 2 << true << accounts;
    // OK alone does nothing, even with a change reported; and in the next row Cancel outweighs the
    // Manager flag.
    QTest::newRow("accounts state OK without Manager") << 32822 << IDOK << true << false << flagged << 0 << false << none;
    QTest::newRow("accounts state Cancel") << 32822 << IDCANCEL << true << true << flagged << 0 << false << none;
    QTest::newRow("accounts changed") << 32829 << IDOK << true << false << flagged << 1 << true << accounts;
    QTest::newRow("accounts unchanged") << 32829 << IDCANCEL << false << false << flagged << 0 << false << accounts;
    QTest::newRow("category chart") << 32828 << IDOK << true << false << flagged << 0 << false << asIs;
    QTest::newRow("pop-up category chart") << 32868 << IDOK << true << false << flagged << 0 << false << asIs;
    // The same dialog as the currency list in the next row, but this command leaves the modal flag
    // down and ignores the reported change.
    QTest::newRow("exchange rates changed") << 32845 << IDOK << true << false << unflagged << 0 << false << none;
    QTest::newRow("currency list changed") << 32873 << IDOK << true << false << flagged << 1 << true << all;
    QTest::newRow("currency list unchanged") << 32873 << IDCANCEL << false << false << flagged << 0 << false << all;
    // Reports with a change are saved, but the records are not taken and no pane is redrawn.
    QTest::newRow("reports changed") << 32854 << IDOK << true << false << flagged << 1 << false << none;
    QTest::newRow("reports unchanged") << 32854 << IDCANCEL << false << false << flagged << 0 << false << none;
    QTest::newRow("search changed") << 32884 << IDOK << true << false << flagged << 1 << true << all;
    QTest::newRow("search unchanged") << 32884 << IDCANCEL << false << false << flagged << 0 << false << all;
    // An import is saved and redrawn, but its records stay off the undo list and the redo list is
    // kept.
    QTest::newRow("import imported") << 32900 << IDOK << true << false << flagged << 1 << false << accounts;
    QTest::newRow("import imported nothing") << 32900 << IDCANCEL << false << false << flagged << 0 << false << accounts;
    QTest::newRow("export") << 32899 << IDOK << true << false << unflagged << 0 << false << none;
    QTest::newRow("support") << 32871 << IDOK << true << false << unflagged << 0 << false << none;
    QTest::newRow("reminders") << 32964 << IDOK << true << false << unflagged << 0 << false << none;
    QTest::newRow("shopping list changed") << 33000 << IDOK << true << false << unflagged << 1 << false << none;
    QTest::newRow("shopping list and categories changed") << 33000 << IDOK << true << true << unflagged << 1 << false << none;
    QTest::newRow("shopping list unchanged") << 33000 << IDCANCEL << false << false << unflagged << 0 << false << none;
    // Both ways of closing give the same two updates and no save.
    QTest::newRow("options OK") << 32870 << IDOK << false << false << flagged << 0 << false << options;
    QTest::newRow("options Cancel") << 32870 << IDCANCEL << false << false << flagged << 0 << false << options;
    QTest::newRow("check for updates, nothing ready") << 32864 << IDOK << false << false << flagged << 0 << false << none;
    // clang-format on
}

void tst_CommandTable::dialogOutcomesDecideWhatFollows()
{
    QFETCH(int, id);
    QFETCH(int, modalResult);
    QFETCH(bool, changed);
    QFETCH(bool, secondFlag);
    QFETCH(QList<int>, modalFlags);
    QFETCH(int, saves);
    QFETCH(bool, taken);
    QFETCH(QStringList, updates);
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;
    // Every dialog opened in this row gives this same answer, a second one included.
    fix.dialogs->answer = CAnswer{modalResult, changed, secondFlag, DialogRecords()};
    // What the redo list held is gone once records are taken.
    doc.m_redoList.push_front(Record(QStringLiteral("redo before")));

    QVERIFY(fix.router.Route(id));

    QCOMPARE(fix.log.modalFlags, modalFlags);
    QCOMPARE(fix.doc->savedPaths.size(), saves);
    QCOMPARE(UndoTags(doc.m_undoList), taken ? UndoTags(DialogRecords()) : QStringList());
    // Taking records empties the redo list; otherwise the one put there above must still be there.
    QCOMPARE(doc.m_redoList.size(), size_t(taken ? 0 : 1));
    QCOMPARE(CompactUpdates(fix.view), updates);
    QCOMPARE(doc.m_bModalOpen, quint8(0));
    // Waits for saves still under way, so none runs on into the next row.
    QVERIFY(SettleSaves(doc));
}

void tst_CommandTable::aDialogThatCannotBeCreatedChangesNothing_data()
{
    // The Note command, 32877, belongs here too: it does save, but ProjectState does not see that.
    // The case after this one covers its save.
    QTest::addColumn<int>("id");
    for (int id :
         {32773, 32774, 32778, 32779, 32780, 32781, 32790, 32822, 32828, 32829, 32845, 32847, 32854, 32864, 32868,
          32870, 32871, 32873, 32876, 32877, 32884, 32899, 32900, 32963, 32964, 32965, 33000, 57600, 57601})
        QTest::newRow(QByteArray::number(id).constData()) << id;
}

void tst_CommandTable::aDialogThatCannotBeCreatedChangesNothing()
{
    QFETCH(int, id);
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;
    // The program's own factory, as long as no dialog exists.
    CDialogFactory notCreated;
    // Takes the place of the answering dialogs, so each dialog call ends as if the dialog could
    // not be made.
    CDialogFactory::Register(&notCreated);
    CUndoRecord record;
    // Gives the project a note, an undo record, a password and a hint, so there is something a
    // command could wrongly drop.
    doc.m_manager.SetDayNote(doc.GetCurrentDay(), QStringLiteral("pay the rent"), record.m_strUndo, record.m_strRedo);
    doc.AddUndoRecord(record);
    doc.m_pProject->m_strPassword = CTovrinDoc::DigestOfTypedPassword(QStringLiteral("s3cret"));
    doc.m_pProject->m_strHint = QStringLiteral("the usual");
    // Taken after the set-up and before the command, so the set-up itself is no difference.
    const QStringList before = ProjectState(doc);

    QVERIFY(fix.router.Route(id));

    QCOMPARE(ProjectState(doc), before);
    QCOMPARE(doc.m_bModalOpen, quint8(0));
    QVERIFY(fix.env->messages.shown.isEmpty());
    QVERIFY(SettleSaves(doc));
}

void tst_CommandTable::theNoteDialogThatCannotBeCreatedKeepsTheNote()
{
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;
    CDialogFactory notCreated;
    CDialogFactory::Register(&notCreated);
    CDay* pDay = doc.GetCurrentDay();
    QVERIFY(pDay);
    QString undo, redo;
    // Set without adding an undo record, so the empty undo list checked below shows that the
    // command added none.
    doc.m_manager.SetDayNote(pDay, QStringLiteral("call the bank"), undo, redo);

    QVERIFY(fix.router.Route(CommandId::Note));

    QCOMPARE(pDay->m_strNote, QStringLiteral("call the bank"));
    QCOMPARE(Column(doc, "select content from notes"), QStringList{QStringLiteral("call the bank")});
    QVERIFY(doc.m_undoList.empty());
    // The note command saves and redraws whatever the dialog did.
    QCOMPARE(doc.savedPaths.size(), 1);
    QCOMPARE(CompactUpdates(fix.view), QStringList{QStringLiteral("10000:3:0")});
    QVERIFY(SettleSaves(doc));
}

void tst_CommandTable::deleteTransactionsEmptiesTheDayUndoably_data()
{
    QTest::addColumn<int>("count");
    // Beside this row stands an empty day, because the command still saves and redraws for it but
    // must add no undo record.
    QTest::newRow("a day with two transactions") << 2;
    QTest::newRow("a day without transactions") << 0;
}

void tst_CommandTable::deleteTransactionsEmptiesTheDayUndoably()
{
    QFETCH(int, count);
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;
    CDay* pDay = doc.GetCurrentDay();
    QVERIFY(pDay);
    const int packed = pDay->GetDate().GetPacked();
    for (int n = 0; n < count; ++n)
        AddTransaction(doc, *pDay, QStringLiteral("rent %1").arg(n));
    // Another day keeps its transaction.
    AddTransaction(doc, *doc.GetDay(2024, 11, 20), QStringLiteral("kept"));
    // Resets after the set-up, because the saves and updates counted below must be the command's
    // alone.
    fix.Reset();

    QVERIFY(fix.router.Route(CommandId::DeleteTransactions));

    QVERIFY(pDay->m_transactions.empty());
    QCOMPARE(StoredTransactionsOn(doc, packed), 0);
    // The one row left is the transaction of 20 November.
    QCOMPARE(CountRows(doc, "select count(*) from transactions"), 1);
    // However many transactions go, they make one record: with two deleted, one Undo below brings
    // both back.
    QCOMPARE(doc.m_undoList.size(), size_t(count > 0 ? 1 : 0));
    QCOMPARE(doc.savedPaths.size(), 1);
    // Every pane is redrawn after the recalculation, so the day summary and
    // the accounts panel show the emptied day's figures at once.
    QCOMPARE(CompactUpdates(fix.view), QStringList{QStringLiteral("11111:0:0")});
    QCOMPARE(fix.log.modalFlags, QList<int>());

    if (count > 0) {
        QVERIFY(fix.router.Route(CommandId::Undo));
        QCOMPARE(int(doc.GetCurrentDay()->m_transactions.size()), count);
        QCOMPARE(StoredTransactionsOn(doc, packed), count);
    }
    QVERIFY(SettleSaves(doc));
}

void tst_CommandTable::theCalculatorIsShownAgainWithoutTheModalFlag()
{
    CCommandFixture& fix = *m_fixture;
    // A command that does not set the flag does not clear it either.
    fix.doc->m_bModalOpen = 1;
    // The flag starts at 1, because with 0 a command that cleared it would go unnoticed.
    QVERIFY(fix.router.Route(CommandId::Calculator));
    QVERIFY(fix.router.Route(CommandId::Calculator));
    QCOMPARE(fix.log.events,
             (QStringList{QStringLiteral("ShowCalculator:Calculator"), QStringLiteral("ShowCalculator:Calculator")}));
    QCOMPARE(fix.doc->m_bModalOpen, quint8(1));
    QVERIFY(fix.doc->savedPaths.isEmpty());
}

void tst_CommandTable::theChartStepFollowsThePeriodLength_data()
{
    // Whole days between the start (00:00:00) and the finish (23:59:59 of
    // its day), divided by 500 and rounded up.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<int>("step");
    // clang-format off
    QTest::newRow("364 days") << "2023-01-01" << "2023-12-31" << 1;
    // 365 days to 1 January 2024, 121 more to 1 May and 14 to the 15th make 500; the last 23:59:59
    // add no whole day. 500 / 500 = 1.
    QTest::newRow("500 days") << "2023-01-01" << "2024-05-15" << 1;
    // One day over raises the step: 501 / 500 = 1.002 gives 2, as 1001 / 500 = 2.002 gives 3
    // further down.
    QTest::newRow("501 days") << "2023-01-01" << "2024-05-16" << 2;
    QTest::newRow("1000 days") << "2023-01-01" << "2025-09-27" << 2;
    QTest::newRow("1001 days") << "2023-01-01" << "2025-09-28" << 3;
    // 0 days would round to 0, so the step has a lower limit of 1.
    QTest::newRow("the same day") << "2023-01-01" << "2023-01-01" << 1;
    // clang-format on
}

void tst_CommandTable::theChartStepFollowsThePeriodLength()
{
    QFETCH(QString, start);
    QFETCH(QString, finish);
    QFETCH(int, step);
    CCommandFixture& fix = *m_fixture;
    fix.doc->m_pProject->m_start = Date(start);
    fix.doc->m_pProject->m_finish = Date(finish, 23, 59, 59);

    QVERIFY(fix.router.Route(CommandId::ProjectStatistics));

    QCOMPARE(fix.dialogs->nChartStep, step);
}

void tst_CommandTable::dialogsAreGivenTheirTitles_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("dateText");
    // Dates written as the toolbox formats them: long L(...) and short S(...).
    // clang-format off
    QTest::newRow("accounts state") << 32822 << "Accounts: L(2024-12-15)" << "";
    QTest::newRow("accounts") << 32829 << "Accounts" << "";
    // From the project start to the shown day, both short in the title; the pop-up's title in the
    // next row has the shown day alone, written long.
    QTest::newRow("category chart") << 32828 << "Category Chart: S(2024-11-01) - S(2024-12-15)" << "S(2024-12-15)";
    QTest::newRow("pop-up category chart") << 32868 << "Category Chart: L(2024-12-15)" << "S(2024-12-15)";
    // clang-format on
}

void tst_CommandTable::dialogsAreGivenTheirTitles()
{
    QFETCH(int, id);
    QFETCH(QString, title);
    QFETCH(QString, dateText);
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;
    doc.m_nYear = 2024;
    doc.m_nMonth = 12;
    doc.m_nDay = 15;
    const CUtilFuncs& util = *doc.m_pUtilFuncs;
    // Turns the marks into real text: L(2024-12-15) becomes FormatLongDate(12, 15, 2024). The
    // expected titles thus follow the toolbox's date format instead of fixing one.
    auto expand = [&](QString text) {
        // Pairs of day and month. Only these two dates are replaced, so a new row with another
        // date needs its pair here, or the mark stays in the expected title.
        for (const auto& [day, month] : {std::pair{15, 12}, std::pair{1, 11}}) {
            const QString iso = QString::asprintf("2024-%02d-%02d", month, day);
            text.replace(QStringLiteral("L(") + iso + u')', util.FormatLongDate(month, day, 2024));
            text.replace(QStringLiteral("S(") + iso + u')', util.FormatShortDate(month, day, 2024));
        }
        return text;
    };

    QVERIFY(fix.router.Route(id));

    QCOMPARE(fix.dialogs->strTitle, expand(title));
    QCOMPARE(fix.dialogs->strDateText, expand(dateText));
    // No row names an account, so the dialog must get an empty name.
    QCOMPARE(fix.dialogs->strAccountName, QString());
}

void tst_CommandTable::showTransactionsIsGivenTheShownDay()
{
    CCommandFixture& fix = *m_fixture;
    // Only the day is set; year and month come from the fixture, which starts in November 2024, as
    // the expected day shows.
    fix.doc->m_nDay = 20;
    QVERIFY(fix.router.Route(CommandId::ShowTransactionsPopup));
    // Compares addresses: the dialog must get the project's own day record, not a copy.
    QCOMPARE(fix.dialogs->pShownDay, fix.doc->GetDay(2024, 11, 20));
}

QTEST_GUILESS_MAIN(tst_CommandTable)
#include "tst_CommandTable.moc"
