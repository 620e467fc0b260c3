// One project file open in two windows: a second open, in another running
// program, is told who has the file open and leaves it to the first, so that
// neither saves over the other's work; a lock left by a program that has
// ended is taken over.

#include "ChildRun.h"
#include "FilesTestTools.h"

#include "document/CProjectLock.h"
#include "model/CProject.h"

#include <QSysInfo>

#include <chrono>
#include <cstdio>
#include <pwd.h>
#include <thread>
#include <unistd.h>

using namespace FilesTest;

namespace {

const char s_childMode[] = "CT_PROJECT_LOCK_CHILD";

// Another running program and the project file: "hold <path>" holds the
// file's lock as an open does, says so and lives until it is killed; "try
// <path>" tries to take it once and says who holds it.
int RunChild(const QString& task)
{
    const QString path = task.section(QLatin1Char(' '), 1);
    CProjectLock lock;
    CLockHolder holder;
    const CProjectLock::EResult result = lock.Take(path, &holder);
    if (task.startsWith(QLatin1String("try "))) {
        const QString line =
            result == CProjectLock::HeldByOther
                ? QStringLiteral("held|%1|%2|%3").arg(holder.strUser, holder.strHost, holder.strProgram)
                : QStringLiteral("taken");
        std::printf("%s\n", line.toUtf8().constData());
        return 0;
    }
    if (result != CProjectLock::Taken)
        return 2;
    std::printf("locked\n");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

QString AskChild(const QString& task)
{
    QProcess child;
    ChildRun::Start(child, s_childMode, task);
    const QString line = ChildRun::ReadLine(child, 60000);
    child.waitForFinished(30000);
    return line;
}

QString UserName()
{
    const passwd* pEntry = ::getpwuid(::getuid());
    return pEntry ? QString::fromLocal8Bit(pEntry->pw_name) : QString();
}

QString Message(const CEnvironment& env)
{
    return env.messages.shown.isEmpty() ? QString() : env.messages.shown.front().text;
}

} // namespace

class tst_ProjectLock : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetUp(m_pEnv, m_pDialogs, m_strBackups); }
    void cleanup() { TearDown(m_pEnv, m_pDialogs); }

    void aFileAnotherProgramHasOpenIsLeftToIt();
    void aFileThisProgramHasOpenIsLockedForOthers();
    void aStaleLockOfAnEndedProcessIsTakenOver();

private:
    // A project saved at Home.tovrin in the projects folder by the document,
    // which then has it open.
    QString SaveHome(CTestDoc& doc, const QString& account);

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CScriptedFiles> m_pDialogs;
    QString m_strBackups;
};

QString tst_ProjectLock::SaveHome(CTestDoc& doc, const QString& account)
{
    doc.CreateWorkingDatabase();
    Change(doc, account);
    const QString path = QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin"));
    doc.SaveProject(path);
    if (!SettleSaves(doc))
        return QString();
    doc.m_bBackupDue = 0;
    return path;
}

// Another running program has the file open: this one's open is told who
// has it (user, machine, program) and keeps its own project; neither a Save
// As nor a rename writes over that file. Once the other program has ended,
// its lock is stale and the file opens.
void tst_ProjectLock::aFileAnotherProgramHasOpenIsLeftToIt()
{
    QString path;
    {
        CTestDoc doc(m_pEnv->settings);
        path = SaveHome(doc, QStringLiteral("Saved"));
        QVERIFY(!path.isEmpty());
    }
    const QByteArray before = FileDigest(path);
    QProcess child;
    ChildRun::Start(child, s_childMode, QStringLiteral("hold ") + path);
    QCOMPARE(ChildRun::ReadLine(child, 60000), QStringLiteral("locked"));

    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
    const QString own = doc.GetProjectPath();
    Change(doc, QStringLiteral("Own"));
    m_pEnv->messages.shown.clear();

    QVERIFY(!doc.OpenProjectFile(path));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    const QString told = Message(*m_pEnv);
    for (const QString& part : {path, QSysInfo::machineHostName(), QCoreApplication::applicationName(), UserName()})
        QVERIFY2(told.contains(part), qPrintable(part + QStringLiteral(" | ") + told));
    QCOMPARE(doc.GetProjectPath(), own);
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Own"));

    m_pEnv->messages.shown.clear();
    m_pDialogs->saveAnswer = path;
    doc.SaveProjectAs();
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY(Message(*m_pEnv).contains(QSysInfo::machineHostName()));
    QCOMPARE(doc.GetProjectPath(), own);
    QString error;
    QVERIFY(doc.RenameProjectFile(QStringLiteral("Home"), &error, true).isEmpty());
    QVERIFY2(error.contains(QSysInfo::machineHostName()), qPrintable(error));
    QCOMPARE(doc.GetProjectPath(), own);
    QVERIFY(QFileInfo::exists(own));
    QVERIFY(SettleSaves(doc));
    QCOMPARE(FileDigest(path), before);

    child.kill();
    QVERIFY(child.waitForFinished(30000));
    m_pEnv->messages.shown.clear();
    QVERIFY(doc.OpenProjectFile(path));
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Saved"));
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
}

// The file this program has open is locked for every other one, from the
// first save of a new project on, and free again once it is closed.
void tst_ProjectLock::aFileThisProgramHasOpenIsLockedForOthers()
{
    QString path;
    {
        CTestDoc doc(m_pEnv->settings);
        path = SaveHome(doc, QStringLiteral("Saved"));
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo::exists(CProjectLock::LockPathFor(path)));
        const QString held = QStringLiteral("held|%1|%2|%3")
                                 .arg(UserName(), QSysInfo::machineHostName(), QCoreApplication::applicationName());
        QCOMPARE(AskChild(QStringLiteral("try ") + path), held);
        // The lock follows the project to the file it is renamed to.
        m_pDialogs->pDoc = &doc;
        m_pDialogs->renameTo = QStringLiteral("Moved");
        doc.OnRenameProject();
        const QString moved = QDir(m_pEnv->projects).filePath(QStringLiteral("Moved.tovrin"));
        QCOMPARE(doc.GetProjectPath(), moved);
        QCOMPARE(AskChild(QStringLiteral("try ") + moved), held);
        QVERIFY(!QFileInfo::exists(CProjectLock::LockPathFor(path)));
        path = moved;
        QVERIFY(SettleSaves(doc));
        doc.m_bBackupDue = 0;
    }
    QVERIFY(!QFileInfo::exists(CProjectLock::LockPathFor(path)));
    QCOMPARE(AskChild(QStringLiteral("try ") + path), QStringLiteral("taken"));
}

// A lock file that names a process which has ended (a program killed, a
// machine switched off) does not keep the file closed for ever.
void tst_ProjectLock::aStaleLockOfAnEndedProcessIsTakenOver()
{
    QString path;
    {
        CTestDoc doc(m_pEnv->settings);
        path = SaveHome(doc, QStringLiteral("Saved"));
        QVERIFY(!path.isEmpty());
    }
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    QVERIFY(ended.waitForFinished(30000));
    const qint64 deadPid = ended.processId() > 0 ? ended.processId() : 999999;
    const QByteArray stale = QByteArray::number(deadPid) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
                             QSysInfo::machineHostName().toUtf8() + "\n";
    QVERIFY(ContainerTest::WriteFile(CProjectLock::LockPathFor(path), stale));

    CTestDoc doc(m_pEnv->settings);
    m_pEnv->messages.shown.clear();
    QVERIFY2(doc.OpenProjectFile(path), qPrintable(Message(*m_pEnv)));
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Saved"));
    // The lock is this program's now.
    QVERIFY(AskChild(QStringLiteral("try ") + path).startsWith(QLatin1String("held|")));
    doc.m_bBackupDue = 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray project = qgetenv(s_childMode);
    if (!project.isEmpty())
        return RunChild(QString::fromLocal8Bit(project));
    tst_ProjectLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ProjectLock.moc"
