// The figures the day summary shows for a day (opening balance, income,
// expense, difference and closing balance) after every kind of change the
// program makes to transactions: each day of the period holds what a full
// recalculation of the same project gives it, not only the changed day or
// the shown month.

#include "app/CMainView.h"
#include "document/CommandIds.h"
#include "tests/app/GridTestTools.h"
#include "tests/document/BalanceSnapshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace GridTest;

namespace {

// What a dialog that changed the project answers: its one record, as the
// script made it; Cancel with nothing changed when there is no script.
template <typename Result, typename Request>
Result ChangedBy(const std::function<void(const Request&, CUndoRecord&)>& script, const Request& request)
{
    Result result;
    // This stays IDCANCEL even after a script has run; the answer reports the change through
    // bChanged and its undo record alone.
    result.nModalResult = IDCANCEL;
    if (script) {
        CUndoRecord record;
        // The script must run before the record goes into the result, as it is what fills in the
        // undo and redo texts.
        script(request, record);
        result.undoRecords.push_front(record);
        result.bChanged = true;
    }
    return result;
}

// The dialogs a change comes from, each doing to the project what the real
// one does on its OK and answering as it answers.
class CScriptedDialogs : public CDialogFactory
{
public:
    CShowTransactionsResult RunShowTransactions(const CShowTransactionsRequest& request) override
    {
        return ChangedBy<CShowTransactionsResult>(showTransactions, request);
    }
    CChangedWithUndoResult RunSearch(const CSearchRequest& request) override
    {
        return ChangedBy<CChangedWithUndoResult>(search, request);
    }
    CImportResult RunImport(const CImportRequest& request) override
    {
        CImportResult result;
        // Unlike ChangedBy, the answer is IDOK with or without a script; only bImported and the
        // record tell whether anything was imported.
        result.nModalResult = IDOK;
        if (import) {
            CUndoRecord record;
            import(request, record);
            result.undoRecords.push_front(record);
            result.bImported = true;
        }
        return result;
    }
    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest&) override { return newTransaction; }
    CCalendarPeriodResult RunCalendarPeriod(const CCalendarPeriodRequest&) override { return period; }

    // Empty until a case sets them, which the Run methods test for. A script may capture the
    // fixture by reference, since it is stored inside that same fixture and does not outlive it.
    std::function<void(const CShowTransactionsRequest&, CUndoRecord&)> showTransactions;
    std::function<void(const CSearchRequest&, CUndoRecord&)> search;
    std::function<void(const CImportRequest&, CUndoRecord&)> import;
    // Answers filled in beforehand and returned as they stand; for these two dialogs the project
    // is changed by the document's command, not by a script.
    CNewTransactionResult newTransaction;
    CCalendarPeriodResult period;
};

// One day's five figures as the summary pane shows them.
struct CDayFigures
{
    // Used only to name the day in a failure's text; the comparison goes by position.
    qint32 nDate = 0;
    std::array<double, 5> values{};
};

std::vector<CDayFigures> DayFigures(CTovrinDoc& doc)
{
    // A month an edit left pending is brought up to its balances as the
    // window shows it.
    doc.m_calculator.CompleteDayTotals();
    // The figures are copied out, so a list taken before a recalculation keeps the old values.
    // Their order within a day must match the names in FirstDifference.
    std::vector<CDayFigures> figures;
    for (const CMonth& month : *doc.m_pMonths)
        for (const CDay& day : month.m_days)
            figures.push_back(
                {day.GetDate().GetPacked(),
                 {day.m_dOpeningBalance, day.m_dIncome, day.m_dExpense, day.m_dChange, day.m_dClosingBalance}});
    return figures;
}

// The first figure that differs by a cent's fraction or more, or empty.
QString FirstDifference(const std::vector<CDayFigures>& shown, const std::vector<CDayFigures>& full)
{
    static const char* const names[] = {"opening", "income", "expense", "difference", "closing"};
    // Checked first, because the loop below reads both lists with one index and would run past the
    // end of a shorter one.
    if (shown.size() != full.size())
        return QStringLiteral("%1 days against %2").arg(shown.size()).arg(full.size());
    // Days are walked in calendar order, so the text names the earliest wrong day. The small
    // tolerance is there because doubles summed along different ways can differ in their last
    // digits.
    for (size_t i = 0; i < full.size(); ++i)
        for (size_t k = 0; k < 5; ++k)
            if (std::abs(shown[i].values[k] - full[i].values[k]) > 1e-6)
                return QStringLiteral("day %1: %2 %3, a full recalculation gives %4")
                    .arg(full[i].nDate)
                    .arg(QLatin1String(names[k]))
                    .arg(shown[i].values[k], 0, 'f', 4)
                    .arg(full[i].values[k], 0, 'f', 4);
    return QString();
}

// The project every case starts from: two accounts and, on every fourth
// day of the period, a categorised income, a categorised expense and a
// transfer, the shown month being March 2025, all calculated whole.
class CDayFiguresFixture
{
public:
    CDayFiguresFixture()
    {
        CDialogFactory::Register(&dialogs);
        CTovrinDoc& doc = *grid.doc;
        CUndoRecord record;
        // Must come before any line is added: the transfers go to Savings(), which is simply the
        // last account. The undo text ends in a local record that is dropped.
        doc.m_manager.AddAccount(QStringLiteral("Savings"), QString(), CAccount::Bank, QStringLiteral("EUR"), QString(),
                                 QString(), doc.m_accounts, doc.m_pProject->m_currencies, *doc.m_pProject,
                                 record.m_strUndo, record.m_strRedo, true);
        doc.RebuildAccountFilter();
        std::tie(pIncome, pExpense) = DocumentTest::FirstIncomeAndExpense(doc);
        int n = 0;
        doc.m_manager.RunInTransaction([&] {
            for (CMonth& month : *doc.m_pMonths)
                for (CDay& day : month.m_days) {
                    // Lines go to days 1, 5, 9 and so on up to 29. Day 9, where the cases start,
                    // thus has three, while days 2, 3 and 24, used as targets, get none here.
                    if (day.GetDate().GetDay() % 4 != 1)
                        continue;
                    // n runs on over all days, so amounts go from 10 to 30 in steps of 1.25 and
                    // then start again. As 17 is no multiple of 3, the kinds change places: n = 0
                    // is an income of 10, n = 17 a transfer of 10.
                    for (int kind = 0; kind < 3; ++kind, ++n)
                        Add(day, kind, 10.0 + (n % 17) * 1.25);
                }
        });
        // The month is set before the day, which is a day of that month. Commands such as
        // OnDeleteTransactions take no day, so this choice decides what they work on.
        doc.SetCurrentMonth(3, 2025);
        doc.SetCurrentDay(9);
        doc.RecalculateAfterChange();
        grid.view->RenderGrid();
    }

    CTovrinDoc& Doc() { return *grid.doc; }
    CAccount& Main() { return Doc().m_accounts.front(); }
    CAccount& Savings() { return Doc().m_accounts.back(); }

    // kind 0: an income, 1: an expense, 2: a transfer to the savings.
    int Add(CDay& day, int kind, double amount, QString* pUndo = nullptr, QString* pRedo = nullptr)
    {
        CTransaction t;
        t.m_nType = kind == 0 ? CTransaction::Income : kind == 1 ? CTransaction::Expense : CTransaction::Transfer;
        t.SetAccount(&Main());
        if (kind == 2)
            t.SetTargetAccount(&Savings());
        else
            t.m_pCategory = kind == 0 ? pIncome : pExpense;
        // The id is kept in step with the pointer; a transfer has no category and gets -1. The
        // constructor must have looked up pIncome and pExpense before the first call.
        t.m_nCategoryId = t.m_pCategory ? t.m_pCategory->m_nId : -1;
        t.m_strName = QStringLiteral("line %1").arg(kind);
        t.SetAmount(amount);
        QString undo;
        QString redo;
        // Without strings from the caller the undo and redo texts go to the locals and are lost,
        // as in the setup; the import case passes its record's strings to keep them.
        return Doc().m_manager.AddTransactionToDay(&day, &t, Doc().m_pMonths.get(), pUndo ? *pUndo : undo,
                                                   pRedo ? *pRedo : redo, true);
    }
    // The date must lie within the project's period, as the pointer is dereferenced unchecked.
    CDay& Day(int year, int month, int day) { return *Doc().GetDay(year, month, day); }

    CGridFixture grid;
    CScriptedDialogs dialogs;
    CCategory* pIncome = nullptr;
    CCategory* pExpense = nullptr;
};

using CChange = std::function<void(CDayFiguresFixture&)>;

// toDay 0: the first cell of the month before that the grid shows.
void Drag(CGridFixture& grid, int fromDay, int toDay, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* pViewport = grid.view->viewport();
    // For toDay 0 this point is replaced below by the middle of a neighbouring cell.
    QPoint target = grid.Middle(toDay);
    if (toDay == 0)
        for (const CDayPlace& cell : grid.view->GetCells())
            if (!cell.m_pDay && cell.m_nNeighbourKind == CDayPlace::MonthBefore) {
                // Cells of a neighbouring month carry no day, so they are told apart by their
                // kind. March 2025 begins on a Saturday, so its first week has room for days of
                // February.
                target = grid.ToWindow(cell.m_rcCell.center());
                break;
            }
    // The press has no modifier even for a copy; Ctrl comes in with the move and the release.
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(fromDay));
    // Built by hand because a drag's move must carry the held left button and the modifiers, and
    // QTest::mouseMove has no parameter for either. The changed button is NoButton, as for every
    // move in Qt.
    QMouseEvent move(QEvent::MouseMove, QPointF(target), QPointF(pViewport->mapToGlobal(target)), Qt::NoButton,
                     Qt::LeftButton, modifiers);
    // sendEvent returns once the move is handled, so the release is sure to come after it.
    QApplication::sendEvent(pViewport, &move);
    QTest::mouseRelease(pViewport, Qt::LeftButton, modifiers, target);
}

void NewTransaction(CDayFiguresFixture& f, int kind)
{
    // The answer must be complete before OnNewTransaction is called at the end, since the scripted
    // dialog only hands it back.
    CNewTransactionResult& values = f.dialogs.newTransaction;
    values.nModalResult = IDOK;
    values.strName = QStringLiteral("Bonus");
    values.strAmount = QStringLiteral("250");
    values.nType = CTransaction::Income;
    values.nCategoryId = f.pIncome->m_nId;
    values.strAccount = f.Main().m_strName;
    values.nKind = kind;
    // Kind 3 is the monthly series. From 9 March to 31 August the 20th comes six times, so the
    // change reaches well past the shown month.
    if (kind == 3) {
        values.nMonthlyByDayInterval = 1;
        values.strDayNumber = QStringLiteral("20");
        values.start = CTime(2025, 3, 9, 0, 0, 0);
        values.endBy = CTime(2025, 8, 31, 0, 0, 0);
    }
    f.Doc().OnNewTransaction();
}

} // namespace

// Each row is a function that makes one change to a fixture. The test compares the figures the
// program left after it with those of a full recalculation of the same document, so no expected
// amounts are written down.
class tst_DayFigures : public QObject
{
    Q_OBJECT

private slots:
    void everyDayShowsTheFiguresOfAFullRecalculation_data()
    {
        QTest::addColumn<CChange>("change");
        // Each lambda is wrapped in CChange because a row's value must have exactly the type its
        // column was declared with.
        QTest::newRow("a new transaction") << CChange([](CDayFiguresFixture& f) { NewTransaction(f, 0); });
        QTest::newRow("a new monthly series") << CChange([](CDayFiguresFixture& f) { NewTransaction(f, 3); });
        QTest::newRow("an amount changed in the transaction list") << CChange([](CDayFiguresFixture& f) {
            // Only stored here; it runs when OnShowTransactions below asks for the dialog.
            f.dialogs.showTransactions = [&f](const CShowTransactionsRequest& request, CUndoRecord& record) {
                CTransaction& t = request.pDay->m_transactions.front();
                request.pManager->SetAmount(t.GetAmount() + 400, &t, request.pDay, request.pProject, record.m_strUndo,
                                            record.m_strRedo);
            };
            f.Doc().OnShowTransactions();
        });
        QTest::newRow("a line deleted in the transaction list") << CChange([](CDayFiguresFixture& f) {
            f.dialogs.showTransactions = [](const CShowTransactionsRequest& request, CUndoRecord& record) {
                const auto& lines = request.pDay->m_transactions;
                const auto expense =
                    std::find_if(lines.begin(), lines.end(), [](const CTransaction& t) { return t.IsExpense(); });
                // Guards the dereference of expense. On failure it leaves only this lambda, and
                // the test, already marked as failed, goes on.
                QVERIFY(expense != lines.end());
                request.pManager->DeleteTransaction(request.pDay, expense->m_nId, record.m_strUndo,
                                                    record.m_strRedo);
            };
            f.Doc().OnShowTransactions();
        });
        QTest::newRow("a line moved to another month in the transaction list") << CChange([](CDayFiguresFixture& f) {
            f.dialogs.showTransactions = [](const CShowTransactionsRequest& request, CUndoRecord& record) {
                // The line leaves 9 March for 3 June, so balances can change on all the days
                // between, two months of them not shown.
                request.pManager->MoveTransactionToDate(&request.pDay->m_transactions.front(), *request.pMonths,
                                                        CTime(2025, 6, 3, 12, 0, 0), request.pCalculator->m_newOverruns,
                                                        request.pCalculator->m_acknowledgedOverruns, record.m_strUndo,
                                                        record.m_strRedo);
            };
            f.Doc().OnShowTransactions();
        });
        QTest::newRow("the day's lines deleted")
            << CChange([](CDayFiguresFixture& f) { f.Doc().OnDeleteTransactions(); });
        QTest::newRow("a line dragged to a later day") << CChange([](CDayFiguresFixture& f) { Drag(f.grid, 9, 24); });
        QTest::newRow("a line dragged into the month before") << CChange([](CDayFiguresFixture& f) {
            // The count proves that the drag took place: a drop that missed would leave everything
            // unchanged, and unchanged figures would pass the comparison.
            const qsizetype before = f.grid.Ids(2025, 3, 9).size();
            Drag(f.grid, 9, 0);
            QCOMPARE(f.grid.Ids(2025, 3, 9).size(), before - 1);
        });
        QTest::newRow("a line copied by a drag with Ctrl")
            << CChange([](CDayFiguresFixture& f) { Drag(f.grid, 9, 3, Qt::ControlModifier); });
        QTest::newRow("lines cut") << CChange(
            [](CDayFiguresFixture& f) { f.grid.view->OnCommand(CommandId::EditCut); });
        QTest::newRow("lines pasted") << CChange([](CDayFiguresFixture& f) {
            // Checked for the same reason, as a paste after a failed copy could leave the figures
            // as they were. The paste then goes to day 2, before the day copied from.
            QVERIFY(f.grid.view->OnEditCopy());
            f.Doc().SetCurrentDay(2);
            f.grid.view->OnCommand(CommandId::EditPaste);
        });
        QTest::newRow("an import") << CChange([](CDayFiguresFixture& f) {
            f.dialogs.import = [&f](const CImportRequest&, CUndoRecord& record) {
                // The first line lies in a month before the shown one: closing balances fall by
                // 333.5 from 14 February and, with the income of 80, by 253.5 from 30 March. Both
                // lines write to one record, so they form a single import.
                f.Add(f.Day(2025, 2, 14), 1, 333.5, &record.m_strUndo, &record.m_strRedo);
                f.Add(f.Day(2025, 3, 30), 0, 80, &record.m_strUndo, &record.m_strRedo);
            };
            f.Doc().OnImport();
        });
        QTest::newRow("a group edit") << CChange([](CDayFiguresFixture& f) {
            f.dialogs.search = [](const CSearchRequest& request, CUndoRecord& record) {
                // Doubles every amount in the shown month and in the months on either side of it,
                // all under one record.
                for (CMonth& month : *request.pMonths)
                    if (month.m_nYear == 2025 && month.m_nMonth >= 2 && month.m_nMonth <= 4)
                        for (CDay& day : month.m_days)
                            for (CTransaction& t : day.m_transactions)
                                request.pManager->SetAmount(t.GetAmount() * 2, &t, &day, request.pProject,
                                                            record.m_strUndo, record.m_strRedo);
            };
            f.Doc().OnSearch();
        });
        QTest::newRow("a drag undone") << CChange([](CDayFiguresFixture& f) {
            Drag(f.grid, 9, 24);
            f.Doc().Undo();
        });
        QTest::newRow("a drag undone and redone") << CChange([](CDayFiguresFixture& f) {
            Drag(f.grid, 9, 24);
            f.Doc().Undo();
            f.Doc().Redo();
        });
        // The undo shows every account again (the filter goes back to the
        // accounts' own flags): the months before the drag count the
        // account the check box had hidden too.
        QTest::newRow("a drag undone after an account was hidden") << CChange([](CDayFiguresFixture& f) {
            f.Doc().m_accountFilter.back().m_bShown = false;
            // Brings the figures to the narrower filter before the drag, so that the undo starts
            // from balances without the hidden account.
            f.Doc().Recalculate();
            Drag(f.grid, 9, 24);
            f.Doc().Undo();
            // Makes sure the filter did change back; otherwise the case would be no more than a
            // plain undone drag.
            QVERIFY(f.Doc().m_accountFilter.back().m_bShown);
        });
        QTest::newRow("a delete undone") << CChange([](CDayFiguresFixture& f) {
            f.Doc().OnDeleteTransactions();
            f.Doc().Undo();
        });
        QTest::newRow("a period change") << CChange([](CDayFiguresFixture& f) {
            // The period ends on the last second of 31 December, so that day belongs to it whole.
            // Both lists are taken after the change and so cover the same new days.
            f.dialogs.period.nModalResult = IDOK;
            f.dialogs.period.start = CTime(2024, 10, 1, 0, 0, 0);
            f.dialogs.period.finish = CTime(2025, 12, 31, 23, 59, 59);
            f.Doc().OnSetCalendarPeriod();
        });
    }
    void everyDayShowsTheFiguresOfAFullRecalculation()
    {
        QFETCH(CChange, change);
        // A new fixture for each row, so no undo step, dialog script or filter carries over from
        // the row before.
        CDayFiguresFixture f;
        change(f);
        // A command that refused with a message would leave the project as it was and pass the
        // comparison unnoticed.
        QVERIFY(f.grid.env.messages.shown.isEmpty());
        // Must be taken before the recalculation below, which overwrites the days' figures; taken
        // after it, both lists would be the same.
        const std::vector<CDayFigures> shown = DayFigures(f.Doc());
        f.Doc().RecalculateAfterChange();
        const QString difference = FirstDifference(shown, DayFigures(f.Doc()));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

// The grid is a widget and the drags send it mouse events, so a full application object is needed.
QTEST_MAIN(tst_DayFigures)
#include "tst_DayFigures.moc"
