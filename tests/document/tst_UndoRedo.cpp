// Project-wide undo and redo: the two stacks, replaying the records'
// command texts through the data manager, the save and redraw that follow,
// the period change, a replay that the database refuses, and the long
// records kept packed.

#include "BalanceSnapshot.h"
#include "DocumentTestTools.h"

#include "document/CDialogUndo.h"
#include "document/CScheduledItem.h"
#include "document/CScheduledRows.h"
#include "document/CommandIds.h"
#include "model/CPeriodMoveTexts.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"
#include "model/CTransactionDayIndex.h"
#include "platform/CHeapSteps.h"
#include "tests/model/ProjectDump.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <iterator>
#include <random>
#include <functional>
#include <utility>
#include <vector>

using namespace DocumentTest;

namespace {

// A new account made the way the accounts dialog makes one, as one action.
CUndoRecord AddAccount(CTovrinDoc& doc, const QString& name)
{
    CUndoRecord record;
    doc.m_manager.AddAccount(name, QString(), CAccount::Bank, QStringLiteral("EUR"), QString(), QString(),
                             doc.m_accounts, doc.m_pProject->m_currencies, *doc.m_pProject, record.m_strUndo,
                             record.m_strRedo, true);
    return record;
}

QStringList AccountNames(CTovrinDoc& doc)
{
    QStringList names;
    for (const CAccount& account : doc.m_accounts)
        names << account.m_strName;
    return names;
}

QStringList StoredAccountNames(CTovrinDoc& doc)
{
    QStringList names;
    for (const QString& stored : Column(doc, "select name from accounts order by id"))
        names << doc.m_manager.UnescapeSqlText(stored);
    return names;
}

QString NoteOf(CTovrinDoc& doc, int packed)
{
    const QString sql = QStringLiteral("select content from notes where dayId=%1").arg(packed);
    const QStringList stored = Column(doc, sql.toUtf8().constData());
    return stored.isEmpty() ? QString() : doc.m_manager.UnescapeSqlText(stored.front());
}

void AddFailingTrigger(CTovrinDoc& doc, const char* sql)
{
    doc.m_manager.GetDatabase().Execute(sql);
}

// Spreads transactions over every day of the period, with names that hold
// accents, another script and a surrogate pair: the commands that move them
// are long and not all ASCII, and a period change keeps them.
void FillThePeriod(CTovrinDoc& doc, int count)
{
    std::vector<CDay*> days;
    for (CMonth& month : *doc.m_pMonths)
        for (CDay& day : month.m_days)
            days.push_back(&day);
    CTransaction transaction;
    transaction.m_nType = CTransaction::Expense;
    transaction.SetAccount(&doc.m_accounts.front());
    doc.m_manager.RunInTransaction([&] {
        for (int i = 0; i < count; ++i) {
            transaction.m_strName = QStringLiteral("Caf\u00e9 Gr\u00f6\u00dfe \u65e5\u672c \U0001F600 %1").arg(i);
            // Amounts beyond six decimals: the commands of a period change
            // read them back rounded, so each move keeps its own.
            transaction.SetAmount(i % 97 + 0.2500004);
            QString undo;
            QString redo;
            doc.m_manager.AddTransactionToDay(days[size_t(i) % days.size()], &transaction, doc.m_pMonths.get(), undo,
                                              redo, true);
        }
    });
}

// The dialogs a long action comes from: the period dialog answering with a
// period a year longer at each end (every transaction then moves, and the
// record holds a delete and an insert for each), and the transactions
// dialog standing in for any dialog whose one action deletes every
// transaction of the period.
class CLongActions : public CDialogFactory
{
public:
    CCalendarPeriodResult RunCalendarPeriod(const CCalendarPeriodRequest&) override
    {
        CCalendarPeriodResult result;
        result.nModalResult = IDOK;
        result.start = CTime(2023, 11, 1, 0, 0, 0);
        result.finish = CTime(2026, 12, 31, 23, 59, 59);
        return result;
    }
    CShowTransactionsResult RunShowTransactions(const CShowTransactionsRequest& request) override
    {
        CShowTransactionsResult result;
        CUndoRecord record;
        for (CMonth& month : *request.pMonths)
            for (CDay& day : month.m_days)
                request.pManager->DeleteDayTransactions(&day, record.m_strUndo, record.m_strRedo);
        result.undoRecords.push_front(record);
        handed = record;
        result.bChanged = true;
        return result;
    }
    CUndoRecord handed;
};

// Incomes, expenses and transfers on every day of the period, with amounts
// whose sums round differently in another order. The incomes and expenses
// have categories, every other expense a subcategory, so that the category
// totals and their parents' add up over the whole period.
void FillWithMixedLines(CTovrinDoc& doc)
{
    CAccount& main = doc.m_accounts.front();
    CAccount& savings = doc.m_accounts.back();
    const auto [pIncome, pExpense] = FirstIncomeAndExpense(doc);
    CCategory* pSubExpense = nullptr;
    for (CCategory& c : doc.m_categories)
        if (!pSubExpense && c.m_nType == CCategory::Expense && !c.m_subcategories.empty())
            pSubExpense = &c.m_subcategories.front();
    QVERIFY(pIncome && pExpense && pSubExpense);
    int n = 0;
    doc.m_manager.RunInTransaction([&] {
        for (CMonth& month : *doc.m_pMonths)
            for (CDay& day : month.m_days)
                for (int i = 0; i < 3; ++i, ++n) {
                    CTransaction t;
                    t.m_nType = i == 0 ? CTransaction::Income : i == 1 ? CTransaction::Expense : CTransaction::Transfer;
                    t.SetAccount(i == 0 && n % 2 ? &savings : &main);
                    if (t.m_nType == CTransaction::Transfer) {
                        t.m_pTargetAccount = &savings;
                        t.m_nTargetAccountId = savings.m_nId;
                    } else {
                        t.m_pCategory = i == 0 ? pIncome : n % 2 ? pSubExpense : pExpense;
                        t.m_nCategoryId = t.m_pCategory->m_nId;
                    }
                    t.m_strName = QStringLiteral("line %1").arg(n);
                    t.SetAmount((n % 13) * 0.1 + (n % 7) * 0.01 + 0.3);
                    QString undo;
                    QString redo;
                    doc.m_manager.AddTransactionToDay(&day, &t, doc.m_pMonths.get(), undo, redo, true);
                }
    });
}

// Every balance of the document calculated whole, from the period's start.
void RecalculateWhole(CTovrinDoc& doc)
{
    doc.m_calculator.CreateAccountDayBalances(*doc.m_pProject, doc.m_accounts);
    doc.m_calculator.FillDayBalances();
    doc.Recalculate();
    doc.RecalculateVisibleRange();
}

// Every balance as it stands now, line by line against those of a full
// recalculation (which then stand). The window fills the closing balances
// of each month it shows from the accounts' day stores, whose sums round
// apart from the full pass's in the last digits: the months (year, month)
// it showed since the last full pass are filled so again.
void CompareWithAFullRecalculation(CTovrinDoc& doc, const std::vector<std::pair<int, int>>& shown = {})
{
    const QStringList now = BalanceSnapshot(doc);
    RecalculateWhole(doc);
    const int year = doc.m_nYear;
    const int month = doc.m_nMonth;
    for (const auto& [shownYear, shownMonth] : shown) {
        doc.m_nYear = shownYear;
        doc.m_nMonth = shownMonth;
        doc.RecalculateVisibleRange();
    }
    doc.m_nYear = year;
    doc.m_nMonth = month;
    doc.RecalculateVisibleRange();
    const QStringList full = BalanceSnapshot(doc);
    QCOMPARE(now.size(), full.size());
    for (qsizetype i = 0; i < full.size(); ++i)
        QCOMPARE(now.at(i), full.at(i));
}

// Ctrl+Z, then Ctrl+Y, each leaving the balances of a full recalculation;
// afterStep checks what else the step (undoing or not) should have done.
void UndoThenRedo(CTovrinDoc& doc, const std::function<void(bool)>& afterStep = {})
{
    for (const bool undoing : {true, false}) {
        if (undoing)
            doc.Undo();
        else
            doc.Redo();
        if (afterStep)
            afterStep(undoing);
        CompareWithAFullRecalculation(doc);
        if (QTest::currentTestFailed())
            return;
    }
}

// Every other transfer of the mixed lines takes the income category: the
// pass over all accounts counts it as lower income, the pass over the shown
// ones does not.
void GiveTransfersACategory(CTovrinDoc& doc)
{
    CCategory* pIncome = FirstIncomeAndExpense(doc).first;
    QVERIFY(pIncome);
    int n = 0;
    doc.m_manager.RunInTransaction([&] {
        for (CMonth& month : *doc.m_pMonths)
            for (CDay& day : month.m_days)
                for (CTransaction& t : day.m_transactions)
                    if (t.IsTransfer() && n++ % 2 == 0) {
                        QString undo;
                        QString redo;
                        doc.m_manager.SetCategory(pIncome, &t, undo, redo);
                    }
    });
}

// The mixed lines, and among them lines whose period move a replay of its
// commands would not give back as the move leaves them: seconds, a parent
// of a repeated series, texts with the tokens of the command texts or a
// lone blank, amounts beyond six decimals. A budget, a reminder and a
// repeat rule ride along.
void FillWithLinesOfEveryKind(CTovrinDoc& doc)
{
    FillWithMixedLines(doc);
    int n = 0;
    int previousId = -1;
    doc.m_manager.RunInTransaction([&] {
        for (CMonth& month : *doc.m_pMonths)
            for (CDay& day : month.m_days) {
                for (CTransaction& t : day.m_transactions) {
                    ++n;
                    bool changed = true;
                    if (n % 7 == 0)
                        t.SetTime(9, 30, 17);
                    else if (n % 5 == 0)
                        t.SetParentId(previousId);
                    else if (n % 11 == 0)
                        t.m_strName = n % 2 ? QStringLiteral("rent_%1").arg(n) : QStringLiteral("a__empty__b");
                    else if (n % 13 == 0)
                        t.m_strDescription = QStringLiteral(" ");
                    else if (n % 17 == 0)
                        t.SetAmount(t.GetAmount() + 0.0000004);
                    else
                        changed = false;
                    if (changed)
                        doc.m_manager.UpdateTransactionRow(&t, day.GetDate().GetPacked());
                    previousId = t.m_nId;
                }
                day.SortTransactions();
            }
        const QByteArray reminder =
            "insert into reminders (id, transactionId) values (1, " + QByteArray::number(previousId) + ")";
        doc.m_manager.GetDatabase().Execute(reminder.constData());
        doc.m_manager.GetDatabase().Execute("insert into repeatRules values (1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                                            "0, 0, 0, 0, 12, 20251231)");
    });
    QString undo;
    QString redo;
    std::array<double, 12> budgets{};
    budgets.fill(2.5);
    doc.m_manager.SetCategoryBudgets(FirstIncomeAndExpense(doc).second, CCategory::SameEveryMonth, budgets, undo, redo);
    RecalculateWhole(doc);
}

// Everything a period change and its undo and redo may touch: the tables,
// the transactions in memory in their days' order with every field, the
// period and the shown day, every balance and the overruns found.
QStringList ProjectState(CTovrinDoc& doc)
{
    doc.m_calculator.WaitWhileBusy();
    QStringList state = ProjectDump::Tables(doc.m_manager);
    for (const char* sql : {"select * from rates order by id", "select * from reminders order by id",
                            "select * from repeatRules order by id"})
        state << ProjectDump::Rows(doc.m_manager, sql);
    state << QStringLiteral("period %1 - %2, shown %3-%4-%5")
                 .arg(doc.m_pProject->m_start.GetTime())
                 .arg(doc.m_pProject->m_finish.GetTime())
                 .arg(doc.m_nYear)
                 .arg(doc.m_nMonth)
                 .arg(doc.m_nDay);
    for (const CMonth& month : *doc.m_pMonths)
        for (const CDay& day : month.m_days)
            for (const CTransaction& t : day.m_transactions)
                state << QStringLiteral("%1: %2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13|%14|%15|%16")
                             .arg(day.GetDate().GetPacked())
                             .arg(t.m_nId)
                             .arg(t.m_strName, Exact(t.GetAmount()))
                             .arg(t.m_nType)
                             .arg(t.GetAccount() ? t.GetAccount()->m_nId : -99)
                             .arg(t.GetTargetAccount() ? t.GetTargetAccount()->m_nId : -99)
                             .arg(t.GetCategoryId())
                             .arg(t.m_nParentId)
                             .arg(t.m_nExtraId)
                             .arg(Exact(t.m_fRate))
                             .arg(t.GetTime().GetPacked())
                             .arg(t.m_bChecked ? 1 : 0)
                             .arg(t.m_strDescription)
                             .arg(t.m_nTargetAccountId)
                             .arg(t.m_nCategoryId);
    state << BalanceSnapshot(doc);
    for (const CBudgetErrorList* pList : {&doc.m_calculator.m_newOverruns, &doc.m_calculator.m_acknowledgedOverruns})
        for (const CBudgetError& error : *pList)
            state << QStringLiteral("overrun %1 on %2")
                         .arg(error.m_nTransactionId)
                         .arg(error.m_pDay ? error.m_pDay->GetDate().GetPacked() : 0);
    return state;
}

// The separate copies of packed text that the kept records hold.
int PackedCopies(const CTovrinDoc& doc)
{
    std::vector<const char*> copies;
    for (const CUndoList* pList : {&doc.m_undoList, &doc.m_redoList})
        for (const CUndoRecord& record : *pList)
            for (const QByteArray* pPacked : {&record.m_packedUndo, &record.m_packedRedo})
                if (!pPacked->isEmpty() &&
                    std::find(copies.begin(), copies.end(), pPacked->constData()) == copies.end())
                    copies.push_back(pPacked->constData());
    return int(copies.size());
}

// The dialogs that may change lines anywhere in the period, each answering
// with one edit: the search dialog's group edit of a month's amounts or
// names, the day's list moving its first line to the period's first day,
// and the verification sheet approving every due line it offers.
class CDialogEdits : public CDialogFactory
{
public:
    CChangedWithUndoResult RunSearch(const CSearchRequest& request) override
    {
        CUndoRecord record;
        request.pManager->RunInTransaction([&] {
            for (CMonth& m : *request.pMonths) {
                if (m.m_nYear != nYear || m.m_nMonth != nMonth)
                    continue;
                for (CDay& day : m.m_days)
                    for (CTransaction& t : day.m_transactions)
                        if (strKind == QLatin1String("amounts"))
                            request.pManager->SetAmount(t.GetAmount() + 1.25, &t, &day, request.pProject,
                                                        record.m_strUndo, record.m_strRedo);
                        else
                            request.pManager->SetName(&t, t.m_strName + QStringLiteral(" (edited)"),
                                                      record.m_strUndo, record.m_strRedo);
            }
        });
        CChangedWithUndoResult result;
        result.nModalResult = IDOK;
        result.bChanged = true;
        result.undoRecords.push_front(record);
        return result;
    }
    CShowTransactionsResult RunShowTransactions(const CShowTransactionsRequest& request) override
    {
        CUndoRecord record;
        CDay& first = request.pMonths->front().m_days.front();
        request.pManager->RunInTransaction([&] {
            request.pManager->MoveTransaction(&request.pDay->m_transactions.front(), *request.pMonths, request.pDay,
                                              &first, request.pCalculator->m_newOverruns,
                                              request.pCalculator->m_acknowledgedOverruns, record.m_strUndo,
                                              record.m_strRedo);
        });
        CShowTransactionsResult result;
        result.nModalResult = IDOK;
        result.bChanged = true;
        result.undoRecords.push_front(record);
        return result;
    }
    CVerificationResult RunVerification(const CVerificationRequest& request) override
    {
        CUndoRecord record;
        ScheduledRows::ApproveSelected(*request.pItems, *request.pManager, record);
        request.pSharedUndo->push_front(record);
        nApproved = int(request.pItems->size());
        CVerificationResult result;
        result.nModalResult = IDOK;
        result.bDueChanged = true;
        return result;
    }
    QString strKind;
    int nYear = 0;
    int nMonth = 0;
    int nApproved = 0;
};

// The texts a record was made with, read before the document packs it.
struct CWrittenTexts
{
    QString undo;
    QString redo;
};

// How many days the replay could walk: every day of the period.
int DaysOfThePeriod(const CTovrinDoc& doc)
{
    int days = 0;
    for (const CMonth& m : *doc.m_pMonths)
        days += int(m.m_days.size());
    return days;
}

// The shown day's lines as the commands that would make them again.
QStringList LinesOfTheDay(CTovrinDoc& doc)
{
    QStringList lines;
    for (const CTransaction& t : doc.GetCurrentDay()->m_transactions)
        lines << t.GetCommandText(doc.m_nYear * 10000 + doc.m_nMonth * 100 + doc.m_nDay);
    return lines;
}

} // namespace

class tst_UndoRedo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aRecordWithoutCommandsIsNotKept();
    void theStacksFollowTheActions_data();
    void theStacksFollowTheActions();
    void undoWithAnEmptyStackDoesNothing();
    void undoAndRedoSaveAndRedrawEveryPane_data();
    void undoAndRedoSaveAndRedrawEveryPane();
    void commandsAreReplayedInOrderSkippingEmptyOnes();
    void aRecordOfSeparatorsOnlyStillMoves();
    void undoingAPeriodChangeLeavesTheDocumentOnTheRebuiltMonths();
    void aRefusedUndoKeepsTheRecordAndTheProject();
    void aRefusedUndoRollsBackItsFirstCommands();
    void aRefusedRedoKeepsTheRecordOnTheRedoStack();
    void aLongRecordIsKeptPackedAndReplaysItsOwnCommands_data();
    void aLongRecordIsKeptPackedAndReplaysItsOwnCommands();
    void aRecordUndoneAndRedoneWhileItIsPackedStaysWhole();
    void aRecordDroppedWhileItIsPackedLeavesTheListsAlone();
    void aPeriodChangedBackAndForthKeepsNoFurtherTexts();
    void theMonthsAPeriodChangeReplacedGoBackOnceTheWindowIsIdle();
    void aSettledProjectsPeriodChangeRecordsItsPeriodOnly();
    void aPeriodChangeUndoneAndRedoneLeavesWhatItsFullCommandsLeave_data();
    void aPeriodChangeUndoneAndRedoneLeavesWhatItsFullCommandsLeave();
    void aMoveUndoneAndRedoneLeavesTheBalancesOfAFullRecalculation_data();
    void aMoveUndoneAndRedoneLeavesTheBalancesOfAFullRecalculation();
    void anEditAfterAnOpenOrThePassOverAllAccountsLeavesTheBalancesOfAFullRecalculation_data();
    void anEditAfterAnOpenOrThePassOverAllAccountsLeavesTheBalancesOfAFullRecalculation();
    void fieldChangesUndoneAndRedoneFindTheirLinesWithoutWalkingThePeriod_data();
    void fieldChangesUndoneAndRedoneFindTheirLinesWithoutWalkingThePeriod();
    void aDeleteUndoneLearnsThatItsIdsAreFreeWithoutAWalk();
    void randomEditsUndosAndRedosLeaveTheBalancesOfAFullRecalculation();
    void anEditInTheFirstMonthUndoneAndRedoneLeavesTheBalancesOfAFullRecalculation_data();
    void anEditInTheFirstMonthUndoneAndRedoneLeavesTheBalancesOfAFullRecalculation();
    void aDialogsEditsAreCalculatedFromTheFirstDayTheyChanged_data();
    void aDialogsUndoOfFieldChangesFindsItsLinesWithoutWalkingThePeriod();
    void aDialogsEditsAreCalculatedFromTheFirstDayTheyChanged();

private:
    // A period change over a period full of transactions: the database
    // before and after it, and the texts of its record.
    CWrittenTexts ChangeAFullPeriod(QStringList& before, QStringList& after);

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CTestDoc> m_pDoc;
    std::unique_ptr<CRecordingView> m_pView;
};

void tst_UndoRedo::init()
{
    m_pEnv = std::make_unique<CEnvironment>();
    m_pDoc = std::make_unique<CTestDoc>(m_pEnv->settings);
    m_pDoc->CreateWorkingDatabase();
    m_pDoc->RebuildAccountFilter();
    m_pDoc->savedPaths.clear();
    m_pView = std::make_unique<CRecordingView>();
    m_pDoc->AddView(m_pView.get());
}

void tst_UndoRedo::cleanup()
{
    m_pView.reset();
    m_pDoc.reset();
    m_pEnv.reset();
}

void tst_UndoRedo::aRecordWithoutCommandsIsNotKept()
{
    CTestDoc& doc = *m_pDoc;
    doc.AddUndoRecord(AddAccount(doc, QStringLiteral("A")));
    doc.Undo();
    QCOMPARE(doc.m_redoList.size(), size_t(1));

    CUndoRecord empty;
    empty.m_strRedo = QStringLiteral("ca 9::X::::::::1::EUR;");
    QVERIFY(!doc.AddUndoRecord(empty));
    QVERIFY(doc.m_undoList.empty());
    QCOMPARE(doc.m_redoList.size(), size_t(1));
}

void tst_UndoRedo::theStacksFollowTheActions_data()
{
    // Letters are new accounts, each one action; u is Undo and r is Redo,
    // both sent as commands.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QStringList>("undoStack");
    QTest::addColumn<QStringList>("redoStack");

    QTest::newRow("two actions") << "AB" << QStringList{"A", "B"} << QStringList{"B", "A"} << QStringList{};
    QTest::newRow("undo moves the newest record") << "ABu" << QStringList{"A"} << QStringList{"A"} << QStringList{"B"};
    QTest::newRow("a new action empties the redo stack")
        << "ABuC" << QStringList{"A", "C"} << QStringList{"C", "A"} << QStringList{};
    QTest::newRow("redo after a new action does nothing")
        << "ABuCr" << QStringList{"A", "C"} << QStringList{"C", "A"} << QStringList{};
    QTest::newRow("the record undone last is redone")
        << "ABuur" << QStringList{"A"} << QStringList{"A"} << QStringList{"B"};
    QTest::newRow("undo past the bottom does nothing")
        << "ABuuu" << QStringList{} << QStringList{} << QStringList{"A", "B"};
    QTest::newRow("redo everything") << "ABuurr" << QStringList{"A", "B"} << QStringList{"B", "A"} << QStringList{};
    QTest::newRow("redo past the top does nothing") << "Aurr" << QStringList{"A"} << QStringList{"A"} << QStringList{};
}

void tst_UndoRedo::theStacksFollowTheActions()
{
    QFETCH(QString, script);
    QFETCH(QStringList, accounts);
    QFETCH(QStringList, undoStack);
    QFETCH(QStringList, redoStack);

    CTestDoc& doc = *m_pDoc;
    QMap<QString, QString> recordOf; // undo text -> account name
    for (QChar step : script) {
        if (step == QLatin1Char('u')) {
            QVERIFY(doc.OnCommand(CommandId::Undo));
        } else if (step == QLatin1Char('r')) {
            QVERIFY(doc.OnCommand(CommandId::Redo));
        } else {
            const CUndoRecord record = AddAccount(doc, step);
            recordOf.insert(record.m_strUndo, step);
            QVERIFY(doc.AddUndoRecord(record));
        }
    }
    const QStringList expected = QStringList{QStringLiteral("Cash"), QStringLiteral("Bank")} + accounts;
    QCOMPARE(AccountNames(doc), expected);
    QCOMPARE(StoredAccountNames(doc), expected);
    QStringList undoNames;
    for (const CUndoRecord& record : doc.m_undoList)
        undoNames << recordOf.value(record.m_strUndo);
    QStringList redoNames;
    for (const CUndoRecord& record : doc.m_redoList)
        redoNames << recordOf.value(record.m_strUndo);
    QCOMPARE(undoNames, undoStack);
    QCOMPARE(redoNames, redoStack);
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

void tst_UndoRedo::undoWithAnEmptyStackDoesNothing()
{
    CTestDoc& doc = *m_pDoc;
    QVERIFY(doc.OnCommand(CommandId::Undo));
    QVERIFY(doc.OnCommand(CommandId::Redo));
    QVERIFY(doc.savedPaths.isEmpty());
    QVERIFY(m_pView->updates.isEmpty());
    QCOMPARE(AccountCount(doc), 2);
}

void tst_UndoRedo::undoAndRedoSaveAndRedrawEveryPane_data()
{
    QTest::addColumn<bool>("redo");
    QTest::newRow("undo") << false;
    QTest::newRow("redo") << true;
}

void tst_UndoRedo::undoAndRedoSaveAndRedrawEveryPane()
{
    QFETCH(bool, redo);
    CTestDoc& doc = *m_pDoc;
    doc.AddUndoRecord(AddAccount(doc, QStringLiteral("A")));
    if (redo)
        doc.Undo();
    doc.savedPaths.clear();
    m_pView->updates.clear();
    doc.m_updateViews.Clear();

    doc.OnCommand(redo ? CommandId::Redo : CommandId::Undo);
    QCOMPARE(doc.savedPaths, QStringList{QString()});
    QCOMPARE(m_pView->updates.size() >= 1, true);
    const CUpdateViews& seen = m_pView->updates.back().flags;
    QCOMPARE(seen.m_nHint, qint16(1));
    QCOMPARE(seen.m_nAccountsChanged, qint16(1));
    for (quint8 flag :
         {seen.m_bMainView, seen.m_bCalendarView, seen.m_bPanelAccounts, seen.m_bPanelTopView, seen.m_bSummaryView})
        QCOMPARE(flag, quint8(1));
    // The account filter follows the accounts again.
    QCOMPARE(doc.m_accountFilter.size(), doc.m_accounts.size());
    QCOMPARE(doc.m_bReplaying, 0);
}

void tst_UndoRedo::commandsAreReplayedInOrderSkippingEmptyOnes()
{
    CTestDoc& doc = *m_pDoc;
    CDay* pDay = doc.GetCurrentDay();
    QVERIFY(pDay);
    const int packed = pDay->GetDate().GetPacked();
    QCOMPARE(packed, 20241115);

    // Two commands separated by two separators and followed by one.
    CUndoRecord record;
    record.m_strUndo = QStringLiteral("cn 20241115::first;;cn 20241115::second;");
    record.m_strRedo = QStringLiteral("cn 20241115::__empty__;");
    QVERIFY(doc.AddUndoRecord(record));
    doc.Undo();
    QCOMPARE(doc.GetCurrentDay()->m_strNote, QStringLiteral("second"));
    QCOMPARE(NoteOf(doc, packed), QStringLiteral("second"));
    QCOMPARE(doc.m_redoList.size(), size_t(1));

    doc.Redo();
    QCOMPARE(doc.GetCurrentDay()->m_strNote, QString());
    QCOMPARE(NoteOf(doc, packed), QString());
}

void tst_UndoRedo::aRecordOfSeparatorsOnlyStillMoves()
{
    CTestDoc& doc = *m_pDoc;
    CUndoRecord record;
    record.m_strUndo = QStringLiteral(";;;");
    QVERIFY(doc.AddUndoRecord(record));
    doc.Undo();
    QVERIFY(doc.m_undoList.empty());
    QCOMPARE(doc.m_redoList.size(), size_t(1));
    QCOMPARE(doc.savedPaths, QStringList{QString()});
    QVERIFY(!m_pView->updates.isEmpty());
    QCOMPARE(AccountCount(doc), 2);
}

void tst_UndoRedo::undoingAPeriodChangeLeavesTheDocumentOnTheRebuiltMonths()
{
    CTestDoc& doc = *m_pDoc;
    // The period shrinks from November 2024 - December 2025 to January -
    // June 2025, as the period command does it.
    CUndoRecord record;
    doc.m_manager.ChangeProjectSettings(*doc.m_pMonths, *doc.m_pProject, CTime(2025, 1, 1, 0, 0, 0),
                                        CTime(2025, 6, 30, 23, 59, 59), record.m_strUndo, record.m_strRedo);
    doc.m_calculator.CreateAccountDayBalances(*doc.m_pProject, doc.m_accounts);
    doc.m_calculator.FillDayBalances();
    QVERIFY(doc.AddUndoRecord(record));
    QCOMPARE(doc.m_pMonths->size(), size_t(6));
    doc.m_nYear = 2025;
    doc.m_nMonth = 3;
    doc.m_nDay = 12;

    doc.Undo();
    QCOMPARE(doc.m_pMonths->size(), size_t(14));
    QCOMPARE(doc.m_calculator.m_pMonths, doc.m_pMonths.get());
    QCOMPARE(doc.m_pMonths->front().m_nYear, 2024);
    QCOMPARE(doc.m_pMonths->front().m_nMonth, 11);
    QCOMPARE(doc.m_pProject->m_start, CTime(2024, 11, 1, 0, 0, 0));
    // The shown date lies in the period and stays.
    QCOMPARE(doc.m_nYear, 2025);
    QCOMPARE(doc.m_nMonth, 3);
    QCOMPARE(doc.m_nDay, 12);
    QVERIFY(doc.GetCurrentDay());

    // Redone from 20 November 2024, which the shorter period does not hold,
    // nor today: the position goes to its first day.
    doc.m_nYear = 2024;
    doc.m_nMonth = 11;
    doc.m_nDay = 20;
    doc.Redo();
    QCOMPARE(doc.m_pMonths->size(), size_t(6));
    QCOMPARE(doc.m_calculator.m_pMonths, doc.m_pMonths.get());
    QCOMPARE(doc.m_nYear, 2025);
    QCOMPARE(doc.m_nMonth, 1);
    QCOMPARE(doc.m_nDay, 1);
    QVERIFY(doc.GetCurrentDay());
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

void tst_UndoRedo::aRefusedUndoKeepsTheRecordAndTheProject()
{
    CTestDoc& doc = *m_pDoc;
    doc.AddUndoRecord(AddAccount(doc, QStringLiteral("A")));
    doc.savedPaths.clear();
    AddFailingTrigger(doc, "create trigger refuse before delete on accounts begin select raise(abort, 'disk "
                           "refused'); end");

    QVERIFY(doc.OnCommand(CommandId::Undo));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QCOMPARE(m_pEnv->messages.shown.front().caption, QStringLiteral("Corvane Tovrin"));
    QVERIFY(m_pEnv->messages.shown.front().text.contains(QStringLiteral("disk refused")));
    QCOMPARE(doc.m_undoList.size(), size_t(1));
    QVERIFY(doc.m_redoList.empty());
    QVERIFY(InAutocommit(doc));
    QVERIFY(!doc.m_manager.InTransaction());
    QCOMPARE(AccountNames(doc), (QStringList{"Cash", "Bank", "A"}));
    QCOMPARE(StoredAccountNames(doc), (QStringList{"Cash", "Bank", "A"}));
    QCOMPARE(doc.m_bReplaying, 0);
    QVERIFY(doc.savedPaths.isEmpty());

    // Once the database takes it, the same record is undone.
    doc.m_manager.GetDatabase().Execute("drop trigger refuse");
    doc.Undo();
    QCOMPARE(AccountNames(doc), (QStringList{"Cash", "Bank"}));
    QCOMPARE(doc.m_redoList.size(), size_t(1));
}

void tst_UndoRedo::aRefusedUndoRollsBackItsFirstCommands()
{
    CTestDoc& doc = *m_pDoc;
    // One action makes X (id 3) and then Y (id 4); its undo text deletes Y
    // first, then X, which the database refuses.
    CUndoRecord record = AddAccount(doc, QStringLiteral("X"));
    const CUndoRecord second = AddAccount(doc, QStringLiteral("Y"));
    record.m_strUndo.prepend(second.m_strUndo);
    record.m_strRedo.append(second.m_strRedo);
    QVERIFY(doc.AddUndoRecord(record));
    AddFailingTrigger(doc, "create trigger refuse before delete on accounts when old.id = 3 begin select "
                           "raise(abort, 'refused'); end");

    doc.Undo();
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY(InAutocommit(doc));
    QCOMPARE(StoredAccountNames(doc), (QStringList{"Cash", "Bank", "X", "Y"}));
    QCOMPARE(AccountNames(doc), (QStringList{"Cash", "Bank", "X", "Y"}));
    QCOMPARE(doc.m_accountFilter.size(), size_t(4));
    QCOMPARE(doc.m_undoList.size(), size_t(1));
    QVERIFY(doc.m_redoList.empty());
    // The rest of the project was loaded again with it.
    QCOMPARE(doc.m_categories.size(), size_t(25));
    QCOMPARE(doc.m_reports.size(), size_t(6));
    QCOMPARE(doc.m_pMonths->size(), size_t(14));
    QCOMPARE(int(m_pEnv->settings.currencyItems.size()), 152);
}

void tst_UndoRedo::aRefusedRedoKeepsTheRecordOnTheRedoStack()
{
    CTestDoc& doc = *m_pDoc;
    doc.AddUndoRecord(AddAccount(doc, QStringLiteral("A")));
    doc.Undo();
    AddFailingTrigger(doc, "create trigger refuse before insert on accounts begin select raise(abort, 'refused'); "
                           "end");
    doc.savedPaths.clear();

    QVERIFY(doc.OnCommand(CommandId::Redo));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY(doc.m_undoList.empty());
    QCOMPARE(doc.m_redoList.size(), size_t(1));
    QVERIFY(InAutocommit(doc));
    QCOMPARE(AccountNames(doc), (QStringList{"Cash", "Bank"}));
    QCOMPARE(StoredAccountNames(doc), (QStringList{"Cash", "Bank"}));
    QVERIFY(doc.savedPaths.isEmpty());
}

CWrittenTexts tst_UndoRedo::ChangeAFullPeriod(QStringList& before, QStringList& after)
{
    CTestDoc& doc = *m_pDoc;
    FillThePeriod(doc, 6000);
    before = ProjectDump::Tables(doc.m_manager);
    CLongActions dialogs;
    CDialogFactory::Register(&dialogs);
    doc.OnSetCalendarPeriod();
    CDialogFactory::Register(nullptr);
    after = ProjectDump::Tables(doc.m_manager);
    const CUndoRecord& kept = doc.m_undoList.front();
    return {kept.m_strUndo, kept.m_strRedo};
}

void tst_UndoRedo::aLongRecordIsKeptPackedAndReplaysItsOwnCommands_data()
{
    QTest::addColumn<bool>("fromADialog");
    QTest::newRow("the period command") << false;
    QTest::newRow("a dialog's action handed over") << true;
}

void tst_UndoRedo::aLongRecordIsKeptPackedAndReplaysItsOwnCommands()
{
    QFETCH(bool, fromADialog);
    CTestDoc& doc = *m_pDoc;
    QStringList before;
    QStringList after;
    CWrittenTexts written;
    if (fromADialog) {
        FillThePeriod(doc, 6000);
        before = ProjectDump::Tables(doc.m_manager);
        CLongActions dialogs;
        CDialogFactory::Register(&dialogs);
        QVERIFY(doc.OnCommand(CommandId::ShowTransactions));
        CDialogFactory::Register(nullptr);
        after = ProjectDump::Tables(doc.m_manager);
        written = {dialogs.handed.m_strUndo, dialogs.handed.m_strRedo};
    } else {
        written = ChangeAFullPeriod(before, after);
    }
    // Megabytes of text, beyond the packing threshold.
    QVERIFY(written.undo.size() >= CUndoRecord::kPackFrom);
    QVERIFY(before != after);

    doc.FinishUndoPacking();
    QCOMPARE(doc.m_undoList.size(), size_t(1));
    const CUndoRecord& kept = doc.m_undoList.front();
    QVERIFY(kept.m_strUndo.isEmpty());
    QVERIFY(!kept.m_packedUndo.isEmpty());
    QVERIFY(kept.m_packedUndo.size() < written.undo.size() / 4);
    QVERIFY(kept.UndoText() == written.undo);
    QVERIFY(kept.RedoText() == written.redo);

    // Each replay runs the text the action wrote, so the database goes back
    // and forth between the two states exactly.
    for (int turn = 0; turn < 2; ++turn) {
        doc.Undo();
        QCOMPARE(doc.m_redoList.size(), size_t(1));
        QVERIFY(ProjectDump::Tables(doc.m_manager) == before);
        doc.Redo();
        QCOMPARE(doc.m_undoList.size(), size_t(1));
        QVERIFY(ProjectDump::Tables(doc.m_manager) == after);
    }
    QVERIFY(doc.m_undoList.front().UndoText() == written.undo);
    QVERIFY(doc.m_undoList.front().RedoText() == written.redo);
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

void tst_UndoRedo::aRecordUndoneAndRedoneWhileItIsPackedStaysWhole()
{
    CTestDoc& doc = *m_pDoc;
    QStringList before;
    QStringList after;
    const CWrittenTexts written = ChangeAFullPeriod(before, after);
    // The replays start at once, while the worker packs; the queued swap
    // gets its chance between them.
    for (int turn = 0; turn < 3; ++turn) {
        doc.Undo();
        QCoreApplication::processEvents();
        doc.Redo();
        QCoreApplication::processEvents();
    }
    doc.Undo();
    QVERIFY(ProjectDump::Tables(doc.m_manager) == before);

    doc.FinishUndoPacking();
    QVERIFY(doc.m_undoList.empty());
    QCOMPARE(doc.m_redoList.size(), size_t(1));
    const CUndoRecord& kept = doc.m_redoList.front();
    QVERIFY(!kept.m_packedUndo.isEmpty());
    QVERIFY(kept.UndoText() == written.undo);
    QVERIFY(kept.RedoText() == written.redo);
    doc.Redo();
    QVERIFY(ProjectDump::Tables(doc.m_manager) == after);
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

void tst_UndoRedo::aRecordDroppedWhileItIsPackedLeavesTheListsAlone()
{
    CTestDoc& doc = *m_pDoc;
    QStringList before;
    QStringList after;
    ChangeAFullPeriod(before, after);
    doc.Undo();
    // A new action empties the redo list that holds the record being packed.
    const CUndoRecord small = AddAccount(doc, QStringLiteral("A"));
    QVERIFY(doc.AddUndoRecord(small));
    doc.FinishUndoPacking();
    QVERIFY(doc.m_redoList.empty());
    QCOMPARE(doc.m_undoList.size(), size_t(1));
    QCOMPARE(doc.m_undoList.front().m_strUndo, small.m_strUndo);
    QVERIFY(doc.m_undoList.front().m_packedUndo.isEmpty());
    doc.Undo();
    QCOMPARE(AccountNames(doc), (QStringList{"Cash", "Bank"}));
}

// A period change frees every month it replaced, also one whose record is
// too short to be packed: its pages go back to the system a moment after
// the change (and after its undo and redo), not while the window waits
// to be painted.
void tst_UndoRedo::theMonthsAPeriodChangeReplacedGoBackOnceTheWindowIsIdle()
{
    CTestDoc& doc = *m_pDoc;
    FillThePeriod(doc, 400);
    CPeriodAnswer dialogs;
    CDialogFactory::Register(&dialogs);
    dialogs.start = CTime(2024, 1, 1, 0, 0, 0);
    dialogs.finish = CTime(2026, 6, 30, 23, 59, 59);
    const std::function<void()> steps[] = {[&] { doc.OnSetCalendarPeriod(); }, [&] { doc.Undo(); },
                                           [&] { doc.Redo(); }};
    for (const std::function<void()>& step : steps) {
        const int givenBack = CHeapSteps::GiveBackCount();
        step();
        QCOMPARE(CHeapSteps::GiveBackCount(), givenBack);
        QTRY_VERIFY(CHeapSteps::GiveBackCount() > givenBack);
    }
    QCOMPARE(doc.m_pProject->m_start.GetYear(), 2024);
    QVERIFY(!doc.m_undoList.front().WantsPacking());
    CDialogFactory::Register(nullptr);
}

void tst_UndoRedo::aPeriodChangedBackAndForthKeepsNoFurtherTexts()
{
    CTestDoc& doc = *m_pDoc;
    FillThePeriod(doc, 6000);
    const QStringList first = ProjectDump::Tables(doc.m_manager);
    CPeriodAnswer dialogs;
    CDialogFactory::Register(&dialogs);
    const CTime start = doc.m_pProject->m_start;
    const CTime finish = doc.m_pProject->m_finish;
    const CTime longerStart(start.GetYear() - 1, start.GetMonth(), 1, 0, 0, 0);
    const CTime longerFinish(finish.GetYear() + 1, finish.GetMonth(), finish.GetDay(), 23, 59, 59);
    // The period made longer and set back, twice: the texts each change
    // writes are the same as those of the first two.
    std::vector<CWrittenTexts> written;
    std::vector<int> copies;
    for (int turn = 0; turn < 2; ++turn) {
        for (const auto& [from, to] : {std::pair(longerStart, longerFinish), std::pair(start, finish)}) {
            dialogs.start = from;
            dialogs.finish = to;
            const int givenBack = CHeapSteps::GiveBackCount();
            doc.OnSetCalendarPeriod();
            written.push_back({doc.m_undoList.front().m_strUndo, doc.m_undoList.front().m_strRedo});
            QVERIFY(written.back().undo.size() >= CUndoRecord::kPackFrom);
            doc.FinishUndoPacking();
            // What the change and the packing freed goes back to the system.
            QVERIFY(CHeapSteps::GiveBackCount() > givenBack);
            copies.push_back(PackedCopies(doc));
        }
    }
    CDialogFactory::Register(nullptr);
    QCOMPARE(doc.m_undoList.size(), size_t(4));
    // Whatever the first two changes kept, the next two keep nothing more.
    QVERIFY2(copies[1] <= 4, qPrintable(QString::number(copies[1])));
    QCOMPARE(copies[3], copies[1]);

    // Every record still gives back its own texts, and replays them.
    for (size_t i = 0; i < written.size(); ++i) {
        const CUndoRecord& kept = *std::next(doc.m_undoList.begin(), qsizetype(written.size() - 1 - i));
        QVERIFY(kept.m_strUndo.isEmpty());
        QVERIFY(kept.UndoText() == written[i].undo);
        QVERIFY(kept.RedoText() == written[i].redo);
    }
    for (int i = 0; i < 4; ++i)
        doc.Undo();
    QVERIFY(ProjectDump::Tables(doc.m_manager) == first);
    QVERIFY(doc.m_pProject->m_start == start);
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

void tst_UndoRedo::aSettledProjectsPeriodChangeRecordsItsPeriodOnly()
{
    CTestDoc& doc = *m_pDoc;
    // Lines as the new-transaction path makes them: no seconds, no parent,
    // amounts of cents. The period command alone gives every one back.
    CTransaction transaction;
    transaction.m_nType = CTransaction::Expense;
    transaction.SetAccount(&doc.m_accounts.front());
    std::vector<CDay*> days;
    for (CMonth& month : *doc.m_pMonths)
        for (CDay& day : month.m_days)
            days.push_back(&day);
    for (int i = 0; i < 2000; ++i) {
        transaction.m_strName = QStringLiteral("Caf\u00e9 %1").arg(i);
        transaction.SetAmount(i % 97 + 0.25);
        QString undo;
        QString redo;
        doc.m_manager.AddTransactionToDay(days[size_t(i) % days.size()], &transaction, doc.m_pMonths.get(), undo, redo,
                                          true);
    }
    const QStringList before = ProjectDump::Tables(doc.m_manager);
    CLongActions dialogs;
    CDialogFactory::Register(&dialogs);
    doc.OnSetCalendarPeriod();
    CDialogFactory::Register(nullptr);
    const QStringList after = ProjectDump::Tables(doc.m_manager);

    QCOMPARE(doc.m_undoList.size(), size_t(1));
    const CUndoRecord& kept = doc.m_undoList.front();
    QCOMPARE(kept.m_strUndo, QStringLiteral("sp 20241101::20251231::;"));
    QCOMPARE(kept.m_strRedo, QStringLiteral("sp 20231101::20261231::;"));
    // The room made for the commands of every move is not kept with them.
    QVERIFY2(kept.m_strRedo.capacity() < 1024, qPrintable(QString::number(kept.m_strRedo.capacity())));
    doc.Undo();
    QVERIFY(ProjectDump::Tables(doc.m_manager) == before);
    QCOMPARE(CLoadedProject::TransactionCount(*doc.m_pMonths), 2000);
    doc.Redo();
    QVERIFY(ProjectDump::Tables(doc.m_manager) == after);
}

void tst_UndoRedo::aPeriodChangeUndoneAndRedoneLeavesWhatItsFullCommandsLeave_data()
{
    // The project runs from November 2024 to December 2025.
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("finish");
    QTest::newRow("a later start") << QDate(2025, 3, 1) << QDate(2025, 12, 31);
    QTest::newRow("an earlier finish") << QDate(2024, 11, 1) << QDate(2025, 8, 31);
    QTest::newRow("longer at both ends") << QDate(2024, 5, 1) << QDate(2026, 6, 30);
    QTest::newRow("a later start and a later finish") << QDate(2025, 2, 1) << QDate(2026, 3, 31);
}

void tst_UndoRedo::aPeriodChangeUndoneAndRedoneLeavesWhatItsFullCommandsLeave()
{
    QFETCH(QDate, start);
    QFETCH(QDate, finish);
    // The same project changed, undone, redone and undone again twice: as
    // the document records the change, and with a delete and an insert
    // command for every move, as the commands of the change describe it.
    struct CEveryMoveRecorded
    {
        explicit CEveryMoveRecorded(bool every) { CPeriodMoveTexts::RecordEveryMove(every); }
        ~CEveryMoveRecorded() { CPeriodMoveTexts::RecordEveryMove(false); }
    };
    std::array<std::vector<QStringList>, 2> states;
    std::array<qsizetype, 2> undoSizes{};
    m_pEnv->messages.answer = IDYES;
    CPeriodAnswer dialogs;
    dialogs.start = CTime(start.year(), start.month(), 1, 0, 0, 0);
    dialogs.finish = CTime(finish.year(), finish.month(), finish.day(), 23, 59, 59);
    CDialogFactory::Register(&dialogs);
    for (int full = 0; full < 2; ++full) {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        doc.RebuildAccountFilter();
        FillWithLinesOfEveryKind(doc);
        {
            const CEveryMoveRecorded every(full == 1);
            doc.OnSetCalendarPeriod();
        }
        QCOMPARE(doc.m_undoList.size(), size_t(1));
        undoSizes[size_t(full)] = doc.m_undoList.front().UndoText().size();
        states[size_t(full)].push_back(ProjectState(doc));
        doc.Undo();
        states[size_t(full)].push_back(ProjectState(doc));
        doc.Redo();
        states[size_t(full)].push_back(ProjectState(doc));
        doc.Undo();
        states[size_t(full)].push_back(ProjectState(doc));
    }
    CDialogFactory::Register(nullptr);

    const char* const steps[] = {"change", "undo", "redo", "undo again"};
    for (size_t step = 0; step < 4; ++step) {
        const QStringList& recorded = states[0][step];
        const QStringList& full = states[1][step];
        const auto differs = std::mismatch(recorded.begin(), recorded.end(), full.begin(), full.end()).first;
        QVERIFY2(recorded == full, qPrintable(QStringLiteral("after the %1: %2 instead of %3")
                                                  .arg(QLatin1String(steps[step]))
                                                  .arg(differs == recorded.end() ? QStringLiteral("<end>") : *differs)
                                                  .arg(full.value(differs - recorded.begin(), "<end>"))));
    }
    // The record leaves out the moves that its period command gives back.
    QVERIFY2(undoSizes[0] < undoSizes[1],
             qPrintable(QStringLiteral("%1 of %2 characters").arg(undoSizes[0]).arg(undoSizes[1])));
}

void tst_UndoRedo::aMoveUndoneAndRedoneLeavesTheBalancesOfAFullRecalculation_data()
{
    // The period runs from November 2024 to December 2025.
    QTest::addColumn<QDate>("fromDate");
    QTest::addColumn<QDate>("toDate");
    QTest::newRow("within a month") << QDate(2025, 3, 5) << QDate(2025, 3, 20);
    QTest::newRow("back within a month") << QDate(2025, 3, 20) << QDate(2025, 3, 2);
    QTest::newRow("to the next month") << QDate(2025, 3, 30) << QDate(2025, 4, 2);
    QTest::newRow("to the month before") << QDate(2025, 5, 1) << QDate(2025, 4, 29);
    QTest::newRow("into the next year") << QDate(2024, 12, 31) << QDate(2025, 1, 1);
    QTest::newRow("back into the year before") << QDate(2025, 8, 14) << QDate(2024, 12, 3);
    QTest::newRow("from the period's first month") << QDate(2024, 11, 10) << QDate(2025, 2, 10);
    QTest::newRow("to the period's last day") << QDate(2025, 6, 10) << QDate(2025, 12, 31);
    QTest::newRow("between two months' last days") << QDate(2025, 1, 31) << QDate(2025, 3, 31);
    QTest::newRow("from a month's last day back") << QDate(2025, 7, 31) << QDate(2025, 7, 1);
}

void tst_UndoRedo::aMoveUndoneAndRedoneLeavesTheBalancesOfAFullRecalculation()
{
    QFETCH(QDate, fromDate);
    QFETCH(QDate, toDate);
    const CSimpleDate from(fromDate.year(), fromDate.month(), fromDate.day());
    const CSimpleDate to(toDate.year(), toDate.month(), toDate.day());
    CTestDoc& doc = *m_pDoc;
    AddAccount(doc, QStringLiteral("Savings"));
    doc.RebuildAccountFilter();
    FillWithMixedLines(doc);
    doc.m_nYear = from.GetYear();
    doc.m_nMonth = from.GetMonth();
    doc.m_nDay = from.GetDay();
    RecalculateWhole(doc);

    // The move as the grid makes it: one record that takes the line from its
    // new day and puts it back on its old one, and the balances calculated
    // again from the earlier day's month on.
    CDay* pSource = doc.m_manager.FindDay(from, *doc.m_pMonths);
    QVERIFY(pSource);
    CTransaction* pMoved = &pSource->m_transactions.front();
    const int id = pMoved->m_nId;
    CUndoRecord hand;
    const QString source = pMoved->GetCommandText(from.GetPacked());
    const QString moved = pMoved->GetCommandText(to.GetPacked());
    hand.m_strUndo = QStringLiteral("dt ") + moved + QStringLiteral("ct ") + source;
    hand.m_strRedo = QStringLiteral("dt ") + source + QStringLiteral("ct ") + moved;
    QString undo;
    QString redo;
    doc.m_manager.MoveTransactionFromDay(pMoved, pSource, *doc.m_pMonths,
                                         CTime(to.GetYear(), to.GetMonth(), to.GetDay(), 12, 0, 0),
                                         doc.m_calculator.m_newOverruns, doc.m_calculator.m_acknowledgedOverruns, undo,
                                         redo);
    QCOMPARE(doc.m_manager.FindDayOfTransaction(*doc.m_pMonths, id)->GetDate().GetPacked(), to.GetPacked());
    QVERIFY(doc.AddUndoRecord(hand));
    const bool forward = from.GetPacked() <= to.GetPacked();
    doc.RecalculateChangedDays(forward ? from : to, forward ? to : from);

    UndoThenRedo(doc, [&](bool undoing) {
        const CSimpleDate& landed = undoing ? from : to;
        QCOMPARE(doc.m_manager.FindDayOfTransaction(*doc.m_pMonths, id)->GetDate().GetPacked(), landed.GetPacked());
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

void tst_UndoRedo::anEditAfterAnOpenOrThePassOverAllAccountsLeavesTheBalancesOfAFullRecalculation_data()
{
    // The period runs from November 2024 to December 2025; the open shows
    // November 2024.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QDate>("edited");
    QTest::newRow("opened, a day of the second month emptied") << "open" << QDate(2024, 12, 3);
    QTest::newRow("opened, a day of the first month emptied") << "open" << QDate(2024, 11, 20);
    QTest::newRow("opened again in the same window") << "reopen" << QDate(2024, 11, 20);
    QTest::newRow("opened over another project") << "other" << QDate(2025, 3, 4);
    QTest::newRow("loaded again after a refused batch") << "reload" << QDate(2024, 11, 20);
    QTest::newRow("project statistics, a day emptied") << "statistics" << QDate(2025, 2, 14);
}

// An open calculates over the shown accounts, as every edit does: what it
// shows is what a full recalculation gives, and the first edit after it
// calculates only the months from the one it changed, however the project
// came to be open. Project Statistics calculates over all accounts, whose
// day sums count a transfer with an income category differently: the edit
// after it must not take the later months' figures from that pass.
void tst_UndoRedo::anEditAfterAnOpenOrThePassOverAllAccountsLeavesTheBalancesOfAFullRecalculation()
{
    QFETCH(QString, before);
    QFETCH(QDate, edited);
    AddAccount(*m_pDoc, QStringLiteral("Savings"));
    m_pDoc->RebuildAccountFilter();
    FillWithMixedLines(*m_pDoc);
    GiveTransfersACategory(*m_pDoc);
    QVERIFY(m_pDoc->SaveNow());
    const QString path = m_pDoc->GetProjectPath();
    m_pDoc->OnCloseDocument();
    m_pView.reset();
    m_pDoc.reset();
    // Closing made no backup copy: this test sets no backup folder.
    m_pEnv->messages.shown.clear();

    CTestDoc doc(m_pEnv->settings);
    if (before == QLatin1String("other")) {
        // Another file of the same project, its view on another month.
        const QString other = path + QStringLiteral(".other.tovrin");
        QVERIFY(QFile::copy(path, other));
        QVERIFY(doc.OpenProjectFile(other));
        doc.m_nYear = 2025;
        doc.m_nMonth = 9;
    }
    QVERIFY(doc.OpenProjectFile(path));
    if (before == QLatin1String("reopen")) {
        doc.m_nYear = 2025;
        doc.m_nMonth = 6;
        QVERIFY(doc.OpenProjectFile(path));
    } else if (before == QLatin1String("reload")) {
        doc.ReloadProjectData();
    }
    std::vector<std::pair<int, int>> shownByTheOpen{{doc.m_nYear, doc.m_nMonth}};
    const int editedDays = QDate(edited.year(), edited.month(), 1).daysInMonth();
    int mostDays = editedDays;
    if (before == QLatin1String("statistics")) {
        RecalculateWhole(doc);
        doc.OnProjectStatistics();
        // The pass over all accounts lowers the income by such a transfer.
        bool lowered = false;
        for (const CMonth& month : *doc.m_pMonths)
            for (const CDay& day : month.m_days)
                lowered = lowered || day.m_dIncome < 0.0;
        QVERIFY(lowered);
        // The edit after it calculates the whole period again.
        mostDays = -1;
        shownByTheOpen.clear();
    } else {
        const QStringList opened = BalanceSnapshot(doc);
        CTestDoc full(m_pEnv->settings);
        QVERIFY(full.OpenProjectFile(path));
        RecalculateWhole(full);
        QCOMPARE(opened, BalanceSnapshot(full));
        full.OnCloseDocument();
    }

    doc.m_nYear = edited.year();
    doc.m_nMonth = edited.month();
    doc.m_nDay = edited.day();
    QVERIFY(!doc.GetCurrentDay()->m_transactions.empty());
    const quint64 summed = CProjectCalculator::DaysSummed();
    doc.OnDeleteTransactions();
    const quint64 days = CProjectCalculator::DaysSummed() - summed;
    if (mostDays >= 0)
        QVERIFY2(days <= quint64(mostDays), qPrintable(QStringLiteral("%1 days summed").arg(days)));
    QVERIFY(doc.GetCurrentDay()->m_transactions.empty());
    CompareWithAFullRecalculation(doc, shownByTheOpen);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    doc.OnCloseDocument();
}

void tst_UndoRedo::fieldChangesUndoneAndRedoneFindTheirLinesWithoutWalkingThePeriod_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("field");
    QTest::newRow("amounts of the first month") << 11 << "amount";
    QTest::newRow("amounts of the last month") << 12 << "amount";
    QTest::newRow("accounts of the last month") << 12 << "account";
    QTest::newRow("types of the last month") << 12 << "type";
    QTest::newRow("approvals of the last month") << 12 << "checked";
}

// A record of field changes of every line of a month, as a group edit or the
// verification's Approve leaves it: its undo and redo find each line's day
// once for all, not by a walk from the period's start for each command, and
// leave the balances of a full recalculation.
void tst_UndoRedo::fieldChangesUndoneAndRedoneFindTheirLinesWithoutWalkingThePeriod()
{
    QFETCH(int, month);
    QFETCH(QString, field);
    const int year = month == 11 ? 2024 : 2025;
    CTestDoc& doc = *m_pDoc;
    AddAccount(doc, QStringLiteral("Savings"));
    doc.RebuildAccountFilter();
    FillWithMixedLines(doc);
    GiveTransfersACategory(doc);
    RecalculateWhole(doc);
    const int days = DaysOfThePeriod(doc);

    CAccount& savings = doc.m_accounts.back();
    CUndoRecord record;
    int lines = 0;
    doc.m_manager.RunInTransaction([&] {
        for (CMonth& m : *doc.m_pMonths) {
            if (m.m_nYear != year || m.m_nMonth != month)
                continue;
            for (CDay& day : m.m_days)
                for (CTransaction& t : day.m_transactions) {
                    ++lines;
                    if (field == QLatin1String("amount"))
                        doc.m_manager.SetAmount(t.GetAmount() + 1.25, &t, &day, doc.m_pProject.get(), record.m_strUndo,
                                                record.m_strRedo);
                    else if (field == QLatin1String("account") && !t.IsTransfer())
                        doc.m_manager.SetAccount(&t, &savings, *doc.m_pMonths, record.m_strUndo, record.m_strRedo);
                    else if (field == QLatin1String("type") && t.IsExpense())
                        doc.m_manager.SetType(&day, &t, CTransaction::Transfer, *doc.m_pMonths, record.m_strUndo,
                                              record.m_strRedo, &savings);
                    else if (field == QLatin1String("checked"))
                        doc.m_manager.SetChecked(&t, true, record.m_strUndo, record.m_strRedo);
                }
        }
    });
    QVERIFY(lines > 60);
    QVERIFY(doc.AddUndoRecord(record));
    doc.RecalculateAfterChange();

    for (const bool undoing : {true, false}) {
        const quint64 walked = CTransactionDayIndex::DaysWalked();
        if (undoing)
            doc.Undo();
        else
            doc.Redo();
        // One build of the index over the period, and no walk before it:
        // in the last month each walk costs about what the build costs.
        const quint64 cost = CTransactionDayIndex::DaysWalked() - walked;
        QVERIFY2(cost <= quint64(2 * days), qPrintable(QStringLiteral("%1 days looked at").arg(cost)));
        CompareWithAFullRecalculation(doc);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

// Each line a delete took comes back under its id once the replay knows that
// no other line carries it: the table's key tells, where a walk over every
// day of the period would look at every line to learn it.
void tst_UndoRedo::aDeleteUndoneLearnsThatItsIdsAreFreeWithoutAWalk()
{
    CTestDoc& doc = *m_pDoc;
    FillWithMixedLines(doc);
    doc.m_nYear = 2025;
    doc.m_nMonth = 12;
    doc.m_nDay = 30;
    RecalculateWhole(doc);
    const int days = DaysOfThePeriod(doc);
    const QStringList lines = LinesOfTheDay(doc);
    QCOMPARE(lines.size(), 3);
    doc.OnDeleteTransactions();
    QVERIFY(doc.GetCurrentDay()->m_transactions.empty());

    const quint64 walked = CTransactionDayIndex::DaysWalked();
    doc.Undo();
    QVERIFY2(CTransactionDayIndex::DaysWalked() - walked < quint64(days),
             qPrintable(QStringLiteral("%1 days looked at").arg(CTransactionDayIndex::DaysWalked() - walked)));
    QCOMPARE(LinesOfTheDay(doc), lines);
    CompareWithAFullRecalculation(doc);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

// Edits of every kind the window makes, their undos and redos, in a seeded
// random order: each calculates only what it changed, one after the other,
// and now and then every balance is compared with a full recalculation.
void tst_UndoRedo::anEditInTheFirstMonthUndoneAndRedoneLeavesTheBalancesOfAFullRecalculation_data()
{
    // The period runs from November 2024 to December 2025; each edit lies
    // on 12 November 2024, and the month shown is November 2024.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("savingsHidden");
    for (const char* edit : {"new transfer", "new expense", "amount of a transfer", "account of an expense",
                             "day emptied", "moved to a later month"})
        for (const bool hidden : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1%2").arg(
                QLatin1String(edit), hidden ? QStringLiteral(", savings hidden") : QString())))
                << QString::fromLatin1(edit) << hidden;
}

// An edit at the period's start moves the balances of one or two accounts
// through every later month. They are carried there while the later
// months' day totals wait until they are read: the accounts' month-end
// balances, the period-end balances, the stores and every day's totals as
// a reader sees them are a full recalculation's, to the last bit, after the
// edit, its undo and its redo, whichever accounts it moved and whether the
// filter shows them.
void tst_UndoRedo::anEditInTheFirstMonthUndoneAndRedoneLeavesTheBalancesOfAFullRecalculation()
{
    QFETCH(QString, edit);
    QFETCH(bool, savingsHidden);
    CTestDoc& doc = *m_pDoc;
    AddAccount(doc, QStringLiteral("Savings"));
    CAccount& main = doc.m_accounts.front();
    CAccount& savings = doc.m_accounts.back();
    savings.m_bShown = !savingsHidden;
    doc.RebuildAccountFilter();
    FillWithMixedLines(doc);
    GiveTransfersACategory(doc);
    doc.m_nYear = 2024;
    doc.m_nMonth = 11;
    doc.m_nDay = 12;
    RecalculateWhole(doc);

    CDay* pDay = doc.GetCurrentDay();
    QVERIFY(pDay);
    const auto firstOf = [&](bool transfer) -> CTransaction* {
        for (CTransaction& t : pDay->m_transactions)
            if (t.IsTransfer() == transfer)
                return &t;
        return nullptr;
    };
    CSimpleDate last = pDay->GetDate();
    CUndoRecord record;
    if (edit.startsWith(QLatin1String("new"))) {
        const bool transfer = edit == QLatin1String("new transfer");
        CTransaction t;
        t.m_nType = transfer ? CTransaction::Transfer : CTransaction::Expense;
        t.SetAccount(transfer ? &main : &savings);
        if (transfer) {
            t.m_pTargetAccount = &savings;
            t.m_nTargetAccountId = savings.m_nId;
        } else {
            t.m_pCategory = FirstIncomeAndExpense(doc).second;
            t.m_nCategoryId = t.m_pCategory->m_nId;
        }
        t.m_strName = QStringLiteral("new line");
        t.SetAmount(123.456789);
        doc.m_manager.AddTransactionToDay(pDay, &t, doc.m_pMonths.get(), record.m_strUndo, record.m_strRedo, true);
    } else if (edit == QLatin1String("amount of a transfer")) {
        CTransaction* pTransfer = firstOf(true);
        QVERIFY(pTransfer);
        doc.m_manager.SetAmount(pTransfer->m_dAmount + 1000.125, pTransfer, pDay, doc.m_pProject.get(),
                                record.m_strUndo, record.m_strRedo);
    } else if (edit == QLatin1String("account of an expense")) {
        CTransaction* pLine = firstOf(false);
        QVERIFY(pLine);
        QVERIFY(doc.m_manager.SetAccount(pLine, pLine->m_pAccount == &main ? &savings : &main, *doc.m_pMonths,
                                         record.m_strUndo, record.m_strRedo));
    } else if (edit == QLatin1String("day emptied")) {
        doc.m_manager.DeleteDayTransactions(pDay, record.m_strUndo, record.m_strRedo);
    } else {
        CTransaction* pMoved = firstOf(true);
        QVERIFY(pMoved);
        last = CSimpleDate(2025, 9, 10);
        const QString source = pMoved->GetCommandText(pDay->GetDate().GetPacked());
        const QString moved = pMoved->GetCommandText(last.GetPacked());
        record.m_strUndo = QStringLiteral("dt ") + moved + QStringLiteral("ct ") + source;
        record.m_strRedo = QStringLiteral("dt ") + source + QStringLiteral("ct ") + moved;
        QString undo;
        QString redo;
        doc.m_manager.MoveTransactionFromDay(pMoved, pDay, *doc.m_pMonths, CTime(2025, 9, 10, 12, 0, 0),
                                             doc.m_calculator.m_newOverruns, doc.m_calculator.m_acknowledgedOverruns,
                                             undo, redo);
    }
    QVERIFY(doc.AddUndoRecord(record));
    doc.RecalculateChangedDays(pDay->GetDate(), last);

    // The edit was calculated from its month on, not by a full pass: the
    // months after it wait for their day totals.
    const auto laterMonthsWait = [&] {
        return std::any_of(doc.m_pMonths->begin(), doc.m_pMonths->end(),
                           [](const CMonth& month) { return month.m_bDayTotalsPending; });
    };
    QVERIFY(laterMonthsWait());
    QVERIFY(!doc.GetCurrentMonth()->m_bDayTotalsPending);
    CompareWithAFullRecalculation(doc);
    if (QTest::currentTestFailed())
        return;
    UndoThenRedo(doc);
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

void tst_UndoRedo::randomEditsUndosAndRedosLeaveTheBalancesOfAFullRecalculation()
{
    CTestDoc& doc = *m_pDoc;
    AddAccount(doc, QStringLiteral("Savings"));
    doc.RebuildAccountFilter();
    FillWithMixedLines(doc);
    GiveTransfersACategory(doc);
    RecalculateWhole(doc);
    std::vector<CDay*> days;
    for (CMonth& month : *doc.m_pMonths)
        for (CDay& day : month.m_days)
            days.push_back(&day);
    CAccount& main = doc.m_accounts.front();
    CAccount& savings = doc.m_accounts.back();
    std::mt19937 random(62);
    const auto anyDay = [&] { return days[random() % days.size()]; };
    int compared = 0;
    for (int step = 0; step < 160; ++step) {
        const int what = int(random() % 6);
        CDay* pDay = anyDay();
        CUndoRecord record;
        if (what == 0) {
            // A line pasted or entered on a day.
            CTransaction t;
            t.m_nType = int(random() % 3);
            t.SetAccount(random() % 2 ? &main : &savings);
            if (t.IsTransfer()) {
                t.m_pTargetAccount = t.m_pAccount == &main ? &savings : &main;
                t.m_nTargetAccountId = t.m_pTargetAccount->m_nId;
            }
            t.m_strName = QStringLiteral("step %1").arg(step);
            t.SetAmount(double(random() % 10000) / 100.0);
            doc.m_manager.AddTransactionToDay(pDay, &t, doc.m_pMonths.get(), record.m_strUndo, record.m_strRedo, true);
            doc.AddUndoRecord(record);
            doc.RecalculateChangedDays(pDay->GetDate(), pDay->GetDate());
        } else if (what == 1 && !pDay->m_transactions.empty()) {
            // A line dragged to another day.
            CDay* pTo = anyDay();
            CTransaction* pMoved = &pDay->m_transactions.front();
            const QString source = pMoved->GetCommandText(pDay->GetDate().GetPacked());
            const QString moved = pMoved->GetCommandText(pTo->GetDate().GetPacked());
            record.m_strUndo = QStringLiteral("dt ") + moved + QStringLiteral("ct ") + source;
            record.m_strRedo = QStringLiteral("dt ") + source + QStringLiteral("ct ") + moved;
            QString undo;
            QString redo;
            const CSimpleDate& to = pTo->GetDate();
            doc.m_manager.MoveTransactionFromDay(
                pMoved, pDay, *doc.m_pMonths, CTime(to.GetYear(), to.GetMonth(), to.GetDay(), 12, 0, 0),
                doc.m_calculator.m_newOverruns, doc.m_calculator.m_acknowledgedOverruns, undo, redo);
            doc.AddUndoRecord(record);
            const bool forward = pDay->GetDate().GetPacked() <= to.GetPacked();
            doc.RecalculateChangedDays(forward ? pDay->GetDate() : to, forward ? to : pDay->GetDate());
        } else if (what == 2) {
            // A day emptied, as Delete Transactions empties the shown one.
            doc.m_manager.DeleteDayTransactions(pDay, record.m_strUndo, record.m_strRedo);
            doc.AddUndoRecord(record);
            doc.RecalculateChangedDays(pDay->GetDate(), pDay->GetDate());
        } else if (what == 3) {
            // A group edit of amounts, accounts and types of a few lines.
            doc.m_manager.RunInTransaction([&] {
                for (int i = 0; i < 5; ++i) {
                    CDay* pEdited = anyDay();
                    if (pEdited->m_transactions.empty())
                        continue;
                    CTransaction& t = pEdited->m_transactions.back();
                    doc.m_manager.SetAmount(double(random() % 5000) / 100.0, &t, pEdited, doc.m_pProject.get(),
                                            record.m_strUndo, record.m_strRedo);
                    if (!t.IsTransfer())
                        doc.m_manager.SetAccount(&t, random() % 2 ? &main : &savings, *doc.m_pMonths, record.m_strUndo,
                                                 record.m_strRedo);
                    else if (random() % 2)
                        doc.m_manager.SetType(pEdited, &t, CTransaction::Expense, *doc.m_pMonths, record.m_strUndo,
                                              record.m_strRedo, nullptr);
                }
            });
            doc.AddUndoRecord(record);
            doc.RecalculateAfterChange();
        } else if (what == 4) {
            doc.Undo();
        } else {
            doc.Redo();
        }
        if (random() % 4 == 0 || step == 159) {
            ++compared;
            CompareWithAFullRecalculation(doc);
            if (QTest::currentTestFailed()) {
                qWarning("after step %d", step);
                return;
            }
        }
    }
    QVERIFY(compared > 20);
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

QTEST_GUILESS_MAIN(tst_UndoRedo)
#include "tst_UndoRedo.moc"

void tst_UndoRedo::aDialogsEditsAreCalculatedFromTheFirstDayTheyChanged_data()
{
    // The period runs from November 2024 to December 2025 (425 days).
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("before");
    // The most days whose sums the edit may calculate again; -1: any.
    QTest::addColumn<int>("mostDays");
    QTest::newRow("group edit of the last month's amounts") << "amounts" << "" << 31;
    QTest::newRow("group edit of the last month's names") << "names" << "" << 0;
    QTest::newRow("a line of the last month moved to the first day") << "move" << "" << -1;
    QTest::newRow("approve the due lines") << "approve" << "" << 0;
    QTest::newRow("approve after the pass over all accounts") << "approve" << "statistics" << -1;
    QTest::newRow("group edit after the pass over all accounts") << "amounts" << "statistics" << -1;
}

// A dialog that may change lines anywhere (the search dialog with its group
// edit, the day's list, the verification sheet) leaves the months before
// the first day it changed as they are, and changes no sum when it changed
// only names or approvals; what it leaves, its undo and its redo give the
// balances of a full recalculation.
void tst_UndoRedo::aDialogsEditsAreCalculatedFromTheFirstDayTheyChanged()
{
    QFETCH(QString, edit);
    QFETCH(QString, before);
    QFETCH(int, mostDays);
    CTestDoc& doc = *m_pDoc;
    AddAccount(doc, QStringLiteral("Savings"));
    doc.RebuildAccountFilter();
    FillWithMixedLines(doc);
    GiveTransfersACategory(doc);
    doc.m_nYear = 2025;
    doc.m_nMonth = 12;
    doc.m_nDay = 15;
    RecalculateWhole(doc);
    if (before == QLatin1String("statistics"))
        doc.OnProjectStatistics();

    CDialogEdits dialogs;
    dialogs.strKind = edit;
    dialogs.nYear = 2025;
    dialogs.nMonth = 12;
    CDialogFactory::Register(&dialogs);
    const auto unregister = qScopeGuard([] { CDialogFactory::Register(nullptr); });
    const quint64 summed = CProjectCalculator::DaysSummed();
    if (edit == QLatin1String("approve")) {
        doc.OnVerifyTransactions();
        QVERIFY(dialogs.nApproved > 0);
    } else if (edit == QLatin1String("move")) {
        doc.OnShowTransactions();
    } else {
        doc.OnSearch();
    }
    const quint64 days = CProjectCalculator::DaysSummed() - summed;
    if (mostDays >= 0)
        QVERIFY2(days <= quint64(mostDays), qPrintable(QStringLiteral("%1 days summed").arg(days)));
    QCOMPARE(doc.m_undoList.size(), size_t(1));
    CompareWithAFullRecalculation(doc);
    if (QTest::currentTestFailed())
        return;
    UndoThenRedo(doc);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

// A dialog's own Ctrl+Z and Ctrl+Y of a record of field changes (a group
// edit in the search dialog, Approve in the verification sheet) find each
// line's day once for all, as the project's undo does, not by a walk from
// the period's start for each command.
void tst_UndoRedo::aDialogsUndoOfFieldChangesFindsItsLinesWithoutWalkingThePeriod()
{
    CTestDoc& doc = *m_pDoc;
    FillWithMixedLines(doc);
    const int days = DaysOfThePeriod(doc);
    CDialogUndo undo;
    undo.SetExecutor(CDialogUndo::ManagerExecutor({.pManager = &doc.m_manager,
                                                   .pMonths = doc.m_pMonths.get(),
                                                   .pAccounts = &doc.m_accounts,
                                                   .pCategories = &doc.m_categories,
                                                   .pProject = doc.m_pProject.get(),
                                                   .pSettings = doc.m_pSettings}),
                     &doc.m_manager);
    CUndoRecord record;
    QStringList before;
    QStringList after;
    doc.m_manager.RunInTransaction([&] {
        CMonth& last = doc.m_pMonths->back();
        for (CDay& day : last.m_days)
            for (CTransaction& t : day.m_transactions) {
                before << t.GetCommandText(day.GetDate().GetPacked());
                doc.m_manager.SetAmount(t.GetAmount() + 2.5, &t, &day, doc.m_pProject.get(), record.m_strUndo,
                                        record.m_strRedo);
                doc.m_manager.SetChecked(&t, true, record.m_strUndo, record.m_strRedo);
                after << t.GetCommandText(day.GetDate().GetPacked());
            }
    });
    QVERIFY(before.size() > 60);
    undo.AddUndoRecord(record);
    const auto lines = [&] {
        QStringList out;
        for (CDay& day : doc.m_pMonths->back().m_days)
            for (const CTransaction& t : day.m_transactions)
                out << t.GetCommandText(day.GetDate().GetPacked());
        return out;
    };
    for (const bool undoing : {true, false}) {
        const quint64 walked = CTransactionDayIndex::DaysWalked();
        QVERIFY(undoing ? undo.OnUndo() : undo.OnRedo());
        const quint64 cost = CTransactionDayIndex::DaysWalked() - walked;
        QVERIFY2(cost <= quint64(2 * days), qPrintable(QStringLiteral("%1 days looked at").arg(cost)));
        QCOMPARE(lines(), undoing ? before : after);
    }
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}
