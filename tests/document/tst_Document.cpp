// The document's state and lifecycle: construction, the title and project
// path, the view-update flags, emptying and rebuilding its lists, the guard
// around its commands, and a whole headless life from construction to
// destruction.

#include "DocumentTestTools.h"

#include "core/CLanguage.h"
#include "document/CommandIds.h"
#include "model/CProject.h"
#include "model/SQLite3Exception.h"

using namespace DocumentTest;

// The tests create the environment before the document, so it is destroyed after it. The document
// works on the environment's settings themselves and not on a copy: a reset, for instance, empties
// the currency list there.
class tst_Document : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void theSettingsLanguageIsSwitchedTo_data();
    void theSettingsLanguageIsSwitchedTo();
    void theTitleIsAlwaysTheProjectName();
    void theProjectIsNamedAfterItsFile_data();
    void theProjectIsNamedAfterItsFile();
    void setAllKeepsTheAccountsChangedValueAndClearDoesNot();
    void theAccountFilterFollowsTheAccounts();
    void theBaseCurrencyIsMarkedInTheSettingsList();
    void resettingEmptiesTheProjectAndBothStacks();
    void destroyingTheDocumentLeavesTheShippedStoreAsItWas();
    void aMissingShippedStoreIsNotCreated();
    void theDocumentAnswersItsCommands();
    void commandDoesNothingChangesNothing();
    void aDatabaseFailureInACommandIsReportedAndRolledBack();
    void aDatabaseFailureEndsADialogsOwnTransaction();
    void aDatabaseFailureOutsideABatchIsReported();
    void aWholeLifeLeavesNothingBehind();
};

void tst_Document::cleanup()
{
    // The language object is global, so a language set by one test would otherwise last into the
    // next.
    g_language.SetEnglish();
}

void tst_Document::theSettingsLanguageIsSwitchedTo_data()
{
    QTest::addColumn<QString>("code");
    // The switches the user interface is expected to record, by number. An empty list means that
    // no switch was asked for, which differs from a switch to English, recorded as 0.
    QTest::addColumn<QList<int>>("switches");
    QTest::newRow("en") << "en" << QList<int>{0};
    QTest::newRow("de") << "de" << QList<int>{1};
    QTest::newRow("pt-br") << "pt-br" << QList<int>{2};
    QTest::newRow("es") << "es" << QList<int>{3};
    QTest::newRow("ru") << "ru" << QList<int>{4};
    QTest::newRow("fr leaves the language") << "fr" << QList<int>{};
    // Codes are compared with case, so EN matches nothing and is treated like an unknown language.
    QTest::newRow("codes are exact") << "EN" << QList<int>{};
    QTest::newRow("pt is not pt-br") << "pt" << QList<int>{};
    QTest::newRow("empty") << "" << QList<int>{};
}

void tst_Document::theSettingsLanguageIsSwitchedTo()
{
    QFETCH(QString, code);
    QFETCH(QList<int>, switches);
    CEnvironment env;
    // Has to be set before the document is built, because the constructor does the switching and
    // no later call is made.
    env.settings.language = code;
    CTovrinDoc doc(env.settings);
    QCOMPARE(env.ui.languages, switches);
}

void tst_Document::theTitleIsAlwaysTheProjectName()
{
    CEnvironment env;
    CTovrinDoc doc(env.settings);
    doc.m_pProject->m_strName = QStringLiteral("Budget");
    // The argument is ignored: the title is taken from the project's name, whether the text passed
    // in is different or empty.
    doc.SetTitle(QStringLiteral("Something else"));
    QCOMPARE(doc.GetTitle(), QStringLiteral("Budget"));
    doc.SetTitle(QString());
    QCOMPARE(doc.GetTitle(), QStringLiteral("Budget"));
}

void tst_Document::theProjectIsNamedAfterItsFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("Home") << "/home/user/Plans/Home.tovrin"
                          << "Home";
    QTest::newRow("blanks") << "/home/user/Plans/My Plan 2.tovrin"
                            << "My Plan 2";
    QTest::newRow("no extension") << "/home/user/Plans/Archive"
                                  << "Archive";
    // Only the program's own extension is cut off. Any other one stays part of the name, so
    // Home.backup is not shortened to Home.
    QTest::newRow("another extension") << "/home/user/Plans/Home.backup"
                                       << "Home.backup";
}

void tst_Document::theProjectIsNamedAfterItsFile()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    CEnvironment env;
    CTovrinDoc doc(env.settings);
    // One call sets the path, the project's name and the title, which are checked one by one
    // below.
    doc.SetProjectPath(path);
    QCOMPARE(doc.GetProjectPath(), path);
    QCOMPARE(doc.m_pProject->m_strName, name);
    QCOMPARE(doc.GetTitle(), name);
}

void tst_Document::setAllKeepsTheAccountsChangedValueAndClearDoesNot()
{
    CUpdateViews flags;
    // Both values start away from zero, so it shows which of them SetAll keeps: the accounts value
    // stays 1, while the hint goes back to 0.
    flags.m_nAccountsChanged = 1;
    flags.m_nHint = CUpdateViews::HintOptionsChanged;
    flags.SetAll();
    QCOMPARE(flags.m_nAccountsChanged, qint16(1));
    QCOMPARE(flags.m_nHint, qint16(0));
    for (quint8 flag : {flags.m_bMainView, flags.m_bCalendarView, flags.m_bPanelAccounts, flags.m_bPanelTopView,
                        flags.m_bSummaryView})
        QCOMPARE(flag, quint8(1));

    // Set again because SetAll has already cleared the hint; Clear must bring it to 0 along with
    // the accounts value and the five view flags.
    flags.m_nHint = CUpdateViews::HintDayChanged;
    flags.Clear();
    QCOMPARE(flags.m_nAccountsChanged, qint16(0));
    QCOMPARE(flags.m_nHint, qint16(0));
    for (quint8 flag : {flags.m_bMainView, flags.m_bCalendarView, flags.m_bPanelAccounts, flags.m_bPanelTopView,
                        flags.m_bSummaryView})
        QCOMPARE(flag, quint8(0));
}

void tst_Document::theAccountFilterFollowsTheAccounts()
{
    CEnvironment env;
    CTovrinDoc doc(env.settings);
    // Before a database exists there are no accounts, and the rebuild must give an empty filter.
    doc.RebuildAccountFilter();
    QVERIFY(doc.m_accountFilter.empty());

    doc.CreateWorkingDatabase();
    // One hidden account among two, so a filter that marked all its entries alike would fail.
    doc.m_accounts.back().m_bShown = false;
    doc.RebuildAccountFilter();
    QCOMPARE(doc.m_accountFilter.size(), size_t(2));
    auto account = doc.m_accounts.begin();
    for (const CAccountFilterEntry& entry : doc.m_accountFilter) {
        // An entry points at the account in the document's own list, not at a copy, and the order
        // is the same. A filter kept after an account is removed would hold a dangling pointer,
        // which is why it has to be rebuilt.
        QCOMPARE(entry.m_pAccount, &*account);
        QCOMPARE(entry.m_bShown, account->m_bShown);
        ++account;
    }
    QVERIFY(doc.m_accountFilter.front().m_bShown);
    QVERIFY(!doc.m_accountFilter.back().m_bShown);
}

void tst_Document::theBaseCurrencyIsMarkedInTheSettingsList()
{
    CEnvironment env;
    CTovrinDoc doc(env.settings);
    doc.CreateWorkingDatabase();
    CCurrencyItem dollar = *env.settings.FindCurrencyItem(QStringLiteral("USD"));
    // The dollar is put among the project's currencies first, so that the base pointer checked
    // below has an entry to refer to.
    doc.m_pProject->m_currencies.push_back(dollar);

    doc.SetBaseCurrency(QStringLiteral("USD"));
    // Exactly the USD item may carry the mark: setting a new base also has to clear the mark of
    // the former one.
    for (const CCurrencyItem& item : env.settings.currencyItems)
        QCOMPARE(item.isBase, item.codeStr == QLatin1String("USD"));
    QVERIFY(doc.m_pProject->m_pBase);
    QCOMPARE(doc.m_pProject->m_pBase->code, 144);
}

void tst_Document::resettingEmptiesTheProjectAndBothStacks()
{
    CEnvironment env;
    CTovrinDoc doc(env.settings);
    doc.CreateWorkingDatabase();
    doc.RebuildAccountFilter();
    CUndoRecord record;
    // Adds a real account so that the record gets undo and redo texts that can be replayed, which
    // the Undo below needs.
    doc.m_manager.AddAccount(QStringLiteral("Savings"), QString(), CAccount::Saving, QStringLiteral("EUR"), QString(),
                             QString(), doc.m_accounts, doc.m_pProject->m_currencies, *doc.m_pProject, record.m_strUndo,
                             record.m_strRedo, true);
    QVERIFY(doc.AddUndoRecord(record));
    doc.Undo();
    QVERIFY(doc.AddUndoRecord(record));
    // Pushed in directly, so the redo list holds a record when the reset comes, whatever the calls
    // above left in it.
    doc.m_redoList.push_back(record);
    // Empty entries are enough here: the lists only have to be non-empty, or the checks after the
    // reset would prove nothing.
    doc.m_reminders.emplace_back();
    doc.m_calculator.m_newOverruns.emplace_back();
    doc.m_calculator.m_acknowledgedOverruns.emplace_back();

    doc.ResetDocumentData();
    QVERIFY(doc.m_accountFilter.empty());
    // This list belongs to the settings and not to the document, yet the reset empties it as well.
    QVERIFY(env.settings.currencyItems.empty());
    QVERIFY(doc.m_accounts.empty());
    QVERIFY(doc.m_categories.empty());
    // The month list is emptied but not released; the pointer must still be valid after a reset.
    QVERIFY(doc.m_pMonths->empty());
    QVERIFY(doc.m_reports.empty());
    QVERIFY(doc.m_calculator.m_newOverruns.empty());
    QVERIFY(doc.m_calculator.m_acknowledgedOverruns.empty());
    QVERIFY(doc.m_reminders.empty());
    QVERIFY(doc.m_shopingList.empty());
    QVERIFY(doc.m_undoList.empty());
    QVERIFY(doc.m_redoList.empty());
    QCOMPARE(doc.GetTitle(), doc.m_pProject->m_strName);

    // With both stacks empty, Undo and Redo do nothing.
    const int accountsBefore = CountRows(doc, "select count(*) from accounts");
    doc.Undo();
    doc.Redo();
    QCOMPARE(CountRows(doc, "select count(*) from accounts"), accountsBefore);
}

void tst_Document::destroyingTheDocumentLeavesTheShippedStoreAsItWas()
{
    CEnvironment env;
    {
        CTovrinDoc doc(env.settings);
        // The constructor already opens the shipped store, before any working database has been
        // made.
        QVERIFY(doc.m_rateManager.IsOpen());
        QCOMPARE(doc.m_rateManager.GetPath(), env.shippedStore);
    }
    QVERIFY(QFile::exists(env.shippedStore));
    // Comparing digests catches any write to the file, even one that leaves its size unchanged.
    QCOMPARE(FileDigest(env.shippedStore), env.shippedDigest);
    QCOMPARE(FileDigest(CEnvironment::BuiltRateStore()), env.builtDigest);
}

void tst_Document::aMissingShippedStoreIsNotCreated()
{
    CEnvironment env;
    // Removed before the document is built, since the constructor is what opens the store.
    QVERIFY(QFile::remove(env.shippedStore));
    {
        CTovrinDoc doc(env.settings);
        // SQLite by default creates a missing file when it opens one. The store must stay closed
        // instead, and no empty file may be left in its place.
        QVERIFY(!doc.m_rateManager.IsOpen());
    }
    QVERIFY(!QFile::exists(env.shippedStore));
}

void tst_Document::theDocumentAnswersItsCommands()
{
    CEnvironment env;
    CTovrinDoc doc(env.settings);
    const std::vector<int> ids = doc.GetCommandIds();
    for (int id : {CommandId::NextMonth, CommandId::PreviousMonth, CommandId::FilePrint, CommandId::FilePrintPreview,
                   CommandId::FirstDayOfMonth, CommandId::ProjectStartMonth, CommandId::LastDayOfMonth,
                   CommandId::ProjectEndMonth, CommandId::PreviousWeek, CommandId::NextWeek, CommandId::NextDay,
                   CommandId::PreviousDay, CommandId::Undo, CommandId::Redo, CommandId::DoesNothing})
        QVERIFY2(std::count(ids.begin(), ids.end(), id) == 1, qPrintable(QString::number(id)));
    // An id that is not mapped is refused, which lets a router offer it to the next target.
    QVERIFY(!doc.OnCommand(1));
}

void tst_Document::commandDoesNothingChangesNothing()
{
    CEnvironment env;
    CTovrinDoc doc(env.settings);
    doc.CreateWorkingDatabase();
    CRecordingView view;
    // Added after the database is created, so updates sent while it was being set up do not count.
    doc.AddView(&view);
    const int year = doc.m_nYear;
    const int month = doc.m_nMonth;
    const int day = doc.m_nDay;
    // The command counts as handled although it does nothing: true comes back, while the date
    // stays and no view is updated.
    QVERIFY(doc.OnCommand(32872));
    QCOMPARE(doc.m_nYear, year);
    QCOMPARE(doc.m_nMonth, month);
    QCOMPARE(doc.m_nDay, day);
    QVERIFY(view.updates.isEmpty());
}

void tst_Document::aDatabaseFailureInACommandIsReportedAndRolledBack()
{
    CEnvironment env;
    CTestDoc doc(env.settings);
    doc.CreateWorkingDatabase();
    // A command that adds an account inside a batch and then fails: the
    // account is in memory and in the open transaction when the failure
    // comes.
    doc.MapCommand(40000, [&doc] {
        // Marks a dialog as open, as it would be when a failure comes out of one. The report has
        // to clear the mark, or the document would go on believing that a dialog is up.
        doc.m_bModalOpen = 1;
        doc.m_manager.BeginTransaction();
        QString undo;
        QString redo;
        doc.m_manager.AddAccount(QStringLiteral("Savings"), QString(), CAccount::Saving, QStringLiteral("EUR"),
                                 QString(), QString(), doc.m_accounts, doc.m_pProject->m_currencies, *doc.m_pProject,
                                 undo, redo, true);
        // The table does not exist, so SQLite refuses the statement and names the table in its
        // message, which is looked for in the text shown to the user.
        doc.m_manager.GetDatabase().Execute("insert into nosuchtable values (1)");
    });
    QCOMPARE(AccountCount(doc), 2);

    // The exception does not leave OnCommand: the failed command is still reported as handled,
    // with one message box.
    QVERIFY(doc.OnCommand(40000));
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown.front().caption, QStringLiteral("Corvane Tovrin"));
    QCOMPARE(env.messages.shown.front().icon, int(CMessageBox::IconExclamation));
    QVERIFY(env.messages.shown.front().text.contains(QStringLiteral("nosuchtable")));
    // The data manager's own state and the connection are checked separately, since the two could
    // disagree after a failure.
    QVERIFY(!doc.m_manager.InTransaction());
    QVERIFY(InAutocommit(doc));
    QCOMPARE(CountRows(doc, "select count(*) from accounts"), 2);
    // Memory has to follow the rollback. Savings was already in the account list, and without a
    // reload the document would keep a third account that has no row in the database.
    QCOMPARE(AccountCount(doc), 2);
    // The filter points into the account list, so it must be rebuilt once the accounts have been
    // restored.
    QCOMPARE(doc.m_accountFilter.size(), size_t(2));
    QCOMPARE(doc.m_bModalOpen, quint8(0));
    // The database takes the next batch.
    doc.m_manager.BeginTransaction();
    doc.m_manager.CommitTransaction();
    QVERIFY(InAutocommit(doc));
}

// A dialog that began a transaction with its own "begin transaction" and
// failed before its "commit" leaves no transaction open behind the command.
void tst_Document::aDatabaseFailureEndsADialogsOwnTransaction()
{
    CEnvironment env;
    CTestDoc doc(env.settings);
    doc.CreateWorkingDatabase();
    doc.MapCommand(40000, [&doc] {
        doc.m_bModalOpen = 1;
        // Sent as plain SQL instead of through BeginTransaction, so the rollback cannot depend on
        // the manager having been told of the batch.
        doc.m_manager.GetDatabase().Execute("begin transaction");
        QString undo;
        QString redo;
        doc.m_manager.AddAccount(QStringLiteral("Savings"), QString(), CAccount::Saving, QStringLiteral("EUR"),
                                 QString(), QString(), doc.m_accounts, doc.m_pProject->m_currencies, *doc.m_pProject,
                                 undo, redo, true);
        doc.m_manager.GetDatabase().Execute("insert into nosuchtable values (1)");
    });

    QVERIFY(doc.OnCommand(40000));
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY(InAutocommit(doc));
    QCOMPARE(CountRows(doc, "select count(*) from accounts"), 2);
    QCOMPARE(AccountCount(doc), 2);
    // The next batch is a transaction of its own again.
    doc.m_manager.BeginTransaction();
    // SQLite does not nest transactions, so a leftover one would have got in the way of this
    // begin.
    QVERIFY(!InAutocommit(doc));
    doc.m_manager.CommitTransaction();
    QVERIFY(InAutocommit(doc));
}

void tst_Document::aDatabaseFailureOutsideABatchIsReported()
{
    CEnvironment env;
    CTestDoc doc(env.settings);
    doc.CreateWorkingDatabase();
    const size_t categories = doc.m_categories.size();
    // No transaction is open here, so there is nothing to roll back; the failure is only reported,
    // and categories and accounts keep their number.
    doc.MapCommand(40001, [&doc] { doc.m_manager.GetDatabase().Execute("update nosuchtable set x = 1"); });
    QVERIFY(doc.OnCommand(40001));
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(doc.m_categories.size(), categories);
    QCOMPARE(AccountCount(doc), 2);
}

void tst_Document::aWholeLifeLeavesNothingBehind()
{
    CEnvironment env;
    // Kept outside the block, because the files are looked for after the document that knew their
    // paths is gone.
    QString workDatabase;
    QString workRates;
    {
        CTestDoc doc(env.settings);
        QList<QString> order;
        CRecordingView view(&order, QStringLiteral("grid"));
        doc.AddView(&view);
        doc.CreateWorkingDatabase();
        workDatabase = doc.m_manager.GetDatabasePath();
        workRates = doc.m_rateManager.GetPath();
        QVERIFY(QFile::exists(workDatabase));
        QVERIFY(QFile::exists(workRates));
        // The working rates start as an exact copy of the shipped store, so later changes go to
        // the copy.
        QCOMPARE(FileDigest(workRates), env.shippedDigest);

        // A transfer of 250 from Cash to Bank on the shown day, made through
        // the data manager as a dialog would make it.
        CDay* pDay = doc.GetCurrentDay();
        QVERIFY(pDay);
        CUndoRecord record;
        // Fills both texts of the record and returns the new id, by which the transaction is found
        // again after the undo and the redo.
        const int id = doc.m_manager.InsertTransaction(
            pDay, CTime(2024, 11, 15, 9, 30, 0), QStringLiteral("Rent"), 2, &doc.m_accounts.front(), nullptr,
            &doc.m_accounts.back(), 250.0, QString(), false, QStringLiteral("November"), doc.m_pMonths.get(), 0,
            record.m_strUndo, record.m_strRedo, true);
        QVERIFY(id > 0);
        QVERIFY(doc.AddUndoRecord(record));
        QCOMPARE(CountRows(doc, "select count(*) from transactions"), 1);

        doc.Undo();
        QCOMPARE(CountRows(doc, "select count(*) from transactions"), 0);
        // The undo must remove the transaction from the day in memory as well as its row from the
        // database.
        QVERIFY(!doc.GetCurrentDay()->FindTransaction(id));
        QVERIFY(doc.m_undoList.empty());
        QCOMPARE(doc.m_redoList.size(), size_t(1));

        doc.Redo();
        QCOMPARE(CountRows(doc, "select count(*) from transactions"), 1);
        // Looked up again by id, because the undo took the first transaction away. The redo must
        // create it under the same id, or later records that name this id would miss it.
        CTransaction* pTransaction = doc.GetCurrentDay()->FindTransaction(id);
        QVERIFY(pTransaction);
        QCOMPARE(pTransaction->m_strName, QStringLiteral("Rent"));
        QCOMPARE(pTransaction->GetAmount(), 250.0);
        QCOMPARE(doc.m_undoList.size(), size_t(1));
        QVERIFY(doc.m_redoList.empty());
        QVERIFY(!view.updates.isEmpty());
        QVERIFY(env.messages.shown.isEmpty());
    }
    // Destroying the document deletes both working files, while the shipped store and the built
    // one must still have their old digests.
    QVERIFY(!QFile::exists(workDatabase));
    QVERIFY(!QFile::exists(workRates));
    QCOMPARE(env.ui.nCalculatorDestroyed, 1);
    QCOMPARE(FileDigest(env.shippedStore), env.shippedDigest);
    QCOMPARE(FileDigest(CEnvironment::BuiltRateStore()), env.builtDigest);
}

QTEST_GUILESS_MAIN(tst_Document)
#include "tst_Document.moc"
