// One project file open in two windows: a second open, in another running
// program, is told who has the file open and leaves it to the first, so that
// neither saves over the other's work, whatever name reaches the file; a
// lock left by a program that has ended is taken over. Saves through a link
// reach the file it names.

#include "ChildRun.h"
#include "FilesTestTools.h"

#include "document/CProjectLock.h"
#include "model/CProject.h"

#include <QDateTime>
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

// The rows of a test that reaches a file by another name.
void AddLinkKinds()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("symbolic link") << false;
    QTest::newRow("hard link") << true;
}

// Makes a hard or symbolic link to the target at the path.
bool MakeLink(bool hardLink, const QByteArray& target, const QString& link)
{
    const QByteArray name = QFile::encodeName(link);
    return (hardLink ? ::link(target.constData(), name.constData())
                     : ::symlink(target.constData(), name.constData())) == 0;
}

// The id of a process that has ended.
qint64 EndedPid()
{
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ended.waitForFinished(30000);
    return ended.processId() > 0 ? ended.processId() : 999999;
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
    void aLockThatHoldsNobodyOpensSilently_data();
    void aLockThatHoldsNobodyOpensSilently();
    void aHolderThatCannotBeShownToRunIsLeftToTheUser_data();
    void aHolderThatCannotBeShownToRunIsLeftToTheUser();
    void aFileReachedByAnotherNameMeetsItsLock_data();
    void aFileReachedByAnotherNameMeetsItsLock();
    void aProjectOfTheLongestNameIsLockedAndSaved();
    void savingThroughALinkChangesTheFileItNames_data();
    void savingThroughALinkChangesTheFileItNames();

private:
    // A project saved at Home.tovrin in the projects folder by the document,
    // which then has it open.
    QString SaveHome(CTestDoc& doc, const QString& account);
    // Home.tovrin saved with the first account "Saved" and closed again.
    QString SavedHome();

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

QString tst_ProjectLock::SavedHome()
{
    CTestDoc doc(m_pEnv->settings);
    return SaveHome(doc, QStringLiteral("Saved"));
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
        // The lock follows the project to the file it is renamed to, from
        // the rename on: no other program takes the new name meanwhile.
        m_pDialogs->pDoc = &doc;
        m_pDialogs->renameTo = QStringLiteral("Moved");
        const QString moved = QDir(m_pEnv->projects).filePath(QStringLiteral("Moved.tovrin"));
        QString duringDialog;
        m_pDialogs->afterRename = [&] { duringDialog = AskChild(QStringLiteral("try ") + moved); };
        doc.OnRenameProject();
        m_pDialogs->afterRename = nullptr;
        QCOMPARE(duringDialog, held);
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

// A lock file that no running program holds is no lock, whatever it names
// and whatever it is: the process id this very program runs under again (a
// sandbox starts it with the same small id every time), another user's file
// or a read-only one of a program that has ended, or a folder under the lock
// file's name. The file opens without a word and is this program's then.
void tst_ProjectLock::aLockThatHoldsNobodyOpensSilently_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("this process's own id") << QStringLiteral("own");
    QTest::newRow("another user's file, holder ended") << QStringLiteral("user");
    QTest::newRow("a read-only file, holder ended") << QStringLiteral("readonly");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void tst_ProjectLock::aLockThatHoldsNobodyOpensSilently()
{
    QFETCH(QString, kind);
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    const QString lockPath = CProjectLock::LockPathFor(path);
    const QByteArray info =
        QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(lockPath));
    } else {
        const qint64 pid = kind == QLatin1String("own") ? qint64(::getpid()) : EndedPid();
        QVERIFY(ContainerTest::WriteFile(lockPath, QByteArray::number(pid) + "\n" + info));
        if (kind == QLatin1String("user"))
            QCOMPARE(::chown(QFile::encodeName(lockPath).constData(), 54321, 54321), 0);
        if (kind != QLatin1String("own"))
            QVERIFY(QFile::setPermissions(lockPath, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    }

    CTestDoc doc(m_pEnv->settings);
    m_pEnv->messages.shown.clear();
    QVERIFY2(doc.OpenProjectFile(path), qPrintable(Message(*m_pEnv)));
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Saved"));
    // Another program is kept out now; a lock file this program made names
    // its user.
    QVERIFY(AskChild(QStringLiteral("try ") + path).startsWith(QLatin1String("held|")));
    if (kind != QLatin1String("folder"))
        QCOMPARE(QFileInfo(lockPath).ownerId(), uint(::geteuid()));
    Change(doc, QStringLiteral("Changed"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
}

// A lock whose holder cannot be shown to run (a program on another machine,
// as a shared folder shows it) names that holder and when it took the file,
// and leaves it to the user: No keeps the file closed, Yes opens it.
void tst_ProjectLock::aHolderThatCannotBeShownToRunIsLeftToTheUser_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(IDNO);
    QTest::newRow("yes") << int(IDYES);
}

void tst_ProjectLock::aHolderThatCannotBeShownToRunIsLeftToTheUser()
{
    QFETCH(int, answer);
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    const QString lockPath = CProjectLock::LockPathFor(path);
    QVERIFY(ContainerTest::WriteFile(lockPath, "4242\nCorvane Tovrin\nlaptop-in-the-hall\n"));
    QCOMPARE(::chown(QFile::encodeName(lockPath).constData(), 54321, 54321), 0);
    const QDateTime since(QDate(2026, 3, 17), QTime(9, 41));
    {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(since, QFileDevice::FileModificationTime));
    }

    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
    Change(doc, QStringLiteral("Own"));
    m_pEnv->messages.shown.clear();
    m_pEnv->messages.answer = answer;
    const bool opened = doc.OpenProjectFile(path);
    m_pEnv->messages.answer = IDOK;
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    const QString told = Message(*m_pEnv);
    for (const QString& part : {path, QStringLiteral("laptop-in-the-hall"), QStringLiteral("Corvane Tovrin"),
                                QStringLiteral("54321"), QStringLiteral("2026-03-17 09:41")})
        QVERIFY2(told.contains(part), qPrintable(part + QStringLiteral(" | ") + told));
    QCOMPARE(m_pEnv->messages.shown.front().buttons, int(CMessageBox::ButtonsYesNo));
    QCOMPARE(opened, answer == IDYES);
    QCOMPARE(FirstAccountName(doc), answer == IDYES ? QStringLiteral("Saved") : QStringLiteral("Own"));
    if (answer == IDYES)
        QVERIFY(AskChild(QStringLiteral("try ") + path).startsWith(QLatin1String("held|")));
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
}

// The same file under another name (a symbolic link, a hard link) is the
// same file: a second program that reaches it so is refused while the first
// has it open.
void tst_ProjectLock::aFileReachedByAnotherNameMeetsItsLock_data()
{
    AddLinkKinds();
}

void tst_ProjectLock::aFileReachedByAnotherNameMeetsItsLock()
{
    QFETCH(bool, hardLink);
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    const QString other = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("Other name.tovrin"));
    QVERIFY(MakeLink(hardLink, QFile::encodeName(path), other));
    QProcess child;
    ChildRun::Start(child, s_childMode, QStringLiteral("hold ") + path);
    QCOMPARE(ChildRun::ReadLine(child, 60000), QStringLiteral("locked"));

    CTestDoc doc(m_pEnv->settings);
    m_pEnv->messages.shown.clear();
    QVERIFY(!doc.OpenProjectFile(other));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY2(Message(*m_pEnv).contains(QSysInfo::machineHostName()), qPrintable(Message(*m_pEnv)));
    child.kill();
    QVERIFY(child.waitForFinished(30000));

    // And the other way round: the file opened under the other name keeps
    // a program that comes by the first name out.
    m_pEnv->messages.shown.clear();
    QVERIFY2(doc.OpenProjectFile(other), qPrintable(Message(*m_pEnv)));
    QVERIFY(AskChild(QStringLiteral("try ") + path).startsWith(QLatin1String("held|")));
    doc.m_bBackupDue = 0;
}

// A project name as long as a file name may be: its lock file and the
// temporary file of its saves get names that fit, so it is locked and saved.
void tst_ProjectLock::aProjectOfTheLongestNameIsLockedAndSaved()
{
    const QString name = QString(120, QChar(0x00E9)) + QString(7, QLatin1Char('x')) + QStringLiteral(".tovrin");
    QCOMPARE(QFile::encodeName(name).size(), 254);
    const QString path = QDir(m_pEnv->projects).filePath(name);
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    Change(doc, QStringLiteral("Long"));
    m_pEnv->messages.shown.clear();
    doc.SaveProject(path);
    QVERIFY(SettleSaves(doc));
    QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(Message(*m_pEnv)));
    QVERIFY(QFileInfo(path).isFile());
    QVERIFY(QFileInfo::exists(CProjectLock::LockPathFor(path)));
    QVERIFY(AskChild(QStringLiteral("try ") + path).startsWith(QLatin1String("held|")));
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_pEnv->projects).entryList({QStringLiteral("*.~tovrin.*")}, QDir::Files).size(), 0);
    doc.m_bBackupDue = 0;
}

// A project opened through a link is saved onto the file the link names:
// a symbolic link stays a link and its file holds the change; a hard link
// cannot be kept by a save that replaces the file in one step, and the user
// is told that the other name keeps the earlier project.
void tst_ProjectLock::savingThroughALinkChangesTheFileItNames_data()
{
    AddLinkKinds();
}

void tst_ProjectLock::savingThroughALinkChangesTheFileItNames()
{
    QFETCH(bool, hardLink);
    const QString real = SavedHome();
    QVERIFY(!real.isEmpty());
    QVERIFY(QDir().mkpath(QDir(m_pEnv->dir.path()).filePath(QStringLiteral("links"))));
    const QString link = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("links/Home link.tovrin"));
    const QByteArray target = hardLink ? QFile::encodeName(real) : QByteArray("../projects/Home.tovrin");
    QCOMPARE(QFileInfo(real).absoluteFilePath(), QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin")));
    QVERIFY(MakeLink(hardLink, target, link));
    {
        CTestDoc doc(m_pEnv->settings);
        m_pEnv->messages.shown.clear();
        QVERIFY2(doc.OpenProjectFile(link), qPrintable(Message(*m_pEnv)));
        QCOMPARE(FirstAccountName(doc), QStringLiteral("Saved"));
        Change(doc, QStringLiteral("Changed"));
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        QCoreApplication::processEvents();
        if (hardLink) {
            QCOMPARE(m_pEnv->messages.shown.size(), 1);
            QVERIFY2(Message(*m_pEnv).contains(QStringLiteral("hard links")), qPrintable(Message(*m_pEnv)));
        } else {
            QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(Message(*m_pEnv)));
        }
        doc.m_bBackupDue = 0;
    }
    QCOMPARE(QFileInfo(link).isSymLink(), !hardLink);
    QCOMPARE(QDir(QFileInfo(link).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(hardLink ? link : real));
    QCOMPARE(FirstAccountName(reader), QStringLiteral("Changed"));
    reader.m_bBackupDue = 0;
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
