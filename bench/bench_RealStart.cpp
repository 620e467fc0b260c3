// Benchmark of the start as a person meets it: the program itself, started
// through its own main() with a project file on its command line, in a fresh
// home of its own (a first start: no settings, no remembered values), until
// the month grid is first painted. The program tells the moment of that
// paint (CT_REPORT_FIRST_PAINT, app/CStartupReport.h) on the monotonic clock
// this benchmark shares, so the figure runs from just before the program is
// started, loading its libraries included; the program's CPU time up to the
// paint is printed beside it, which a busy machine disturbs far less.
//
// The window system is the one this benchmark runs under: the offscreen
// platform when QT_QPA_PLATFORM says so, otherwise the X display, for example
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-bench/bench/bench_real_start
//
// On an X display it also takes the moment the grid's pixels reach the
// screen, which is what a person waits for: it grabs a strip of the screen
// 8 pixels high across its whole width, a third of the way down, every 2 ms
// while the program starts (the strip crosses the month grid of the window a
// first start opens, and the bare window below), and takes the first grab
// that already shows the picture the strip settles on after the program's
// own stamp (a picture that then stays unchanged for 100 ms). The moment is
// the end of that grab, so it is late by at most one grab (its time is
// printed). A grab of the whole screen that often would take the cores the
// program runs on and slow what it measures.
//
// Before each start, in the same run, the floor: a bare Qt Widgets window
// that paints a gradient (bench_floor_window), started and timed the same
// way. Beside each start, the plain open of the same file: a document
// opening a copy of it, without a window (the file unpacked, every row
// loaded, every balance computed): the work no start can leave out. It runs
// in a fresh process of this benchmark's own, started with the allocator
// settings the started program gets, so that both meet the same allocator
// and the same fresh heap. The figures of the start are given as ratios to
// it.
//
// CT_BENCH_TASKSET=0,1 starts the program through taskset on those cores (a
// two-core machine, as far as the program is concerned). The program is
// started through its command, which sets the allocator;
// CT_BENCH_PROGRAM names another one to start (the program itself, without
// the command's settings), and CT_BENCH_TUNABLES gives the started program
// alone its GLIBC_TUNABLES, for comparing the settings.
//
// Each of the three processes (the bare window, the start, the plain open)
// begins after a pause of its own, 5 s unless CT_BENCH_SETTLE_MS says
// otherwise (none in the short mode). A virtual machine whose host takes
// back the memory the guest frees (free page reporting) does so a few
// seconds after it is freed: a process that follows at once on one that
// ended still finds that memory in place, and clears its fresh pages
// several times faster than one that meets memory the host has to hand out
// again, as a start a person makes does. Without the pauses the plain open,
// started right after the program ended, ran up to nearly twice as fast as
// after a pause, on memory the program had just given back.
//
// Projects of the generator's size (10 years, 20 accounts in 3 currencies)
// at 100,000 and 1,000,000 transactions; CT_BENCH_SIZES picks others (for
// example "100000"). CT_BENCH_SHORT=1 makes one start over a small project
// (CI runs it so the benchmark keeps building and working).
#include "app/AllocatorSettings.h"
#include "bench/BenchFigures.h"
#include "bench/CLargeProject.h"
#include "bench/CLargeProjectFile.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "tests/document/DocumentTestTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#if !defined(CT_PROGRAM_PATH) || !defined(CT_FLOOR_PATH)
#error "CT_PROGRAM_PATH names the program to start, CT_FLOOR_PATH the bare window"
#endif

namespace {

using BenchFigures::LoadAverage;
using BenchFigures::Milliseconds;
using BenchFigures::ResidentMegabytes;

qint64 MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A copy of the project that is on the disk before the clock starts. A copy
// left in the page cache is written back by the file system's next journal
// commit, which the first synced write of whoever comes next waits for: the
// started program's lock of its run folder, before it can begin unpacking
// (10-20 ms in most starts), while the plain open's own setup happened to
// sync before its clock. A person's project was not written a moment before
// the start.
bool CopyToDisk(const QString& from, const QString& to)
{
    if (!QFile::copy(from, to))
        return false;
    QFile copy(to);
    if (!copy.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(copy.handle()) == 0;
}

bool ShortMode()
{
    return qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
}

// The pause before each timed process, in ms.
int SettleMs()
{
    if (ShortMode())
        return 0;
    bool given = false;
    const int ms = qEnvironmentVariableIntValue("CT_BENCH_SETTLE_MS", &given);
    return given ? std::max(0, ms) : 5000;
}

// Waits before a timed process begins (see SettleMs).
void Settle()
{
    if (const int ms = SettleMs())
        QThread::msleep(ulong(ms));
}

QList<int> Sizes()
{
    if (ShortMode())
        return {CLargeProject::ShortSize().transactions};
    QList<int> sizes;
    for (const QByteArray& piece : qgetenv("CT_BENCH_SIZES").split(','))
        if (piece.toInt() > 0)
            sizes << piece.toInt();
    return sizes.isEmpty() ? QList<int>{100000, 1000000} : sizes;
}

QByteArray SizeName(int transactions)
{
    if (transactions >= 1000000 && transactions % 1000000 == 0)
        return QByteArray::number(transactions / 1000000) + "M";
    if (transactions >= 1000 && transactions % 1000 == 0)
        return QByteArray::number(transactions / 1000) + "k";
    return QByteArray::number(transactions);
}

bool ScreenGrabs()
{
    return QGuiApplication::instance() && QGuiApplication::primaryScreen() &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

// One grab of the strip: when it ended, how long it took, and every pixel.
struct CGrab
{
    qint64 nEndNs = 0;
    double dTookMs = 0;
    std::vector<quint32> pixels;
};

// The strip the grabs watch, in screen coordinates.
QRect GrabbedStrip()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QRect(screen.left(), screen.top() + screen.height() / 3, screen.width(), 8);
}

CGrab GrabScreen()
{
    CGrab grab;
    const QRect strip = GrabbedStrip();
    const qint64 began = MonotonicNanoseconds();
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, strip.x(), strip.y(), strip.width(), strip.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    grab.nEndNs = MonotonicNanoseconds();
    grab.dTookMs = double(grab.nEndNs - began) / 1e6;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        grab.pixels.insert(grab.pixels.end(), line, line + image.width());
    }
    return grab;
}

bool SamePicture(const CGrab& a, const CGrab& b)
{
    return a.pixels == b.pixels;
}

// The end of the first grab that shows the picture the screen settles on
// after the stamp: -1 when it never settled.
qint64 PixelsMoment(const std::vector<CGrab>& grabs, qint64 stampNs, double* pTookMs)
{
    constexpr qint64 kSettledNs = 100 * 1000000LL;
    for (size_t i = 0; i < grabs.size(); ++i) {
        if (grabs[i].nEndNs < stampNs)
            continue;
        size_t last = i;
        while (last + 1 < grabs.size() && SamePicture(grabs[last + 1], grabs[i]))
            ++last;
        if (grabs[last].nEndNs - grabs[i].nEndNs < kSettledNs)
            continue;
        // The same picture may have been there before the stamp.
        size_t first = i;
        while (first > 0 && SamePicture(grabs[first - 1], grabs[i]))
            --first;
        *pTookMs = grabs[first].dTookMs;
        return grabs[first].nEndNs;
    }
    return -1;
}

// What one start reported.
struct CStart
{
    bool bOk = false;
    double dPixelsMs = -1;
    double dGrabMs = 0;
    double dClockMs = 0;
    double dCpuMs = 0;
    double dResidentMb = 0;
    qint64 nTransactions = -1;
    QByteArray errors;
};

} // namespace

class bench_RealStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    CUtilFuncs m_util;
    // The file and the number of transactions it holds, by size.
    std::map<int, std::pair<QString, int>> m_files;

    // The generator's project as a project file, packed the way a save
    // packs it.
    std::pair<QString, int> ProjectFile(int transactions)
    {
        auto found = m_files.find(transactions);
        if (found != m_files.end())
            return found->second;
        CLargeProject::Size size = ShortMode() ? CLargeProject::ShortSize() : CLargeProject::FullSize();
        size.transactions = transactions;
        const QByteArray name = SizeName(transactions);
        // CT_BENCH_PROJECTS names a folder that keeps the project files from
        // one run to the next (the generator makes the same project every
        // time), for profiling the program on them by hand.
        const QString kept = qEnvironmentVariable("CT_BENCH_PROJECTS");
        const QString keptPath = QDir(kept).filePath(name + ".tovrin");
        QFile keptCount(keptPath + QStringLiteral(".count"));
        if (!kept.isEmpty() && QFileInfo::exists(keptPath) && keptCount.open(QIODevice::ReadOnly)) {
            const int held = keptCount.readAll().trimmed().toInt();
            return m_files.emplace(transactions, std::make_pair(keptPath, held)).first->second;
        }
        const QString work = QDir(m_folder.path()).filePath(QStringLiteral("work"));
        QDir().mkpath(work);
        QElapsedTimer timer;
        timer.start();
        CLargeProject book(size);
        const QString projectPath = kept.isEmpty() ? QDir(m_folder.path()).filePath(name + ".tovrin") : keptPath;
        if (!kept.isEmpty())
            QDir().mkpath(kept);
        LargeProjectFile::Write(book, m_util, work, name, projectPath);
        if (!kept.isEmpty() && keptCount.open(QIODevice::WriteOnly))
            keptCount.write(QByteArray::number(book.m_nTransactions));
        keptCount.close();
        qInfo("project file of %d transactions made in %.0f ms, %lld bytes", book.m_nTransactions, Milliseconds(timer),
              QFileInfo(projectPath).size());
        return m_files.emplace(transactions, std::make_pair(projectPath, book.m_nTransactions))
            .first->second;
    }

    // One start in a home of its own with a copy of the project, until the
    // program reports its first painted grid; then it is stopped.
    static CStart StartOnce(const QString& project, const QString& programPath)
    {
        CStart start;
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("home"));
        for (const char* folder : {"home", "config", "data", "cache", "runtime", "tmp"})
            QDir().mkpath(root.filePath(QLatin1String(folder)));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString copy = QDir(home).filePath(QFileInfo(project).fileName());
        if (!CopyToDisk(project, copy)) {
            start.errors = "cannot copy the project";
            return start;
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("CT_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        // The allocator settings of the program alone, not of this
        // benchmark: any setting of them turns off the allocator's own
        // tuning, which the screen grabs here depend on.
        if (qEnvironmentVariableIsSet("CT_BENCH_TUNABLES")) {
            environment.remove(QStringLiteral("GLIBC_TUNABLES"));
            if (!qEnvironmentVariableIsEmpty("CT_BENCH_TUNABLES"))
                environment.insert(QStringLiteral("GLIBC_TUNABLES"), qEnvironmentVariable("CT_BENCH_TUNABLES"));
        }
        // A fresh login of its own: no session bus of the caller's.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            environment.remove(QLatin1String(proxy));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home);
        const QString cores = qEnvironmentVariable("CT_BENCH_TASKSET");
        const QString& path = programPath;
        if (cores.isEmpty()) {
            program.setProgram(path);
            program.setArguments({copy});
        } else {
            program.setProgram(QStringLiteral("taskset"));
            program.setArguments({QStringLiteral("-c"), cores, path, copy});
        }
        const bool grabs = ScreenGrabs();
        std::vector<CGrab> pictures;
        if (grabs)
            pictures.push_back(GrabScreen());
        const qint64 startedAt = MonotonicNanoseconds();
        program.start();
        if (!program.waitForStarted(30000)) {
            start.errors = "the program did not start";
            return start;
        }
        static const QRegularExpression report(
            QStringLiteral("first month grid painted: clock (\\d+) ns, cpu ([0-9.]+) ms, transactions (\\d+)"));
        QByteArray errors;
        QElapsedTimer waited;
        waited.start();
        qint64 stampNs = -1;
        while (waited.elapsed() < 180000 && program.state() == QProcess::Running) {
            if (grabs) {
                program.waitForReadyRead(2);
                pictures.push_back(GrabScreen());
            } else {
                program.waitForReadyRead(100);
            }
            errors += program.readAllStandardError();
            const QRegularExpressionMatch match = report.match(QString::fromUtf8(errors));
            if (stampNs < 0 && match.hasMatch()) {
                start.bOk = true;
                stampNs = match.captured(1).toLongLong();
                start.dClockMs = double(stampNs - startedAt) / 1e6;
                start.dCpuMs = match.captured(2).toDouble();
                start.nTransactions = match.captured(3).toLongLong();
                start.dResidentMb = ResidentMegabytes(program.processId());
            }
            // Grabs go on for a while after the stamp, until the screen has
            // settled.
            if (stampNs >= 0 && (!grabs || MonotonicNanoseconds() - stampNs > 1500 * 1000000LL))
                break;
        }
        if (grabs && qEnvironmentVariableIsSet("CT_BENCH_GRAB_DEBUG")) {
            for (size_t i = 1; i < pictures.size(); ++i) {
                int differ = 0;
                for (size_t p = 0; p < pictures[i].pixels.size(); ++p)
                    differ += pictures[i].pixels[p] != pictures[i - 1].pixels[p];
                if (differ)
                    qInfo("grab at %.0f ms: %d of %d samples changed", double(pictures[i].nEndNs - startedAt) / 1e6,
                          differ, int(pictures[i].pixels.size()));
            }
            if (!pictures.empty())
                QGuiApplication::primaryScreen()->grabWindow(0).save(QDir::temp().filePath(QStringLiteral("last-grab.png")));
        }
        if (grabs && stampNs >= 0) {
            const qint64 pixels = PixelsMoment(pictures, stampNs, &start.dGrabMs);
            if (pixels >= 0)
                start.dPixelsMs = double(pixels - startedAt) / 1e6;
        }
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(10000);
        }
        errors += program.readAllStandardError();
        start.errors = errors;
        return start;
    }

    static QString ProgramPath()
    {
        return qEnvironmentVariableIsEmpty("CT_BENCH_PROGRAM") ? QStringLiteral(CT_PROGRAM_PATH)
                                                               : qEnvironmentVariable("CT_BENCH_PROGRAM");
    }

    // The allocator settings the started program runs with: those of the
    // program's command, unless another program or other settings are
    // named.
    static QByteArray ProgramTunables()
    {
        if (qEnvironmentVariableIsSet("CT_BENCH_TUNABLES"))
            return qgetenv("CT_BENCH_TUNABLES");
        const QByteArray given = qgetenv("GLIBC_TUNABLES");
        if (!qEnvironmentVariableIsEmpty("CT_BENCH_PROGRAM"))
            return given;
        return given.isEmpty() ? QByteArray(kProgramAllocatorSettings)
                               : QByteArray(kProgramAllocatorSettings) + ':' + given;
    }

    // The plain open of a copy of the project, in a process of this
    // benchmark's own with the started program's allocator settings: the
    // milliseconds it took, or -1 when it did not open.
    static double PlainOpen(const QString& project)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
        const QByteArray tunables = ProgramTunables();
        if (!tunables.isEmpty())
            environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(tunables));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kPlainOpenArgument), project});
        if (!child.waitForFinished(600000)) {
            child.kill();
            child.waitForFinished(10000);
            return -1;
        }
        static const QRegularExpression report(QStringLiteral("plain open: ([0-9.-]+) ms"));
        const QRegularExpressionMatch match = report.match(QString::fromUtf8(child.readAllStandardOutput()));
        return match.hasMatch() ? match.captured(1).toDouble() : -1;
    }

public:
    static constexpr char kPlainOpenArgument[] = "--plain-open";

    // The plain open itself, in the process started for it: the document
    // opens a copy of the project.
    static double PlainOpenHere(const QString& project)
    {
        DocumentTest::CEnvironment env;
        const QString copy = QDir(env.projects).filePath(QFileInfo(project).fileName());
        if (!CopyToDisk(project, copy))
            return -1;
        CTovrinDoc doc(env.settings);
        QElapsedTimer timer;
        timer.start();
        const bool opened = doc.OpenProjectFile(copy);
        const double ms = Milliseconds(timer);
        doc.OnCloseDocument();
        return opened ? ms : -1;
    }

private:
    static void Print(const char* what, const QByteArray& size, std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        qInfo("%-30s %4s: min %9.1f ms, median %9.1f ms", what, size.constData(), values.front(),
              values[values.size() / 2]);
    }

    // The start's figure against the plain open's, minimum to minimum and
    // median to median.
    static void PrintRatio(const char* what, const QByteArray& size, std::vector<double> values,
                           std::vector<double> opens)
    {
        std::sort(values.begin(), values.end());
        std::sort(opens.begin(), opens.end());
        qInfo("%-30s %4s: min %9.2f x, median %9.2f x", what, size.constData(), values.front() / opens.front(),
              values[values.size() / 2] / opens[opens.size() / 2]);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY2(QFileInfo(QStringLiteral(CT_PROGRAM_PATH)).isExecutable(), CT_PROGRAM_PATH);
        qInfo("program %s, allocator settings %s, cores %s, platform %s, %s, pause before each process %d ms, "
              "load average at start: %s",
              qEnvironmentVariableIsEmpty("CT_BENCH_PROGRAM") ? CT_PROGRAM_PATH
                                                              : qgetenv("CT_BENCH_PROGRAM").constData(),
              ("\"" + ProgramTunables() + "\" (the plain open's too)").constData(),
              qEnvironmentVariableIsEmpty("CT_BENCH_TASKSET") ? "all" : qgetenv("CT_BENCH_TASKSET").constData(),
              qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM").constData()
                                                           : ("xcb on " + qgetenv("DISPLAY")).constData(),
              BenchFigures::TimeZone().constData(), SettleMs(), LoadAverage().constData());
    }

    void startToPaintedGrid_data()
    {
        QTest::addColumn<int>("transactions");
        for (int size : Sizes())
            QTest::newRow(SizeName(size).constData()) << size;
    }
    void startToPaintedGrid()
    {
        QFETCH(int, transactions);
        const auto [project, held] = ProjectFile(transactions);
        const QByteArray size = SizeName(transactions);
        const int runs = ShortMode() ? 1 : BenchFigures::kRuns;
        std::vector<double> clock;
        std::vector<double> cpu;
        std::vector<double> pixels;
        std::vector<double> grabTimes;
        std::vector<double> resident;
        std::vector<double> opens;
        std::vector<double> floorClock;
        std::vector<double> floorCpu;
        std::vector<double> floorPixels;
        for (int run = 0; run < runs; ++run) {
            Settle();
            const CStart floor = StartOnce(project, QStringLiteral(CT_FLOOR_PATH));
            QVERIFY2(floor.bOk, "the bare window reported no paint");
            floorClock.push_back(floor.dClockMs);
            floorCpu.push_back(floor.dCpuMs);
            if (floor.dPixelsMs >= 0)
                floorPixels.push_back(floor.dPixelsMs);
            Settle();
            const CStart start = StartOnce(project, ProgramPath());
            if (!start.bOk)
                qWarning("%s", start.errors.constData());
            QVERIFY2(start.bOk, "no painted grid reported");
            // The grid shows the project asked for, not a new one.
            QCOMPARE(start.nTransactions, qint64(held));
            clock.push_back(start.dClockMs);
            cpu.push_back(start.dCpuMs);
            resident.push_back(start.dResidentMb);
            if (start.dPixelsMs >= 0) {
                pixels.push_back(start.dPixelsMs);
                grabTimes.push_back(start.dGrabMs);
            } else if (ScreenGrabs()) {
                qWarning("the screen did not settle after the stamp");
            }
            Settle();
            const double open = PlainOpen(project);
            QVERIFY2(open > 0, "the plain open failed");
            opens.push_back(open);
            qInfo("run %d: pixels %.0f ms, stamp %.0f ms, cpu %.0f ms, resident %.0f MB; plain open %.0f ms; "
                  "bare window: pixels %.0f ms, stamp %.0f ms, cpu %.0f ms",
                  run + 1, start.dPixelsMs, start.dClockMs, start.dCpuMs, start.dResidentMb, open, floor.dPixelsMs,
                  floor.dClockMs, floor.dCpuMs);
        }
        if (!pixels.empty()) {
            Print("start to grid pixels on screen", size, pixels);
            Print("  one grab of the strip", size, grabTimes);
        }
        Print("start to painted grid (stamp)", size, clock);
        Print("  cpu of the program", size, cpu);
        Print("plain open of the same file", size, opens);
        if (!floorPixels.empty())
            Print("floor: bare window to pixels", size, floorPixels);
        Print("floor: bare window painted", size, floorClock);
        Print("  cpu of the bare window", size, floorCpu);
        if (!pixels.empty())
            PrintRatio("pixels / plain open", size, pixels, opens);
        PrintRatio("stamp / plain open", size, clock, opens);
        std::sort(resident.begin(), resident.end());
        qInfo("%-30s %4s: min %9.1f MB, median %9.1f MB", "  resident at the stamp", size.constData(), resident.front(),
              resident[resident.size() / 2]);
        qInfo("load average after: %s", LoadAverage().constData());
    }
};

int main(int argc, char* argv[])
{
    // Five rounds over the large project outlast Qt Test's five minutes a
    // function on a busy machine.
    if (argc == 3 && qstrcmp(argv[1], bench_RealStart::kPlainOpenArgument) == 0) {
        QCoreApplication application(argc, argv);
        std::printf("plain open: %.1f ms\n", bench_RealStart::PlainOpenHere(QString::fromLocal8Bit(argv[2])));
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    // On an X display the screen is grabbed: that needs the window system.
    std::unique_ptr<QCoreApplication> application;
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY"))
        application = std::make_unique<QGuiApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    bench_RealStart bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_RealStart.moc"
