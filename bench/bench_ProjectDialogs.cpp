// Benchmarks of the accounts and categories dialogs on a large project:
// opening each dialog (built, filled and shown), and deleting an account or
// a category that nothing uses, with the full run of the balance engine the
// document makes afterwards.
//
// Each action prints the minimum and median of five runs.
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
#include "dialogs/project/CAccountDlg.h"
#include "dialogs/project/CCategoriesDialog.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <set>

class bench_ProjectDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLargeProject> m_pBook;
    CSettings m_settings;
    CManager m_manager;
    CProjectCalculator m_calc;
    std::set<QByteArray> m_measured;

    bool FirstRun() { return m_measured.insert(QTest::currentTestFunction()).second; }
    QByteArray SizeName() const { return QByteArray::number(m_pBook->m_nTransactions / 1000) + "k"; }

    void Attach(CAccountDlg& dialog)
    {
        CLargeProject& b = *m_pBook;
        dialog.SetManager(&m_manager);
        dialog.m_pProject = b.m_pProject.get();
        dialog.m_pCalculator = &m_calc;
        dialog.m_pMonths = &b.m_months;
        dialog.m_pAccounts = &b.m_accounts;
        dialog.m_pSettings = &m_settings;
        dialog.OnInitDialog();
        dialog.show();
    }
    void Attach(CCategoriesDialog& dialog)
    {
        CLargeProject& b = *m_pBook;
        dialog.m_pManager = &m_manager;
        dialog.m_pProject = b.m_pProject.get();
        dialog.m_pSettings = &m_settings;
        dialog.m_pCategories = &b.m_categories;
        dialog.m_pAccounts = &b.m_accounts;
        dialog.m_pMonths = &b.m_months;
        dialog.OnInitDialog();
        dialog.show();
    }

private slots:
    void initTestCase()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        CLargeProject& b = *m_pBook;
        g_utilFuncs.m_pSettings = &m_settings;
        m_manager.SetUtilFuncs(&g_utilFuncs);
        m_manager.SetCalculator(&m_calc);
        b.WriteDatabase(m_manager, QDir(b.m_folder.path()).filePath(QStringLiteral("project.db")));
        m_calc.Attach(&b.m_months, &b.m_accounts, &b.m_categories, b.m_pProject.get(), &b.m_filter);
        m_calc.CreateAccountDayBalances(*b.m_pProject, b.m_accounts);
        m_calc.FillDayBalances();
        m_calc.Recalculate(false);
        qInfo("project: %d transactions, %d accounts", b.m_nTransactions, int(b.m_accounts.size()));
    }
    void cleanupTestCase()
    {
        g_utilFuncs.m_pSettings = nullptr;
        m_pBook.reset();
    }

    void openAccountsDialog()
    {
        const auto open = [this] {
            CAccountDlg dialog(&g_language, &g_utilFuncs);
            Attach(dialog);
        };
        if (FirstRun())
            BenchFigures::Figures("open the accounts dialog", SizeName(), open);
        QBENCHMARK
        {
            open();
        }
    }

    void openCategoriesDialog()
    {
        const auto open = [this] {
            CCategoriesDialog dialog(&g_language, &g_utilFuncs);
            Attach(dialog);
        };
        if (FirstRun())
            BenchFigures::Figures("open the categories dialog", SizeName(), open);
        QBENCHMARK
        {
            open();
        }
    }

    // An account made for the run (not timed) goes, and the engine runs
    // over every account as the document then does.
    void deleteUnusedAccount()
    {
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog);
        auto* pList = dialog.findChild<CCvListCtrl*>(QStringLiteral("1052"));
        auto* pDelete = dialog.findChild<QPushButton*>(QStringLiteral("1057"));
        const size_t count = m_pBook->m_accounts.size();
        const auto prepare = [&] {
            dialog.findChild<QLineEdit*>(QStringLiteral("1056"))->setText(QStringLiteral("Spare"));
            dialog.findChild<QComboBox*>(QStringLiteral("1028"))->setCurrentIndex(0);
            dialog.m_nAccountId = -1;
            dialog.OnNewAccount();
            m_calc.CreateAccountDayBalances(*m_pBook->m_pProject, m_pBook->m_accounts);
            m_calc.FillDayBalances();
        };
        const auto remove = [&] {
            pDelete->click();
            m_calc.Recalculate(true);
        };
        if (FirstRun())
            BenchFigures::Figures("delete an unused account", SizeName(), remove, prepare);
        QCOMPARE(m_pBook->m_accounts.size(), count);
        QCOMPARE(pList->GetItemCount(), int(count));
    }

    void deleteUnusedCategory()
    {
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog);
        const size_t count = m_pBook->m_categories.size();
        auto* pDelete = dialog.findChild<QPushButton*>(QStringLiteral("1047"));
        const auto prepare = [&] {
            dialog.findChild<QLineEdit*>(QStringLiteral("1000"))->setText(QStringLiteral("Spare"));
            dialog.OnNewCategory();
        };
        const auto remove = [&] {
            pDelete->click();
            m_calc.Recalculate(false);
        };
        if (FirstRun())
            BenchFigures::Figures("delete an unused category", SizeName(), remove, prepare);
        QCOMPARE(m_pBook->m_categories.size(), count);
    }
};

QTEST_MAIN(bench_ProjectDialogs)
#include "bench_ProjectDialogs.moc"
