// The check of due transactions and budget overruns: which transactions are
// due at the clock's "now", the limit of 100 items, the page the
// verification sheet opens on, the message when nothing is found, the undo
// records the sheet leaves, and the settings file written after every check.

#include "DocumentTestTools.h"

#include "core/CSettingsFile.h"
#include "document/CommandIds.h"
#include "model/CProject.h"

using namespace DocumentTest;

namespace {

// "yyyymmdd hh:mm" or "yyyymmdd hh:mm:ss"; empty is CTime 0.
CTime At(const QString& text)
{
    // CTime 0 stands for an open end of the range. The check replaces it with the project's own
    // start or finish.
    if (text.isEmpty())
        return CTime(0);
    // The first eight characters are read as one number and taken apart by division: 20241115
    // gives 20241115 / 10000 = 2024, 202411 % 100 = 11 and 20241115 % 100 = 15.
    const int packed = text.left(8).toInt();
    // Position 9 skips the date and the space, so the date must have all eight digits. The hour
    // may have one digit, because it ends at the colon.
    const QStringList clock = text.mid(9).split(u':');
    // QStringList::value() gives an empty string past the end and toInt() turns that into 0, so
    // "12:00" means 12:00:00.
    return CTime(packed / 10000, packed / 100 % 100, packed % 100, clock.value(0).toInt(), clock.value(1).toInt(),
                 clock.value(2).toInt());
}

// Answers the verification sheet and records what the document handed it;
// the new-transaction sheet answers with the values a test sets.
class CScriptedSheets : public CDialogFactory
{
public:
    // Stands in for the modal sheet: copies what the tests compare out of the request, runs the
    // test's action and returns the prepared result at once. The names are copied because the
    // request is only looked at during the call.
    CVerificationResult RunVerification(const CVerificationRequest& request) override
    {
        ++nRuns;
        nStartPage = request.nStartPage;
        strTitle = request.strTitle;
        strDuePageTitle = request.strDuePageTitle;
        from = request.from;
        to = request.to;
        // Cleared on each run, so the list describes the latest sheet only, while nRuns goes on
        // counting.
        offered.clear();
        for (const CScheduledItem& item : *request.pItems) {
            offered << item.m_pTransaction->m_strName;
            // Each offered item must be preselected, have a pending count of 1, and name a
            // transaction that its own day finds under the same id. The day pointer is tested
            // before it is used. The flag is only ever and-ed, so one bad item keeps it false for
            // good.
            bItemsWellFormed &= item.m_bSelected && item.m_nPending == 1 &&
                                item.m_nTransactionId == item.m_pTransaction->m_nId && item.m_pDay &&
                                item.m_pDay->FindTransaction(item.m_nTransactionId) == item.m_pTransaction;
        }
        // Runs before the result is returned, as a user's edits would. What the action writes
        // through the request's pointers is therefore in place when the document reads the result.
        if (action)
            action(request);
        return result;
    }
    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest&) override { return newTransaction; }

    int nRuns = 0;
    // No check passes -2: the callers use -1 to let the findings choose the page, and 0 or 1 for a
    // page. A value still at -2 means the sheet never ran.
    int nStartPage = -2;
    QString strTitle;
    QString strDuePageTitle;
    CTime from;
    CTime to;
    QStringList offered;
    bool bItemsWellFormed = true;
    // Optional. A test sets it to act as the sheet's pages would, on the undo and redo lists or
    // the settings.
    std::function<void(const CVerificationRequest&)> action;
    CVerificationResult result;
    CNewTransactionResult newTransaction;
};

// True only for an update that reaches all five parts of the display. The hint is not part of it,
// and the last test compares that separately.
bool AllFlagsSet(const CUpdateViews& flags)
{
    return flags.m_bMainView && flags.m_bCalendarView && flags.m_bPanelAccounts && flags.m_bPanelTopView &&
           flags.m_bSummaryView;
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around every data row, so
// each row starts with a new document, sheet factory and view. A slot ending in _data supplies the
// rows for the slot of the same name.
class tst_DueCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dueTransactionsAreThoseUpToNow_data();
    void dueTransactionsAreThoseUpToNow();
    void aHundredAndOneDueGiveTheFirstHundred();
    void anApprovedSeriesIsNeverDue_data();
    void anApprovedSeriesIsNeverDue();
    void theFindingsChooseTheSheetAndItsPage_data();
    void theFindingsChooseTheSheetAndItsPage();
    void theSheetsRecordsAreTakenOldestFirst_data();
    void theSheetsRecordsAreTakenOldestFirst();
    void theSettingsFileIsWrittenAfterEveryCheck_data();
    void theSettingsFileIsWrittenAfterEveryCheck();
    void verifyWithNothingToShowSaysSoAndRepaints();

private:
    // Declared outside the slots section, because Qt Test would otherwise treat a helper without
    // parameters as a test of its own.
    void AddTransaction(const QString& when, const QString& name, bool checked = false);
    void Check(int startPage, const QString& from, const QString& to, bool checkDue, bool checkNew, bool checkAck,
               bool message);
    // The document is built on this environment's settings, so the environment is created before
    // it and released after it.
    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CTestDoc> m_pDoc;
    std::unique_ptr<CScriptedSheets> m_pSheets;
    std::unique_ptr<CRecordingView> m_pView;
    QString m_strSettingsFolder;
};

// Builds a document with a working database, then empties everything the tests count, so that what
// they find afterwards comes from the test itself.
void tst_DueCheck::init()
{
    m_pEnv = std::make_unique<CEnvironment>();
    // Lies inside the environment's own folder, so the settings file of one row cannot be found by
    // the next.
    m_strSettingsFolder = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("settings"));
    QDir().mkpath(m_strSettingsFolder);
    // Points the program at the test's folder, which is where the tests later look for the file
    // named config.
    CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1011"), m_strSettingsFolder);
    m_pDoc = std::make_unique<CTestDoc>(m_pEnv->settings);
    m_pDoc->CreateWorkingDatabase();
    m_pDoc->RebuildAccountFilter();
    // From here on the undo list, the saved paths and both overrun lists are empty. Leftover
    // overruns would count as findings and open the sheet in rows that expect none.
    m_pDoc->m_undoList.clear();
    m_pDoc->savedPaths.clear();
    m_pDoc->m_calculator.m_newOverruns.clear();
    m_pDoc->m_calculator.m_acknowledgedOverruns.clear();
    m_pSheets = std::make_unique<CScriptedSheets>();
    // The factory receives a plain pointer and the fixture keeps ownership.
    CDialogFactory::Register(m_pSheets.get());
    m_pView = std::make_unique<CRecordingView>();
    m_pDoc->AddView(m_pView.get());
}

void tst_DueCheck::cleanup()
{
    m_pView.reset();
    m_pDoc.reset();
    m_pEnv.reset();
    m_pSheets.reset();
}

// Inserts an expense of 5.0 on the first account, with only time, name and approval varying. The
// undo and redo texts are dropped, so the document's undo list stays empty. A failed QVERIFY
// leaves this helper only, and the calling test goes on with its failure recorded.
void tst_DueCheck::AddTransaction(const QString& when, const QString& name, bool checked)
{
    CTestDoc& doc = *m_pDoc;
    const CTime time = At(when);
    // The date must fall on a day of the project's months; without a day there is nothing to
    // insert into.
    CDay* pDay = doc.m_manager.FindDay(CSimpleDate(time), *doc.m_pMonths);
    QVERIFY(pDay);
    QString undo, redo;
    QVERIFY(doc.m_manager.InsertTransaction(pDay, time, name, CTransaction::Expense, &doc.m_accounts.front(), nullptr,
                                            nullptr, 5.0, QString(), checked, QString(), doc.m_pMonths.get(), -1, undo,
                                            redo, true) > 0);
}

// Turns the texts of the data rows into a call of the document's check. An empty text becomes
// CTime 0, the open end of the range.
void tst_DueCheck::Check(int startPage, const QString& from, const QString& to, bool checkDue, bool checkNew,
                         bool checkAck, bool message)
{
    m_pDoc->CheckScheduledTransactions(startPage, At(from), At(to), QString(), checkDue, checkNew, checkAck, message);
}

void tst_DueCheck::dueTransactionsAreThoseUpToNow_data()
{
    // Transactions: "yyyymmdd hh:mm name", with " approved" for a checked one.
    QTest::addColumn<QStringList>("transactions");
    // The time the clock is fixed at for the row. A transaction is due up to the earlier of this
    // and the end of the range.
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("due");

    QTest::newRow("run at 12:00, 08:00 and 09:00 are due and 15:00 is not")
        << QStringList{"20241115 08:00 a", "20241115 09:00 b", "20241115 15:00 c"} << "20241115 12:00"
        << ""
        << "" << QStringList{"a", "b"};
    // Together with the next row this shows that the time of day counts, not just the date: the
    // same 23:00 transaction is due at 23:30 and not at 22:59.
    QTest::newRow("23:00 today is due after 23:00") << QStringList{"20241115 23:00 late"} << "20241115 23:30"
                                                    << ""
                                                    << "" << QStringList{"late"};
    QTest::newRow("23:00 today is not due before 23:00") << QStringList{"20241115 23:00 late"} << "20241115 22:59"
                                                         << ""
                                                         << "" << QStringList{};
    // The range ends long after now, so now is the limit: 14 November is in, 16 November is out.
    QTest::newRow("tomorrow is never due, whatever to says")
        << QStringList{"20241114 08:00 yesterday", "20241116 08:00 tomorrow"} << "20241115 12:00"
        << ""
        << "20251231 23:59:59" << QStringList{"yesterday"};
    // Here the range ends first. On 15 November the transaction of the 12th is already past, but
    // it lies after 10 November 23:59:59 and is left out.
    QTest::newRow("with to before now only transactions up to to")
        << QStringList{"20241109 10:00 a", "20241110 23:59 b", "20241112 10:00 c"} << "20241115 12:00"
        << ""
        << "20241110 23:59:59" << QStringList{"a", "b"};
    // Both ends cut: 9 November lies before the range and 01:00 on the 11th after it, which leaves
    // the two transactions of the 10th.
    QTest::newRow("a past day from the day cell is due up to 23:59:59")
        << QStringList{"20241109 10:00 before", "20241110 10:00 a", "20241110 23:00 b", "20241111 01:00 after"}
        << "20241115 12:00"
        << "20241110 00:00:00"
        << "20241110 23:59:59" << QStringList{"a", "b"};
    // The range covers the whole day, but at 12:00 the transaction of 13:00 is still to come.
    QTest::newRow("today from the day cell is due up to now")
        << QStringList{"20241115 08:00 a", "20241115 13:00 b"} << "20241115 12:00"
        << "20241115 00:00:00"
        << "20241115 23:59:59" << QStringList{"a"};
    QTest::newRow("an approved transaction is never due")
        << QStringList{"20241101 08:00 a approved", "20241102 08:00 b", "20241102 09:00 c approved"} << "20241115 12:00"
        << ""
        << "" << QStringList{"b"};
    QTest::newRow("a transaction before from is not due")
        << QStringList{"20241104 08:00 a", "20241106 08:00 b"} << "20241115 12:00"
        << "20241105 00:00:00"
        << "" << QStringList{"b"};
    // Inserted out of order on purpose, so the expected order cannot come from the order of
    // insertion. The one at 00:00 on the first day also shows that the early end is inclusive.
    QTest::newRow("due transactions of several months in calendar order")
        << QStringList{"20241203 07:00 d", "20241130 18:00 c", "20241101 00:00 a", "20241101 23:59 b"}
        << "20241210 12:00"
        << ""
        << "" << QStringList{"a", "b", "c", "d"};
}

void tst_DueCheck::dueTransactionsAreThoseUpToNow()
{
    QFETCH(QStringList, transactions);
    QFETCH(QString, now);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, due);

    for (const QString& line : transactions) {
        // "20241101 08:00 a approved" gives four parts, and a fourth part is what marks the
        // transaction as checked. Names must therefore contain no space.
        const QStringList parts = line.split(u' ');
        AddTransaction(parts[0] + u' ' + parts[1], parts[2], parts.size() > 3);
    }
    CClock::SetFixed(At(now).GetTime());
    Check(-1, from, to, true, true, true, true);

    CTestDoc& doc = *m_pDoc;
    // Exactly one of the two appears: the sheet when something is due, the message when nothing
    // is.
    QCOMPARE(m_pSheets->nRuns, due.isEmpty() ? 0 : 1);
    QCOMPARE(m_pEnv->messages.shown.size(), due.isEmpty() ? 1 : 0);
    QCOMPARE(doc.m_bModalOpen, quint8(0));
    if (due.isEmpty()) {
        const CShownMessage& shown = m_pEnv->messages.shown.front();
        QCOMPARE(shown.text, QStringLiteral("Check is complete."));
        QCOMPARE(shown.caption, QStringLiteral("Verify Transactions"));
        QCOMPARE(shown.icon, int(CMessageBox::IconInformation));
        // The remaining comparisons read what the sheet recorded, and it did not run in this case.
        return;
    }
    QCOMPARE(m_pSheets->offered, due);
    QVERIFY(m_pSheets->bItemsWellFormed);
    // The check was asked with -1, so page 0 was chosen by the findings.
    QCOMPARE(m_pSheets->nStartPage, 0);
    QCOMPARE(m_pSheets->strTitle, QStringLiteral("Verify Plan"));
    QCOMPARE(m_pSheets->strDuePageTitle, QStringLiteral("Verify Transactions (%1)").arg(due.size()));
    // An empty end of the range is the project's.
    QCOMPARE(m_pSheets->from, from.isEmpty() ? doc.m_pProject->m_start : At(from));
    QCOMPARE(m_pSheets->to, to.isEmpty() ? doc.m_pProject->m_finish : At(to));
    // back() needs a non-empty list, so this has to come first.
    QVERIFY(!m_pView->updates.isEmpty());
    QVERIFY(AllFlagsSet(m_pView->updates.back().flags));
}

// Relies on the clock set up by the environment: the last transaction, on 13 November at 05:00,
// must already be past, or the limit would not be what cuts the list.
void tst_DueCheck::aHundredAndOneDueGiveTheFirstHundred()
{
    CTestDoc& doc = *m_pDoc;
    QStringList first100;
    doc.m_manager.RunInTransaction([&] {
        // Eight a day from 1 November on, at 01:00 to 08:00.
        for (int i = 0; i <= 100; ++i) {
            const QString name = QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'));
            // For i = 0 this gives "20241101 1:00", for i = 100 it gives day 1 + 12 = 13 and hour
            // 1 + 4 = 5. The day is padded to two digits because At() expects the time at a fixed
            // position.
            AddTransaction(QStringLiteral("202411%1 %2:00").arg(1 + i / 8, 2, 10, QLatin1Char('0')).arg(1 + i % 8),
                           name);
            // The loop creates 101 transactions, and the last, t100, is the one that must be
            // missing.
            if (i < 100)
                first100 << name;
        }
    });
    Check(-1, QString(), QString(), true, true, true, true);

    QCOMPARE(m_pSheets->nRuns, 1);
    QCOMPARE(m_pSheets->offered, first100);
    QCOMPARE(m_pSheets->strDuePageTitle, QStringLiteral("Verify Transactions (100)"));
}

void tst_DueCheck::anApprovedSeriesIsNeverDue_data()
{
    QTest::addColumn<bool>("approved");
    QTest::addColumn<int>("due");
    QTest::newRow("approved") << true << 0;
    // One occurrence a day at 09:00 from 1 November makes fifteen by the 15th, so the expected
    // number depends on the environment's clock standing between 09:00 on the 15th and 09:00 on
    // the 16th.
    QTest::newRow("not approved") << false << 15;
}

void tst_DueCheck::anApprovedSeriesIsNeverDue()
{
    QFETCH(bool, approved);
    QFETCH(int, due);

    // A reference into the scripted sheets: what is set here is what OnNewTransaction() gets back
    // as the user's input.
    CNewTransactionResult& values = m_pSheets->newTransaction;
    values.nModalResult = IDOK;
    values.strName = QStringLiteral("Rent");
    values.strAmount = QStringLiteral("700");
    values.nType = CTransaction::Expense;
    values.strAccount = m_pDoc->m_accounts.front().m_strName;
    values.nCategoryId = 15;
    values.nHour = 9;
    values.bApproved = approved;
    values.nKind = 1;
    values.nDailyInterval = 1;
    values.start = At(QStringLiteral("20241101 00:00"));
    values.endBy = At(QStringLiteral("20241130 00:00"));
    m_pDoc->OnNewTransaction();

    Check(-1, QString(), QString(), true, true, true, true);
    // With an approved series the sheet never opens, and the list keeps its initial size of 0.
    QCOMPARE(m_pSheets->offered.size(), due);
    QCOMPARE(m_pSheets->nRuns, due ? 1 : 0);
}

void tst_DueCheck::theFindingsChooseTheSheetAndItsPage_data()
{
    // -1 lets the findings choose the page; 1 asks for the budget page, as the day cell does.
    QTest::addColumn<int>("startPage");
    QTest::addColumn<bool>("hasDue");
    QTest::addColumn<bool>("hasNew");
    QTest::addColumn<bool>("hasAcknowledged");
    QTest::addColumn<bool>("checkDue");
    QTest::addColumn<bool>("checkNew");
    QTest::addColumn<bool>("checkAck");
    QTest::addColumn<bool>("messageFlag");
    // -2: no sheet.
    QTest::addColumn<int>("shownPage");
    QTest::addColumn<bool>("message");

    QTest::newRow("due transactions open the due page")
        << -1 << true << true << false << true << true << true << true << 0 << false;
    QTest::newRow("new overruns alone open the budget page")
        << -1 << false << true << false << true << true << true << true << 1 << false;
    QTest::newRow("the day cell opens the budget page even with due transactions")
        << 1 << true << false << false << true << true << true << true << 1 << false;
    // This row and the next differ in checkDue alone. Acknowledged overruns do not open the sheet
    // without it, yet they still count as a finding and so hold back the message.
    QTest::newRow("acknowledged overruns open the sheet when due checking is asked")
        << -1 << false << false << true << true << false << true << true << 1 << false;
    QTest::newRow("acknowledged overruns alone neither open the sheet nor say nothing was found")
        << -1 << false << false << true << false << false << true << true << -2 << false;
    QTest::newRow("due transactions not asked for count as nothing found")
        << -1 << true << false << false << false << true << true << true << -2 << true;
    QTest::newRow("nothing found without the message flag shows nothing")
        << -1 << false << false << false << true << true << true << false << -2 << false;
}

void tst_DueCheck::theFindingsChooseTheSheetAndItsPage()
{
    QFETCH(int, startPage);
    QFETCH(bool, hasDue);
    QFETCH(bool, hasNew);
    QFETCH(bool, hasAcknowledged);
    QFETCH(bool, checkDue);
    QFETCH(bool, checkNew);
    QFETCH(bool, checkAck);
    QFETCH(bool, messageFlag);
    QFETCH(int, shownPage);
    QFETCH(bool, message);

    if (hasDue)
        AddTransaction(QStringLiteral("20241110 10:00"), QStringLiteral("due"));
    // An empty entry is enough, since these rows depend on whether the list has entries and not on
    // their contents.
    if (hasNew)
        m_pDoc->m_calculator.m_newOverruns.emplace_back();
    if (hasAcknowledged)
        m_pDoc->m_calculator.m_acknowledgedOverruns.emplace_back();
    Check(startPage, QString(), QString(), checkDue, checkNew, checkAck, messageFlag);

    QCOMPARE(m_pSheets->nRuns, shownPage == -2 ? 0 : 1);
    // Covers the rows without a sheet too, because the recorder starts at the same -2.
    QCOMPARE(m_pSheets->nStartPage, shownPage);
    QCOMPARE(m_pEnv->messages.shown.size(), message ? 1 : 0);
    QCOMPARE(m_pDoc->m_bModalOpen, quint8(0));
}

void tst_DueCheck::theSheetsRecordsAreTakenOldestFirst_data()
{
    QTest::addColumn<bool>("dueChanged");
    QTest::addColumn<bool>("budgetChanged");
    QTest::newRow("the due page changed") << true << false;
    QTest::newRow("the budget page changed") << false << true;
    QTest::newRow("nothing changed") << false << false;
}

void tst_DueCheck::theSheetsRecordsAreTakenOldestFirst()
{
    QFETCH(bool, dueChanged);
    QFETCH(bool, budgetChanged);

    // Something must be due, or the sheet would not open and the action below would never run.
    AddTransaction(QStringLiteral("20241110 10:00"), QStringLiteral("due"));
    m_pSheets->result.nModalResult = IDOK;
    m_pSheets->result.bDueChanged = dueChanged;
    m_pSheets->result.bBudgetChanged = budgetChanged;
    m_pSheets->action = [](const CVerificationRequest& request) {
        // The pages put each new record in front.
        for (const char* tag : {"first", "second"}) {
            CUndoRecord record;
            record.m_strUndo = QStringLiteral("dc %1;").arg(QLatin1String(tag));
            record.m_strRedo = QStringLiteral("cc %1;").arg(QLatin1String(tag));
            request.pSharedUndo->push_front(record);
        }
        // Both this record and the one already in the document's redo list must be gone after the
        // check.
        request.pSharedRedo->push_front(CUndoRecord());
    };
    CTestDoc& doc = *m_pDoc;
    doc.m_redoList.push_front(CUndoRecord());
    Check(-1, QString(), QString(), true, true, true, true);

    // Holds for all three rows, including the one where neither page reports a change. The sheet's
    // list reads second, first; taking it from the back and putting each record in front keeps the
    // newest at the front, where taking it from the front would reverse the two.
    QCOMPARE(doc.m_undoList.size(), size_t(2));
    QCOMPARE(doc.m_undoList.front().m_strUndo, QStringLiteral("dc second;"));
    QCOMPARE(doc.m_undoList.back().m_strUndo, QStringLiteral("dc first;"));
    QVERIFY(doc.m_redoList.empty());
    // One save if either page changed, even though two records came over, and none otherwise.
    QCOMPARE(doc.savedPaths, (dueChanged || budgetChanged) ? QStringList{QString()} : QStringList{});
}

void tst_DueCheck::theSettingsFileIsWrittenAfterEveryCheck_data()
{
    QTest::addColumn<bool>("hasDue");
    QTest::addColumn<bool>("message");
    QTest::newRow("after the sheet") << true << false;
    QTest::newRow("after the message") << false << true;
    QTest::newRow("when nothing was shown") << false << false;
}

void tst_DueCheck::theSettingsFileIsWrittenAfterEveryCheck()
{
    QFETCH(bool, hasDue);
    QFETCH(bool, message);

    if (hasDue)
        AddTransaction(QStringLiteral("20241110 10:00"), QStringLiteral("due"));
    // The pages carry the two automatic-check boxes.
    m_pSheets->action = [](const CVerificationRequest& request) {
        // Written through the request's pointer to the settings, so a value of 0 in the file shows
        // that changes made in the sheet are stored after it closes.
        request.pSettings->autoCheckTransactions = 0;
        request.pSettings->autoCheckBudget = 0;
    };
    // Changed after the document was built, to show that the file is written from the
    // environment's current settings.
    m_pEnv->settings.language = QStringLiteral("de");
    const QString config = QDir(m_strSettingsFolder).filePath(QStringLiteral("config"));
    // Without this, a file left by the setup could pass for one written by the check.
    QVERIFY(!QFileInfo::exists(config));
    Check(-1, QString(), QString(), true, true, true, message);

    QVERIFY(QFileInfo::exists(config));
    CSettings read;
    QCOMPARE(CSettingsFile::Read(read, m_strSettingsFolder), CSettingsFile::ReadResult::Json);
    // In the rows without a due transaction the action never runs, so both boxes keep their 1.
    QCOMPARE(read.autoCheckTransactions, hasDue ? 0 : 1);
    QCOMPARE(read.autoCheckBudget, hasDue ? 0 : 1);
    QCOMPARE(read.language, QStringLiteral("de"));
    // Writing the settings switches to their language.
    QCOMPARE(m_pEnv->ui.languages.back(), 1);
    QCOMPARE(m_pEnv->messages.shown.size(), message ? 1 : 0);
}

// Goes through the command's own handler instead of Check(), so the arguments it passes are tested
// as well.
void tst_DueCheck::verifyWithNothingToShowSaysSoAndRepaints()
{
    CTestDoc& doc = *m_pDoc;
    // Not due by the environment's clock, so the project holds a transaction and the check still
    // finds nothing.
    AddTransaction(QStringLiteral("20241116 10:00"), QStringLiteral("tomorrow"));
    doc.OnVerifyTransactions();

    QCOMPARE(m_pSheets->nRuns, 0);
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QCOMPARE(m_pEnv->messages.shown.front().text, QStringLiteral("Check is complete."));
    QCOMPARE(m_pEnv->messages.shown.front().caption, QStringLiteral("Verify Transactions"));
    // The repaint is expected even though no sheet was shown and no data changed.
    QVERIFY(!m_pView->updates.isEmpty());
    QVERIFY(AllFlagsSet(m_pView->updates.back().flags));
    QCOMPARE(int(m_pView->updates.back().flags.m_nHint), int(CUpdateViews::HintDataChanged));
    QVERIFY(QFileInfo::exists(QDir(m_strSettingsFolder).filePath(QStringLiteral("config"))));
    QCOMPARE(doc.m_bModalOpen, quint8(0));
}

// Runs without a GUI application object, which is enough because the sheets and messages are
// recorded instead of shown. The moc include after it is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(tst_DueCheck)
#include "tst_DueCheck.moc"
