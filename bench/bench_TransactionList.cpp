// Benchmarks of the transaction list on a large project: opening the list
// on the busiest day (built, filled and painted), one Change with the day's
// recompute and the list's redraw, and a paste of 500 copied transactions.
// The aim is under 50 ms for the first two and under 200 ms for the paste.
//
// Each action also prints the minimum and median of five runs.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working); without it the generator's project of 10 years and
// 100,000 transactions is used, each of them also a row of the database.
#include "bench/BenchFigures.h"
#include "bench/CLargeProject.h"
#include "controls/CCvListCtrl.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "dialogs/transactions/CDetailTransactionDlg.h"
#include "model/CClipboardText.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "platform/CMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kPasted = 500;

// Messages are answered without a window, so nothing waits for a person.
class CSilentMessageBox : public CMessageBox
{
public:
    int Show(const QString& text, const QString&, int, int buttons) override
    {
        qWarning("message: %s", qPrintable(text));
        return UnattendedAnswer(buttons);
    }
};

} // namespace

class bench_TransactionList : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLargeProject> m_pBook;
    CManager m_manager;
    CSettings m_settings;
    CProjectCalculator m_calculator;
    CShopingList m_shoping;
    CSilentMessageBox m_messages;
    CDay* m_pBusiest = nullptr;
    // Qt Test may run a benchmark function more than once; the five-run
    // figures are printed on its first run only.
    std::set<QByteArray> m_measured;

    bool FirstRun() { return m_measured.insert(QTest::currentTestFunction()).second; }
    QByteArray SizeName() const { return QByteArray::number(m_pBook->m_nTransactions / 1000) + "k"; }

    CShowTransactionsRequest Request(CDay* pDay)
    {
        CLargeProject& b = *m_pBook;
        CShowTransactionsRequest request;
        request.pDay = pDay;
        request.pSettings = &m_settings;
        request.pAccounts = &b.m_accounts;
        request.pProject = b.m_pProject.get();
        request.pCategories = &b.m_categories;
        request.dOpeningBalance = pDay->m_dOpeningBalance;
        request.pMonths = &b.m_months;
        request.pAccountFilter = &b.m_filter;
        request.pCalculator = &m_calculator;
        request.pShopingList = &m_shoping;
        request.pManager = &m_manager;
        return request;
    }

    std::unique_ptr<CDetailTransactionDlg> Open(CDay* pDay)
    {
        auto pDlg = std::make_unique<CDetailTransactionDlg>(&g_language, &g_utilFuncs);
        pDlg->SetRequest(Request(pDay));
        pDlg->OnInitDialog();
        pDlg->show();
        return pDlg;
    }

    // The days with the fewest transactions, for pastes that start alike.
    std::vector<CDay*> QuietDays(size_t count)
    {
        std::vector<CDay*> days;
        for (CMonth& month : m_pBook->m_months)
            for (CDay& day : month.m_days)
                days.push_back(&day);
        count = std::min(count, days.size());
        std::partial_sort(days.begin(), days.begin() + qsizetype(count), days.end(), [](const CDay* a, const CDay* b) {
            return a->m_transactions.size() < b->m_transactions.size();
        });
        days.resize(count);
        return days;
    }

private slots:
    void initTestCase()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        CLargeProject& b = *m_pBook;
        CMessageBox::Register(&m_messages);
        g_utilFuncs.m_pSettings = &m_settings;
        m_manager.SetUtilFuncs(&g_utilFuncs);
        m_manager.SetCalculator(&m_calculator);
        b.WriteDatabase(m_manager, QDir(b.m_folder.path()).filePath(QStringLiteral("bench.db")));
        m_calculator.Attach(&b.m_months, &b.m_accounts, &b.m_categories, b.m_pProject.get(), &b.m_filter);
        m_calculator.CreateAccountDayBalances(*b.m_pProject, b.m_accounts);
        m_calculator.FillDayBalances();
        m_calculator.Recalculate(false);

        for (CMonth& month : b.m_months)
            for (CDay& day : month.m_days)
                if (!m_pBusiest || day.m_transactions.size() > m_pBusiest->m_transactions.size())
                    m_pBusiest = &day;
        QVERIFY(m_pBusiest);
        qInfo("project: %d transactions; busiest day %d/%d/%d with %d", b.m_nTransactions,
              m_pBusiest->GetDate().GetMonth(), m_pBusiest->GetDate().GetDay(), m_pBusiest->GetDate().GetYear(),
              int(m_pBusiest->m_transactions.size()));
    }
    void cleanupTestCase()
    {
        CMessageBox::Register(nullptr);
        g_utilFuncs.m_pSettings = nullptr;
    }

    void openTheBusiestDay()
    {
        int rows = 0;
        const auto open = [&] {
            auto pDlg = Open(m_pBusiest);
            pDlg->grab();
            rows = pDlg->List()->GetItemCount();
        };
        if (FirstRun())
            BenchFigures::Figures("open the busiest day", SizeName(), open);
        QBENCHMARK
        {
            open();
        }
        QCOMPARE(rows, int(m_pBusiest->m_transactions.size()));
    }

    void changeOneTransaction()
    {
        auto pDlg = Open(m_pBusiest);
        pDlg->grab();
        auto* pAmount = pDlg->Control<QLineEdit>(CDetailTransactionDlg::IdAmount);
        int step = 0;
        const auto change = [&] {
            pDlg->List()->setCurrentItem(pDlg->List()->topLevelItem(0));
            pAmount->setText(QString::number(100 + (step++ % 2)));
            pDlg->OnChange();
            pDlg->List()->viewport()->repaint();
        };
        if (FirstRun())
            BenchFigures::Figures("change one transaction", SizeName(), change);
        QBENCHMARK
        {
            change();
        }
        QVERIFY(!pDlg->Undo().UndoList().empty());
    }

    void pasteFiveHundred()
    {
        CTransactionList copied;
        for (const CMonth& month : m_pBook->m_months)
            for (const CDay& day : month.m_days)
                for (const CTransaction& t : day.m_transactions)
                    if (int(copied.size()) < kPasted && t.GetAccount())
                        copied.push_back(t);
        QCOMPARE(int(copied.size()), kPasted);
        QGuiApplication::clipboard()->setText(CClipboardText::WriteClipboardJson(copied));

        const std::vector<CDay*> days = QuietDays(BenchFigures::kRuns + 1);
        QVERIFY(days.size() == size_t(BenchFigures::kRuns + 1));
        size_t next = 0;
        std::unique_ptr<CDetailTransactionDlg> pDlg;
        int rows = 0;
        int before = 0;
        const auto prepare = [&] {
            pDlg = Open(days[next++]);
            before = pDlg->List()->GetItemCount();
        };
        const auto paste = [&] {
            pDlg->OnPaste();
            pDlg->List()->viewport()->repaint();
            rows = pDlg->List()->GetItemCount();
        };
        if (FirstRun())
            BenchFigures::Figures("paste 500 transactions", SizeName(), paste, prepare);
        prepare();
        QBENCHMARK_ONCE
        {
            paste();
        }
        QCOMPARE(rows, before + kPasted);
    }
};

QTEST_MAIN(bench_TransactionList)
#include "bench_TransactionList.moc"
