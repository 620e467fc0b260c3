// Benchmarks of the verification sheet on a large project: opening the sheet
// with 1,000 due transactions (the page of due transactions filled and the
// sheet first drawn), the change to the over-budget page (filled with its
// rows when first shown), and the document's whole Verify Transactions
// command with the sheet drawn and closed at once (its budget check, its
// walk for the first 100 due transactions and its recompute after the
// sheet included). The aim for the first is under 100 ms.
//
// The clock is set to the end of the day of the 1,000th transaction, and
// every expense category gets a monthly budget a tenth above its average
// month, so that the over-budget page has rows too.
//
// Each action also prints the minimum and median of five runs.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working); without it the generator's project of 10 years and
// 100,000 transactions is used, each of them also a row of the database.
#include "bench/BenchFigures.h"
#include "bench/CBenchDocument.h"
#include "bench/CLargeProject.h"
#include "controls/CCvListCtrl.h"
#include "core/CUtilFuncs.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CDlgVerifyBudget.h"
#include "dialogs/transactions/CScheduledTransactions.h"
#include "dialogs/transactions/CVerificationSheet.h"
#include "tests/document/DocumentTestTools.h"

#include <QApplication>
#include <QTest>

#include <map>
#include <memory>
#include <set>

using namespace DocumentTest;

namespace {

constexpr int kDue = 1000;

// Runs the real sheet without a modal loop: shown, drawn once and closed.
class CBenchSheets : public CDialogFactory
{
public:
    CVerificationResult RunVerification(const CVerificationRequest& request) override
    {
        CVerificationSheet sheet(request);
        sheet.Sheet().show();
        sheet.Sheet().grab();
        nDueRows = sheet.DuePage().List()->GetItemCount();
        return sheet.Result(IDCANCEL);
    }
    int nDueRows = 0;
};

} // namespace

class bench_Verification : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CLargeProject> m_pBook;
    std::unique_ptr<CTovrinDoc> m_pDoc;
    CBenchSheets m_sheets;
    std::set<QByteArray> m_measured;

    bool FirstRun() { return m_measured.insert(QTest::currentTestFunction()).second; }
    QByteArray SizeName() const { return QByteArray::number(m_pBook->m_nTransactions / 1000) + "k"; }

    // The first due transactions in calendar order, as the document's check
    // takes them, without its limit of 100.
    CScheduledItemList DueItems(int count)
    {
        CScheduledItemList items;
        const qint32 today = CSimpleDate().GetPacked();
        for (CMonth& month : *m_pDoc->m_pMonths)
            for (CDay& day : month.m_days) {
                if (day.GetDate().GetPacked() > today)
                    return items;
                for (CTransaction& t : day.m_transactions) {
                    if (t.m_bChecked)
                        continue;
                    if (int(items.size()) >= count)
                        return items;
                    CScheduledItem item;
                    item.m_pDay = &day;
                    item.m_pTransaction = &t;
                    item.m_bSelected = true;
                    item.m_nTransactionId = t.m_nId;
                    items.push_back(item);
                }
            }
        return items;
    }

    // Each expense category's budget a tenth above its average month, in
    // the base currency as the check adds them up.
    void SetBudgets()
    {
        CTovrinDoc& doc = *m_pDoc;
        std::map<const CCategory*, double> spent;
        int months = 0;
        const int base = doc.m_pProject->GetBaseCurrencyCode();
        for (const CMonth& month : *doc.m_pMonths) {
            ++months;
            for (const CDay& day : month.m_days) {
                const CSimpleDate& d = day.GetDate();
                for (const CTransaction& t : day.m_transactions)
                    if (t.m_pCategory && t.IsExpense())
                        spent[t.m_pCategory->m_pParent ? t.m_pCategory->m_pParent : t.m_pCategory] +=
                            doc.m_pProject->Convert(t.GetAmount(), t.GetCurrencyCode(), base, d.GetYear(), d.GetMonth(),
                                                    d.GetDay());
            }
        }
        for (CCategory& category : doc.m_categories) {
            const auto it = spent.find(&category);
            if (it == spent.end() || months == 0)
                continue;
            category.m_nBudgetMode = CCategory::SameEveryMonth;
            category.m_budgets.assign(12, it->second / months * 1.1);
        }
    }

private slots:
    void initTestCase()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pEnv = std::make_unique<CEnvironment>();
        m_pEnv->settings.autoCheckTransactions = 0;
        m_pEnv->settings.autoCheckBudget = 0;
        g_utilFuncs.m_pSettings = &m_pEnv->settings;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        m_pDoc = std::make_unique<CTovrinDoc>(m_pEnv->settings);
        m_pDoc->CreateWorkingDatabase();
        CTovrinDoc& doc = *m_pDoc;
        QVERIFY(BenchDocument::TakeOver(doc, *m_pBook));
        CDialogFactory::Register(&m_sheets);

        // The day that holds the 1,000th transaction ends the moment.
        int seen = 0;
        const CDay* pLast = nullptr;
        for (const CMonth& month : *doc.m_pMonths)
            for (const CDay& day : month.m_days) {
                if (seen >= kDue)
                    break;
                seen += int(day.m_transactions.size());
                pLast = &day;
            }
        QVERIFY(pLast && seen >= kDue);
        const CSimpleDate& last = pLast->GetDate();
        CClock::SetFixed(CTime(last.GetYear(), last.GetMonth(), last.GetDay(), 23, 59, 59).GetTime());

        SetBudgets();
        // The budgets changed in memory only: a calculation tells the check
        // to walk again.
        doc.m_calculator.Recalculate(false);
        doc.m_calculator.Start(CProjectCalculator::CFinishedNotice(), doc.m_pMonths.get(), 0);
        qInfo("project: %d transactions; now %d/%d/%d; %d current overruns", m_pBook->m_nTransactions, last.GetMonth(),
              last.GetDay(), last.GetYear(), int(doc.m_calculator.m_newOverruns.size()));
    }
    void cleanupTestCase()
    {
        CDialogFactory::Register(nullptr);
        g_utilFuncs.m_pSettings = nullptr;
        if (m_pDoc)
            m_pDoc->OnCloseDocument();
        m_pDoc.reset();
        m_pBook.reset();
        m_pEnv.reset();
    }

    void openWithAThousandDue()
    {
        CTovrinDoc& doc = *m_pDoc;
        CScheduledItemList items = DueItems(kDue);
        QCOMPARE(int(items.size()), kDue);
        CUndoList undo;
        CUndoList redo;
        CVerificationRequest request;
        request.strTitle = QStringLiteral("Verify Plan");
        request.strDuePageTitle = QStringLiteral("Verify Transactions (1000)");
        request.pItems = &items;
        request.pMonths = doc.m_pMonths.get();
        request.pAccounts = &doc.m_accounts;
        request.pCategories = &doc.m_categories;
        request.pProject = doc.m_pProject.get();
        request.pSettings = doc.m_pSettings;
        request.pManager = &doc.m_manager;
        request.pCalculator = &doc.m_calculator;
        request.pShopingList = &doc.m_shopingList;
        request.pAccountFilter = &doc.m_accountFilter;
        request.from = doc.m_pProject->m_start;
        request.to = doc.m_pProject->m_finish;
        request.pSharedUndo = &undo;
        request.pSharedRedo = &redo;
        int rows = 0;
        const auto open = [&] {
            CVerificationSheet sheet(request);
            sheet.Sheet().show();
            sheet.Sheet().grab();
            rows = sheet.DuePage().List()->GetItemCount();
        };
        if (FirstRun())
            BenchFigures::Figures("open with 1,000 due", SizeName(), open);
        QBENCHMARK
        {
            open();
        }
        QCOMPARE(rows, kDue);
    }

    void switchToTheOverBudgetPage()
    {
        CTovrinDoc& doc = *m_pDoc;
        CScheduledItemList items = DueItems(kDue);
        CUndoList undo;
        CUndoList redo;
        CVerificationRequest request;
        request.pItems = &items;
        request.pMonths = doc.m_pMonths.get();
        request.pAccounts = &doc.m_accounts;
        request.pCategories = &doc.m_categories;
        request.pProject = doc.m_pProject.get();
        request.pSettings = doc.m_pSettings;
        request.pManager = &doc.m_manager;
        request.pCalculator = &doc.m_calculator;
        request.pShopingList = &doc.m_shopingList;
        request.pAccountFilter = &doc.m_accountFilter;
        request.from = doc.m_pProject->m_start;
        request.to = doc.m_pProject->m_finish;
        request.pSharedUndo = &undo;
        request.pSharedRedo = &redo;
        std::unique_ptr<CVerificationSheet> pSheet;
        int rows = 0;
        const auto prepare = [&] {
            pSheet = std::make_unique<CVerificationSheet>(request);
            pSheet->Sheet().show();
            pSheet->Sheet().grab();
        };
        const auto change = [&] {
            pSheet->Sheet().SetActivePage(1);
            pSheet->Sheet().grab();
            rows = pSheet->BudgetPage().List()->GetItemCount();
        };
        if (FirstRun())
            BenchFigures::Figures("switch to over-budget page", SizeName(), change, prepare);
        prepare();
        QBENCHMARK_ONCE
        {
            change();
        }
        QCOMPARE(rows, int(doc.m_calculator.m_newOverruns.size()));
    }

    void verifyTransactionsCommand()
    {
        CTovrinDoc& doc = *m_pDoc;
        const auto verify = [&] { doc.OnVerifyTransactions(); };
        if (FirstRun())
            BenchFigures::Figures("verify transactions command", SizeName(), verify);
        QBENCHMARK
        {
            verify();
        }
        QCOMPARE(m_sheets.nDueRows, 100);
    }
};

QTEST_MAIN(bench_Verification)
#include "bench_Verification.moc"
