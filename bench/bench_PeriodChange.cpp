// Benchmark of the period command in the program's own main window, over a
// saved project of 10 years, 20 accounts in 3 currencies and 100,000
// transactions (each a row of the database): the period made a year longer
// at each end, then set back, each through the window's action for the
// command (the period dialog answers at once, as a person who pressed OK
// leaves it); then Ctrl+Z and Ctrl+Y of the change back, sent to the month
// grid as a person presses them. Each step runs from the command until the
// window is painted again, its save and the packing of its undo record
// included as far as the window waits for them; every change moves each
// transaction of the project.
//
// Printed: the minimum and median of five rounds for each step (wall time,
// the user-interface thread's CPU time and the process's), each as a ratio
// to a plain open of the same project in the same run (a document opening
// the saved file five times, without a window: the file unpacked, every row
// loaded, every balance computed), and the memory the process holds
// (resident set) after each step, once the save worker and the packing of
// the kept undo record are done and the window has been idle for half a
// second: the most it reaches after the first change,
// less what it held then, is what the changes keep. The memory is the
// program's when the benchmark runs with the allocator settings of the
// program's command (app/AllocatorSettings.h), for example
//   GLIBC_TUNABLES=glibc.malloc.top_pad=16777216:glibc.malloc.hugetlb=1 \
//     QT_QPA_PLATFORM=offscreen build/bench_period_change
//
// CT_BENCH_SHORT=1 uses a small project and one round (CI runs it so the
// benchmark keeps building and working).
#include "app/CMainFrame.h"
#include "app/CMainView.h"
#include "bench/BenchFigures.h"
#include "bench/CBenchApp.h"
#include "bench/CLargeProject.h"
#include "bench/CLoadedProject.h"
#include "document/CTovrinDoc.h"
#include "document/CommandIds.h"
#include "resources/pictures/CPictures.h"
#include "tests/document/DocumentTestTools.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <time.h>

#include <algorithm>
#include <functional>
#include <vector>

using BenchFigures::LoadAverage;
using BenchFigures::ResidentMegabytes;
using BenchFigures::ThreadCpuMilliseconds;

namespace {

std::pair<double, double> MinMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

// The figures of one step over the rounds.
struct CStep
{
    const char* what;
    std::vector<double> wall, ui, process, resident;
};

} // namespace

class bench_PeriodChange : public QObject
{
    Q_OBJECT

    QString m_strProject;
    int m_nTransactions = 0;
    std::unique_ptr<BenchApp::CBenchApp> m_pApp;

    QByteArray SizeName() const { return QByteArray::number(m_nTransactions / 1000) + "k"; }
    CMainFrame& Frame() { return *m_pApp->GetMainWnd(); }
    CTovrinDoc& Doc() { return *m_pApp->GetDocument(); }
    CMainView& Grid() { return *static_cast<CMainView*>(Frame().GetPane(CMainFrame::MainView)); }

    static void Settle() { BenchApp::Settle(); }

    // The save worker's files and the packing of the kept record, waited
    // for untimed, as the window's event loop takes them in.
    void WaitForWorkers()
    {
        BenchApp::WaitForSaves(Doc());
        Doc().FinishUndoPacking();
        // What the window does once it is idle for a moment (pages given
        // back) happens before the memory is read.
        QTest::qWait(500);
        Settle();
    }

    QAction* CommandAction(int id)
    {
        for (QAction* pAction : Frame().findChildren<QAction*>())
            if (pAction->data().toInt() == id)
                return pAction;
        return nullptr;
    }

    // Times the event from its sending until the window is painted again,
    // then reads the memory once the workers are done.
    void Time(CStep& step, const std::function<void()>& send)
    {
        WaitForWorkers();
        const double processStart = BenchFigures::ProcessCpuMilliseconds();
        const double uiStart = ThreadCpuMilliseconds();
        QElapsedTimer timer;
        timer.start();
        send();
        Settle();
        step.wall.push_back(BenchFigures::Milliseconds(timer));
        step.ui.push_back(ThreadCpuMilliseconds() - uiStart);
        step.process.push_back(BenchFigures::ProcessCpuMilliseconds() - processStart);
        WaitForWorkers();
        step.resident.push_back(ResidentMegabytes());
    }

private slots:
    void initTestCase()
    {
        const bool shortRun = qEnvironmentVariableIntValue("CT_BENCH_SHORT") == 1;
        qInfo("%s, load average at start: %s", BenchFigures::TimeZone().constData(), LoadAverage().constData());
        {
            CLargeProject large(shortRun ? CLargeProject::ShortSize() : CLargeProject::FullSize());
            m_strProject = BenchApp::SaveLargeProject(large);
            QVERIFY(!m_strProject.isEmpty());
            m_nTransactions = large.m_nTransactions;
        }
        // The start opens it again, as the last project.
        m_pApp = std::make_unique<BenchApp::CBenchApp>();
        QVERIFY(BenchApp::ShowOnProject(*m_pApp, m_strProject));
        Doc().SetCurrentMonth(6, CLargeProject::FirstYear + (shortRun ? 0 : 4));
        Doc().SetCurrentDay(10);
        Settle();
        Grid().setFocus();
        Settle();
    }

    void cleanupTestCase()
    {
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
    }

    void changeThePeriodAndBack()
    {
        const bool shortRun = qEnvironmentVariableIntValue("CT_BENCH_SHORT") == 1;
        DocumentTest::CPeriodAnswer answers;
        CDialogFactory::Register(&answers);
        const auto unregister = qScopeGuard([] { CDialogFactory::Register(nullptr); });
        QAction* pPeriod = CommandAction(CommandId::SetCalendarPeriod);
        QVERIFY(pPeriod);

        const CTime start = Doc().m_pProject->m_start;
        const CTime finish = Doc().m_pProject->m_finish;
        const CTime longerStart(start.GetYear() - 1, start.GetMonth(), 1, 0, 0, 0);
        const CTime longerFinish(finish.GetYear() + 1, finish.GetMonth(), finish.GetDay(), 23, 59, 59);
        const auto setPeriod = [&](const CTime& from, const CTime& to) {
            answers.start = from;
            answers.finish = to;
            pPeriod->trigger();
        };
        const auto key = [&](Qt::Key which) {
            Grid().setFocus();
            QTest::keyClick(&Grid(), which, Qt::ControlModifier);
        };

        WaitForWorkers();
        const double residentBefore = ResidentMegabytes();
        CStep longer{"a year more at each end"}, back{"and back"}, undo{"ctrl+z of the change back"},
            redo{"ctrl+y of it"};
        const int rounds = shortRun ? 1 : BenchFigures::kRuns;
        for (int round = 0; round < rounds; ++round) {
            Time(longer, [&] { setPeriod(longerStart, longerFinish); });
            QCOMPARE(Doc().m_pProject->m_start.GetYear(), start.GetYear() - 1);
            Time(back, [&] { setPeriod(start, finish); });
            QCOMPARE(Doc().m_pProject->m_start.GetYear(), start.GetYear());
            Time(undo, [&] { key(Qt::Key_Z); });
            QCOMPARE(Doc().m_pProject->m_start.GetYear(), start.GetYear() - 1);
            Time(redo, [&] { key(Qt::Key_Y); });
            QCOMPARE(Doc().m_pProject->m_start.GetYear(), start.GetYear());
            // Each round as it ends: a slow build shows its figures before
            // the last round.
            qInfo("round %d: longer %.0f ms, back %.0f ms, undo %.0f ms, redo %.0f ms; resident after each "
                  "%.0f/%.0f/%.0f/%.0f MB",
                  round + 1, longer.wall.back(), back.wall.back(), undo.wall.back(), redo.wall.back(),
                  longer.resident.back(), back.resident.back(), undo.resident.back(), redo.resident.back());
        }
        QCOMPARE(CLoadedProject::TransactionCount(*Doc().m_pMonths), m_nTransactions);

        // The open of the same project, for each step to be read against
        // the wait a person knows.
        std::vector<double> opens;
        for (int run = 0; run < rounds; ++run) {
            CTovrinDoc reader(m_pApp->m_settings);
            bool opened = false;
            QElapsedTimer timer;
            timer.start();
            opened = reader.OpenProjectFile(m_strProject);
            opens.push_back(BenchFigures::Milliseconds(timer));
            QVERIFY(opened);
            reader.OnCloseDocument();
        }
        const auto [openMin, openMedian] = MinMedian(opens);
        qInfo("%-28s %4s: min %7.1f ms, median %7.1f ms", "open of the same project", SizeName().constData(), openMin,
              openMedian);
        for (CStep* pStep : {&longer, &back, &undo, &redo}) {
            const auto [wallMin, wallMedian] = MinMedian(pStep->wall);
            const auto [uiMin, uiMedian] = MinMedian(pStep->ui);
            const auto [cpuMin, cpuMedian] = MinMedian(pStep->process);
            qInfo("%-28s %4s: wall min %7.1f ms, median %7.1f ms (%.2f x, %.2f x an open); ui thread cpu min %7.1f "
                  "ms, median %7.1f ms; process cpu min %7.1f ms, median %7.1f ms",
                  pStep->what, SizeName().constData(), wallMin, wallMedian, wallMin / openMin,
                  wallMedian / openMedian, uiMin, uiMedian, cpuMin, cpuMedian);
        }

        // The memory in the order of the steps: what the first change
        // brought, and the most any step after it held beyond that.
        std::vector<double> inOrder;
        for (int round = 0; round < rounds; ++round)
            for (CStep* pStep : {&longer, &back, &undo, &redo})
                inOrder.push_back(pStep->resident[size_t(round)]);
        QByteArray list;
        for (double mb : inOrder)
            list += QByteArray::number(mb, 'f', 0) + ' ';
        qInfo("resident before the first change %.0f MB; after each step: %s", residentBefore, list.constData());
        const double most = *std::max_element(inOrder.begin(), inOrder.end());
        qInfo("resident after the first change %.0f MB, the most after it %.0f MB (%+.1f MB)", inOrder.front(), most,
              most - inOrder.front());
        qInfo("load average after: %s", LoadAverage().constData());
    }
};

int main(int argc, char* argv[])
{
    // Five rounds over the large project outlast Qt Test's five minutes a
    // function on a busy machine.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    QApplication application(argc, argv);
    CtInitPictures();
    bench_PeriodChange bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_PeriodChange.moc"
