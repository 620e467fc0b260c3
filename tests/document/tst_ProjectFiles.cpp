// Saving, opening and closing the project file through the document: round
// trips, the password prompt, failures of the write, saves in the background
// and what a failed open leaves behind.

#include "FilesTestTools.h"
#include "tests/FileDialogTestTools.h"

#include "core/CLanguage.h"
#include "model/CProject.h"

#include <QDate>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

using namespace FilesTest;

// Every wait for the disk this program makes, counted per thread; the
// library's own calls land here too, then go to the system.
namespace {
thread_local int t_nDiskWaits = 0;
}
extern "C" int fsync(int fd)
{
    ++t_nDiskWaits;
    return int(syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd)
{
    ++t_nDiskWaits;
    return int(syscall(SYS_fdatasync, fd));
}

namespace {

const char s_wrongPasswordText[] = "The password you entered was incorrect. Please try again.";

// The files of the projects folder, without the lock file an open project
// keeps beside its file.
QStringList ProjectFolderEntries(const CEnvironment& env)
{
    QStringList entries = ContainerTest::Entries(env.projects);
    entries.removeIf([](const QString& name) { return name.startsWith(QLatin1String(".~lock.")); });
    return entries;
}

bool Shown(const CEnvironment& env, const QString& text)
{
    for (const CShownMessage& message : env.messages.shown)
        if (message.text.contains(text))
            return true;
    return false;
}

// How the working database's commits wait for the disk: 0 when they never
// do, which the project file's own synced save makes safe.
int CommitSync(CTovrinDoc& doc)
{
    SQLite3Table answer = doc.m_manager.GetDatabase().QueryTable("PRAGMA synchronous");
    answer.SelectRow(0);
    return QByteArray(answer.FieldText(0)).toInt();
}

// Runs its callback at the event it is sent.
class CEventProbe : public QObject
{
public:
    std::function<void()> onEvent;

protected:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::User)
            return QObject::event(pEvent);
        onEvent();
        return true;
    }
};

} // namespace

class tst_ProjectFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveCloseOpenGivesTheSameProject_data();
    void saveCloseOpenGivesTheSameProject();
    void theFileCarriesTheMarkerAndThePasswordCheck();
    void aWrongPasswordIsRefusedAndTheHintShownFromTheSecondPrompt();
    void aFailedWriteKeepsTheOldFileAndIsReported_data();
    void aFailedWriteKeepsTheOldFileAndIsReported();
    void aFolderThatCannotBeFlushedIsAFailedSave();
    void aSaveAsThatCannotMakeItsFileKeepsTheProject_data();
    void aSaveAsThatCannotMakeItsFileKeepsTheProject();
    void anotherFileChosenAfterAFailureBecomesTheProjectPath();
    void aBlockedSaveDoesNotBlockTheCallerAndTheLastSaveWins();
    void aSaveBeginsOnceTheWindowHasRepainted();
    void closingRightAfterAChangeWaitsAndSavesIt();
    void theWindowsThreadNeverWaitsForTheDisk();
    void aDamagedFileKeepsThePreviousProjectAndItsFile();
    void aCancelledPromptKeepsThePreviousProjectAndTheFile();
    void aCancelledPromptAtStartMakesExactlyOneNewProject();
    void anEmptyProjectsFolderIsRefusedWithAMessage();
    void saveAsProposesACleanName_data();
    void saveAsProposesACleanName();
    void projectDialogsStartWhereAProjectWasLastChosen();
    void renameMovesTheFileAndRecordsIt();
    void openingAnEmptyFileMakesANewProjectThere();
    void aNewProjectNeverTakesTheFileOfAnotherOne();
    void aNewProjectShowsADayOfItsPeriod_data();
    void aNewProjectShowsADayOfItsPeriod();
    void aNewProjectOfMidMonthDaysKeepsLinesOnItsMonthsOtherDays();
    void savedItemsReadWithOutsideTools_data();
    void savedItemsReadWithOutsideTools();

private:
    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CScriptedFiles> m_pDialogs;
    QString m_strBackups;
};

void tst_ProjectFiles::init()
{
    SetUp(m_pEnv, m_pDialogs, m_strBackups);
}

void tst_ProjectFiles::cleanup()
{
    TearDown(m_pEnv, m_pDialogs);
}

void tst_ProjectFiles::saveCloseOpenGivesTheSameProject_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("hint");
    QTest::newRow("no password") << QString() << QString();
    QTest::newRow("password") << QStringLiteral("s3cret") << QString();
    QTest::newRow("password and hint") << QStringLiteral("s3cret") << QStringLiteral("the cat's name");
}

void tst_ProjectFiles::saveCloseOpenGivesTheSameProject()
{
    QFETCH(QString, password);
    QFETCH(QString, hint);
    QStringList dump;
    QByteArray rates;
    QString path;
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        QCOMPARE(CommitSync(doc), 0);
        // Opening upgrades a new project's version from 4 to 5; done here
        // already, so the dumps compare what the file carries.
        doc.m_manager.UpgradeDatabase();
        Change(doc, QStringLiteral("Wallet ü"));
        doc.m_pProject->m_strPassword = password.isEmpty() ? QString() : CTovrinDoc::DigestOfTypedPassword(password);
        doc.m_pProject->m_strHint = hint;
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        dump = DumpTables(doc);
        rates = RateBytes(doc, m_pEnv->dir.path());
        path = doc.GetProjectPath();
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_pEnv->projects).absoluteFilePath());
        doc.OnCloseDocument();
    }
    QVERIFY(QFileInfo(path).isFile());
    QVERIFY(rates != FileDigest(m_pEnv->shippedStore));

    CTestDoc doc(m_pEnv->settings);
    if (!password.isEmpty())
        m_pDialogs->typedPasswords << password;
    QVERIFY(doc.OpenProjectFile(path));
    QCOMPARE(CommitSync(doc), 0);
    QCOMPARE(m_pDialogs->passwordHints.size(), password.isEmpty() ? 0 : 1);
    QCOMPARE(DumpTables(doc), dump);
    QCOMPARE(RateBytes(doc, m_pEnv->dir.path()), rates);
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Wallet ü"));
    QCOMPARE(doc.GetProjectPath(), path);
    QCOMPARE(doc.m_pProject->m_strHint, hint);
    QCOMPARE(doc.m_pProject->m_strPassword, password.isEmpty() ? QString() : ContainerTest::Salted(password));
    QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(m_pEnv->messages.shown.value(0).text));
}

// Read back independently of the reader: the marker, the lengths and the
// password check (the salted digest of D, D the salted digest of the
// password; without a password the salted digest of the empty text).
void tst_ProjectFiles::theFileCarriesTheMarkerAndThePasswordCheck()
{
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    QByteArray bytes = ContainerTest::ReadAll(doc.GetProjectPath());
    QCOMPARE(bytes.left(6), QByteArray("[ZQ04]"));
    QCOMPARE(ContainerTest::Le32At(bytes, 10), quint32(32));
    QCOMPARE(qint64(ContainerTest::Le32At(bytes, 6)), qint64(bytes.size() - 14 - 64));
    QCOMPARE(bytes.mid(14, 64), ContainerTest::Utf16Le(ContainerTest::Salted(QString())));

    doc.m_pProject->m_strPassword = CTovrinDoc::DigestOfTypedPassword(QStringLiteral("pw"));
    doc.m_pProject->m_strHint = QStringLiteral("hi");
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    bytes = ContainerTest::ReadAll(doc.GetProjectPath());
    QCOMPARE(ContainerTest::Le32At(bytes, 10), quint32(34));
    QCOMPARE(bytes.mid(14, 68),
             ContainerTest::Utf16Le(ContainerTest::Salted(ContainerTest::Salted(QStringLiteral("pw"))) +
                                    QStringLiteral("hi")));
}

void tst_ProjectFiles::aWrongPasswordIsRefusedAndTheHintShownFromTheSecondPrompt()
{
    QString path;
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        doc.m_pProject->m_strPassword = CTovrinDoc::DigestOfTypedPassword(QStringLiteral("right"));
        doc.m_pProject->m_strHint = QStringLiteral("a hint");
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        path = doc.GetProjectPath();
    }
    m_pEnv->messages.shown.clear();
    CTestDoc doc(m_pEnv->settings);
    m_pDialogs->typedPasswords << QStringLiteral("wrong") << QStringLiteral("Right") << QStringLiteral("right");
    QVERIFY(doc.OpenProjectFile(path));
    QCOMPARE(m_pDialogs->passwordHints, (QStringList{QString(), QStringLiteral("a hint"), QStringLiteral("a hint")}));
    QCOMPARE(m_pDialogs->passwordFiles.value(0), path);
    QCOMPARE(m_pEnv->messages.shown.size(), 2);
    for (const CShownMessage& message : m_pEnv->messages.shown) {
        QCOMPARE(message.text, QString::fromLatin1(s_wrongPasswordText));
        QCOMPARE(message.caption, QStringLiteral("Corvane Tovrin"));
        QCOMPARE(message.icon, int(CMessageBox::IconExclamation));
    }
}

void tst_ProjectFiles::aFailedWriteKeepsTheOldFileAndIsReported_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");
    QTest::newRow("disk full while writing") << int(CFaultyOps::WriteStep) << ENOSPC;
    QTest::newRow("flush fails") << int(CFaultyOps::SyncStep) << EIO;
    QTest::newRow("rename fails") << int(CFaultyOps::RenameStep) << EXDEV;
    QTest::newRow("the old file's mode cannot be given") << int(CFaultyOps::ModeStep) << EPERM;
}

void tst_ProjectFiles::aFailedWriteKeepsTheOldFileAndIsReported()
{
    QFETCH(int, step);
    QFETCH(int, error);
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    const QString path = doc.GetProjectPath();
    const QByteArray before = FileDigest(path);
    const QStringList entries = ProjectFolderEntries(*m_pEnv);

    auto ops = std::make_shared<CFaultyOps>();
    ops->failAt = CFaultyOps::EStep(step);
    ops->nError = error;
    doc.SetSaveFileOps(ops);
    Change(doc, QStringLiteral("Changed"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));

    QCOMPARE(FileDigest(path), before);
    QCOMPARE(ProjectFolderEntries(*m_pEnv), entries);
    // Reported on the user-interface thread: a message naming the file, then
    // the save dialog proposing the project path.
    QVERIFY(Shown(*m_pEnv, path));
    QCOMPARE(m_pDialogs->saveRequests.size(), 1);
    QCOMPARE(m_pDialogs->saveRequests[0].strProposedPath, path);
    QCOMPARE(m_pDialogs->saveRequests[0].strDefaultExtension, QStringLiteral("tovrin"));
    QCOMPARE(doc.GetProjectPath(), path);

    // Once the disk is back, the next save writes the change.
    ops->failAt = CFaultyOps::None;
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    QVERIFY(FileDigest(path) != before);
}

// The new file is renamed into place, but the folder that names it cannot
// be flushed: a power cut may still bring the old file back, so the save is
// reported with the system's reason, like a file that cannot be flushed,
// and the project keeps its file.
void tst_ProjectFiles::aFolderThatCannotBeFlushedIsAFailedSave()
{
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    const QString path = doc.GetProjectPath();
    const QStringList entries = ProjectFolderEntries(*m_pEnv);

    auto ops = std::make_shared<CFaultyOps>();
    ops->failAt = CFaultyOps::FolderSyncStep;
    ops->nError = EIO;
    doc.SetSaveFileOps(ops);
    Change(doc, QStringLiteral("Changed"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));

    QVERIFY2(m_pEnv->messages.shown.size() == 1,
             qPrintable(m_pEnv->messages.shown.value(0).text + QStringLiteral(" | ") +
                        m_pEnv->messages.shown.value(1).text));
    QVERIFY(Shown(*m_pEnv, path));
    QVERIFY2(Shown(*m_pEnv, qt_error_string(EIO)), qPrintable(m_pEnv->messages.shown.value(0).text));
    QCOMPARE(m_pDialogs->saveRequests.size(), 1);
    QCOMPARE(m_pDialogs->saveRequests[0].strProposedPath, path);
    QCOMPARE(doc.GetProjectPath(), path);
    QCOMPARE(ProjectFolderEntries(*m_pEnv), entries);
    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(path));
}

// The folder of the project is a regular file: nothing can be written
// there. The user picks another file, which is saved and kept.
void tst_ProjectFiles::anotherFileChosenAfterAFailureBecomesTheProjectPath()
{
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    const QString blocker = QDir(m_pEnv->projects).filePath(QStringLiteral("blocker"));
    QVERIFY(WriteText(blocker));
    const QString unwritable = QDir(blocker).filePath(QStringLiteral("Home.tovrin"));
    const QString chosen = QDir(m_pEnv->projects).filePath(QStringLiteral("Chosen.tovrin"));
    m_pDialogs->saveAnswer = chosen;
    Change(doc, QStringLiteral("Moved"));
    doc.SaveProject(unwritable);
    QVERIFY(SettleSaves(doc));
    QVERIFY(SettleSaves(doc));

    QCOMPARE(m_pDialogs->saveRequests.size(), 1);
    QCOMPARE(m_pDialogs->saveRequests[0].strProposedPath, unwritable);
    QCOMPARE(doc.GetProjectPath(), chosen);
    QVERIFY(QFileInfo(chosen).isFile());
    QCOMPARE(ContainerTest::ReadAll(blocker), QByteArray("not a project"));

    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(chosen));
    QCOMPARE(FirstAccountName(reader), QStringLiteral("Moved"));
}

void tst_ProjectFiles::aBlockedSaveDoesNotBlockTheCallerAndTheLastSaveWins()
{
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    const QString path = doc.GetProjectPath();

    auto ops = std::make_shared<CFaultyOps>();
    ops->Hold();
    doc.SetSaveFileOps(ops);
    Change(doc, QStringLiteral("First"), 2.0f);
    // SaveProject returns while the worker is held inside the write.
    doc.SaveProject(QString());
    QVERIFY(ops->WaitForWriter());
    // The writer is held, yet the next change and its save go on.
    Change(doc, QStringLiteral("Second"), 3.0f);
    doc.SaveProject(QString());
    QVERIFY(doc.GetRunningSaves() >= 1);
    const QByteArray rates = RateBytes(doc, m_pEnv->dir.path());
    // Changes after the save was started do not reach the file.
    Change(doc, QStringLiteral("Not saved"), 4.0f);
    ops->Release();
    QVERIFY(SettleSaves(doc));

    doc.SetSaveFileOps(nullptr);
    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(path));
    QCOMPARE(FirstAccountName(reader), QStringLiteral("Second"));
    QCOMPARE(RateBytes(reader, m_pEnv->dir.path()), rates);
    QVERIFY(m_pDialogs->saveRequests.isEmpty());
}

// A save that an edit asks for begins once the window's thread has handled
// what waits for it, its repaints among them (posted at a low priority), or
// once its hold of a tenth of a second has passed: the edit is on the screen
// before the file's writing competes with the window.
void tst_ProjectFiles::aSaveBeginsOnceTheWindowHasRepainted()
{
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    const QString path = doc.GetProjectPath();

    auto ops = std::make_shared<CFaultyOps>();
    ops->Hold();
    // A failed check leaves no save held for the document's end to wait on.
    const auto release = qScopeGuard([&ops] { ops->Release(); });
    doc.SetSaveFileOps(ops);
    Change(doc, QStringLiteral("After the paint"));
    QElapsedTimer sinceSave;
    sinceSave.start();
    doc.SaveProject(QString());
    bool bBegunBefore = false;
    qint64 nAt = 0;
    CEventProbe repaint;
    repaint.onEvent = [&] {
        bBegunBefore = ops->WaitForWriter(50);
        nAt = sinceSave.elapsed();
    };
    QCoreApplication::postEvent(&repaint, new QEvent(QEvent::User), Qt::LowEventPriority);
    QCoreApplication::sendPostedEvents();
    // Only a thread held up past the hold sees the save begun first.
    QVERIFY2(!bBegunBefore || nAt >= 100, qPrintable(QString::number(nAt)));
    QVERIFY(ops->WaitForWriter());
    ops->Release();
    QVERIFY(SettleSaves(doc));

    doc.SetSaveFileOps(nullptr);
    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(path));
    QCOMPARE(FirstAccountName(reader), QStringLiteral("After the paint"));
}

// The working database is a scratch copy and the save's copy of it only
// feeds the project file, which the save worker syncs: a change and the
// start of its save on the window's thread wait for no disk, first save and
// later ones, and the saved file still holds the change.
void tst_ProjectFiles::theWindowsThreadNeverWaitsForTheDisk()
{
    QString path;
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        for (const QString& name : {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}) {
            t_nDiskWaits = 0;
            Change(doc, name);
            doc.SaveProject(QString());
            QCOMPARE(t_nDiskWaits, 0);
            QVERIFY(SettleSaves(doc));
        }
        path = doc.GetProjectPath();
        doc.OnCloseDocument();
    }
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.OpenProjectFile(path));
    t_nDiskWaits = 0;
    Change(doc, QStringLiteral("Fourth"));
    doc.SaveProject(QString());
    QCOMPARE(t_nDiskWaits, 0);
    QVERIFY(SettleSaves(doc));
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Fourth"));
}

void tst_ProjectFiles::closingRightAfterAChangeWaitsAndSavesIt()
{
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    const QString path = doc.GetProjectPath();

    auto ops = std::make_shared<CFaultyOps>();
    ops->Hold();
    doc.SetSaveFileOps(ops);
    Change(doc, QStringLiteral("Saved in the background"));
    doc.SaveProject(QString());
    QVERIFY(ops->WaitForWriter());
    Change(doc, QStringLiteral("Changed right before closing"));
    std::thread releaser([&ops] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ops->Release();
    });
    doc.OnCloseDocument();
    releaser.join();
    QCOMPARE(doc.GetRunningSaves(), 0);

    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(path));
    QCOMPARE(FirstAccountName(reader), QStringLiteral("Changed right before closing"));
}

void tst_ProjectFiles::aDamagedFileKeepsThePreviousProjectAndItsFile()
{
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    Change(doc, QStringLiteral("Kept"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    const QString path = doc.GetProjectPath();
    const QByteArray before = FileDigest(path);

    const QString damaged = QDir(m_pEnv->projects).filePath(QStringLiteral("Damaged.tovrin"));
    const QByteArray damagedBytes =
        ContainerTest::MakeContainer(QByteArray("PK\x03\x04 broken zip part"), ContainerTest::Salted(QString()));
    QVERIFY(ContainerTest::WriteFile(damaged, damagedBytes));
    const QStringList entries = ProjectFolderEntries(*m_pEnv);

    QVERIFY(!doc.OpenProjectFile(damaged));
    QVERIFY(Shown(*m_pEnv, damaged));
    QCOMPARE(doc.GetProjectPath(), path);
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Kept"));
    QVERIFY(SettleSaves(doc));
    QCOMPARE(ProjectFolderEntries(*m_pEnv), entries);
    QCOMPARE(ContainerTest::ReadAll(damaged), damagedBytes);
    QCOMPARE(FileDigest(path), before);

    // The next save still goes to the project that stayed open.
    Change(doc, QStringLiteral("Kept and changed"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    QCOMPARE(ContainerTest::ReadAll(damaged), damagedBytes);
    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(path));
    QCOMPARE(FirstAccountName(reader), QStringLiteral("Kept and changed"));
}

void tst_ProjectFiles::aCancelledPromptKeepsThePreviousProjectAndTheFile()
{
    QString protectedPath;
    {
        CTestDoc other(m_pEnv->settings);
        other.CreateWorkingDatabase();
        other.m_pProject->m_strPassword = CTovrinDoc::DigestOfTypedPassword(QStringLiteral("pw"));
        other.SaveProject(QString());
        QVERIFY(SettleSaves(other));
        protectedPath = other.GetProjectPath();
    }
    const QByteArray protectedBefore = FileDigest(protectedPath);

    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    Change(doc, QStringLiteral("Open before"));
    QVERIFY(SettleSaves(doc));
    const QString path = doc.GetProjectPath();
    QVERIFY(path != protectedPath);
    const QStringList entries = ProjectFolderEntries(*m_pEnv);

    m_pDialogs->typedPasswords << std::nullopt;
    QVERIFY(!doc.OpenProjectFile(protectedPath));
    QCOMPARE(m_pDialogs->passwordHints.size(), 1);
    QCOMPARE(doc.GetProjectPath(), path);
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Open before"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    QCOMPARE(FileDigest(protectedPath), protectedBefore);
    QCOMPARE(ProjectFolderEntries(*m_pEnv), entries);
}

// The last project is protected and the prompt is cancelled at start-up:
// one new project, the protected file untouched.
void tst_ProjectFiles::aCancelledPromptAtStartMakesExactlyOneNewProject()
{
    QString protectedPath;
    {
        CTestDoc other(m_pEnv->settings);
        other.CreateWorkingDatabase();
        other.m_pProject->m_strPassword = CTovrinDoc::DigestOfTypedPassword(QStringLiteral("pw"));
        other.SaveProject(QString());
        QVERIFY(SettleSaves(other));
        protectedPath = other.GetProjectPath();
    }
    // Leave the folder with the protected project alone.
    for (const QString& entry : ProjectFolderEntries(*m_pEnv))
        if (QDir(m_pEnv->projects).filePath(entry) != protectedPath)
            QFile::remove(QDir(m_pEnv->projects).filePath(entry));
    const QByteArray protectedBefore = FileDigest(protectedPath);
    SetRegistry("1002", protectedPath);

    {
        CTestDoc doc(m_pEnv->settings);
        m_pDialogs->typedPasswords << std::nullopt;
        QVERIFY(doc.OnNewDocument());
        QVERIFY(SettleSaves(doc));
        QCOMPARE(m_pDialogs->passwordHints.size(), 1);
        QVERIFY(doc.GetProjectPath() != protectedPath);
        QCOMPARE(ReadRegistry("1002"), doc.GetProjectPath());
        QCOMPARE(ProjectFolderEntries(*m_pEnv).size(), 2);
    }
    QCOMPARE(FileDigest(protectedPath), protectedBefore);
    QCOMPARE(ProjectFolderEntries(*m_pEnv).size(), 2);
}

void tst_ProjectFiles::anEmptyProjectsFolderIsRefusedWithAMessage()
{
    SetRegistry("1009", QString());
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    QVERIFY(doc.GetProjectPath().isEmpty());
    QVERIFY(!m_pEnv->messages.shown.isEmpty());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/") + doc.m_pProject->m_strName + QStringLiteral(".tovrin")));
    QVERIFY(ProjectFolderEntries(*m_pEnv).isEmpty());
}

void tst_ProjectFiles::saveAsProposesACleanName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("refused characters") << QStringLiteral("A:B*C?'D") << QStringLiteral("A B C D.tovrin");
    QTest::newRow("only refused characters") << QStringLiteral("'\"/\\|") << QStringLiteral("Untitled.tovrin");
    QTest::newRow("blanks trimmed") << QStringLiteral("  Home:") << QStringLiteral("Home.tovrin");
    QTest::newRow("plain") << QStringLiteral("Budget 2025") << QStringLiteral("Budget 2025.tovrin");
}

void tst_ProjectFiles::saveAsProposesACleanName()
{
    QFETCH(QString, name);
    QFETCH(QString, proposed);
    QCOMPARE(CTovrinDoc::ProposedFileName(name), proposed);

    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    doc.m_pProject->m_strName = name;
    const QString chosen = QDir(m_pEnv->projects).filePath(QStringLiteral("Chosen.tovrin"));
    m_pDialogs->saveAnswer = chosen;
    doc.SaveProjectAs();
    QCOMPARE(m_pDialogs->saveRequests.size(), 1);
    QCOMPARE(m_pDialogs->saveRequests[0].strProposedPath, QDir(m_pEnv->projects).filePath(proposed));
    QCOMPARE(m_pDialogs->saveRequests[0].strStartFolder, m_pEnv->projects);
    QCOMPARE(doc.GetProjectPath(), chosen);
    QCOMPARE(doc.m_pProject->m_strName, QStringLiteral("Chosen"));
    QVERIFY(SettleSaves(doc));
    QVERIFY(QFileInfo(chosen).isFile());
}

// Save As to a file that cannot be made: the document keeps its own name,
// path and title, its file is untouched, and the reason is told; nothing is
// left at the chosen place.
void tst_ProjectFiles::aSaveAsThatCannotMakeItsFileKeepsTheProject_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("a folder that does not exist") << QStringLiteral("missing/Chosen.tovrin");
    QTest::newRow("a folder that is a file") << QStringLiteral("blocker/Chosen.tovrin");
}

void tst_ProjectFiles::aSaveAsThatCannotMakeItsFileKeepsTheProject()
{
    QFETCH(QString, chosen);
    QVERIFY(WriteText(QDir(m_pEnv->projects).filePath(QStringLiteral("blocker"))));
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    const QString path = doc.GetProjectPath();
    const QString name = doc.m_pProject->m_strName;
    const QString title = doc.GetTitle();
    const QString pathName = doc.GetPathName();
    const QByteArray before = FileDigest(path);
    const QStringList entries = ProjectFolderEntries(*m_pEnv);
    m_pEnv->messages.shown.clear();

    const QString target = QDir(m_pEnv->projects).filePath(chosen);
    m_pDialogs->saveAnswer = target;
    doc.SaveProjectAs();
    QVERIFY(SettleSaves(doc));

    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY2(Shown(*m_pEnv, QFileInfo(target).absolutePath()), qPrintable(m_pEnv->messages.shown.value(0).text));
    QCOMPARE(doc.GetProjectPath(), path);
    QCOMPARE(doc.GetPathName(), pathName);
    QCOMPARE(doc.m_pProject->m_strName, name);
    QCOMPARE(doc.GetTitle(), title);
    QCOMPARE(FileDigest(path), before);
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(ProjectFolderEntries(*m_pEnv), entries);
    // Its saves still go to its own file.
    Change(doc, QStringLiteral("Still here"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    QVERIFY(FileDigest(path) != before);
}

// Open and Save As start in the projects folder until a project is chosen
// elsewhere, then in that folder; the documents folder stands in for a
// missing projects folder.
void tst_ProjectFiles::projectDialogsStartWhereAProjectWasLastChosen()
{
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    doc.OnFileOpen();
    QCOMPARE(m_pDialogs->openRequests.value(0).strStartFolder, m_pEnv->projects);

    const QString elsewhere = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    m_pDialogs->saveAnswer = QDir(elsewhere).filePath(QStringLiteral("Moved.tovrin"));
    doc.SaveProjectAs();
    QVERIFY(SettleSaves(doc));
    doc.OnFileOpen();
    QCOMPARE(m_pDialogs->openRequests.value(1).strStartFolder, elsewhere);
    doc.SaveProjectAs();
    QCOMPARE(m_pDialogs->saveRequests.value(1).strStartFolder, elsewhere);
    QCOMPARE(m_pDialogs->saveRequests.value(1).strProposedPath,
             QDir(elsewhere).filePath(QStringLiteral("Moved.tovrin")));

    SetRegistry("LastProjectFolder", QString());
    SetRegistry("1009", QString());
    const QString documents = MadeDocumentsFolder();
    doc.OnFileOpen();
    QCOMPARE(m_pDialogs->openRequests.value(2).strStartFolder, documents);
}

void tst_ProjectFiles::renameMovesTheFileAndRecordsIt()
{
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    const QString path = doc.GetProjectPath();
    const QByteArray before = FileDigest(path);
    m_pDialogs->pDoc = &doc;

    // A name of an existing file is refused and nothing moves.
    const QString other = QDir(m_pEnv->projects).filePath(QStringLiteral("Taken.tovrin"));
    QVERIFY(WriteText(other));
    m_pDialogs->renameTo = QStringLiteral("Taken");
    doc.OnRenameProject();
    QCOMPARE(doc.GetProjectPath(), path);
    QVERIFY(!m_pDialogs->renameError.isEmpty());
    QCOMPARE(ContainerTest::ReadAll(other), QByteArray("not a project"));

    m_pDialogs->renameTo = QStringLiteral("New: Name");
    doc.OnRenameProject();
    const QString renamed = QDir(m_pEnv->projects).filePath(QStringLiteral("New  Name.tovrin"));
    QCOMPARE(doc.GetProjectPath(), renamed);
    QCOMPARE(doc.m_pProject->m_strName, QStringLiteral("New  Name"));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(FileDigest(renamed), before);
    QCOMPARE(ReadRegistry("1002"), renamed);
}

void tst_ProjectFiles::openingAnEmptyFileMakesANewProjectThere()
{
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    const QString previous = doc.GetProjectPath();
    const QByteArray previousBytes = FileDigest(previous);
    const QString empty = QDir(m_pEnv->projects).filePath(QStringLiteral("Empty.tovrin"));
    QVERIFY(WriteText(empty, QByteArray()));
    m_pDialogs->openAnswer = empty;
    doc.OnFileOpen();
    QVERIFY(SettleSaves(doc));
    QCOMPARE(doc.GetProjectPath(), empty);
    QCOMPARE(doc.m_pProject->m_strName, QStringLiteral("Empty"));
    QCOMPARE(ReadRegistry("1002"), empty);
    QCOMPARE(ContainerTest::ReadAll(empty).left(6), QByteArray("[ZQ04]"));
    QCOMPARE(FileDigest(previous), previousBytes);
    QCOMPARE(m_pDialogs->openRequests.value(0).strStartFolder, m_pEnv->projects);
}

// File > New with the name of a project that is already there: the new
// project gets a free name instead of replacing that file.
void tst_ProjectFiles::aNewProjectNeverTakesTheFileOfAnotherOne()
{
    const QString taken = QDir(m_pEnv->projects).filePath(QStringLiteral("Plan A.tovrin"));
    QVERIFY(WriteText(taken, "another project"));
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    m_pDialogs->newProjectAnswer.nModalResult = IDOK;
    m_pDialogs->newProjectAnswer.strName = QStringLiteral("Plan: A");
    m_pDialogs->newProjectAnswer.start = CTime(2025, 1, 1, 0, 0, 0);
    m_pDialogs->newProjectAnswer.finish = CTime(2025, 12, 31, 23, 59, 59);
    doc.OnFileNew();
    QVERIFY(SettleSaves(doc));
    QCOMPARE(m_pDialogs->newProjectRequests.size(), 1);
    QCOMPARE(doc.GetProjectPath(), QDir(m_pEnv->projects).filePath(QStringLiteral("Plan  A.tovrin")));
    QCOMPARE(doc.m_pProject->m_start, CTime(2025, 1, 1, 0, 0, 0));

    m_pDialogs->newProjectAnswer.strName = QStringLiteral("Plan A");
    doc.OnFileNew();
    QVERIFY(SettleSaves(doc));
    QCOMPARE(doc.GetProjectPath(), QDir(m_pEnv->projects).filePath(QStringLiteral("Plan A 2.tovrin")));
    QCOMPARE(ContainerTest::ReadAll(taken), QByteArray("another project"));
    QCOMPARE(ReadRegistry("1002"), doc.GetProjectPath());
}


// A new project whose period does not hold today shows a day of its period,
// as after a change of the period (the first day of its first month), and
// so does the saved project when it is opened again: never a month the
// project lacks. Today is 15 November 2024.
void tst_ProjectFiles::aNewProjectShowsADayOfItsPeriod_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("finish");
    QTest::addColumn<QDate>("shown");
    QTest::newRow("after today") << QDate(2025, 3, 1) << QDate(2025, 12, 31) << QDate(2025, 3, 1);
    QTest::newRow("before today") << QDate(2023, 1, 1) << QDate(2023, 6, 30) << QDate(2023, 1, 1);
    QTest::newRow("holding today") << QDate(2024, 1, 1) << QDate(2025, 12, 31) << QDate(2024, 11, 15);
}

void tst_ProjectFiles::aNewProjectShowsADayOfItsPeriod()
{
    QFETCH(QDate, start);
    QFETCH(QDate, finish);
    QFETCH(QDate, shown);
    QString path;
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        QVERIFY(SettleSaves(doc));
        m_pDialogs->newProjectAnswer.nModalResult = IDOK;
        m_pDialogs->newProjectAnswer.strName = QStringLiteral("Elsewhen");
        m_pDialogs->newProjectAnswer.start = CTime(start.year(), start.month(), start.day(), 0, 0, 0);
        m_pDialogs->newProjectAnswer.finish = CTime(finish.year(), finish.month(), finish.day(), 23, 59, 59);
        doc.OnFileNew();
        QVERIFY(SettleSaves(doc));
        QCOMPARE(QDate(doc.m_nYear, doc.m_nMonth, doc.m_nDay), shown);
        QVERIFY(doc.GetCurrentDay());
        QVERIFY(doc.GetCurrentMonth());
        // The grid still marks today's date as today.
        QCOMPARE(QDate(doc.m_nTodayYear, doc.m_nTodayMonth, doc.m_nTodayDay), QDate(2024, 11, 15));
        path = doc.GetProjectPath();
        doc.OnCloseDocument();
    }
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.OpenProjectFile(path));
    const QDate reopened(doc.m_nYear, doc.m_nMonth, doc.m_nDay);
    QVERIFY2(reopened >= start && reopened <= finish, qPrintable(reopened.toString(Qt::ISODate)));
    QVERIFY(doc.GetCurrentDay());
}

// File > New with days picked in mid-month in the dialog's calendars (17 to
// 28 March): the project keeps whole months, so lines can be put on the
// days of March before the 17th and after the 28th. Saved, the project opens
// again with those lines on their days.
namespace {
class CNewTransactionAnswer : public CScriptedFiles
{
public:
    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest&) override { return answer; }
    CNewTransactionResult answer;
};
} // namespace

void tst_ProjectFiles::aNewProjectOfMidMonthDaysKeepsLinesOnItsMonthsOtherDays()
{
    CNewTransactionAnswer dialogs;
    CDialogFactory::Register(&dialogs);
    QString path;
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        QVERIFY(SettleSaves(doc));
        dialogs.newProjectAnswer.nModalResult = IDOK;
        dialogs.newProjectAnswer.strName = QStringLiteral("Mid March");
        dialogs.newProjectAnswer.start = CTime(2025, 3, 17, 0, 0, 0);
        dialogs.newProjectAnswer.finish = CTime(2025, 3, 28, 23, 59, 59);
        doc.OnFileNew();
        QVERIFY(SettleSaves(doc));
        QCOMPARE(doc.m_pProject->m_start, CTime(2025, 3, 17, 0, 0, 0));
        for (const int day : {1, 31}) {
            doc.SetCurrentMonth(3, 2025);
            doc.SetCurrentDay(day);
            dialogs.answer = CNewTransactionResult();
            dialogs.answer.nModalResult = IDOK;
            dialogs.answer.strName = QStringLiteral("On the %1st").arg(day);
            dialogs.answer.strAmount = QStringLiteral("12.50");
            dialogs.answer.nType = 1;
            dialogs.answer.strAccount = doc.m_accounts.front().m_strName;
            doc.OnNewTransaction();
            QVERIFY(SettleSaves(doc));
            QCOMPARE(doc.GetDay(2025, 3, day)->m_transactions.size(), size_t(1));
        }
        path = doc.GetProjectPath();
        doc.OnCloseDocument();
    }
    m_pEnv->messages.shown.clear();
    CTestDoc doc(m_pEnv->settings);
    QVERIFY2(doc.OpenProjectFile(path), qPrintable(m_pEnv->messages.shown.value(0).text));
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    for (const int day : {1, 31}) {
        const CDay* pDay = doc.GetDay(2025, 3, day);
        QVERIFY(pDay);
        QCOMPARE(pDay->m_transactions.size(), size_t(1));
        QCOMPARE(pDay->m_transactions.front().m_strName, QStringLiteral("On the %1st").arg(day));
    }
    CDialogFactory::Register(m_pDialogs.get());
}

// The zip part of the saved file as Info-ZIP extracts it, into a folder of
// its own: the database item, then the rate store item.
namespace {
QList<QByteArray> ExtractWithInfoZip(const QString& project, const QString& digest, const QString& folder,
                                     QString* pDatabasePath)
{
    const QByteArray file = ContainerTest::ReadAll(project);
    const qsizetype zipOffset = 14 + 2 * qsizetype(ContainerTest::Le32At(file, 10));
    const QString zipPath = QDir(folder).filePath(QStringLiteral("part.zip"));
    QDir().mkpath(folder);
    if (!ContainerTest::WriteFile(zipPath, file.mid(zipOffset)))
        return {};
    const QString out = QDir(folder).filePath(QStringLiteral("out"));
    QStringList args{QStringLiteral("-qq"), QStringLiteral("-o")};
    if (!digest.isEmpty())
        args << QStringLiteral("-P") << digest;
    args << zipPath << QStringLiteral("-d") << out;
    if (ContainerTest::Run(QStringLiteral("unzip"), args) != 0)
        return {};
    QByteArray listing;
    ContainerTest::Run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zipPath}, &listing);
    const QList<QByteArray> names = listing.trimmed().split('\n');
    QList<QByteArray> items;
    for (const QByteArray& name : names)
        items << ContainerTest::ReadAll(QDir(out).filePath(QString::fromUtf8(name)));
    if (pDatabasePath && !names.isEmpty())
        *pDatabasePath = QDir(out).filePath(QString::fromUtf8(names.first()));
    return items;
}
} // namespace

void tst_ProjectFiles::savedItemsReadWithOutsideTools_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("no password") << QString();
    QTest::newRow("password") << QStringLiteral("s3cret");
}

// Every save: Info-ZIP unpacks the zip part with the password digest, the
// database item is in rollback-journal mode (header bytes 18 and 19 are 1)
// and the sqlite3 shell reads it whole without a log beside it, and the rate
// store item is the store's image, also when only the database changed since
// the save before and when a rate changed.
void tst_ProjectFiles::savedItemsReadWithOutsideTools()
{
    QFETCH(QString, password);
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    const QString digest = password.isEmpty() ? QString() : CTovrinDoc::DigestOfTypedPassword(password);
    doc.m_pProject->m_strPassword = digest;

    const struct
    {
        const char* name;
        bool changeRate;
    } steps[] = {{"First name", true}, {"Database only", false}, {"Rate again", true}, {"Last", false}};
    int nStep = 0;
    for (const auto& step : steps) {
        doc.m_manager.GetDatabase().Execute("update accounts set name = ? where id = 1",
                                            SQLite3Params{QByteArray(step.name)});
        if (step.changeRate)
            doc.m_rateManager.SetRate(1.5f + float(nStep), 15, 11, 2024, 48);
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));

        const QString folder = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("infozip%1").arg(++nStep));
        QString databasePath;
        const QList<QByteArray> items = ExtractWithInfoZip(doc.GetProjectPath(), digest, folder, &databasePath);
        QCOMPARE(items.size(), 2);
        QVERIFY(items[0].size() > 100);
        QCOMPARE(int(uchar(items[0].at(18))), 1);
        QCOMPARE(int(uchar(items[0].at(19))), 1);
        QVERIFY(!QFileInfo::exists(databasePath + QStringLiteral("-wal")));
        QByteArray out;
        QCOMPARE(ContainerTest::Run(QStringLiteral("sqlite3"),
                                    {databasePath, QStringLiteral("pragma integrity_check; pragma journal_mode; "
                                                                  "select name from accounts where id = 1;")},
                                    &out),
                 0);
        QCOMPARE(out.trimmed().split('\n'), (QList<QByteArray>{"ok", "delete", step.name}));
        QCOMPARE(items[1], RateBytes(doc, m_pEnv->dir.path()));
    }
}

QTEST_GUILESS_MAIN(tst_ProjectFiles)
#include "tst_ProjectFiles.moc"
