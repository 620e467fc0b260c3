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
#include "bench/CReportBench.h"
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

class bench_ReportsAccounts : public QObject, protected CReportBench
{
    Q_OBJECT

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
        QVERIFY2(SetUpReports(QStringLiteral("acc-default.rtf"), true), "the rates and the templates lie beside the benchmark");
        CLargeProject& b = *m_pBook;
        qInfo("project: %d years, %d accounts, %d transactions", b.m_size.years, int(b.m_accounts.size()),
              b.m_nTransactions);
    }

    void accounts() { Measure("accounts", 4, false, QStringLiteral("<AccountBarChart0>")); }
    void budget() { Measure("budget", 5, false, QStringLiteral("Category 9")); }
    void budgetWithTransactions() { Measure("  with transactions", 5, true, QStringLiteral("Transaction 1")); }
};

QTEST_MAIN(bench_ReportsAccounts)
#include "bench_ReportsAccounts.moc"
