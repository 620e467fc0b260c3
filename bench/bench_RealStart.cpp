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
// Projects of the generator's size (10 years, 20 accounts in 3 currencies)
// at 100,000 and 1,000,000 transactions; CT_BENCH_SIZES picks others (for
// example "100000"). CT_BENCH_SHORT=1 makes one start over a small project
// (CI runs it so the benchmark keeps building and working).
#include "bench/BenchFigures.h"
#include "bench/CLargeProject.h"
#include "core/CUtilFuncs.h"
#include "document/CProjectContainer.h"
#include "document/CSaveFileOps.h"
#include "model/CManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <time.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#ifndef CT_PROGRAM_PATH
#error "CT_PROGRAM_PATH names the program to start"
#endif

namespace {

using BenchFigures::Milliseconds;

qint64 MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool ShortMode()
{
    return qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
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

QByteArray LoadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
}

// What one start reported.
struct CStart
{
    bool bOk = false;
    double dClockMs = 0;
    double dCpuMs = 0;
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
        const QString databasePath = QDir(work).filePath(name + ".db");
        {
            CManager manager;
            manager.SetUtilFuncs(&m_util);
            book.WriteDatabase(manager, databasePath);
            manager.GetDatabase().Close();
        }
        const QString ratePath = QDir(work).filePath(name + ".rates");
        book.m_rates.SaveCopyTo(ratePath);
        QFile rates(ratePath);
        if (!rates.open(QIODevice::ReadOnly))
            qFatal("cannot read the rate store");
        CSaveRequest request;
        request.strProjectPath = kept.isEmpty() ? QDir(m_folder.path()).filePath(name + ".tovrin") : keptPath;
        if (!kept.isEmpty())
            QDir().mkpath(kept);
        request.strWorkFolder = work;
        request.strDatabaseSnapshot = databasePath;
        request.rateStore = rates.readAll();
        request.strDatabaseItem = CProjectContainer::DatabaseItemName(work, name + ".db");
        request.strRateStoreItem = CProjectContainer::RateStoreItemName(work, name + ".rates");
        CSaveFileOps ops;
        const CSaveResult result = CProjectContainer::Write(request, ops);
        if (!result.bOk)
            qFatal("cannot write the project file: %s", qPrintable(result.strError));
        QFile::remove(databasePath);
        QFile::remove(ratePath);
        if (!kept.isEmpty() && keptCount.open(QIODevice::WriteOnly))
            keptCount.write(QByteArray::number(book.m_nTransactions));
        keptCount.close();
        qInfo("project file of %d transactions made in %.0f ms, %lld bytes", book.m_nTransactions, Milliseconds(timer),
              QFileInfo(request.strProjectPath).size());
        return m_files.emplace(transactions, std::make_pair(request.strProjectPath, book.m_nTransactions))
            .first->second;
    }

    // One start in a home of its own with a copy of the project, until the
    // program reports its first painted grid; then it is stopped.
    static CStart StartOnce(const QString& project)
    {
        CStart start;
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("home"));
        for (const char* folder : {"home", "config", "data", "cache", "runtime", "tmp"})
            QDir().mkpath(root.filePath(QLatin1String(folder)));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString copy = QDir(home).filePath(QFileInfo(project).fileName());
        if (!QFile::copy(project, copy)) {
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
        // A fresh login of its own: no session bus of the caller's.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            environment.remove(QLatin1String(proxy));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home);
        program.setProgram(QStringLiteral(CT_PROGRAM_PATH));
        program.setArguments({copy});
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
        while (waited.elapsed() < 180000 && program.state() == QProcess::Running) {
            program.waitForReadyRead(100);
            errors += program.readAllStandardError();
            const QRegularExpressionMatch match = report.match(QString::fromUtf8(errors));
            if (match.hasMatch()) {
                start.bOk = true;
                start.dClockMs = double(match.captured(1).toLongLong() - startedAt) / 1e6;
                start.dCpuMs = match.captured(2).toDouble();
                start.nTransactions = match.captured(3).toLongLong();
                break;
            }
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

    static void Print(const char* what, const QByteArray& size, std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        qInfo("%-30s %4s: min %9.1f ms, median %9.1f ms", what, size.constData(), values.front(),
              values[values.size() / 2]);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY2(QFileInfo(QStringLiteral(CT_PROGRAM_PATH)).isExecutable(), CT_PROGRAM_PATH);
        qInfo("program %s, platform %s, load average at start: %s", CT_PROGRAM_PATH,
              qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM").constData()
                                                           : ("xcb on " + qgetenv("DISPLAY")).constData(),
              LoadAverage().constData());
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
        for (int run = 0; run < runs; ++run) {
            const CStart start = StartOnce(project);
            if (!start.bOk)
                qWarning("%s", start.errors.constData());
            QVERIFY2(start.bOk, "no painted grid reported");
            // The grid shows the project asked for, not a new one.
            QCOMPARE(start.nTransactions, qint64(held));
            clock.push_back(start.dClockMs);
            cpu.push_back(start.dCpuMs);
        }
        Print("start to painted grid", size, clock);
        Print("  cpu of the program", size, cpu);
        qInfo("load average after: %s", LoadAverage().constData());
    }
};

int main(int argc, char* argv[])
{
    // Five rounds over the large project outlast Qt Test's five minutes a
    // function on a busy machine.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    QCoreApplication application(argc, argv);
    bench_RealStart bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_RealStart.moc"
