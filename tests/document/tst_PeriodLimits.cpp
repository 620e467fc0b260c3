// A project file whose period would build millions of months is refused at
// once with a message, under a memory limit, in a child process: before the
// limit existed such a file ran for minutes into gigabytes and ended the
// program.

#include "ChildRun.h"
#include "FilesTestTools.h"
#include "OlderArchiveWriter.h"

#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

using namespace FilesTest;

namespace {

// One executable plays two parts, and main picks between them by the environment variable named
// here. Unset, the process runs the Qt test: it writes a project file, takes its digest and starts
// itself again with the variable holding the path. Set, the process is the child: it limits its
// own memory, opens that file and prints one line. The parent then judges that line, the exit
// status and the unchanged digest, so a child that runs out of memory fails a check and doesn't
// end the test program.
const char s_childMode[] = "CT_PERIOD_LIMITS_CHILD";

// Processor time of the whole process, not elapsed time, so a busy machine doesn't push a quick
// refusal over the bound of 1000 ms.
double CpuSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Outside a sanitizer build the address space is held to what the process
// has plus 2 GiB, so a load that asks for more meets std::bad_alloc. (The
// sanitizer reserves terabytes up front; its child is held by an RSS limit.)
void LimitMemory()
{
#if !defined(__SANITIZE_ADDRESS__)
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    // With 5000 pages of 4096 bytes the limit is 20,480,000 + 2,147,483,648 bytes. If statm can't
    // be read, pages stays 0 and the limit is 2 GiB in all. The cast comes before the shift
    // because 2 << 30 doesn't fit an int.
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(2) << 30);
    const rlimit value = {limit, limit};
    setrlimit(RLIMIT_AS, &value);
#endif
}

// Opens the file at start-up and prints "<opened|refused> <cpu ms> <first
// message on one line>".
int RunChild(const QString& file)
{
    LimitMemory();
    CEnvironment env;
    CScriptedFiles dialogs;
    CDialogFactory::Register(&dialogs);
    bool opened = false;
    double seconds = 0.0;
    {
        // The document lives in this block alone, so it is gone before the dialogs are
        // unregistered, and its destruction isn't part of the measured time.
        CTestDoc doc(env.settings);
        const double start = CpuSeconds();
        opened = doc.OpenProjectFile(file);
        seconds = CpuSeconds() - start;
    }
    CDialogFactory::Register(nullptr);
    const QString message = env.messages.shown.isEmpty() ? QString() : env.messages.shown.front().text;
    // simplified() turns line breaks into spaces, so the parent gets the whole message with one
    // ReadLine.
    std::printf("%s %d %s\n", opened ? "opened" : "refused", int(seconds * 1000.0),
                message.simplified().toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

} // namespace

class tst_PeriodLimits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aHugePeriodIsRefusedAtOnce_data();
    void aHugePeriodIsRefusedAtOnce();

private:
    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CScriptedFiles> m_pDialogs;
    QString m_strBackups;
};

void tst_PeriodLimits::init()
{
    SetUp(m_pEnv, m_pDialogs, m_strBackups);
}

void tst_PeriodLimits::cleanup()
{
    TearDown(m_pEnv, m_pDialogs);
}

void tst_PeriodLimits::aHugePeriodIsRefusedAtOnce_data()
{
    QTest::addColumn<bool>("older");
    QTest::addColumn<QByteArray>("startDate");
    QTest::addColumn<QByteArray>("finishDate");
    QTest::newRow("finish 2147483647") << false << QByteArray("20240101") << QByteArray("2147483647");
    QTest::newRow("1900 to 9999") << false << QByteArray("19000101") << QByteArray("99991231");
    QTest::newRow("1970 to 2999") << false << QByteArray("19700101") << QByteArray("29991231");
    QTest::newRow("older file, 1900 to 9999, 200 accounts") << true << QByteArray() << QByteArray();
}

void tst_PeriodLimits::aHugePeriodIsRefusedAtOnce()
{
    QFETCH(bool, older);
    QFETCH(QByteArray, startDate);
    QFETCH(QByteArray, finishDate);
    const QString path = QDir(m_pEnv->projects).filePath(QStringLiteral("Huge.tovrin"));
    if (older) {
        OlderFixture::Project project;
        project.startYear = 1900;
        project.finishYear = 9999;
        project.baseCode = QStringLiteral("EUR");
        project.currencies = {{"EUR", "Euro", "E", 48}};
        for (int id = 1; id <= 200; ++id) {
            OlderFixture::Account account;
            account.id = id;
            account.name = QStringLiteral("Account %1").arg(id);
            account.currencyCode = QStringLiteral("EUR");
            project.accounts.push_back(account);
        }
        QVERIFY(WriteText(path, OlderFixture::Write(project)));
    } else {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        // The dates go straight into the table by SQL, so the saved file holds the huge period
        // without the document here being asked to build its months.
        doc.m_manager.GetDatabase().Execute("update projectSettings set startDate = ?, finishDate = ?",
                                            SQLite3Params{startDate, finishDate});
        QVERIFY(doc.SaveNow());
        doc.m_bBackupDue = 0;
        QVERIFY(QFile::rename(doc.GetProjectPath(), path));
        // The document is pointed elsewhere once its file is renamed, so nothing it still writes
        // to its project path lands on the file under test.
        doc.SetProjectPath(QDir(m_pEnv->dir.path()).filePath(QStringLiteral("elsewhere.tovrin")));
    }
    const QByteArray before = FileDigest(path);

    QProcess child;
    ChildRun::Start(child, s_childMode, path);
    QVERIFY(child.waitForStarted());
    const QString line = ChildRun::ReadLine(child, 60000);
    // waitForFinished also returns false for a process that has already ended, so the state is
    // asked first.
    if (child.state() != QProcess::NotRunning && !child.waitForFinished(10000))
        child.kill();
    QVERIFY2(line.startsWith(QStringLiteral("refused ")),
             qPrintable(line + QLatin1Char('\n') + QString::fromUtf8(child.readAllStandardError()).right(2000)));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Field 1 between spaces: "refused 12 The period" gives 12.
    const int cpuMs = line.section(QLatin1Char(' '), 1, 1).toInt();
    QVERIFY2(cpuMs < 1000, qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("period")), qPrintable(line));
    if (!older)
        QVERIFY2(line.contains(path), qPrintable(line));
    QCOMPARE(FileDigest(path), before);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray childFile = qgetenv(s_childMode);
    if (!childFile.isEmpty())
        return RunChild(QString::fromLocal8Bit(childFile));
    tst_PeriodLimits test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PeriodLimits.moc"
