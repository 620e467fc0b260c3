// Benchmarks of the report generator on a large project: the
// spending-by-category report over the whole period, text and chart, built
// without a viewer, with and without the transaction lists; likewise the
// income-versus-spending report, and the summary report; and the
// transactions report as the reports window shows it, over one year and
// over the whole period: from the request to the first paint of its first
// page, to the whole content in the viewer, and from Ctrl+End to its last
// row painted, with the longest stop of the window's event loop in all
// that.
//
// Each also prints the minimum and median of five runs.
//
// Then the reports window itself on a document holding the same project,
// as a person waits for it (first the open of that project from its file,
// the figure the window's are read against in the same run): each
// built-in report over the whole period
// chosen in the report box (with its transaction lists, the definitions'
// default, and for the three reports that have lists also without them,
// through Update), timed from the choice to the first page painted and
// to the whole content, with the longest stop of the window's event loop
// from the choice on; Ctrl+End, pressed as soon as the first page shows,
// to the last row painted (while the rest is still being built, too); for
// the transactions report then Page
// Down held from the top and resizing the window (the longest stop of
// each). The memory of the process (resident) is printed at the open,
// with the transactions report shown and after the window has closed.
// CT_BENCH_RUNS sets the number of runs of the window's figures (5);
// CT_BENCH_REPORT, a part of a report's name, measures that report alone.
//
// Then the window while a long report is being made, 200 ms after the
// transactions report (the income/expense report for printing) was
// chosen: the longest stop of the window's event loop (a heartbeat every
// 5 ms) while another report is chosen and shown, while the report is
// saved and while it is printed (to a PDF file), with the times of those;
// the time the window takes to close; and the memory with the
// transactions report shown and after ten openings of the window, each
// showing it whole.
//
// Then Print of the transactions report over the whole period, shown
// whole, to a PDF file: the whole time, the rows its pages hold, and the
// memory of the process before and after.
//
// Then Copy (Ctrl+A, Ctrl+C) of the whole transactions report in the
// reports window, and a paste as soon as the clipboard offers it (by
// another program under X11 when CT_PASTE_COMMAND names one): the longest
// stop of the window from the key until the paste has the text, that time,
// and the peak memory.
//
// Then the transactions report of a project of 1,000,000 transactions in
// the reports window: its first page painted, the whole in the viewer,
// Ctrl+End to its last row, the rows shown, and the peak memory of the
// process from the choice on; then Save of it: the time, the rows the file
// holds and the peak memory meanwhile; then the spending-by-category report
// with its transaction lists: Ctrl+End on its first page to its last rows.
//
// Then the same two with the program on one core (every thread of it on
// the last core it may use, or on CT_BENCH_CORE), the X server or the
// offscreen platform beside it: each built-in report chosen and left alone
// (the longest stop of the window until it is whole and laid out) and
// chosen again with Ctrl+End on its first page (the time to its last row,
// the longest stop from the key on); and the transactions report of a
// million transactions with Ctrl+End on its first page, with the peak
// memory.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working); without it the generator's project of 10 years and
// 100,000 transactions is used.
#include "bench/BenchFigures.h"
#include "bench/CBenchDocument.h"
#include "bench/CLargeProject.h"
#include "bench/CLargeProjectFile.h"
#include "bench/CLoadedProject.h"
#include "bench/CReportBench.h"
#include "controls/CCvRichEditCtrl.h"
#include "controls/CPrintDialogs.h"
#include "controls/CRtfTextBuilder.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "platform/CRtfReader.h"
#include "reports/CDlgReportsEx.h"
#include "reports/CReportGenerator.h"
#include "tests/document/DocumentTestTools.h"
#include "tests/reports/ReportsWindowTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QTextFrame>
#include <QTextTable>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <set>

namespace {

// The resident memory of the process in MB.
double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The peak resident memory of the process in MB since ResetPeakMemory.
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1e3;
    return 0.0;
}

void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The save dialog's answer: the path.
class CSaveTarget : public CDialogFactory
{
public:
    CFileDialogResult RunSaveFileDialog(const CFileDialogRequest&) override
    {
        CFileDialogResult result;
        result.nModalResult = IDOK;
        result.strPath = path;
        return result;
    }
    QString path;
};

// The print dialog's answer: a PDF file.
class CPdfTarget : public CPrintDialogs
{
public:
    bool AskPrint(QPrinter& printer, QWidget*) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    }
    QString path;
};

// The longest time the window's event loop did not run between Start and
// Stop, from a tick every 5 ms.
class CHeartbeat
{
public:
    CHeartbeat()
    {
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { Beat(); });
    }
    void Start()
    {
        m_longest = 0.0;
        m_longestEnd = 0.0;
        m_cpuAtBeat = BenchFigures::ThreadCpuMilliseconds();
        m_since.start();
        m_started.start();
        m_tick.start();
    }
    double Stop()
    {
        Beat();
        m_tick.stop();
        return m_longest;
    }
    // When the longest stop ended, in ms after Start.
    double LongestEnd() const { return m_longestEnd; }
    // When it began, in ms of the monotonic clock (a profiler's clock).
    qint64 LongestStartClock() const { return m_longestStartClock; }
    // The window thread's own processor time in it: the rest it waited
    // for the processor.
    double LongestWork() const { return m_longestWork; }

private:
    void Beat()
    {
        const double stop = BenchFigures::Milliseconds(m_since);
        const double cpu = BenchFigures::ThreadCpuMilliseconds();
        if (stop > m_longest) {
            m_longest = stop;
            m_longestEnd = BenchFigures::Milliseconds(m_started);
            m_longestStartClock = m_since.msecsSinceReference();
            m_longestWork = cpu - m_cpuAtBeat;
        }
        m_cpuAtBeat = cpu;
        m_since.restart();
    }
    QTimer m_tick;
    QElapsedTimer m_since;
    QElapsedTimer m_started;
    double m_longest = 0.0;
    double m_longestEnd = 0.0;
    qint64 m_longestStartClock = 0;
    double m_longestWork = 0.0;
    double m_cpuAtBeat = 0.0;
};

// A document holding the generated project, with the report templates in
// the install folder of its environment, for the reports window.
class CWindowProject
{
public:
    explicit CWindowProject(bool shortMode)
        : CWindowProject(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize())
    {
    }
    explicit CWindowProject(const CLargeProject::Size& size) : book(size), doc(TunedSettings(env))
    {
        g_utilFuncs.m_pSettings = &env.settings;
        ReportsWindowTools::CopyTemplates(env.install);
        doc.CreateWorkingDatabase();
        bTakenOver = BenchDocument::TakeOver(doc, book);
    }
    ~CWindowProject()
    {
        doc.OnCloseDocument();
        g_utilFuncs.m_pSettings = nullptr;
    }

    void Wire(CDlgReportsEx& dialog) { ReportsWindowTools::Wire(dialog, env.settings, doc); }

    DocumentTest::CEnvironment env;
    CLargeProject book;
    CTovrinDoc doc;
    bool bTakenOver = false;

private:
    static CSettings& TunedSettings(DocumentTest::CEnvironment& env)
    {
        env.settings.autoCheckTransactions = 0;
        env.settings.autoCheckBudget = 0;
        SetFaceName(env.settings.font, QStringLiteral("Liberation Sans"));
        env.settings.font.lfHeight = -12;
        env.settings.ApplyNumberFormats();
        return env.settings;
    }
};

// The reports window on the project, shown.
std::unique_ptr<CDlgReportsEx> OpenReportsWindow(CWindowProject& project)
{
    auto dialog = std::make_unique<CDlgReportsEx>(&g_language, &g_utilFuncs);
    project.Wire(*dialog);
    dialog->OnInitDialog();
    dialog->resize(1280, 900);
    dialog->show();
    return dialog;
}

// A report chosen in the window's box, as a person chooses it.
void PickReport(CDlgReportsEx& dialog, const QString& name)
{
    auto* pBox = dialog.findChild<QComboBox*>(QString::number(CDlgReportsEx::IdReportBox));
    const int index = pBox->findText(name, Qt::MatchExactly);
    pBox->setCurrentIndex(index);
    emit pBox->activated(index);
}

// The report shown whole and laid out where it is shown.
void WaitUntilShown(CCvRichEditCtrl& viewer)
{
    viewer.WaitForContent();
    while (viewer.IsBuilding() || !viewer.IsLaidOut())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The reports window on the project, shown and settled: its first report
// shown whole. Null when the window never showed.
std::unique_ptr<CDlgReportsEx> OpenSettledReportsWindow(CWindowProject& project)
{
    std::unique_ptr<CDlgReportsEx> dialog = OpenReportsWindow(project);
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return nullptr;
    QTest::qWait(700);
    WaitUntilShown(*dialog->Viewer());
    return dialog;
}

// The project of a million transactions (a few thousand with
// CT_BENCH_SHORT=1; CT_BENCH_MILLION sets another size, for profiling by
// hand).
CLargeProject::Size MillionSize(bool shortMode)
{
    CLargeProject::Size size;
    const int asked = qEnvironmentVariableIntValue("CT_BENCH_MILLION");
    size.transactions = asked > 0 ? asked : (shortMode ? 3000 : 1000000);
    return size;
}

// The reader is at the end of the content, and sees it: the caret at the
// last position, in view, laid out where it is shown (also the last page a
// report still being built shows).
bool ShowsTheEnd(CCvRichEditCtrl& viewer)
{
    return viewer.ShowsEnd();
}

// Ctrl+End pressed as a reader presses it, then the wait until its last
// row is painted; the time from the key in ms.
double EndKeyToLastRow(CCvRichEditCtrl& viewer)
{
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
    while (!ShowsTheEnd(viewer))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    viewer.repaint();
    return BenchFigures::Milliseconds(clock);
}

// A report chosen in the window's box, and Ctrl+End as soon as its first
// page shows (in place of the waiting page the choice shows at once).
struct CChosenReport
{
    double firstPage = 0.0; // from the choice to the first page painted
    double end = 0.0;       // from the key to the last row painted
    bool endBeforeWhole = false;
    double whole = 0.0; // from the choice to the whole report built
};

// A report chosen in the window's box, and the wait in the window's event
// loop until its first page is painted in place of the waiting page the
// choice shows at once.
void PickToFirstPage(CDlgReportsEx& dialog, const QString& name)
{
    CCvRichEditCtrl& viewer = *dialog.Viewer();
    PickReport(dialog, name);
    const QTextDocument* waiting = viewer.document();
    while (viewer.document() == waiting && viewer.IsBuilding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    viewer.repaint();
}

CChosenReport ChooseThenEnd(CDlgReportsEx& dialog, const QString& name)
{
    CCvRichEditCtrl& viewer = *dialog.Viewer();
    CChosenReport chosen;
    QElapsedTimer clock;
    clock.start();
    PickToFirstPage(dialog, name);
    chosen.firstPage = BenchFigures::Milliseconds(clock);
    viewer.setFocus();
    chosen.end = EndKeyToLastRow(viewer);
    chosen.endBeforeWhole = viewer.IsBuilding();
    while (viewer.IsBuilding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    viewer.repaint();
    chosen.whole = BenchFigures::Milliseconds(clock);
    return chosen;
}

// A report chosen in the window's box and waited for in the window's
// event loop (never by joining its build, which would stop the window):
// its first page painted, then, with end, Ctrl+End pressed on it and its
// last row painted (pBeat started again at the key), and the whole shown
// and laid out. Times in ms from the choice; end from the key.
struct CShownAlone
{
    double firstPage = 0.0;
    double end = 0.0;
    bool endBeforeWhole = false;
    double whole = 0.0;
};

CShownAlone ChooseAndWait(CDlgReportsEx& dialog, const QString& name, bool end, CHeartbeat* pBeat = nullptr)
{
    CCvRichEditCtrl& viewer = *dialog.Viewer();
    CShownAlone shown;
    QElapsedTimer clock;
    clock.start();
    PickToFirstPage(dialog, name);
    shown.firstPage = BenchFigures::Milliseconds(clock);
    if (end) {
        if (pBeat)
            pBeat->Start();
        shown.end = EndKeyToLastRow(viewer);
        shown.endBeforeWhole = viewer.IsBuilding();
    }
    while (viewer.IsBuilding() || !viewer.IsLaidOut())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    viewer.repaint();
    shown.whole = BenchFigures::Milliseconds(clock);
    return shown;
}

void PrintMinMedian(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    qInfo("  %-44s min %9.2f ms, median %9.2f ms", what, values.front(), values[values.size() / 2]);
}

// Every thread of the process on one core while it lives (CT_BENCH_CORE,
// else the last core the process may use), as the program runs with one
// core to itself beside the X server: the threads that make a report then
// take their time from the window's. Threads started meanwhile stay there
// too; at its end every thread gets the cores it had back.
class COneCore
{
public:
    COneCore()
    {
        CPU_ZERO(&m_before);
        sched_getaffinity(0, sizeof(m_before), &m_before);
        if (qEnvironmentVariableIsSet("CT_BENCH_CORE"))
            m_nCore = qEnvironmentVariableIntValue("CT_BENCH_CORE");
        else
            for (int core = 0; core < CPU_SETSIZE; ++core)
                if (CPU_ISSET(core, &m_before))
                    m_nCore = core;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(m_nCore, &one);
        SetAll(one);
    }
    ~COneCore() { SetAll(m_before); }
    COneCore(const COneCore&) = delete;
    COneCore& operator=(const COneCore&) = delete;
    int Core() const { return m_nCore; }

private:
    static void SetAll(const cpu_set_t& cores)
    {
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            sched_setaffinity(pid_t(task.toInt()), sizeof(cores), &cores);
    }
    cpu_set_t m_before;
    int m_nCore = -1;
};

} // namespace

class bench_Reports : public QObject, protected CReportBench
{
    Q_OBJECT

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
        for (int i = 0; i < WindowRuns(ShortMode()); ++i)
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
        for (int i = 0; i < WindowRuns(ShortMode()); ++i)
            samples.Run([&] { text = build(); });
        samples.Print(what, m_size);
        qInfo("  report text: %lld characters", qlonglong(text.size()));
    }

private:
    // The times of one report shown in the viewer, in milliseconds from the
    // request: to the first paint of its first page, to the whole content
    // in the viewer, and to its last row painted after a scroll to the end;
    // and the longest time the window's event loop did not run in all that.
    struct CShown
    {
        double firstPaint = 0.0;
        double whole = 0.0;
        double lastRow = 0.0;
        double stall = 0.0;
        // The choice's own handling, before the event loop runs again.
        double choice = 0.0;
        // When the longest stop began, on the monotonic clock (ms), to find
        // it in a profile taken with that clock, and the window thread's
        // own processor time in it (the rest it waited: for a processor,
        // or a lock).
        qint64 stallStart = 0;
        double stallCpu = 0.0;
    };

    // The transactions report over the period, as the reports window asks
    // for it: the generator fills the text on the user-interface thread,
    // the viewer builds the content off it and shows it.
    CShown ShowTransactions(CCvRichEditCtrl& viewer, const CTime& start, const CTime& finish, qint64* pCost = nullptr)
    {
        CLargeProject& b = *m_pBook;
        CShown shown;
        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(5);
        const auto beat = [&] {
            shown.stall = std::max(shown.stall, BenchFigures::Milliseconds(sinceTick));
            sinceTick.restart();
        };
        QObject::connect(&tick, &QTimer::timeout, beat);
        viewer.verticalScrollBar()->setValue(0);
        clock.start();
        sinceTick.start();
        tick.start();
        viewer.SetRtfText(QStringLiteral("{\\rtf1 Please wait...}"));
        const QTextDocument* waiting = viewer.document();
        viewer.SetRedraw(false);
        m_pGenerator->m_pRichEdit = &viewer;
        const QString text = m_pGenerator->Generate(1, start, finish, &b.m_months, false);
        viewer.SetRedraw(true);
        beat();
        // The window paints what it has as soon as the event loop runs.
        while (viewer.document() == waiting && viewer.IsBuilding())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        viewer.repaint();
        shown.firstPaint = BenchFigures::Milliseconds(clock);
        beat();
        while (viewer.IsBuilding())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        viewer.repaint();
        shown.whole = BenchFigures::Milliseconds(clock);
        beat();
        // Then the end of the report, as a reader going to it sees it.
        shown.lastRow = shown.whole + EndKeyToLastRow(viewer);
        beat();
        tick.stop();
        m_pGenerator->m_pRichEdit = nullptr;
        if (pCost)
            *pCost = CRtfTextBuilder::Cost(CRtfReader::Read(text));
        return shown;
    }

    // Prints the minimum and median of each time of the runs.
    static void PrintShown(const char* what, const QByteArray& size, std::vector<CShown> runs,
                           const std::vector<double>& cpu)
    {
        const auto figure = [&](const char* name, double CShown::*member) {
            std::vector<double> values;
            for (const CShown& run : runs)
                values.push_back(run.*member);
            std::sort(values.begin(), values.end());
            qInfo("  %-34s min %9.2f ms, median %9.2f ms", name, values.front(), values[values.size() / 2]);
        };
        std::vector<double> sortedCpu = cpu;
        std::sort(sortedCpu.begin(), sortedCpu.end());
        qInfo("%-28s %4s: cpu to the last row min %9.2f ms, median %9.2f ms (load %s)", what, size.constData(),
              sortedCpu.front(), sortedCpu[sortedCpu.size() / 2], BenchFigures::LoadAverage().constData());
        figure("first page painted after", &CShown::firstPaint);
        figure("whole content in the viewer after", &CShown::whole);
        figure("last row painted after (Ctrl+End)", &CShown::lastRow);
        figure("longest stop of the window", &CShown::stall);
    }

    static bool ShortMode() { return qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0; }
    // The window benchmarks make a project of their own; the generator's
    // benchmarks are done with theirs, so it goes first.
    void DropGeneratorProject()
    {
        m_pGenerator.reset();
        m_pBook.reset();
    }

    // One run on the small project (CI only sees that it works), else as
    // many as CT_BENCH_RUNS asks for or the figures' usual count.
    static int WindowRuns(bool shortMode)
    {
        if (qEnvironmentVariableIntValue("CT_BENCH_RUNS") > 0)
            return qEnvironmentVariableIntValue("CT_BENCH_RUNS");
        return shortMode ? 1 : BenchFigures::kRuns;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(SetUpReports(QStringLiteral("sbc-default.rtf"), false),
                 "the rates and the templates lie beside the benchmark");
        CLargeProject& b = *m_pBook;
        qInfo("project: %d years, %d accounts, %d transactions", b.m_size.years, int(b.m_accounts.size()),
              b.m_nTransactions);
    }

    void spendingByCategory() { Measure("spending by category", false); }

    void transactionsOverOneYear()
    {
        CLargeProject& b = *m_pBook;
        CCvRichEditCtrl viewer;
        viewer.resize(1000, 700);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const CTime start(CLargeProject::FirstYear, 1, 1, 0, 0, 0);
        const CTime finish(CLargeProject::FirstYear, 12, 31, 23, 59, 59);
        std::vector<CShown> runs;
        std::vector<double> cpu;
        for (int i = 0; i < WindowRuns(ShortMode()); ++i) {
            const double cpuStart = BenchFigures::ProcessCpuMilliseconds();
            runs.push_back(ShowTransactions(viewer, start, finish));
            cpu.push_back(BenchFigures::ProcessCpuMilliseconds() - cpuStart);
        }
        PrintShown("transactions, one year", m_size, runs, cpu);
        double best = runs.front().firstPaint;
        for (const CShown& run : runs)
            best = std::min(best, run.firstPaint);
        int rows = 0;
        for (QTextFrame* frame : viewer.document()->rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame))
                rows += table->rows();
        qInfo("  rows shown: %d (of %d transactions in the project); goal below 1000 ms: %s", rows, b.m_nTransactions,
              best < 1000.0 ? "met" : "missed");
        QVERIFY(!viewer.IsContentCut());
    }

    void transactionsOverTheWholePeriod()
    {
        CLargeProject& b = *m_pBook;
        CCvRichEditCtrl viewer;
        viewer.resize(1000, 700);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        std::vector<CShown> runs;
        std::vector<double> cpu;
        std::vector<double> after;
        qint64 cost = 0;
        for (int i = 0; i < WindowRuns(ShortMode()); ++i) {
            const double cpuStart = BenchFigures::ProcessCpuMilliseconds();
            runs.push_back(ShowTransactions(viewer, b.m_pProject->m_start, b.m_pProject->m_finish, &cost));
            cpu.push_back(BenchFigures::ProcessCpuMilliseconds() - cpuStart);
            // Whatever the viewer still does after: the longest step in the
            // two seconds that follow.
            QElapsedTimer sinceTick;
            QElapsedTimer span;
            double longest = 0.0;
            sinceTick.start();
            span.start();
            while (span.elapsed() < 2000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                longest = std::max(longest, BenchFigures::Milliseconds(sinceTick));
                sinceTick.restart();
            }
            after.push_back(longest);
        }
        PrintShown("transactions, whole period", m_size, runs, cpu);
        std::sort(after.begin(), after.end());
        qInfo("  longest stop of the window in the 2 s after: min %7.2f ms, median %7.2f ms", after.front(), after[after.size() / 2]);
        qInfo("  estimated cost %.1f MB of a bound of %.1f MB; cut: %s", double(cost) / 1e6,
              double(CRtfTextBuilder::kMemoryBound) / 1e6, viewer.IsContentCut() ? "yes" : "no");
        QVERIFY(!viewer.IsContentCut());
        QVERIFY(cost < CRtfTextBuilder::kMemoryBound);
    }
    void spendingByCategoryWithTransactions() { Measure("  with transactions", true); }
    void incomeVsSpending() { MeasureKind("income versus spending", 2, false); }
    void incomeVsSpendingWithTransactions() { MeasureKind("  with their transactions", 2, true); }
    void summary() { MeasureKind("summary", 3, false); }

    void reportsWindowAsAPersonWaits()
    {
        const bool shortMode = ShortMode();
        const int runs = WindowRuns(shortMode);
        DropGeneratorProject();
        const double atStart = ResidentMegabytes();
        {
            CWindowProject project(shortMode);
            QVERIFY(project.bTakenOver);
            CLargeProject& book = project.book;
            CTovrinDoc& doc = project.doc;
            const double atOpen = ResidentMegabytes();
            qInfo("reports window: %d transactions; memory at the open %.0f MB (%.0f MB before the project); load %s",
                  book.m_nTransactions, atOpen, atStart, BenchFigures::LoadAverage().constData());
            double withTransactions = 0.0;
            {
                CDlgReportsEx dialog(&g_language, &g_utilFuncs);
                project.Wire(dialog);
                dialog.OnInitDialog();
                dialog.resize(1280, 900);
                dialog.show();
                QVERIFY(QTest::qWaitForWindowExposed(&dialog));
                CCvRichEditCtrl& viewer = *dialog.Viewer();
                auto* pBox = dialog.findChild<QComboBox*>(QString::number(CDlgReportsEx::IdReportBox));
                auto* pInclude = dialog.findChild<QCheckBox*>(QString::number(CDlgReportsEx::IdIncludeTransactions));
                auto* pUpdate = dialog.findChild<QPushButton*>(QString::number(CDlgReportsEx::IdUpdate));
                QVERIFY(pBox && pInclude && pUpdate);
                // The waits sleep until the next event (a tick, a queued call
                // from a build, a layout step): a loop that spun would take
                // the processor from the threads that make the report.
                const auto settle = [&] {
                    viewer.WaitForContent();
                    while (viewer.IsBuilding() || !viewer.IsLaidOut())
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                };
                QTest::qWait(700);
                settle();
                // A choice in the box, or a click on Update, timed as the
                // person sees it.
                const auto timed = [&](const std::function<void()>& choose, bool toLastRow) {
                    CShown shown;
                    QElapsedTimer clock;
                    QElapsedTimer sinceTick;
                    QTimer tick;
                    tick.setInterval(5);
                    double cpuAtTick = BenchFigures::ThreadCpuMilliseconds();
                    const auto beat = [&] {
                        const double stop = BenchFigures::Milliseconds(sinceTick);
                        const double cpu = BenchFigures::ThreadCpuMilliseconds();
                        if (stop > shown.stall) {
                            shown.stall = stop;
                            // The timer's reference: the last tick, where the stop began.
                            shown.stallStart = sinceTick.msecsSinceReference();
                            shown.stallCpu = cpu - cpuAtTick;
                        }
                        cpuAtTick = cpu;
                        sinceTick.restart();
                    };
                    QObject::connect(&tick, &QTimer::timeout, beat);
                    clock.start();
                    sinceTick.start();
                    tick.start();
                    choose();
                    shown.choice = BenchFigures::Milliseconds(clock);
                    beat();
                    const QTextDocument* waiting = viewer.document();
                    while (viewer.document() == waiting && viewer.IsBuilding())
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    viewer.repaint();
                    shown.firstPaint = BenchFigures::Milliseconds(clock);
                    beat();
                    // Ctrl+End as soon as the first page shows: the last
                    // row timed from the key, then the whole.
                    QElapsedTimer sinceKey;
                    sinceKey.start();
                    if (toLastRow) {
                        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
                        while (!ShowsTheEnd(viewer))
                            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                        viewer.repaint();
                        shown.lastRow = BenchFigures::Milliseconds(sinceKey);
                        beat();
                    }
                    while (viewer.IsBuilding())
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    viewer.repaint();
                    shown.whole = BenchFigures::Milliseconds(clock);
                    beat();
                    // The end stays shown once the whole is there and laid
                    // out where it is shown.
                    if (toLastRow) {
                        while (!viewer.IsLaidOut())
                            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                        if (!ShowsTheEnd(viewer))
                            qWarning("the end is no longer shown once the whole is built");
                    }
                    tick.stop();
                    return shown;
                };
                const auto pick = [&](const QString& name) {
                    const int index = pBox->findText(name, Qt::MatchExactly);
                    pBox->setCurrentIndex(index);
                    emit pBox->activated(index);
                };
                std::vector<double> pageDownStops;
                std::vector<double> resizeStops;
                // CT_BENCH_REPORT names one report to measure (for profiling
                // by hand): the one whose name holds it.
                const QString only = qEnvironmentVariable("CT_BENCH_REPORT");
                for (const CReportInfo& report : doc.m_reports) {
                    if (report.m_nReportOwner != 0 || !report.m_strName.contains(only))
                        continue;
                    const bool transactions = report.m_nReportType == 5;
                    std::vector<CShown> shownRuns;
                    std::vector<double> cpu;
                    for (int i = 0; i < runs; ++i) {
                        // From another short report, so the choice is a change.
                        const CReportInfo& first = doc.m_reports.front();
                        const QString from = first.m_strName == report.m_strName
                                                 ? std::next(doc.m_reports.begin())->m_strName
                                                 : first.m_strName;
                        const double away = timed([&] { pick(from); }, false).stall;
                        settle();
                        const double cpuStart = BenchFigures::ProcessCpuMilliseconds();
                        // Ctrl+End on the first page of every report: its
                        // last rows and totals.
                        shownRuns.push_back(timed([&] { pick(report.m_strName); }, true));
                        cpu.push_back(BenchFigures::ProcessCpuMilliseconds() - cpuStart);
                        qInfo("    run %d: first page %.0f ms, whole %.0f ms, last row %.0f ms, longest stop %.0f ms "
                              "(%.0f ms of it working) from %lld ms of the monotonic clock on "
                              "(the choice itself %.0f ms; longest stop on the way to the report before %.0f ms)",
                              i + 1, shownRuns.back().firstPaint, shownRuns.back().whole, shownRuns.back().lastRow,
                              shownRuns.back().stall, shownRuns.back().stallCpu, shownRuns.back().stallStart,
                              shownRuns.back().choice, away);
                        settle();
                        if (transactions) {
                            withTransactions = std::max(withTransactions, ResidentMegabytes());
                            // Page Down held from the top (30 a second), then
                            // the window resized a few times: the longest stop.
                            viewer.setFocus();
                            QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier);
                            settle();
                            CHeartbeat heartbeat;
                            heartbeat.Start();
                            for (int k = 0; k < 60; ++k) {
                                QTest::keyClick(&viewer, Qt::Key_PageDown);
                                QTest::qWait(33);
                            }
                            pageDownStops.push_back(heartbeat.Stop());
                            heartbeat.Start();
                            for (int k = 0; k < 4; ++k) {
                                dialog.resize(k % 2 ? 1280 : 1000, k % 2 ? 900 : 760);
                                QTest::qWait(150);
                            }
                            resizeStops.push_back(heartbeat.Stop());
                            qInfo("    run %d: Page Down held, longest stop %.0f ms; resizing, longest stop %.0f ms",
                                  i + 1, pageDownStops.back(), resizeStops.back());
                            settle();
                        }
                    }
                    PrintShown(qPrintable(report.m_strName), m_size, shownRuns, cpu);
                    if (transactions) {
                        PrintMinMedian("Page Down held: longest stop", pageDownStops);
                        PrintMinMedian("resizing: longest stop", resizeStops);
                    }
                    if (!pInclude->isEnabled())
                        continue;
                    std::vector<CShown> without;
                    cpu.clear();
                    for (int i = 0; i < runs; ++i) {
                        pInclude->setChecked(false);
                        const double cpuStart = BenchFigures::ProcessCpuMilliseconds();
                        without.push_back(timed([&] { pUpdate->click(); }, true));
                        cpu.push_back(BenchFigures::ProcessCpuMilliseconds() - cpuStart);
                        settle();
                    }
                    PrintShown("  without its lists", m_size, without, cpu);
                    pInclude->setChecked(true);
                }
                qInfo("  memory with the transactions report shown: %.0f MB (%.0f MB over the open)", withTransactions,
                      withTransactions - atOpen);
                dialog.OnCloseButton();
            }
            QCoreApplication::processEvents();
            const double afterClose = ResidentMegabytes();
            qInfo("  memory right after the window closed: %.0f MB (%+.0f MB from the open)", afterClose,
                  afterClose - atOpen);
            // The long report's document is freed on a thread of its own.
            CCvRichEditCtrl::WaitForDiscards();
            const double afterFreeing = ResidentMegabytes();
            qInfo("  memory after the window closed, its report freed: %.0f MB (%+.0f MB from the open)", afterFreeing,
                  afterFreeing - atOpen);
            // The open of the same project from its file, in the same run, as
            // the measure the window's figures are read against; after the
            // window's memory is taken, so what it leaves is not counted as
            // the window's.
            {
                const QString path = QDir(project.env.projects).filePath(QStringLiteral("open.tovrin"));
                {
                    // The document took the project's lists over: the same
                    // project is made again for its file.
                    const CLargeProject same(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
                    LargeProjectFile::Write(same, g_utilFuncs, project.env.projects, "open", path);
                }
                std::vector<double> opens;
                for (int i = 0; i < runs; ++i) {
                    CTovrinDoc other(project.env.settings);
                    QElapsedTimer clock;
                    clock.start();
                    QVERIFY(other.OpenProjectFile(path));
                    opens.push_back(BenchFigures::Milliseconds(clock));
                    QCOMPARE(CLoadedProject::TransactionCount(*other.m_pMonths), book.m_nTransactions);
                    other.OnCloseDocument();
                }
                PrintMinMedian("open of the same project from its file", opens);
            }
        }
    }

    void reportsWindowWhileAReportIsMade()
    {
        const bool shortMode = ShortMode();
        const int runs = WindowRuns(shortMode);
        DropGeneratorProject();
        CWindowProject project(shortMode);
        QVERIFY(project.bTakenOver);
        QTemporaryDir dir;
        CSaveTarget files;
        files.path = dir.filePath(QStringLiteral("report.rtf"));
        CDialogFactory::Register(&files);
        CPdfTarget print;
        print.path = dir.filePath(QStringLiteral("report.pdf"));
        CPrintDialogs::Set(&print);
        const QString transactions = g_language.GetText(138);
        const QString incomeExpense = g_language.GetText(57) + QLatin1Char('/') + g_language.GetText(59);
        const QString summary = g_language.GetText(192);
        qInfo("reports window while a report is made: %d transactions; load %s", project.book.m_nTransactions,
              BenchFigures::LoadAverage().constData());

        const auto open = [&] { return OpenReportsWindow(project); };
        const auto waitShown = [](CDlgReportsEx& dialog) {
            while (dialog.Viewer()->IsBuilding())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
        const auto pick = [](CDlgReportsEx& dialog, const QString& name) { PickReport(dialog, name); };
        // A report chosen, and 200 ms of the window's life after.
        const auto chooseAndWait = [&](CDlgReportsEx& dialog, const QString& name) {
            pick(dialog, name);
            QTest::qWait(200);
        };
        CHeartbeat beat;
        std::vector<double> choice, save, saveStop, printing, printStop, close;
        double shown = 0.0;
        for (int i = 0; i < runs; ++i) {
            std::unique_ptr<CDlgReportsEx> dialog = open();
            QTest::qWait(700);
            waitShown(*dialog);

            chooseAndWait(*dialog, transactions);
            beat.Start();
            pick(*dialog, summary);
            waitShown(*dialog);
            dialog->Viewer()->repaint();
            choice.push_back(beat.Stop());

            chooseAndWait(*dialog, transactions);
            QElapsedTimer clock;
            beat.Start();
            clock.start();
            dialog->OnSaveRtf();
            save.push_back(BenchFigures::Milliseconds(clock));
            saveStop.push_back(beat.Stop());
            QVERIFY(QFileInfo(files.path).size() > 0);
            QFile::remove(files.path);

            chooseAndWait(*dialog, incomeExpense);
            beat.Start();
            clock.start();
            dialog->OnPrint();
            printing.push_back(BenchFigures::Milliseconds(clock));
            printStop.push_back(beat.Stop());
            QVERIFY(QFileInfo(print.path).size() > 0);
            QFile::remove(print.path);

            if (i == 0) {
                pick(*dialog, transactions);
                waitShown(*dialog);
                QCoreApplication::processEvents();
                shown = ResidentMegabytes();
            }
            chooseAndWait(*dialog, transactions);
            clock.start();
            dialog->OnCloseButton();
            dialog.reset();
            close.push_back(BenchFigures::Milliseconds(clock));
            QCoreApplication::processEvents();
            qInfo("    run %d: choice %.0f ms; save %.0f ms, stop %.0f ms; print %.0f ms, stop %.0f ms; close %.0f ms",
                  i + 1, choice.back(), save.back(), saveStop.back(), printing.back(), printStop.back(), close.back());
        }
        PrintMinMedian("another report chosen: longest stop", choice);
        PrintMinMedian("save: whole time", save);
        PrintMinMedian("save: longest stop of the window", saveStop);
        PrintMinMedian("print: whole time", printing);
        PrintMinMedian("print: longest stop of the window", printStop);
        PrintMinMedian("close during the report", close);

        // Memory: ten openings, each showing the transactions report whole.
        QTest::qWait(2000);
        const double before = ResidentMegabytes();
        // CT_BENCH_OPENINGS sets their number (10).
        const int openings = qEnvironmentVariableIntValue("CT_BENCH_OPENINGS") > 0
                                 ? qEnvironmentVariableIntValue("CT_BENCH_OPENINGS")
                                 : (shortMode ? 1 : 10);
        for (int i = 0; i < openings; ++i) {
            std::unique_ptr<CDlgReportsEx> dialog = open();
            QTest::qWait(700);
            waitShown(*dialog);
            pick(*dialog, transactions);
            waitShown(*dialog);
            dialog->OnCloseButton();
            dialog.reset();
            QCoreApplication::processEvents();
        }
        QTest::qWait(2000);
        CCvRichEditCtrl::WaitForDiscards();
        const double after = ResidentMegabytes();
        qInfo("  memory: %.0f MB with the transactions report shown; %.0f MB before %d openings, %.0f MB after "
              "(%+.0f MB)",
              shown, before, openings, after, after - before);
        CPrintDialogs::Set(nullptr);
        CDialogFactory::Register(nullptr);
    }

    // The transactions report over the whole period, shown whole, printed
    // to a PDF file through the window's Print: the whole time of Print
    // (the window waits behind its wait dialog), the longest stop of the
    // window meanwhile, and the rows the pages hold (their text read back
    // with pdftotext) against the report's.
    void printTransactionsReport()
    {
        const bool shortMode = ShortMode();
        const int runs = WindowRuns(shortMode);
        DropGeneratorProject();
        CWindowProject project(shortMode);
        QVERIFY(project.bTakenOver);
        QTemporaryDir dir;
        CPdfTarget print;
        print.path = dir.filePath(QStringLiteral("transactions.pdf"));
        CPrintDialogs::Set(&print);
        qInfo("print of the transactions report: %d transactions; load %s", project.book.m_nTransactions,
              BenchFigures::LoadAverage().constData());
        CDlgReportsEx dialog(&g_language, &g_utilFuncs);
        project.Wire(dialog);
        dialog.OnInitDialog();
        dialog.resize(1280, 900);
        dialog.show();
        auto* pBox = dialog.findChild<QComboBox*>(QString::number(CDlgReportsEx::IdReportBox));
        const int index = pBox->findText(g_language.GetText(138), Qt::MatchExactly);
        QVERIFY(index >= 0);
        pBox->setCurrentIndex(index);
        emit pBox->activated(index);
        QTest::qWait(700);
        while (dialog.Viewer()->IsBuilding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

        std::vector<double> times;
        std::vector<double> stops;
        CHeartbeat beat;
        CCvRichEditCtrl::WaitForDiscards();
        const double beforePrint = ResidentMegabytes();
        for (int i = 0; i < runs; ++i) {
            QFile::remove(print.path);
            QElapsedTimer clock;
            beat.Start();
            clock.start();
            dialog.OnPrint();
            times.push_back(BenchFigures::Milliseconds(clock));
            stops.push_back(beat.Stop());
            QVERIFY(QFileInfo(print.path).size() > 0);
            qInfo("    run %d: print %.0f ms, longest stop %.0f ms, ended %.0f ms after the start (load %s)", i + 1,
                  times.back(), stops.back(), beat.LongestEnd(), BenchFigures::LoadAverage().constData());
        }
        PrintMinMedian("print: whole time", times);
        PrintMinMedian("print: longest stop of the window", stops);
        CCvRichEditCtrl::WaitForDiscards();
        qInfo("  memory: %.0f MB before the first print, %.0f MB after the last", beforePrint, ResidentMegabytes());

        // Every transaction's row once, in the report's order.
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {print.path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(600000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // A name may wrap in its column: any white space between its words.
        const QRegularExpression name(QStringLiteral("Transaction\\s+(\\d+)"));
        std::set<int> rows;
        long found = 0;
        for (auto it = name.globalMatch(printed); it.hasNext(); ++found)
            rows.insert(it.next().captured(1).toInt());
        QStringList missing;
        for (int n = 1; n <= project.book.m_nTransactions && missing.size() < 5; ++n)
            if (!rows.count(n))
                missing << QString::number(n);
        qInfo("  printed: %d pages, %zu of %d transactions' rows (%ld rows in all), title %s; missing: %s",
              int(printed.count(QChar(u'\f'))), rows.size(), project.book.m_nTransactions, found,
              printed.trimmed().startsWith(g_language.GetText(138)) ? "first" : "missing",
              missing.isEmpty() ? "none" : qPrintable(missing.join(QStringLiteral(", "))));
        dialog.OnCloseButton();
        CPrintDialogs::Set(nullptr);
    }

    // Ctrl+A and Ctrl+C on the whole transactions report, then a paste as
    // soon as the clipboard offers the copy, as a clipboard manager asks at
    // once: the window's longest stop from the key until the paste has the
    // text, the time until then, and the peak memory. Under X11 with
    // CT_PASTE_COMMAND set (a program that pastes the clipboard's text and
    // prints its length and the milliseconds it waited), the paste is that
    // other program's, started with the key; otherwise it is a paste inside
    // this program.
    void copyThenPaste()
    {
        const bool shortMode = ShortMode();
        const int runs = WindowRuns(shortMode);
        DropGeneratorProject();
        CWindowProject project(shortMode);
        QVERIFY(project.bTakenOver);
        std::unique_ptr<CDlgReportsEx> dialog = OpenReportsWindow(project);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::qWait(700);
        CCvRichEditCtrl& viewer = *dialog->Viewer();
        PickReport(*dialog, g_language.GetText(138));
        WaitUntilShown(viewer);
        const QByteArray command = qgetenv("CT_PASTE_COMMAND");
        const bool outside = !command.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb");
        qInfo("copy and paste of the whole transactions report: %d transactions, pasted %s; load %s",
              project.book.m_nTransactions, outside ? "by another program" : "inside the program",
              BenchFigures::LoadAverage().constData());
        viewer.setFocus();
        CHeartbeat beat;
        bool offered = false;
        // The connection ends with this case: a later case's clipboard change
        // must not reach the flag of a case already over.
        QObject connectionScope;
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &connectionScope,
                         [&offered] { offered = true; });
        std::vector<double> stops, pasted, peaks;
        for (int i = 0; i < runs; ++i) {
            QApplication::clipboard()->clear();
            QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
            QCoreApplication::processEvents();
            offered = false;
            const double before = ResidentMegabytes();
            ResetPeakMemory();
            QElapsedTimer clock;
            beat.Start();
            clock.start();
            QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
            qlonglong length = 0;
            if (outside) {
                QProcess paste;
                paste.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLocal8Bit(command)});
                while (paste.state() != QProcess::NotRunning)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                length = paste.readAllStandardOutput().trimmed().split(' ').value(0).toLongLong();
            } else {
                while (!offered)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                length = QApplication::clipboard()->text().size();
            }
            pasted.push_back(BenchFigures::Milliseconds(clock));
            while (viewer.IsCopying())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            stops.push_back(beat.Stop());
            peaks.push_back(PeakMegabytes());
            qInfo("    run %d: %lld characters pasted after %.0f ms, longest stop %.0f ms, memory %.0f MB before, "
                  "peak %.0f MB",
                  i + 1, length, pasted.back(), stops.back(), before, peaks.back());
        }
        PrintMinMedian("copy and paste: longest stop of the window", stops);
        PrintMinMedian("copy and paste: text pasted after", pasted);
        std::sort(peaks.begin(), peaks.end());
        qInfo("  %-44s min %9.0f MB, median %9.0f MB", "copy and paste: peak memory", peaks.front(),
              peaks[peaks.size() / 2]);
        dialog->OnCloseButton();
    }

    // The transactions report of a million transactions over the whole
    // period in the reports window: every row shown, the first page soon,
    // the end reached, with the peak memory.
    void transactionsReportOfAMillion()
    {
        const bool shortMode = ShortMode();
        DropGeneratorProject();
        const CLargeProject::Size size = MillionSize(shortMode);
        CWindowProject project(size);
        QVERIFY(project.bTakenOver);
        // A budget on every category, so that the budget report lists them
        // all with their transactions.
        for (CCategory& category : project.doc.m_categories) {
            category.m_nBudgetMode = CCategory::SameEveryMonth;
            category.m_budgets = {5000.0};
            for (CCategory& sub : category.m_subcategories) {
                sub.m_nBudgetMode = CCategory::SameEveryMonth;
                sub.m_budgets = {1000.0};
            }
        }
        std::unique_ptr<CDlgReportsEx> dialog = OpenSettledReportsWindow(project);
        QVERIFY(dialog);
        CCvRichEditCtrl& viewer = *dialog->Viewer();
        const double atStart = ResidentMegabytes();
        ResetPeakMemory();
        CHeartbeat beat;
        QElapsedTimer clock;
        beat.Start();
        // Ctrl+End as soon as the first page shows: its last rows and
        // totals while the rest is still made.
        const CChosenReport transactions = ChooseThenEnd(*dialog, g_language.GetText(138));
        const double firstPage = transactions.firstPage;
        const double endWhileMade = transactions.end;
        const bool endBeforeWhole = transactions.endBeforeWhole;
        const double whole = transactions.whole;
        const double stall = beat.Stop();
        qInfo("  Ctrl+End on the first page to the last row and totals: %.0f ms (%s the whole was built)",
              endWhileMade, endBeforeWhole ? "before" : "once");
        viewer.setFocus();
        const double end = EndKeyToLastRow(viewer);
        const double peak = PeakMegabytes();
        qInfo("transactions report of %d transactions: load %s", project.book.m_nTransactions,
              BenchFigures::LoadAverage().constData());
        qInfo("  first page painted after %.0f ms, whole after %.0f ms, longest stop %.0f ms; Ctrl+End to the last "
              "row %.0f ms",
              firstPage, whole, stall, end);
        // The rows the viewer holds: the transactions named in its text.
        const QString text = viewer.GetTextRange(0, -1);
        std::set<int> named;
        const QRegularExpression name(QStringLiteral("Transaction (\\d+)"));
        for (auto it = name.globalMatch(text); it.hasNext();)
            named.insert(it.next().captured(1).toInt());
        qInfo("  rows shown %zu; cut: %s; memory %.0f MB before, peak %.0f MB", named.size(),
              viewer.IsContentCut() ? "yes" : "no", atStart, peak);

        // Ctrl+A, Ctrl+C, and a paste inside the program as soon as the
        // clipboard offers the copy: the rows it holds, when, the window's
        // longest stop and the peak memory.
        bool offered = false;
        QObject connectionScope;
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &connectionScope,
                         [&offered] { offered = true; });
        QApplication::clipboard()->clear();
        QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::processEvents();
        offered = false;
        const double beforeCopy = ResidentMegabytes();
        ResetPeakMemory();
        beat.Start();
        clock.restart();
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        while (!offered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const QString copied = QApplication::clipboard()->text();
        const double pastedAfter = BenchFigures::Milliseconds(clock);
        while (viewer.IsCopying())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double copyStall = beat.Stop();
        std::set<int> copiedRows;
        for (auto it = name.globalMatch(copied); it.hasNext();)
            copiedRows.insert(it.next().captured(1).toInt());
        qInfo("  copy of everything: %zu rows pasted after %.0f ms, longest stop %.0f ms; memory %.0f MB before, "
              "peak %.0f MB",
              copiedRows.size(), pastedAfter, copyStall, beforeCopy, PeakMegabytes());
        // Save: the whole time, the rows the file holds, in order, its
        // totals, and the peak memory meanwhile.
        QTemporaryDir dir;
        CSaveTarget files;
        files.path = dir.filePath(QStringLiteral("million.rtf"));
        CDialogFactory::Register(&files);
        ResetPeakMemory();
        clock.start();
        dialog->OnSaveRtf();
        const double saved = BenchFigures::Milliseconds(clock);
        const double savePeak = PeakMegabytes();
        CDialogFactory::Register(nullptr);
        QFile file(files.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 bytes = file.size();
        long rows = 0;
        long inOrder = 0;
        int last = 0;
        QByteArray tail;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            for (qsizetype at = line.indexOf("Transaction "); at >= 0; at = line.indexOf("Transaction ", at + 1)) {
                qsizetype end = at + 12;
                while (end < line.size() && std::isdigit(uchar(line[end])))
                    ++end;
                const int number = line.mid(at + 12, end - at - 12).toInt();
                if (number <= 0)
                    continue;
                ++rows;
                inOrder += number == last + 1 ? 1 : 0;
                last = number;
            }
            tail = (tail + line).right(4096);
        }
        qInfo("  save: %.0f ms, %.1f MB, %ld rows (%ld each after the one before), the last %d; totals %s; peak "
              "%.0f MB (load %s)",
              saved, bytes / 1e6, rows, inOrder, last,
              tail.contains(g_language.GetText(127).toLatin1()) ? "at the end" : "missing", savePeak,
              BenchFigures::LoadAverage().constData());

        // The three reports with their transaction lists on the same
        // project: the first page, then Ctrl+End as soon as it shows.
        const QString listReports[] = {g_language.GetText(96),
                                       g_language.GetText(57) + QLatin1Char('/') + g_language.GetText(59),
                                       g_language.GetText(207)};
        for (const QString& report : listReports) {
            beat.Start();
            const CChosenReport lists = ChooseThenEnd(*dialog, report);
            qInfo("%s with its lists, %d transactions: first page %.0f ms, Ctrl+End on it to the last row and totals "
                  "%.0f ms (%s the whole was built), whole %.0f ms, longest stop %.0f ms (load %s)",
                  qPrintable(report), project.book.m_nTransactions, lists.firstPage, lists.end,
                  lists.endBeforeWhole ? "before" : "once", lists.whole, beat.Stop(),
                  BenchFigures::LoadAverage().constData());
            WaitUntilShown(viewer);
        }
        dialog->OnCloseButton();
        dialog.reset();
        CCvRichEditCtrl::WaitForDiscards();

        // A plain open of the same project from its file, in the same run,
        // as the measure the figures above are read against.
        const QString path = QDir(project.env.projects).filePath(QStringLiteral("open.tovrin"));
        {
            const CLargeProject same(size);
            LargeProjectFile::Write(same, g_utilFuncs, project.env.projects, "open", path);
        }
        CTovrinDoc other(project.env.settings);
        QElapsedTimer openClock;
        openClock.start();
        QVERIFY(other.OpenProjectFile(path));
        const double opened = BenchFigures::Milliseconds(openClock);
        QCOMPARE(CLoadedProject::TransactionCount(*other.m_pMonths), project.book.m_nTransactions);
        qInfo("open of the same project from its file: %.0f ms (load %s)", opened,
              BenchFigures::LoadAverage().constData());
        other.OnCloseDocument();
    }

    // Each built-in report in the reports window with the program on one
    // core (COneCore) beside the X server, over the whole period with the
    // definitions' lists: chosen and left alone, the longest stop of the
    // window until the whole is shown and laid out; chosen again, Ctrl+End
    // as soon as its first page is painted, the time to its last row
    // painted, and the longest stop from the key until the whole is laid
    // out. Each run also tells when its longest stop ended, against the
    // whole. CT_BENCH_REPORT, a part of a report's name, measures that one
    // alone.
    void eachReportOnOneCore()
    {
        const bool shortMode = ShortMode();
        const int runs = WindowRuns(shortMode);
        DropGeneratorProject();
        CWindowProject project(shortMode);
        QVERIFY(project.bTakenOver);
        const COneCore core;
        std::unique_ptr<CDlgReportsEx> dialog = OpenSettledReportsWindow(project);
        QVERIFY(dialog);
        CCvRichEditCtrl& viewer = *dialog->Viewer();
        viewer.setFocus();
        qInfo("each report on one core (core %d, %s): %d transactions; load %s", core.Core(),
              qPrintable(QGuiApplication::platformName()), project.book.m_nTransactions,
              BenchFigures::LoadAverage().constData());
        const QString only = qEnvironmentVariable("CT_BENCH_REPORT");
        for (const CReportInfo& report : project.doc.m_reports) {
            if (report.m_nReportOwner != 0 || !report.m_strName.contains(only))
                continue;
            const CReportInfo& first = project.doc.m_reports.front();
            const QString away =
                first.m_strName == report.m_strName ? std::next(project.doc.m_reports.begin())->m_strName
                                                    : first.m_strName;
            std::vector<double> firstPages, wholes, builtStops, ends, endStops;
            for (int i = 0; i < runs; ++i) {
                // Left alone until the whole is laid out.
                PickReport(*dialog, away);
                WaitUntilShown(viewer);
                CHeartbeat beat;
                beat.Start();
                const CShownAlone alone = ChooseAndWait(*dialog, report.m_strName, false);
                builtStops.push_back(beat.Stop());
                const double builtStopEnd = beat.LongestEnd();
                const qint64 builtStopClock = beat.LongestStartClock();
                const double builtStopWork = beat.LongestWork();
                firstPages.push_back(alone.firstPage);
                wholes.push_back(alone.whole);
                // Ctrl+End on the first page.
                PickReport(*dialog, away);
                WaitUntilShown(viewer);
                const CShownAlone ended = ChooseAndWait(*dialog, report.m_strName, true, &beat);
                endStops.push_back(beat.Stop());
                ends.push_back(ended.end);
                qInfo("    run %d: first page %.0f ms, whole %.0f ms, longest stop %.0f ms (%.0f ms working) ending "
                      "%.0f ms after the choice; Ctrl+End to the last row %.0f ms (%s the whole), longest stop after "
                      "the key %.0f ms (%.0f ms working) ending %.0f ms after it (whole %.0f ms after it); the stops "
                      "began at %lld and %lld ms of the monotonic clock",
                      i + 1, alone.firstPage, alone.whole, builtStops.back(), builtStopWork, builtStopEnd, ended.end,
                      ended.endBeforeWhole ? "before" : "once", endStops.back(), beat.LongestWork(),
                      beat.LongestEnd(), ended.whole - ended.firstPage, builtStopClock, beat.LongestStartClock());
            }
            qInfo("%s on one core (load %s)", qPrintable(report.m_strName), BenchFigures::LoadAverage().constData());
            PrintMinMedian("first page painted after the choice", firstPages);
            PrintMinMedian("whole report shown and laid out after", wholes);
            PrintMinMedian("longest stop of the window while built", builtStops);
            PrintMinMedian("Ctrl+End on the first page to the last row", ends);
            PrintMinMedian("longest stop from Ctrl+End to the whole", endStops);
        }
        dialog->OnCloseButton();
    }

    // The transactions report of a million transactions (CT_BENCH_MILLION
    // another size) in the reports window with the program on one core
    // beside the X server: Ctrl+End as soon as its first page is painted,
    // to its last row, the longest stop of the window from the choice
    // until the whole is laid out, and the peak memory of the process from
    // the choice on. CT_BENCH_RUNS runs (one).
    void transactionsOfAMillionOnOneCore()
    {
        const bool shortMode = ShortMode();
        DropGeneratorProject();
        const CLargeProject::Size size = MillionSize(shortMode);
        const int runs = std::max(1, qEnvironmentVariableIntValue("CT_BENCH_RUNS"));
        CWindowProject project(size);
        QVERIFY(project.bTakenOver);
        const COneCore core;
        std::unique_ptr<CDlgReportsEx> dialog = OpenSettledReportsWindow(project);
        QVERIFY(dialog);
        CCvRichEditCtrl& viewer = *dialog->Viewer();
        viewer.setFocus();
        const QString transactions = g_language.GetText(138);
        for (int i = 0; i < runs; ++i) {
            if (i > 0) {
                PickReport(*dialog, project.doc.m_reports.front().m_strName);
                WaitUntilShown(viewer);
                CCvRichEditCtrl::WaitForDiscards();
            }
            const double before = ResidentMegabytes();
            ResetPeakMemory();
            CHeartbeat beat;
            beat.Start();
            const CShownAlone shown = ChooseAndWait(*dialog, transactions, true);
            const double stop = beat.Stop();
            qInfo("transactions report of %d transactions on one core (core %d, %s), run %d: first page %.0f ms, "
                  "Ctrl+End to the last row %.0f ms (%s the whole), whole %.0f ms, longest stop %.0f ms ending "
                  "%.0f ms after the choice; memory %.0f MB before, peak %.0f MB (load %s)",
                  project.book.m_nTransactions, core.Core(), qPrintable(QGuiApplication::platformName()), i + 1,
                  shown.firstPage, shown.end, shown.endBeforeWhole ? "before" : "once", shown.whole, stop,
                  beat.LongestEnd(), before, PeakMegabytes(), BenchFigures::LoadAverage().constData());
        }
        dialog->OnCloseButton();
    }
};

QTEST_MAIN(bench_Reports)
#include "bench_Reports.moc"
