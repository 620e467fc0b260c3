// The accounts command shows the dialog over the balances and totals a full
// calculation of the project gives, after edits the window calculated in
// part, after an account filter changed and after a period change; where
// the months' kept shares stand for the months as they are, it sums no day
// again to get them.

#include "BalanceSnapshot.h"
#include "DocumentTestTools.h"

#include "model/CProjectCalculator.h"

#include <vector>

using namespace DocumentTest;

namespace {

// The accounts dialog as a person cancels it, with what the document holds
// when it opens.
class CAccountsWatch : public CPeriodAnswer
{
public:
    CChangedWithUndoResult RunAccounts(const CAccountsRequest&) override
    {
        ++nRuns;
        shown = BalanceSnapshot(*pDoc);
        daysSummed = CProjectCalculator::DaysSummed() - nSummedBefore;
        CChangedWithUndoResult result;
        result.nModalResult = IDCANCEL;
        return result;
    }
    CTovrinDoc* pDoc = nullptr;
    int nRuns = 0;
    QStringList shown;
    quint64 nSummedBefore = 0;
    quint64 daysSummed = 0;
};

void AddLine(CTovrinDoc& doc, CDay* pDay, double amount, CUndoRecord& record)
{
    CTransaction t;
    t.m_nType = CTransaction::Expense;
    t.SetAccount(&doc.m_accounts.front());
    t.m_strName = QStringLiteral("line");
    t.SetAmount(amount);
    QVERIFY(doc.m_manager.AddTransactionToDay(pDay, &t, doc.m_pMonths.get(), record.m_strUndo, record.m_strRedo,
                                              true) > 0);
}

} // namespace

class tst_AccountsCommand : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_pEnv = std::make_unique<CEnvironment>();
        m_pDoc = std::make_unique<CTestDoc>(m_pEnv->settings);
        m_pDoc->CreateWorkingDatabase();
        m_pDoc->RebuildAccountFilter();
    }
    void cleanup()
    {
        m_pDoc.reset();
        m_pEnv.reset();
    }

    void theDialogSeesTheTotalsOfAFullCalculation_data();
    void theDialogSeesTheTotalsOfAFullCalculation();

private:
    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CTestDoc> m_pDoc;
};

void tst_AccountsCommand::theDialogSeesTheTotalsOfAFullCalculation_data()
{
    QTest::addColumn<QString>("before");
    // Whether the shares then stand for the months, so that no day is
    // summed again.
    QTest::addColumn<bool>("current");
    QTest::newRow("lines added, each day calculated") << "lines" << true;
    QTest::newRow("an undo and a redo of them") << "undo" << true;
    QTest::newRow("an account hidden in the filter") << "filter" << false;
    QTest::newRow("the period made longer") << "period" << false;
}

void tst_AccountsCommand::theDialogSeesTheTotalsOfAFullCalculation()
{
    QFETCH(QString, before);
    QFETCH(bool, current);
    CTestDoc& doc = *m_pDoc;
    CAccountsWatch dialogs;
    dialogs.pDoc = &doc;
    CDialogFactory::Register(&dialogs);
    doc.RecalculateAfterChange();

    CUndoRecord record;
    for (int day = 1; day <= 28; day += 3) {
        CDay* pDay = DayOf(doc, 2025, 3, day);
        QVERIFY(pDay);
        AddLine(doc, pDay, 10.0 + day, record);
        doc.RecalculateChangedDays(pDay->GetDate(), pDay->GetDate());
    }
    QVERIFY(doc.AddUndoRecord(record));
    if (before == QLatin1String("undo")) {
        doc.Undo();
        doc.Redo();
    } else if (before == QLatin1String("filter")) {
        QVERIFY(!doc.m_accountFilter.empty());
        doc.m_accountFilter.front().m_bShown = false;
    } else if (before == QLatin1String("period")) {
        dialogs.start = CTime(2024, 1, 1, 0, 0, 0);
        dialogs.finish = CTime(2026, 3, 31, 23, 59, 59);
        doc.OnSetCalendarPeriod();
        QCOMPARE(doc.m_pProject->m_start.GetYear(), 2024);
    }

    // The command sets the filter back to the accounts' own flags after the
    // dialog; the full calculation compared with runs under the filter the
    // dialog saw.
    std::vector<bool> shownBefore;
    for (const CAccountFilterEntry& entry : doc.m_accountFilter)
        shownBefore.push_back(entry.m_bShown);
    dialogs.nSummedBefore = CProjectCalculator::DaysSummed();
    doc.OnAccounts();
    CDialogFactory::Register(nullptr);
    QCOMPARE(dialogs.nRuns, 1);
    if (current)
        QCOMPARE(dialogs.daysSummed, quint64(0));

    QCOMPARE(doc.m_accountFilter.size(), shownBefore.size());
    size_t index = 0;
    for (CAccountFilterEntry& entry : doc.m_accountFilter)
        entry.m_bShown = shownBefore[index++];
    doc.m_calculator.m_pMonths = doc.m_pMonths.get();
    doc.m_calculator.Recalculate(true);
    QCOMPARE(dialogs.shown, BalanceSnapshot(doc));
}

QTEST_GUILESS_MAIN(tst_AccountsCommand)
#include "tst_AccountsCommand.moc"
