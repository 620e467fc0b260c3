// What a run that is killed in the middle of a save leaves behind (its
// folder in the private temporary folder, a temporary project file in the
// project's folder) is removed by the next start; what a run that is still
// alive uses is kept.

#include "ChildRun.h"
#include "FilesTestTools.h"

#include "core/CUtilFuncs.h"
#include "platform/CRunFolder.h"

#include <cstdio>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>

using namespace FilesTest;

namespace {

const char s_childMode[] = "CT_RUN_LEFTOVERS_CHILD";
const char s_installVariable[] = "CT_RUN_LEFTOVERS_INSTALL";
// "mode": the save is held once the new file is written and has the old
// one's owner and attributes, its mode still to come (the old file first
// gets an attribute and a mode of its own); empty: held while it writes.
const char s_holdVariable[] = "CT_RUN_LEFTOVERS_HOLD";
const char s_tag[] = "user.tag";

// Makes a project in the projects folder, then starts a save whose write is
// held, prints "saving <run id> <project path>" and waits to be killed.
int RunChild(const QString& projects)
{
    CFolders::SetInstallFolder(qEnvironmentVariable(s_installVariable));
    SetRegistry("1009", projects);
    CRecordingMessageBox messages;
    CMessageBox::Register(&messages);
    CSettings settings;
    settings.defaultCurrency = QStringLiteral("EUR");
    settings.language = QStringLiteral("en");
    CTestDoc doc(settings);
    doc.CreateWorkingDatabase();
    if (!SettleSaves(doc))
        return 2;
    auto ops = std::make_shared<FilesTest::CFaultyOps>();
    if (qgetenv(s_holdVariable) == "mode") {
        const QByteArray name = QFile::encodeName(doc.GetProjectPath());
        if (::setxattr(name.constData(), s_tag, "kept", 4, 0) != 0 || ::chmod(name.constData(), 0640) != 0)
            return 4;
        ops->holdAt = FilesTest::CFaultyOps::ModeStep;
    }
    ops->Hold();
    doc.SetSaveFileOps(ops);
    Change(doc, QStringLiteral("Never saved"));
    doc.SaveProject(QString());
    if (!ops->WaitForWriter())
        return 3;
    std::printf("saving %s %s\n", CRunFolder::Id().toUtf8().constData(), doc.GetProjectPath().toUtf8().constData());
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

struct CChild
{
    QProcess process;
    QString id;
    QString project;
};

bool StartChild(CChild& child, const CEnvironment& env, const QString& hold = QString())
{
    QStringList more{QString::fromLatin1(s_installVariable) + QLatin1Char('=') + env.install};
    if (!hold.isEmpty())
        more << QString::fromLatin1(s_holdVariable) + QLatin1Char('=') + hold;
    ChildRun::Start(child.process, s_childMode, env.projects, more);
    const QString line = ChildRun::ReadLine(child.process, 60000);
    if (!line.startsWith(QStringLiteral("saving "))) {
        qWarning("child: %s %s", qPrintable(line), child.process.readAllStandardError().right(2000).constData());
        return false;
    }
    child.id = line.section(QLatin1Char(' '), 1, 1);
    child.project = line.section(QLatin1Char(' '), 2);
    return true;
}

void Kill(CChild& child)
{
    child.process.kill();
    child.process.waitForFinished(30000);
}

QString PrivateFolder()
{
    return g_utilFuncs.GetSpecialFolder(3);
}

// The temporary project files a run left in the folder.
QStringList TempFilesOf(const QString& folder, const QString& id)
{
    QStringList found;
    for (const QString& name : ContainerTest::Entries(folder))
        if (name.contains(QStringLiteral(".~tovrin.") + id + QLatin1Char('.')))
            found << name;
    return found;
}

bool HasRunFolder(const QString& id)
{
    return QFileInfo(QDir(PrivateFolder()).filePath(QStringLiteral("run-") + id)).isDir();
}

bool HasRunLock(const QString& id)
{
    return QFileInfo::exists(QDir(PrivateFolder()).filePath(QStringLiteral("run-") + id + QStringLiteral(".lock")));
}

} // namespace

class tst_RunLeftovers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aStartRemovesWhatAKilledRunLeftAndKeepsALiveOnes();
    void aRunKilledWhileTheNewFileTakesOverKeepsTheOldFileWhole();

private:
    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CScriptedFiles> m_pDialogs;
    QString m_strBackups;
};

void tst_RunLeftovers::init()
{
    SetUp(m_pEnv, m_pDialogs, m_strBackups);
}

void tst_RunLeftovers::cleanup()
{
    TearDown(m_pEnv, m_pDialogs);
}

void tst_RunLeftovers::aStartRemovesWhatAKilledRunLeftAndKeepsALiveOnes()
{
    CChild killed;
    QVERIFY(StartChild(killed, *m_pEnv));
    QVERIFY(HasRunFolder(killed.id));
    QCOMPARE(TempFilesOf(m_pEnv->projects, killed.id).size(), 1);
    Kill(killed);

    CChild alive;
    QVERIFY(StartChild(alive, *m_pEnv));
    QVERIFY(alive.id != killed.id);
    QCOMPARE(TempFilesOf(m_pEnv->projects, alive.id).size(), 1);

    // The next start opens the killed run's project as its last project.
    SetRegistry("1002", killed.project);
    {
        CTestDoc doc(m_pEnv->settings);
        QVERIFY(!HasRunFolder(killed.id));
        QVERIFY(!HasRunLock(killed.id));
        QVERIFY(doc.OnNewDocument());
        QVERIFY(SettleSaves(doc));
        QCOMPARE(doc.GetProjectPath(), killed.project);
        // The killed save never reached the project file.
        QVERIFY(FirstAccountName(doc) != QStringLiteral("Never saved"));
        QVERIFY(TempFilesOf(m_pEnv->projects, killed.id).isEmpty());

        QVERIFY(HasRunFolder(alive.id));
        QVERIFY(HasRunLock(alive.id));
        QCOMPARE(TempFilesOf(m_pEnv->projects, alive.id).size(), 1);
        QVERIFY(!ContainerTest::Entries(QDir(QDir(PrivateFolder()).filePath(QStringLiteral("run-") + alive.id))
                                            .filePath(QStringLiteral("Corvane")))
                     .isEmpty());
        doc.m_bBackupDue = 0;
    }

    Kill(alive);
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(!HasRunFolder(alive.id));
    QVERIFY(doc.OpenProjectFile(alive.project));
    QVERIFY(TempFilesOf(m_pEnv->projects, alive.id).isEmpty());
    doc.m_bBackupDue = 0;
}

namespace {

QByteArray TagOf(const QString& path)
{
    char value[64];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), s_tag, value, sizeof value);
    return size < 0 ? QByteArray() : QByteArray(value, int(size));
}

int ModeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// A run is killed while its new project file, written whole and given the
// old one's owner and attributes, waits for its mode: the project file is
// the last one saved, with its attribute and mode; the next start removes
// the new file, and its saves keep what the file had.
void tst_RunLeftovers::aRunKilledWhileTheNewFileTakesOverKeepsTheOldFileWhole()
{
    CChild killed;
    QVERIFY(StartChild(killed, *m_pEnv, QStringLiteral("mode")));
    const QStringList temps = TempFilesOf(m_pEnv->projects, killed.id);
    QCOMPARE(temps.size(), 1);
    // The new file has the attribute already; the old one is untouched.
    QCOMPARE(TagOf(QDir(m_pEnv->projects).filePath(temps.front())), QByteArray("kept"));
    const QByteArray before = ContainerTest::ReadAll(killed.project);
    Kill(killed);
    QCOMPARE(ContainerTest::ReadAll(killed.project), before);
    QCOMPARE(TagOf(killed.project), QByteArray("kept"));
    QCOMPARE(ModeOf(killed.project), 0640);

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.OpenProjectFile(killed.project));
    QVERIFY(FirstAccountName(doc) != QStringLiteral("Never saved"));
    QVERIFY(TempFilesOf(m_pEnv->projects, killed.id).isEmpty());
    Change(doc, QStringLiteral("Saved after"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    QCOMPARE(TagOf(killed.project), QByteArray("kept"));
    QCOMPARE(ModeOf(killed.project), 0640);
    doc.m_bBackupDue = 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray projects = qgetenv(s_childMode);
    if (!projects.isEmpty())
        return RunChild(QString::fromLocal8Bit(projects));
    tst_RunLeftovers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_RunLeftovers.moc"
