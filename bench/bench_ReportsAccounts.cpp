// Benchmarks of the report generator on a large project: the accounts
// report (text and a chart per account) and the budget report over the whole
// period, built without a viewer. Every category and subcategory gets a
// budget, so the budget report lists them all.
//
// Each also prints the minimum and median of five runs.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working); without it the generator's project of 10 years and
// 100,000 transactions is used.
#include "bench/BenchFigures.h"
#include "bench/CLargeProject.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "reports/CReportGenerator.h"

#include <QTest>

#include <memory>
#include <set>

class bench_ReportsAccounts : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLargeProject> m_pBook;
    CSettings m_settings;
    CUtilFuncs m_util{&g_language};
    CProjectCalculator m_calc;
    CManager m_manager;
    CCategoryFilter m_categoryFilter;
    std::unique_ptr<CReportGenerator> m_pGenerator;
    QByteArray m_size;
    std::set<QByteArray> m_printed;

    QString Report(int kind, bool includeTransactions)
    {
        CLargeProject& b = *m_pBook;
        return m_pGenerator->Generate(kind, b.m_pProject->m_start, b.m_pProject->m_finish, &b.m_months,
                                      includeTransactions);
    }

    void Measure(const char* what, int kind, bool includeTransactions, const QString& mustContain)
    {
        QString text;
        QBENCHMARK_ONCE
        {
            text = Report(kind, includeTransactions);
        }
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1")));
        QVERIFY2(text.contains(mustContain), qPrintable(mustContain));
        // Qt Test may run a benchmark's function more than once; the five
        // runs are printed once.
        if (!m_printed.insert(QByteArray(what)).second)
            return;
        BenchFigures::CSamples samples;
        for (int i = 0; i < BenchFigures::kRuns; ++i)
            samples.Run([&] { text = Report(kind, includeTransactions); });
        samples.Print(what, m_size);
        qInfo("  report text: %lld characters", qlonglong(text.size()));
    }

private slots:
    void initTestCase()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        m_size = shortMode ? "2k" : "100k";
        CLargeProject& b = *m_pBook;
        QVERIFY(b.m_rates.IsOpen());
        g_language.SetEnglish();
        m_settings.language = QStringLiteral("en");
        SetFaceName(m_settings.font, QStringLiteral("Liberation Sans"));
        m_settings.font.lfHeight = -12;
        m_settings.ApplyNumberFormats();
        m_util.m_pSettings = &m_settings;
        m_calc.Attach(&b.m_months, &b.m_accounts, &b.m_categories, b.m_pProject.get(), &b.m_filter);
        m_manager.SetUtilFuncs(&m_util);
        m_manager.SetCalculator(&m_calc);
        // A budget for every month on every category: one amount for the
        // top-level ones, twelve for the subcategories.
        for (CCategory& c : b.m_categories) {
            c.m_nBudgetMode = CCategory::SameEveryMonth;
            c.m_budgets = {500.0};
            for (CCategory& sub : c.m_subcategories) {
                sub.m_nBudgetMode = CCategory::PerMonth;
                sub.m_budgets.assign(12, 150.0);
            }
        }
        for (CCategory& c : b.m_categories)
            m_categoryFilter.emplace_back(&c, true);
        m_categoryFilter.emplace_back(nullptr, true);

        m_pGenerator = std::make_unique<CReportGenerator>(&g_language, &m_util);
        CReportGenerator& g = *m_pGenerator;
        g.m_pSettings = &m_settings;
        g.m_pAccountFilter = &b.m_filter;
        g.m_pMonths = &b.m_months;
        g.m_pCategories = &b.m_categories;
        g.m_pAccounts = &b.m_accounts;
        g.m_pCategoryFilter = &m_categoryFilter;
        g.m_pProject = b.m_pProject.get();
        g.m_pCalculator = &m_calc;
        g.m_pManager = &m_manager;
        QVERIFY2(!g.ReadTemplate(g.GetTemplatePath(QStringLiteral("acc-default.rtf"))).isEmpty(),
                 "the templates lie beside the benchmark");
        qInfo("project: %d years, %d accounts, %d transactions", b.m_size.years, int(b.m_accounts.size()),
              b.m_nTransactions);
    }

    void accounts() { Measure("accounts", 4, false, QStringLiteral("<AccountBarChart0>")); }
    void budget() { Measure("budget", 5, false, QStringLiteral("Category 9")); }
    void budgetWithTransactions() { Measure("  with transactions", 5, true, QStringLiteral("Transaction 1")); }
};

QTEST_MAIN(bench_ReportsAccounts)
#include "bench_ReportsAccounts.moc"
