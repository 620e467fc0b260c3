// Opening the project statistics on a large project: the dialog built, its
// texts and the chart of every day's closing balance filled, and its first
// picture painted. The goal is below 100 ms.
//
// Also prints the minimum and median of five runs. CT_BENCH_SHORT=1 builds
// a small project (CI runs it so the benchmark keeps building and working);
// without it the generator's project of 10 years and 100,000 transactions
// is used.
#include "bench/BenchFigures.h"
#include "bench/CLargeProject.h"
#include "controls/CGChart.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/CSummaryIndoDlg.h"
#include "model/CProjectCalculator.h"
#include "resources/pictures/CPictures.h"

#include <QApplication>
#include <QTest>

#include <memory>

class bench_ProjectStatistics : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLargeProject> m_pBook;
    CSettings m_settings;
    CProjectCalculator m_calculator;
    bool m_bMeasured = false;

    QByteArray SizeName() const { return QByteArray::number(m_pBook->m_nTransactions / 1000) + "k"; }

private slots:
    void initTestCase()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        g_resources.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/Lang_En.json"));
        m_settings.ApplyNumberFormats();
        g_utilFuncs.m_pSettings = &m_settings;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        CLargeProject& book = *m_pBook;
        // Every day's closing balance, as the document leaves them before
        // it opens the dialog.
        m_calculator.Attach(&book.m_months, &book.m_accounts, &book.m_categories, book.m_pProject.get(),
                            &book.m_filter);
        m_calculator.CreateAccountDayBalances(*book.m_pProject, book.m_accounts);
        m_calculator.FillDayBalances();
        m_calculator.Recalculate(false);
        int days = 0;
        for (const CMonth& month : book.m_months)
            days += int(month.m_days.size());
        qInfo("project: %d transactions over %d days", book.m_nTransactions, days);
    }
    void cleanupTestCase() { g_utilFuncs.m_pSettings = nullptr; }

    void openTheStatistics()
    {
        QImage shown;
        const auto open = [&] {
            CSummaryIndoDlg dialog(&g_language, &g_utilFuncs);
            dialog.m_pSettings = &m_settings;
            dialog.m_pProject = m_pBook->m_pProject.get();
            dialog.m_pMonths = &m_pBook->m_months;
            dialog.OnInitDialog();
            shown = dialog.grab().toImage();
        };
        if (!m_bMeasured) {
            m_bMeasured = true;
            BenchFigures::Figures("open the project statistics", SizeName(), open);
        }
        QBENCHMARK
        {
            open();
        }
        QVERIFY(!shown.isNull());
    }
};

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CtInitPictures();
    bench_ProjectStatistics bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_ProjectStatistics.moc"
