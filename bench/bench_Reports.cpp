// Benchmarks of the report generator on a large project: the
// spending-by-category report over the whole period, text and chart, built
// without a viewer, with and without the transaction lists; likewise the
// income-versus-spending report, and the summary report.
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

class bench_Reports : public QObject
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

    QString Spending(bool includeTransactions)
    {
        CLargeProject& b = *m_pBook;
        return m_pGenerator->Generate(0, b.m_pProject->m_start, b.m_pProject->m_finish, &b.m_months,
                                      includeTransactions);
    }

    void Measure(const char* what, bool includeTransactions)
    {
        QString text;
        QBENCHMARK_ONCE
        {
            text = Spending(includeTransactions);
        }
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1")));
        QVERIFY(m_pGenerator->m_nShownCategories > 0);
        // Qt Test may run a benchmark's function more than once; the five
        // runs are printed once.
        if (!m_printed.insert(QByteArray(what)).second)
            return;
        BenchFigures::CSamples samples;
        for (int i = 0; i < BenchFigures::kRuns; ++i)
            samples.Run([&] { text = Spending(includeTransactions); });
        samples.Print(what, m_size);
        qInfo("  report text: %lld characters", qlonglong(text.size()));
    }

    // Any report kind over the whole period, timed the same way.
    void MeasureKind(const char* what, int kind, bool includeTransactions)
    {
        CLargeProject& b = *m_pBook;
        const auto build = [&] {
            return m_pGenerator->Generate(kind, b.m_pProject->m_start, b.m_pProject->m_finish, &b.m_months,
                                          includeTransactions);
        };
        QString text;
        QBENCHMARK_ONCE
        {
            text = build();
        }
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1")));
        QVERIFY(!m_pGenerator->m_canvas.isNull());
        if (!m_printed.insert(QByteArray(what)).second)
            return;
        BenchFigures::CSamples samples;
        for (int i = 0; i < BenchFigures::kRuns; ++i)
            samples.Run([&] { text = build(); });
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
        QVERIFY2(!g.ReadTemplate(g.GetTemplatePath(QStringLiteral("sbc-default.rtf"))).isEmpty(),
                 "the templates lie beside the benchmark");
        qInfo("project: %d years, %d accounts, %d transactions", b.m_size.years, int(b.m_accounts.size()),
              b.m_nTransactions);
    }

    void spendingByCategory() { Measure("spending by category", false); }
    void spendingByCategoryWithTransactions() { Measure("  with transactions", true); }
    void incomeVsSpending() { MeasureKind("income versus spending", 2, false); }
    void incomeVsSpendingWithTransactions() { MeasureKind("  with their transactions", 2, true); }
    void summary() { MeasureKind("summary", 3, false); }
};

QTEST_MAIN(bench_Reports)
#include "bench_Reports.moc"
