// Benchmarks of making each of the six reports over the whole period of a
// large project, with and without the transaction lists, as the reports
// window makes them off its thread: the generator hands the text and its
// pictures to a content, not to a viewer. Reading and laying out the text is
// the viewer's work and is measured elsewhere.
//
// Each prints the minimum and median of five runs on the clock and in CPU
// time, the machine's load, the size of the text, and the memory the making
// took: the peak of the resident set during one run above what the process
// held before it.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working); without it the generator's project of 10 years and
// 100,000 transactions is used.
#include "bench/BenchFigures.h"
#include "bench/CReportBench.h"
#include "bench/CLargeProject.h"
#include "controls/CRichContent.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "platform/CRtfReader.h"
#include "reports/CReportGenerator.h"

#include <QFile>
#include <QTest>

#include <memory>

namespace {

// The peak of the resident set since it was last reset, in MiB.
double PeakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Starts the peak over from the resident set of now.
void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

class bench_ReportGeneration : public QObject, protected CReportBench
{
    Q_OBJECT


    CRichContent Report(int kind, bool includeTransactions)
    {
        CLargeProject& b = *m_pBook;
        CRichContent content;
        m_pGenerator->m_pContent = &content;
        m_pGenerator->Generate(kind, b.m_pProject->m_start, b.m_pProject->m_finish, &b.m_months, includeTransactions);
        m_pGenerator->m_pContent = nullptr;
        return content;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(SetUpReports(QStringLiteral("trs-default.rtf"), true), "the rates and the templates lie beside the benchmark");
        CLargeProject& b = *m_pBook;
        qInfo("project: %d years, %d accounts, %d transactions; %s", b.m_size.years, int(b.m_accounts.size()),
              b.m_nTransactions, BenchFigures::TimeZone().constData());
    }

    void reports_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("includeTransactions");
        QTest::addColumn<QString>("mustContain");
        QTest::newRow("spending") << 0 << false << QStringLiteral("Category 1");
        QTest::newRow("spending, transactions") << 0 << true << QStringLiteral("Transaction 1");
        QTest::newRow("transactions") << 1 << false << QStringLiteral("Transaction 1");
        QTest::newRow("income/expense") << 2 << false << QStringLiteral("Category 1");
        QTest::newRow("income/expense, transactions") << 2 << true << QStringLiteral("Transaction 1");
        QTest::newRow("summary") << 3 << false << QStringLiteral("SummaryBarChart>");
        QTest::newRow("accounts") << 4 << false << QStringLiteral("AccountBarChart0>");
        QTest::newRow("budget") << 5 << false << QStringLiteral("Category 9");
        QTest::newRow("budget, transactions") << 5 << true << QStringLiteral("Transaction 1");
    }

    void reports()
    {
        QFETCH(int, kind);
        QFETCH(bool, includeTransactions);
        QFETCH(QString, mustContain);
        const QByteArray what = QTest::currentDataTag();

        // A first run outside the figures, which also checks the report.
        CRichContent content = Report(kind, includeTransactions);
        QVERIFY(content.text.startsWith(QStringLiteral("{\\rtf1")));
        QVERIFY2(content.text.contains(mustContain), qPrintable(mustContain));
        const qlonglong characters = content.text.size();
        content = CRichContent();

        const QByteArray load = BenchFigures::LoadAverage();
        BenchFigures::CSamples samples;
        double peak = 0.0;
        for (int i = 0; i < BenchFigures::kRuns; ++i) {
            const double before = BenchFigures::ResidentMegabytes();
            ResetPeak();
            samples.Run([&] { content = Report(kind, includeTransactions); });
            peak = std::max(peak, PeakMegabytes() - before);
            content = CRichContent();
        }
        samples.Print(what.constData(), m_size);
        qInfo("  load %s; text %lld characters; peak memory of a run %.1f MiB above %.1f MiB", load.constData(),
              characters, peak, BenchFigures::ResidentMegabytes());
    }

    // What the viewer does next with a long report before it can show its
    // first rows: reading the whole text into its document model. Measured
    // here beside the making, for the first page's share of each.
    void reading_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("includeTransactions");
        QTest::newRow("reading spending, transactions") << 0 << true;
        QTest::newRow("reading transactions") << 1 << false;
        QTest::newRow("reading income/expense, transactions") << 2 << true;
        QTest::newRow("reading budget, transactions") << 5 << true;
    }

    void reading()
    {
        QFETCH(int, kind);
        QFETCH(bool, includeTransactions);
        const QByteArray what = QTest::currentDataTag();
        const CRichContent content = Report(kind, includeTransactions);
        const QByteArray load = BenchFigures::LoadAverage();
        BenchFigures::Figures(what.constData(), m_size, [&] { CRtfReader::Read(content.text); });
        qInfo("  load %s", load.constData());
    }
};

QTEST_MAIN(bench_ReportGeneration)
#include "bench_ReportGeneration.moc"
