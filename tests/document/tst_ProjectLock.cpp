// One project file open in two windows: a second open, in another running
// program, is told who has the file open and leaves it to the first, so that
// neither saves over the other's work, whatever name reaches the file; a
// lock left by a program that has ended is taken over. Saves through a link
// reach the file it names.

#include "ChildRun.h"
#include "FilesTestTools.h"

#include "core/BackgroundWork.h"
#include "core/EngineTexts.h"
#include "document/projectfile/CFileIdentity.h"
#include "document/projectfile/CProjectFile.h"
#include "document/projectfile/CProjectLock.h"
#include "model/CProject.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSysInfo>

#include <chrono>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace FilesTest;

namespace {

const char s_childMode[] = "CT_PROJECT_LOCK_CHILD";
// The user id the child runs as (empty: this test's own).
const char s_childUser[] = "CT_PROJECT_LOCK_CHILD_UID";
// The folder faults the child meets ("no locks,no lock file,read-only
// locks" as errno values; empty: none).
const char s_childFaults[] = "CT_PROJECT_LOCK_CHILD_FAULTS";
// A user id no account has, as a colleague's, and one for a colleague's
// group.
constexpr uid_t kColleague = 54321;
constexpr gid_t kColleagueGroup = 54322;
// The unprivileged user of the system.
constexpr uid_t kNobody = 65534;

// Runs the rest of the child as another user, as a program that user
// started would run.
bool BecomeUser(uid_t nUid)
{
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nUid, nUid, nUid) != 0 || ::setresuid(nUid, nUid, nUid) != 0)
        return false;
    // The sanitizers read this process's memory at the end, as before.
    ::prctl(PR_SET_DUMPABLE, 1);
    return true;
}

// What one try of the lock came to: "held|<user>|<machine>|<program>"
// (with "|opening" for a holder that has not opened the file yet),
// "unknown|<user>" (with "|unreadable" for a lock file this user may not
// read), "unguarded|<user>", "notpossible" with "|unguarded" when the file
// itself is not locked either, or "taken"; a lock that others share has
// "|shared" after it.
QString TryLine(CProjectLock& lock, CProjectLock::EResult result, const CLockHolder& holder)
{
    switch (result) {
    case CProjectLock::HeldByOther:
        return QStringLiteral("held|%1|%2|%3").arg(holder.strUser, holder.strHost, holder.strProgram) +
               (holder.bOpening ? QStringLiteral("|opening") : QString());
    case CProjectLock::HolderUnknown:
        return QStringLiteral("unknown|") + holder.strUser + (holder.bUnreadable ? QStringLiteral("|unreadable") : QString());
    case CProjectLock::Unguarded:
        return QStringLiteral("unguarded|") + holder.strUser;
    case CProjectLock::NotPossible:
        return lock.FileLocked() ? QStringLiteral("notpossible") : QStringLiteral("notpossible|unguarded");
    case CProjectLock::Taken:
        break;
    }
    return lock.FileLockShared() ? QStringLiteral("taken|shared") : QStringLiteral("taken");
}

// Another running program and the project file: "hold <path>" holds the
// file's lock as an open does (when no lock file can be made, the user is
// taken to have chosen to open it all the same), says so ("locked", or
// "notpossible" then, with "|shared" for a lock others share) and lives
// until it is killed; "try <path>" tries to take it once and says what
// came of it (TryLine), "takeover <path>" as after the user's Yes to
// open it all the same; "wait" only runs, as this program with no project.
// "keep <path>" takes the lock as an open does, says what came of it and,
// after a question, what the user's Yes to it came to, then holds the file
// until a line comes on its input, lets go of it and says "released".
// "claim <path>" claims the file as an open that has not ended, says
// "claimed", keeps the claim (the open ended) at the next line of input
// and says "kept", then holds the file until killed.
int RunChild(const QString& task)
{
    const QByteArray user = qgetenv(s_childUser);
    if (!user.isEmpty() && !BecomeUser(uid_t(user.toUInt())))
        return 3;
    if (const QList<QByteArray> faults = qgetenv(s_childFaults).split(','); faults.size() == 3)
        CProjectLock::SetFolderFaults(faults[0].toInt(), faults[1].toInt(), faults[2].toInt());
    const auto waitForEver = [] {
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    };
    if (task == QLatin1String("wait")) {
        std::printf("waiting\n");
        waitForEver();
    }
    const QString path = task.section(QLatin1Char(' '), 1);
    const auto waitForLine = [] {
        std::fflush(stdout);
        char line[64];
        return std::fgets(line, sizeof line, stdin) != nullptr;
    };
    if (task.startsWith(QLatin1String("claim "))) {
        CProjectFile file;
        if (!file.Claim(path).IsDone())
            return 2;
        std::printf("claimed\n");
        waitForLine();
        if (!file.KeepClaim(path))
            return 2;
        std::printf("kept\n");
        waitForEver();
    }
    CProjectLock lock;
    CLockHolder holder;
    if (task.startsWith(QLatin1String("keep "))) {
        CProjectLock::EResult result = lock.Take(path, &holder);
        std::printf("%s\n", TryLine(lock, result, holder).toUtf8().constData());
        if (result == CProjectLock::HolderUnknown || result == CProjectLock::Unguarded) {
            result = lock.Take(path, &holder, true);
            std::printf("%s\n", TryLine(lock, result, holder).toUtf8().constData());
        }
        if (result == CProjectLock::Taken || result == CProjectLock::NotPossible) {
            waitForLine();
            lock.Release();
            std::printf("released\n");
        }
        return 0;
    }
    CProjectLock::EResult result = lock.Take(path, &holder, task.startsWith(QLatin1String("takeover ")));
    if (!task.startsWith(QLatin1String("hold "))) {
        std::printf("%s\n", TryLine(lock, result, holder).toUtf8().constData());
        return 0;
    }
    // A lock file left in a folder without file locks: the user said Yes.
    if (result == CProjectLock::Unguarded)
        result = lock.Take(path, &holder, true);
    if (result != CProjectLock::Taken && result != CProjectLock::NotPossible)
        return 2;
    std::printf("%s%s\n", result == CProjectLock::Taken ? "locked" : "notpossible",
                lock.FileLockShared() ? "|shared" : "");
    waitForEver();
    return 0;
}

// The child's start, as the user (0: this test's own), in a folder with
// the faults ("no locks,no lock file,read-only locks"; empty: none).
void StartChild(QProcess& child, const QString& task, uid_t nUser = 0, const QString& faults = QString())
{
    QStringList more;
    if (nUser != 0)
        more << QStringLiteral("%1=%2").arg(QLatin1String(s_childUser)).arg(nUser);
    if (!faults.isEmpty())
        more << QStringLiteral("%1=%2").arg(QLatin1String(s_childFaults), faults);
    ChildRun::Start(child, s_childMode, task, more);
}

QString AskChild(const QString& task, uid_t nUser = 0, const QString& faults = QString())
{
    QProcess child;
    StartChild(child, task, nUser, faults);
    const QString line = ChildRun::ReadLine(child, 60000);
    child.waitForFinished(30000);
    return line;
}

// Whether the folder is this test's own: its temporary folder, or the
// folder around it that the test runner made for this run alone.
bool IsTestsOwn(const QString& folder)
{
    const QString temp = QFileInfo(QDir::tempPath()).canonicalFilePath();
    const QFileInfo around(QFileInfo(temp).absolutePath());
    return folder == temp || folder.startsWith(temp + QLatin1Char('/')) ||
           (folder == around.absoluteFilePath() && around.fileName().startsWith(QLatin1String("ct-test.")));
}

// Lets other users pass through the folders above the folder (this test's
// temporary folders are its user's alone), as a shared folder is reached.
// False when a folder that blocks them is not the test's own.
bool LetOthersReach(const QString& folder)
{
    for (QString path = QFileInfo(folder).canonicalFilePath(); path != QLatin1String("/") && !path.isEmpty();
         path = QFileInfo(path).absolutePath()) {
        struct stat st;
        const QByteArray name = QFile::encodeName(path);
        if (::stat(name.constData(), &st) != 0)
            return false;
        if (st.st_mode & S_IXOTH)
            continue;
        if (!IsTestsOwn(path) || ::chmod(name.constData(), (st.st_mode & 07777) | S_IXOTH) != 0)
            return false;
    }
    return true;
}

// A folder of the test's temporary folder that other users may reach, with
// the mode (such as 01777, a shared folder where each user may remove only
// their own files).
QString SharedFolder(const QString& parent, const QString& name, mode_t mode)
{
    const QString folder = QDir(parent).filePath(name);
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), mode) != 0 || !LetOthersReach(folder))
        return QString();
    return folder;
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

// The first of the parts that the first message shown leaves out, with
// that message; empty when it names them all.
QString MissingFromMessage(const CEnvironment& env, const QStringList& parts)
{
    for (const QString& part : parts)
        if (!Message(env).contains(part))
            return part + QStringLiteral(" | ") + Message(env);
    return QString();
}

// The rows of a test of the user's answer to a question.
void AddAnswers()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(IDNO);
    QTest::newRow("yes") << int(IDYES);
}

// A folder that lets this program make files but not replace one file (a
// shared folder like /tmp, the file another user's): a save over that file
// fails, a save of any other is made.
class CReplaceRefused : public CSaveFileOps
{
public:
    explicit CReplaceRefused(QString path) : m_strPath(std::move(path)) {}
    int Rename(const QString& from, const QString& to) override
    {
        return to == m_strPath ? EPERM : CSaveFileOps::Rename(from, to);
    }

private:
    const QString m_strPath;
};

// Another program moves its file over the project file, as a sync client
// puts a newer copy in place: "mv" run as a process of its own. True when
// it did.
bool MoveByAnotherProgram(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    char mv[] = "mv";
    char force[] = "-f";
    char* argv[] = {mv, force, const_cast<char*>(source.constData()), const_cast<char*>(target.constData()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "mv", nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The moments of a save at which another program puts its file in the
// project file's place: while the save is held for the window, while the
// worker writes, right after the save's own rename.
enum class EMoment
{
    WhileHeld,
    WhileWriting,
    AfterRename
};

// A save's file steps that let another program replace the project file
// once, at the moment; a save held for the window does not begin writing
// before the other program has done so.
class CReplacedAtAMoment : public CSaveFileOps
{
public:
    CReplacedAtAMoment(EMoment moment, QString other, QString project)
        : m_moment(moment), m_strOther(std::move(other)), m_strProject(std::move(project))
    {
    }
    int CreateNew(const QString& path, mode_t mode, int& fd) override
    {
        if (m_moment == EMoment::WhileHeld) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_bReplaced; });
        }
        return CSaveFileOps::CreateNew(path, mode, fd);
    }
    int Write(int fd, const char* data, qint64 size) override
    {
        if (m_moment == EMoment::WhileWriting)
            ReplaceOnce();
        return CSaveFileOps::Write(fd, data, size);
    }
    int Rename(const QString& from, const QString& to) override
    {
        const int nError = CSaveFileOps::Rename(from, to);
        if (m_moment == EMoment::AfterRename && nError == 0 && to == m_strProject)
            ReplaceOnce();
        return nError;
    }
    // Replaces the project file now (the first time only).
    void ReplaceOnce()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bReplaced)
            return;
        m_bMoved = MoveByAnotherProgram(m_strOther, m_strProject);
        m_bReplaced = true;
        m_changed.notify_all();
    }
    bool Moved()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bMoved;
    }

private:
    const EMoment m_moment;
    const QString m_strOther;
    const QString m_strProject;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bReplaced = false;
    bool m_bMoved = false;
};

} // namespace

class tst_ProjectLock : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetUp(m_pEnv, m_pDialogs, m_strBackups); }
    void cleanup()
    {
        CProjectLock::SetFolderFaults(0, 0);
        TearDown(m_pEnv, m_pDialogs);
    }

    void aFileAnotherProgramHasOpenIsLeftToIt();
    void aFileThisProgramHasOpenIsLockedForOthers();
    void aHeldFileChosenAfterAFailedSaveAsksAgain_data();
    void aHeldFileChosenAfterAFailedSaveAsksAgain();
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
    void aHolderInAFolderWithoutFileLocksIsJudgedByProgramAndBoot_data();
    void aHolderInAFolderWithoutFileLocksIsJudgedByProgramAndBoot();
    void aLockFileThatCannotBeMadeIsSaidAndTheFileIsLockedAllTheSame_data();
    void aLockFileThatCannotBeMadeIsSaidAndTheFileIsLockedAllTheSame();
    void anotherUsersStaleLockInASharedFolderKeepsASecondProgramOut();
    void theLockFollowsTheFileThatHoldsTheProject_data();
    void theLockFollowsTheFileThatHoldsTheProject();
    void aFileTheUserMayOnlyReadIsOpenInOneProgramAtATime();
    void aSaveKeepsTheFilesOwnerGroupModeAndAttributes_data();
    void aSaveKeepsTheFilesOwnerGroupModeAndAttributes();
    void attributesASaveCannotKeepAreSaid();
    void aLockFileAnotherUserCannotReadStaysWithItsHolder();
    void aFileHeldElsewhereNamesTheUserOfTheProgramThatHoldsIt_data();
    void aFileHeldElsewhereNamesTheUserOfTheProgramThatHoldsIt();
    void aFolderWithoutFileLocksAsksEveryFurtherProgram();
    void aFolderThatLocksOnlyForWritersSaysWhatTheLockCannotDo();
    void aDigestLetGoOfDuringTheStartsHoldEndsTheHold_data();
    void aDigestLetGoOfDuringTheStartsHoldEndsTheHold();
    void aFileReplacedBehindTheProgramsBackIsSaidBeforeItIsWrittenOver_data();
    void aFileReplacedBehindTheProgramsBackIsSaidBeforeItIsWrittenOver();
    void aFileReplacedWhileASaveWaitsOrRunsIsNeverWrittenOverUnseen_data();
    void aFileReplacedWhileASaveWaitsOrRunsIsNeverWrittenOverUnseen();
    void aProgramPastAQuestionLeavesEveryOtherMarkInAFolderWithoutLocks_data();
    void aProgramPastAQuestionLeavesEveryOtherMarkInAFolderWithoutLocks();
    void aFileStillBeingOpenedElsewhereIsSaidToBeBeingOpened();

private:
    // A project saved at Home.tovrin in the projects folder by the document,
    // which then has it open.
    QString SaveHome(CTestDoc& doc, const QString& account);
    // Home.tovrin saved with the first account "Saved" and closed again.
    QString SavedHome();
    // The document, given a project of its own (first account "Own"),
    // opens the file; the user gives the answer to any question. The
    // folder faults stand while it opens.
    bool OpenOverOwn(CTestDoc& doc, const QString& path, int answer, int noLockFileError = 0);
    // Another project, of the first account named so, saved at the path
    // (as another program writes one); false when it could not be.
    bool SaveAnotherProject(const QString& path, const QString& account);
    // The first account of the project file at the path, as a fresh
    // document reads it; empty when it does not open.
    QString FirstAccountOfFile(const QString& path);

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

bool tst_ProjectLock::SaveAnotherProject(const QString& path, const QString& account)
{
    CTestDoc other(m_pEnv->settings);
    other.CreateWorkingDatabase();
    Change(other, account);
    other.SaveProject(path);
    const bool saved = SettleSaves(other) && QFileInfo(path).isFile();
    other.m_bBackupDue = 0;
    return saved;
}

QString tst_ProjectLock::FirstAccountOfFile(const QString& path)
{
    m_pEnv->messages.answer = IDOK;
    CTestDoc reader(m_pEnv->settings);
    const QString account = reader.OpenProjectFile(path) ? FirstAccountName(reader) : QString();
    reader.m_bBackupDue = 0;
    return account;
}

bool tst_ProjectLock::OpenOverOwn(CTestDoc& doc, const QString& path, int answer, int noLockFileError)
{
    doc.CreateWorkingDatabase();
    SettleSaves(doc);
    doc.m_bBackupDue = 0;
    Change(doc, QStringLiteral("Own"));
    m_pEnv->messages.shown.clear();
    m_pEnv->messages.answer = answer;
    if (noLockFileError != 0)
        CProjectLock::SetFolderFaults(0, noLockFileError);
    const bool opened = doc.OpenProjectFile(path);
    if (noLockFileError != 0)
        CProjectLock::SetFolderFaults(0, 0);
    m_pEnv->messages.answer = IDOK;
    return opened;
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
    const QString missing = MissingFromMessage(
        *m_pEnv, {path, QSysInfo::machineHostName(), QCoreApplication::applicationName(), UserName()});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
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

// A save that failed asks for another file; a file another program has
// open, chosen there, is left to it and the question comes again, so the
// work still finds a file (at close too, where no later save would ask),
// and the project keeps its own path until a file is written.
void tst_ProjectLock::aHeldFileChosenAfterAFailedSaveAsksAgain_data()
{
    QTest::addColumn<bool>("direct");
    QTest::newRow("the save after a change") << false;
    QTest::newRow("the save at close") << true;
}

void tst_ProjectLock::aHeldFileChosenAfterAFailedSaveAsksAgain()
{
    QFETCH(bool, direct);
    const QString held = SavedHome();
    QVERIFY(!held.isEmpty());
    const QByteArray heldBefore = FileDigest(held);
    QProcess child;
    StartChild(child, QStringLiteral("hold ") + held);
    QCOMPARE(ChildRun::ReadLine(child, 60000), QStringLiteral("locked"));
    const auto endChild = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished(30000);
    });

    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    const QString own = QDir(m_pEnv->projects).filePath(QStringLiteral("Own.tovrin"));
    doc.SaveProject(own);
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
    doc.SetSaveFileOps(std::make_shared<CReplaceRefused>(CProjectLock::ResolvedPath(own)));
    Change(doc, QStringLiteral("Own"));
    const QString rescue = QDir(m_pEnv->projects).filePath(QStringLiteral("Rescue.tovrin"));
    m_pDialogs->saveRequests.clear();
    m_pDialogs->saveAnswer = held;
    m_pDialogs->laterSaveAnswers = {rescue};
    m_pEnv->messages.shown.clear();

    if (direct) {
        QVERIFY(doc.SaveNow());
    } else {
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        QVERIFY(SettleSaves(doc));
    }
    QCOMPARE(m_pDialogs->saveRequests.size(), 2);
    QCOMPARE(FileDigest(held), heldBefore);
    QCOMPARE(doc.GetProjectPath(), rescue);
    // The failure, then the holder of the file chosen.
    QCOMPARE(m_pEnv->messages.shown.size(), 2);
    QVERIFY(m_pEnv->messages.shown.at(1).text.contains(held));

    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(rescue));
    QCOMPARE(FirstAccountName(reader), QStringLiteral("Own"));
    QVERIFY(SettleSaves(reader));
    reader.m_bBackupDue = 0;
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
    AddAnswers();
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
    const bool opened = OpenOverOwn(doc, path, answer);
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    const QString missing =
        MissingFromMessage(*m_pEnv, {path, QStringLiteral("laptop-in-the-hall"), QStringLiteral("Corvane Tovrin"),
                                     QStringLiteral("54321"), QStringLiteral("2026-03-17 09:41")});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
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

// In a folder without file locks (a network share) the lock file alone
// tells who holds the project. A process id it names means something only
// on the machine and boot that wrote it: the first process of a container
// shows on the machine as the machine's own first process, and an id from
// before a reboot may be any program's now. Only a running process of this
// very program keeps the file closed; one that cannot be shown to be it is
// named and left to the user; one that has ended needs no question.
void tst_ProjectLock::aHolderInAFolderWithoutFileLocksIsJudgedByProgramAndBoot_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("sameBoot");
    QTest::addColumn<QString>("expected");
    QTest::newRow("killed in a container (id 1)") << QStringLiteral("first") << true << QStringLiteral("asked");
    QTest::newRow("before a reboot, id now another program's")
        << QStringLiteral("other") << false << QStringLiteral("asked");
    QTest::newRow("before a reboot, id now this program's")
        << QStringLiteral("this") << false << QStringLiteral("asked");
    QTest::newRow("this boot, id of another program") << QStringLiteral("other") << true << QStringLiteral("asked");
    QTest::newRow("this boot, this program runs") << QStringLiteral("this") << true << QStringLiteral("refused");
    QTest::newRow("this boot, the holder has ended") << QStringLiteral("ended") << true << QStringLiteral("opened");
}

void tst_ProjectLock::aHolderInAFolderWithoutFileLocksIsJudgedByProgramAndBoot()
{
    QFETCH(QString, holder);
    QFETCH(bool, sameBoot);
    QFETCH(QString, expected);
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    // Another running instance of this program, with no project.
    QProcess running;
    qint64 pid = 1;
    if (holder == QLatin1String("this")) {
        StartChild(running, QStringLiteral("wait"));
        QCOMPARE(ChildRun::ReadLine(running, 60000), QStringLiteral("waiting"));
        pid = running.processId();
    } else if (holder == QLatin1String("other")) {
        pid = qint64(::getppid());
    } else if (holder == QLatin1String("ended")) {
        pid = EndedPid();
    }
    QVERIFY(pid == 1 || ::kill(pid_t(pid), 0) == 0 || holder == QLatin1String("ended"));
    const QByteArray boot = sameBoot ? QSysInfo::bootUniqueId() : QByteArray("0b5e4c7e-1a2b-4c3d-8e9f-a0b1c2d3e4f5");
    QVERIFY(!sameBoot || !boot.isEmpty());
    QVERIFY(ContainerTest::WriteFile(CProjectLock::LockPathFor(path),
                                     QByteArray::number(pid) + "\n" + QCoreApplication::applicationName().toUtf8() +
                                         "\n" + QSysInfo::machineHostName().toUtf8() + "\n" + boot + "\n"));
    CProjectLock::SetFolderFaults(ENOLCK, 0);

    CTestDoc doc(m_pEnv->settings);
    const bool opened = OpenOverOwn(doc, path, IDYES);
    if (expected == QLatin1String("opened")) {
        QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(Message(*m_pEnv)));
    } else {
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        const QString missing =
            MissingFromMessage(*m_pEnv, {path, QSysInfo::machineHostName(), QCoreApplication::applicationName()});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QCOMPARE(m_pEnv->messages.shown.front().buttons,
                 int(expected == QLatin1String("asked") ? CMessageBox::ButtonsYesNo : CMessageBox::ButtonsOk));
    }
    QCOMPARE(opened, expected != QLatin1String("refused"));
    QCOMPARE(FirstAccountName(doc), opened ? QStringLiteral("Saved") : QStringLiteral("Own"));
    if (running.state() != QProcess::NotRunning) {
        running.kill();
        running.waitForFinished(30000);
    }
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
}

// No lock file can be made beside the project (another user's stale one
// that this user may not remove, read-only media): the open says so and
// leaves it to the user, and the project file itself is locked all the
// same, so a second program that meets that lock is kept out.
void tst_ProjectLock::aLockFileThatCannotBeMadeIsSaidAndTheFileIsLockedAllTheSame_data()
{
    AddAnswers();
}

void tst_ProjectLock::aLockFileThatCannotBeMadeIsSaidAndTheFileIsLockedAllTheSame()
{
    QFETCH(int, answer);
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    const QString lockPath = CProjectLock::LockPathFor(path);
    QVERIFY(ContainerTest::WriteFile(lockPath, QByteArray::number(EndedPid()) + "\nCorvane Tovrin\n" +
                                                   QSysInfo::machineHostName().toUtf8() + "\n"));
    QCOMPARE(::chown(QFile::encodeName(lockPath).constData(), kColleague, kColleague), 0);

    CTestDoc doc(m_pEnv->settings);
    const bool opened = OpenOverOwn(doc, path, answer, EPERM);
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    const QString missing = MissingFromMessage(*m_pEnv, {path, lockPath, qt_error_string(EPERM)});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(m_pEnv->messages.shown.front().buttons, int(CMessageBox::ButtonsYesNo));
    QCOMPARE(opened, answer == IDYES);
    QCOMPARE(FirstAccountName(doc), opened ? QStringLiteral("Saved") : QStringLiteral("Own"));
    // The stale lock file is as it was; a second program is kept out by the
    // file's own lock while this one has it open.
    QCOMPARE(QFileInfo(lockPath).ownerId(), uint(kColleague));
    QCOMPARE(AskChild(QStringLiteral("try ") + path).startsWith(QLatin1String("held|")), opened);
    // Later saves do not ask again.
    m_pEnv->messages.shown.clear();
    Change(doc, QStringLiteral("Changed"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(Message(*m_pEnv)));
    doc.m_bBackupDue = 0;
}

// A shared folder where each user may remove only their own files (mode
// 1777) holds a colleague's lock file of a program that has ended. Two
// programs of another user open the project there: the second is kept out,
// though neither can make a lock file.
void tst_ProjectLock::anotherUsersStaleLockInASharedFolderKeepsASecondProgramOut()
{
    if (::geteuid() != 0)
        QSKIP("needs to start programs as other users");
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    const QString shared = SharedFolder(m_pEnv->dir.path(), QStringLiteral("shared"), 01777);
    QVERIFY2(!shared.isEmpty(), "the shared folder cannot be reached by other users");
    const QString project = QDir(shared).filePath(QStringLiteral("Home.tovrin"));
    QVERIFY(QFile::copy(path, project));
    QCOMPARE(::chown(QFile::encodeName(project).constData(), kNobody, kNobody), 0);
    const QString lockPath = CProjectLock::LockPathFor(project);
    QVERIFY(ContainerTest::WriteFile(lockPath, QByteArray::number(EndedPid()) + "\nCorvane Tovrin\n" +
                                                   QSysInfo::machineHostName().toUtf8() + "\n"));
    QCOMPARE(::chown(QFile::encodeName(lockPath).constData(), kColleague, kColleague), 0);

    QProcess first;
    StartChild(first, QStringLiteral("hold ") + project, kNobody);
    QCOMPARE(ChildRun::ReadLine(first, 60000), QStringLiteral("notpossible"));
    QVERIFY(AskChild(QStringLiteral("try ") + project, kNobody).startsWith(QLatin1String("held|")));
    first.kill();
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(QFileInfo(lockPath).ownerId(), uint(kColleague));
}

// The lock of the project file itself stays on the file that holds the
// project: after the save that made it (the first of a new project, or any
// later one, whose rename puts a new file in place) and after a rename, a
// second program that reaches the project under another name (a hard link)
// is kept out.
void tst_ProjectLock::theLockFollowsTheFileThatHoldsTheProject_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("the first save of a new project") << QStringLiteral("first save");
    QTest::newRow("a save of an opened project") << QStringLiteral("save");
    QTest::newRow("a rename") << QStringLiteral("rename");
}

void tst_ProjectLock::theLockFollowsTheFileThatHoldsTheProject()
{
    QFETCH(QString, step);
    const QString other = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("Other name.tovrin"));
    CTestDoc doc(m_pEnv->settings);
    QString path;
    if (step == QLatin1String("first save")) {
        path = SaveHome(doc, QStringLiteral("Saved"));
        QVERIFY(!path.isEmpty());
        QVERIFY(MakeLink(true, QFile::encodeName(path), other));
    } else {
        path = SavedHome();
        QVERIFY(!path.isEmpty());
        QVERIFY(doc.OpenProjectFile(path));
        if (step == QLatin1String("save")) {
            Change(doc, QStringLiteral("Changed"));
            doc.SaveProject(QString());
            QVERIFY(SettleSaves(doc));
            QVERIFY(MakeLink(true, QFile::encodeName(path), other));
        } else {
            QVERIFY(MakeLink(true, QFile::encodeName(path), other));
            m_pDialogs->pDoc = &doc;
            m_pDialogs->renameTo = QStringLiteral("Moved");
            doc.OnRenameProject();
            path = QDir(m_pEnv->projects).filePath(QStringLiteral("Moved.tovrin"));
            QCOMPARE(doc.GetProjectPath(), path);
        }
    }
    QVERIFY(QFileInfo(other).isFile());
    QVERIFY(AskChild(QStringLiteral("try ") + other).startsWith(QLatin1String("held|")));
    QVERIFY(AskChild(QStringLiteral("try ") + path).startsWith(QLatin1String("held|")));
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
}

// A project another user's programs may read but not write, in a folder
// where they may make files, reached by one program under its name and by
// a second one through a hard link: the second is kept out, though
// neither can lock the file for writing.
void tst_ProjectLock::aFileTheUserMayOnlyReadIsOpenInOneProgramAtATime()
{
    if (::geteuid() != 0)
        QSKIP("needs to start programs as other users");
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    const QString shared = SharedFolder(m_pEnv->dir.path(), QStringLiteral("shared"), 0777);
    QVERIFY2(!shared.isEmpty(), "the shared folder cannot be reached by other users");
    const QString project = QDir(shared).filePath(QStringLiteral("Home.tovrin"));
    const QString other = QDir(shared).filePath(QStringLiteral("Other name.tovrin"));
    QVERIFY(QFile::copy(path, project));
    QCOMPARE(::chmod(QFile::encodeName(project).constData(), 0644), 0);
    QVERIFY(MakeLink(true, QFile::encodeName(project), other));

    QProcess first;
    StartChild(first, QStringLiteral("hold ") + project, kNobody);
    QCOMPARE(ChildRun::ReadLine(first, 60000), QStringLiteral("locked"));
    QVERIFY(AskChild(QStringLiteral("try ") + other, kNobody).startsWith(QLatin1String("held|")));
    first.kill();
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(AskChild(QStringLiteral("try ") + other, kNobody), QStringLiteral("taken"));
}

namespace {

// File operations that may not give a file to another user, as for anyone
// but an administrator.
class COwnerRefused : public CSaveFileOps
{
public:
    int SetOwner(int nFd, uid_t nUid, gid_t nGid) override
    {
        return nUid != uid_t(-1) ? EPERM : CSaveFileOps::SetOwner(nFd, nUid, nGid);
    }
};

QByteArray Attribute(const QString& path, const char* name)
{
    char value[256];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return size < 0 ? QByteArray() : QByteArray(value, int(size));
}

QString GroupOf(gid_t gid)
{
    const group* pEntry = ::getgrgid(gid);
    return pEntry ? QString::fromLocal8Bit(pEntry->gr_name) : QString::number(gid);
}

} // namespace

// A save keeps what the project file had: a colleague's file in a shared
// folder stays theirs and open to their group, the file a symbolic link
// names keeps its owner, a read-only file stays read-only, and extended
// attributes stay. Where the system does not let the file go back to its
// owner, the group is kept and the user is told whose the file is now.
void tst_ProjectLock::aSaveKeepsTheFilesOwnerGroupModeAndAttributes_data()
{
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<bool>("ownerRefused");
    QTest::newRow("a colleague's file in a shared folder")
        << uint(kColleague) << uint(kColleagueGroup) << 0660 << false << false;
    QTest::newRow("a colleague's file through a symbolic link")
        << uint(kColleague) << uint(kColleagueGroup) << 0640 << true << false;
    QTest::newRow("a read-only file") << uint(::geteuid()) << uint(::getegid()) << 0444 << false << false;
    QTest::newRow("a colleague's file the saver may not give back")
        << uint(kColleague) << uint(kColleagueGroup) << 0660 << false << true;
}

void tst_ProjectLock::aSaveKeepsTheFilesOwnerGroupModeAndAttributes()
{
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(int, mode);
    QFETCH(bool, throughLink);
    QFETCH(bool, ownerRefused);
    if (::geteuid() != 0 && owner != ::geteuid())
        QSKIP("needs to give files to other users");
    const QString real = SavedHome();
    QVERIFY(!real.isEmpty());
    const QByteArray name = QFile::encodeName(real);
    QCOMPARE(::chown(name.constData(), owner, group), 0);
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
    const QByteArray tag("budget 2026");
    QCOMPARE(::setxattr(name.constData(), "user.tag", tag.constData(), size_t(tag.size()), 0), 0);
    const QString opened = throughLink ? QDir(m_pEnv->dir.path()).filePath(QStringLiteral("Home link.tovrin")) : real;
    if (throughLink)
        QVERIFY(MakeLink(false, name, opened));
    {
        CTestDoc doc(m_pEnv->settings);
        if (ownerRefused)
            doc.SetSaveFileOps(std::make_shared<COwnerRefused>());
        QVERIFY(doc.OpenProjectFile(opened));
        m_pEnv->messages.shown.clear();
        Change(doc, QStringLiteral("Changed"));
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        if (ownerRefused) {
            QCOMPARE(m_pEnv->messages.shown.size(), 1);
            const QString missing = MissingFromMessage(
                *m_pEnv, {opened, QString::number(kColleague), GroupOf(kColleagueGroup), UserName()});
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
        } else {
            QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(Message(*m_pEnv)));
        }
        doc.m_bBackupDue = 0;
    }
    const QFileInfo saved(real);
    QVERIFY(saved.isFile() && !saved.isSymLink());
    QCOMPARE(QFileInfo(opened).isSymLink(), throughLink);
    QCOMPARE(saved.ownerId(), ownerRefused ? uint(::geteuid()) : owner);
    QCOMPARE(saved.groupId(), group);
    struct stat st;
    QCOMPARE(::stat(name.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(Attribute(real, "user.tag"), tag);
    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(real));
    QCOMPARE(FirstAccountName(reader), QStringLiteral("Changed"));
    reader.m_bBackupDue = 0;
}

namespace {

// File operations on a disk that fills while the attributes are copied.
class CAttributesDiskFull : public CSaveFileOps
{
public:
    int SetAttribute(int, const QByteArray&, const QByteArray&) override { return ENOSPC; }
};

QString NameOfUser(uid_t uid)
{
    const passwd* pEntry = ::getpwuid(uid);
    return pEntry ? QString::fromLocal8Bit(pEntry->pw_name) : QString::number(uid);
}

// A project in a folder other users reach (with the mode), its file of the
// mode, and a colleague's lock file beside it, left by a program that has
// ended when staleLock. Empty when it cannot be made.
QString SharedProject(const QString& saved, const QString& parent, mode_t folderMode, mode_t fileMode,
                      bool staleLock)
{
    const QString shared = SharedFolder(parent, QStringLiteral("shared"), folderMode);
    if (shared.isEmpty())
        return QString();
    const QString project = QDir(shared).filePath(QStringLiteral("Home.tovrin"));
    if (!QFile::copy(saved, project) || ::chmod(QFile::encodeName(project).constData(), fileMode) != 0)
        return QString();
    if (staleLock) {
        const QString lockPath = CProjectLock::LockPathFor(project);
        if (!ContainerTest::WriteFile(lockPath, QByteArray::number(EndedPid()) + "\nCorvane Tovrin\n" +
                                                    QSysInfo::machineHostName().toUtf8() + "\n") ||
            ::chown(QFile::encodeName(lockPath).constData(), kColleague, kColleague) != 0)
            return QString();
    }
    return project;
}

} // namespace

// The disk fills while the extended attributes are copied onto the new
// file: the save is made, and the user is told which attributes the file
// lacks now and why.
void tst_ProjectLock::attributesASaveCannotKeepAreSaid()
{
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    const QByteArray name = QFile::encodeName(path);
    const QByteArray value(1500, 'v');
    for (const char* attribute : {"user.first", "user.second"})
        QCOMPARE(::setxattr(name.constData(), attribute, value.constData(), size_t(value.size()), 0), 0);
    {
        CTestDoc doc(m_pEnv->settings);
        doc.SetSaveFileOps(std::make_shared<CAttributesDiskFull>());
        QVERIFY(doc.OpenProjectFile(path));
        m_pEnv->messages.shown.clear();
        Change(doc, QStringLiteral("Changed"));
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        const QString missing = MissingFromMessage(
            *m_pEnv, {path, QStringLiteral("user.first"), QStringLiteral("user.second"), qt_error_string(ENOSPC)});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        doc.m_bBackupDue = 0;
    }
    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(path));
    QCOMPARE(FirstAccountName(reader), QStringLiteral("Changed"));
    reader.m_bBackupDue = 0;
}

// A program of another user holds the project; its lock file is its
// user's alone (a umask of 077). A colleague's program, told it cannot
// read the lock file and answering Yes, is refused by the file's own lock
// and leaves the lock file as it was: the holder stays marked. Once the
// holder has ended, the unreadable lock file is said as such, its owner
// named.
void tst_ProjectLock::aLockFileAnotherUserCannotReadStaysWithItsHolder()
{
    if (::geteuid() != 0)
        QSKIP("needs to start programs as other users");
    const QString saved = SavedHome();
    QVERIFY(!saved.isEmpty());
    const QString project = SharedProject(saved, m_pEnv->dir.path(), 0777, 0666, false);
    QVERIFY(!project.isEmpty());
    const QString lockPath = CProjectLock::LockPathFor(project);
    QProcess holder;
    StartChild(holder, QStringLiteral("hold ") + project, kNobody);
    QCOMPARE(ChildRun::ReadLine(holder, 60000), QStringLiteral("locked"));
    QCOMPARE(::chmod(QFile::encodeName(lockPath).constData(), 0600), 0);
    const QString held = QStringLiteral("held|%1|%2|%3")
                             .arg(NameOfUser(kNobody), QSysInfo::machineHostName(),
                                  QCoreApplication::applicationName());

    QCOMPARE(AskChild(QStringLiteral("takeover ") + project, kColleague), held);
    QVERIFY(QFileInfo::exists(lockPath));
    QCOMPARE(QFileInfo(lockPath).ownerId(), uint(kNobody));
    QCOMPARE(AskChild(QStringLiteral("try ") + project, kColleague), held);

    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(AskChild(QStringLiteral("try ") + project, kColleague),
             QStringLiteral("unknown|%1|unreadable").arg(NameOfUser(kNobody)));
    QCOMPARE(QFileInfo(lockPath).ownerId(), uint(kNobody));
}

// Another user's program holds the project file (which this test's user
// owns), where its lock file does not tell: reached by another name (a
// hard link), or in a shared folder where a colleague's stale lock file
// kept it from making its own. The refusal names the holder's user, not
// the file's owner, and the colleague's lock file stays.
void tst_ProjectLock::aFileHeldElsewhereNamesTheUserOfTheProgramThatHoldsIt_data()
{
    QTest::addColumn<bool>("sticky");
    QTest::newRow("reached by a hard link") << false;
    QTest::newRow("a colleague's stale lock file in a sticky folder") << true;
}

void tst_ProjectLock::aFileHeldElsewhereNamesTheUserOfTheProgramThatHoldsIt()
{
    QFETCH(bool, sticky);
    if (::geteuid() != 0)
        QSKIP("needs to start programs as other users");
    const QString saved = SavedHome();
    QVERIFY(!saved.isEmpty());
    const QString project = SharedProject(saved, m_pEnv->dir.path(), sticky ? 01777 : 0777, 0666, sticky);
    QVERIFY(!project.isEmpty());
    QCOMPARE(QFileInfo(project).ownerId(), uint(::geteuid()));
    const QString other = QDir(QFileInfo(project).absolutePath()).filePath(QStringLiteral("Other name.tovrin"));
    QVERIFY(MakeLink(true, QFile::encodeName(project), other));
    QProcess holder;
    StartChild(holder, QStringLiteral("hold ") + project, kNobody);
    QCOMPARE(ChildRun::ReadLine(holder, 60000), sticky ? QStringLiteral("notpossible") : QStringLiteral("locked"));

    CTestDoc doc(m_pEnv->settings);
    const QString opened = sticky ? project : other;
    QVERIFY(!OpenOverOwn(doc, opened, IDYES));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    const QString missing =
        MissingFromMessage(*m_pEnv, {opened, QStringLiteral("(user %1)").arg(NameOfUser(kNobody))});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Own"));
    if (sticky)
        QCOMPARE(QFileInfo(CProjectLock::LockPathFor(project)).ownerId(), uint(kColleague));
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
}

// A sticky shared folder on a share without file locks holds a colleague's
// lock file of a program that has ended, which no other user may remove. A
// program that opens the project past the question about it leaves that
// file as it is and marks the project as its own beside it, so every
// further program meets that mark: another user's is asked (whether that
// program runs cannot be told), while one of the same user, or of the
// administrator, who can see that it runs, is refused.
void tst_ProjectLock::aFolderWithoutFileLocksAsksEveryFurtherProgram()
{
    if (::geteuid() != 0)
        QSKIP("needs to start programs as other users");
    const QString saved = SavedHome();
    QVERIFY(!saved.isEmpty());
    const QString project = SharedProject(saved, m_pEnv->dir.path(), 01777, 0666, true);
    QVERIFY(!project.isEmpty());
    const QString lockPath = CProjectLock::LockPathFor(project);
    const QString noLocks = QStringLiteral("%1,0,0").arg(ENOLCK);
    QProcess first;
    StartChild(first, QStringLiteral("hold ") + project, kNobody, noLocks);
    QCOMPARE(ChildRun::ReadLine(first, 60000), QStringLiteral("locked"));
    QCOMPARE(QFileInfo(lockPath).ownerId(), uint(kColleague));
    QCOMPARE(AskChild(QStringLiteral("try ") + project, kColleague, noLocks),
             QStringLiteral("unknown|") + NameOfUser(kNobody));
    QVERIFY(AskChild(QStringLiteral("try ") + project, kNobody, noLocks)
                .startsWith(QStringLiteral("held|") + NameOfUser(kNobody)));

    CProjectLock::SetFolderFaults(ENOLCK, 0);
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(!OpenOverOwn(doc, project, IDYES));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QCOMPARE(m_pEnv->messages.shown.front().buttons, int(CMessageBox::ButtonsOk));
    const QString missing =
        MissingFromMessage(*m_pEnv, {project, QStringLiteral("(user %1)").arg(NameOfUser(kNobody))});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Own"));
    QCOMPARE(QFileInfo(lockPath).ownerId(), uint(kColleague));
    first.kill();
    QVERIFY(first.waitForFinished(30000));
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
}

// A share that locks a file against other programs only for those who may
// write it: a user who may only read the project gets a lock that a second
// such program shares, which the lock says (and the open then tells); the
// lock file still keeps out a program that comes by the same name.
void tst_ProjectLock::aFolderThatLocksOnlyForWritersSaysWhatTheLockCannotDo()
{
    if (::geteuid() != 0)
        QSKIP("needs to start programs as other users");
    const QString saved = SavedHome();
    QVERIFY(!saved.isEmpty());
    const QString project = SharedProject(saved, m_pEnv->dir.path(), 0777, 0644, false);
    QVERIFY(!project.isEmpty());
    const QString readOnlyLocks = QStringLiteral("0,0,%1").arg(EBADF);
    QProcess first;
    StartChild(first, QStringLiteral("hold ") + project, kNobody, readOnlyLocks);
    QCOMPARE(ChildRun::ReadLine(first, 60000), QStringLiteral("locked|shared"));
    QVERIFY(AskChild(QStringLiteral("try ") + project, kNobody, readOnlyLocks).startsWith(QLatin1String("held|")));
    first.kill();
    QVERIFY(first.waitForFinished(30000));
    // Where the user may write the file, the lock is whole.
    QCOMPARE(AskChild(QStringLiteral("try ") + project, 0, readOnlyLocks), QStringLiteral("taken"));
}

// Another program puts another project file in the place of the one open
// here (a sync client, a program in a folder without file locks): the
// next save says so before it writes over it. No keeps that file and
// offers to save this project elsewhere; Yes writes over it. A file whose
// time alone changed holds the same bytes and is saved without a word, and
// the program's own saves never count as another's.
void tst_ProjectLock::aDigestLetGoOfDuringTheStartsHoldEndsTheHold_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the identity ends") << QStringLiteral("end");
    QTest::newRow("another identity takes its place") << QStringLiteral("replace");
    QTest::newRow("a touched file compared by its digest") << QStringLiteral("compare");
}

// The digest of an opened file is read on a thread that waits for the
// start's first paint; whatever waits for it on the window's thread before
// that paint (a failed open, a close, a save's check) ends the wait instead
// of sitting out its limit.
void tst_ProjectLock::aDigestLetGoOfDuringTheStartsHoldEndsTheHold()
{
    QFETCH(QString, how);
    const QString path = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("Held.tovrin"));
    QVERIFY(ContainerTest::WriteFile(path, QByteArray(4096, 'x')));
    BackgroundWork::HoldUntilShown();
    auto release = qScopeGuard([] { BackgroundWork::Release(); });
    {
        CFileIdentity identity = CFileIdentity::Of(path, true);
        QVERIFY(BackgroundWork::Held());
        if (how == QLatin1String("replace")) {
            identity = CFileIdentity();
        } else if (how == QLatin1String("compare")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
            file.close();
            QVERIFY(!identity.ReplacedAt(path));
        }
        if (how != QLatin1String("end"))
            QVERIFY(!BackgroundWork::Held());
    }
    QVERIFY(!BackgroundWork::Held());
}

void tst_ProjectLock::aFileReplacedBehindTheProgramsBackIsSaidBeforeItIsWrittenOver_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("another project put in its place, kept") << true << int(IDNO) << false;
    QTest::newRow("another project put in its place, kept, this one saved elsewhere") << true << int(IDNO) << true;
    QTest::newRow("another project put in its place, written over") << true << int(IDYES) << false;
    QTest::newRow("the same bytes with a new time") << false << int(IDYES) << false;
}

void tst_ProjectLock::aFileReplacedBehindTheProgramsBackIsSaidBeforeItIsWrittenOver()
{
    QFETCH(bool, replaced);
    QFETCH(int, answer);
    QFETCH(bool, elsewhere);
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    const QString otherPath = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("Other.tovrin"));
    QVERIFY(SaveAnotherProject(otherPath, QStringLiteral("Other")));
    const QString elsewherePath = QDir(m_pEnv->projects).filePath(QStringLiteral("Elsewhere.tovrin"));
    QByteArray left;
    {
        CTestDoc doc(m_pEnv->settings);
        QVERIFY(doc.OpenProjectFile(path));
        // Saves of its own, one after the other, say nothing.
        m_pEnv->messages.shown.clear();
        for (const QString& account : {QStringLiteral("First"), QStringLiteral("Second")}) {
            Change(doc, account);
            doc.SaveProject(QString());
            QVERIFY(SettleSaves(doc));
        }
        QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(Message(*m_pEnv)));
        if (replaced) {
            QCOMPARE(std::rename(QFile::encodeName(otherPath).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
        }
        left = ContainerTest::ReadAll(path);
        m_pEnv->messages.answer = answer;
        if (elsewhere)
            m_pDialogs->saveAnswer = elsewherePath;
        Change(doc, QStringLiteral("Mine"));
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        if (!replaced) {
            QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(Message(*m_pEnv)));
        } else {
            QCOMPARE(m_pEnv->messages.shown.size(), 1);
            QCOMPARE(m_pEnv->messages.shown.front().buttons, int(CMessageBox::ButtonsYesNo));
            QVERIFY2(Message(*m_pEnv).contains(path), qPrintable(Message(*m_pEnv)));
            QCOMPARE(m_pDialogs->saveRequests.size(), answer == IDYES ? 0 : 1);
            QCOMPARE(doc.GetProjectPath(), elsewhere ? elsewherePath : path);
        }
        if (answer != IDYES || !replaced)
            QCOMPARE(ContainerTest::ReadAll(path) == left, answer != IDYES);
        doc.m_bBackupDue = 0;
    }
    QCOMPARE(FirstAccountOfFile(path), answer == IDYES ? QStringLiteral("Mine") : QStringLiteral("Other"));
    if (elsewhere)
        QCOMPARE(FirstAccountOfFile(elsewherePath), QStringLiteral("Mine"));
}

// Another program puts its file in the project file's place at any moment
// of a save: while the save waits for the window, while the worker writes,
// or right after the save's own rename. The file is never written over
// without the question: the save that finds it stops and asks (or the next
// one does, for a file that came after its rename). No keeps that file
// byte for byte and offers another file for this project; Yes writes over
// it.
void tst_ProjectLock::aFileReplacedWhileASaveWaitsOrRunsIsNeverWrittenOverUnseen_data()
{
    QTest::addColumn<int>("moment");
    QTest::addColumn<int>("answer");
    const std::pair<const char*, EMoment> moments[] = {{"while the save is held", EMoment::WhileHeld},
                                                       {"while the worker writes", EMoment::WhileWriting},
                                                       {"right after the rename", EMoment::AfterRename}};
    for (const auto& [name, moment] : moments) {
        QTest::addRow("%s, kept", name) << int(moment) << int(IDNO);
        QTest::addRow("%s, written over", name) << int(moment) << int(IDYES);
    }
}

void tst_ProjectLock::aFileReplacedWhileASaveWaitsOrRunsIsNeverWrittenOverUnseen()
{
    QFETCH(int, moment);
    QFETCH(int, answer);
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    const QString otherPath = QDir(m_pEnv->projects).filePath(QStringLiteral("Other copy.tovrin"));
    QVERIFY(SaveAnotherProject(otherPath, QStringLiteral("Other")));
    const QByteArray others = ContainerTest::ReadAll(otherPath);
    {
        CTestDoc doc(m_pEnv->settings);
        QVERIFY(doc.OpenProjectFile(path));
        auto pOps = std::make_shared<CReplacedAtAMoment>(EMoment(moment), otherPath, path);
        doc.SetSaveFileOps(pOps);
        m_pEnv->messages.shown.clear();
        m_pEnv->messages.answer = answer;
        Change(doc, QStringLiteral("Mine"));
        doc.SaveProject(QString());
        if (EMoment(moment) == EMoment::WhileHeld)
            pOps->ReplaceOnce();
        QVERIFY(SettleSaves(doc));
        QVERIFY(pOps->Moved());
        if (EMoment(moment) == EMoment::AfterRename) {
            // Its own save was whole before the other file came.
            QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(Message(*m_pEnv)));
            QCOMPARE(ContainerTest::ReadAll(path), others);
            Change(doc, QStringLiteral("Mine"), 1.5f);
            doc.SaveProject(QString());
            QVERIFY(SettleSaves(doc));
        }
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QCOMPARE(m_pEnv->messages.shown.front().buttons, int(CMessageBox::ButtonsYesNo));
        QVERIFY2(Message(*m_pEnv).contains(path), qPrintable(Message(*m_pEnv)));
        QCOMPARE(m_pDialogs->saveRequests.size(), answer == IDYES ? 0 : 1);
        if (answer != IDYES)
            QCOMPARE(ContainerTest::ReadAll(path), others);
        // No save leaves a file of its own beside the project.
        const QStringList left = QDir(m_pEnv->projects).entryList({QStringLiteral("Home.tovrin*")}, QDir::Files);
        QVERIFY2(left == QStringList{QStringLiteral("Home.tovrin")}, qPrintable(left.join(QLatin1Char(' '))));
        doc.m_bBackupDue = 0;
    }
    QCOMPARE(FirstAccountOfFile(path), answer == IDYES ? QStringLiteral("Mine") : QStringLiteral("Other"));
}

// A share without file locks: a first user holds the project; a second
// user is asked (the mark cannot show whether that program runs) and
// answers Yes. Whichever of the two closes first, the other is still
// marked: a third user's program is asked about it, and once both have
// closed it opens with no question and no mark is left behind.
void tst_ProjectLock::aProgramPastAQuestionLeavesEveryOtherMarkInAFolderWithoutLocks_data()
{
    QTest::addColumn<bool>("secondClosesFirst");
    QTest::newRow("the second user closes first") << true;
    QTest::newRow("the first user closes first") << false;
}

void tst_ProjectLock::aProgramPastAQuestionLeavesEveryOtherMarkInAFolderWithoutLocks()
{
    QFETCH(bool, secondClosesFirst);
    if (::geteuid() != 0)
        QSKIP("needs to start programs as other users");
    constexpr uid_t kThird = 54323;
    const QString saved = SavedHome();
    QVERIFY(!saved.isEmpty());
    const QString project = SharedProject(saved, m_pEnv->dir.path(), 0777, 0666, false);
    QVERIFY(!project.isEmpty());
    const QString lockPath = CProjectLock::LockPathFor(project);
    const QString noLocks = QStringLiteral("%1,0,0").arg(ENOLCK);
    const QString firstUser = NameOfUser(kNobody);
    const QString secondUser = NameOfUser(kColleague);

    QProcess first;
    StartChild(first, QStringLiteral("keep ") + project, kNobody, noLocks);
    QCOMPARE(ChildRun::ReadLine(first, 60000), QStringLiteral("taken"));
    QProcess second;
    StartChild(second, QStringLiteral("keep ") + project, kColleague, noLocks);
    QCOMPARE(ChildRun::ReadLine(second, 60000), QStringLiteral("unknown|") + firstUser);
    QCOMPARE(ChildRun::ReadLine(second, 60000), QStringLiteral("taken"));
    QCOMPARE(QFileInfo(lockPath).ownerId(), uint(kNobody));
    // While both hold it, a third is asked.
    QVERIFY(AskChild(QStringLiteral("try ") + project, kThird, noLocks).startsWith(QLatin1String("unknown|")));

    QProcess& closing = secondClosesFirst ? second : first;
    QProcess& working = secondClosesFirst ? first : second;
    closing.write("close\n");
    QCOMPARE(ChildRun::ReadLine(closing, 60000), QStringLiteral("released"));
    QVERIFY(closing.waitForFinished(30000));
    QCOMPARE(AskChild(QStringLiteral("try ") + project, kThird, noLocks),
             QStringLiteral("unknown|") + (secondClosesFirst ? firstUser : secondUser));
    if (secondClosesFirst)
        QCOMPARE(QFileInfo(lockPath).ownerId(), uint(kNobody));

    working.write("close\n");
    QCOMPARE(ChildRun::ReadLine(working, 60000), QStringLiteral("released"));
    QVERIFY(working.waitForFinished(30000));
    QCOMPARE(AskChild(QStringLiteral("try ") + project, kThird, noLocks), QStringLiteral("taken"));
    const QStringList marks =
        QDir(QFileInfo(project).absolutePath()).entryList({QStringLiteral(".~lock.*")}, QDir::Files | QDir::Hidden);
    QVERIFY2(marks.isEmpty(), qPrintable(marks.join(QLatin1Char(' '))));
}

// A second program meets the file while the first has claimed it and not
// opened it yet (it asks for the password, or a question): it is told that
// the file is being opened there, and once the first has opened it, that
// it is open there.
void tst_ProjectLock::aFileStillBeingOpenedElsewhereIsSaidToBeBeingOpened()
{
    const QString path = SavedHome();
    QVERIFY(!path.isEmpty());
    QProcess opening;
    StartChild(opening, QStringLiteral("claim ") + path);
    QCOMPARE(ChildRun::ReadLine(opening, 60000), QStringLiteral("claimed"));
    const QString holder = QStringLiteral("held|%1|%2|%3")
                               .arg(UserName(), QSysInfo::machineHostName(), QCoreApplication::applicationName());
    QCOMPARE(AskChild(QStringLiteral("try ") + path), holder + QStringLiteral("|opening"));

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(!OpenOverOwn(doc, path, IDYES));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QCOMPARE(Message(*m_pEnv),
             EngineTexts::Get(EngineTexts::ProjectBeingOpened)
                 .arg(path, QCoreApplication::applicationName(), QSysInfo::machineHostName(), UserName()));

    opening.write("opened\n");
    QCOMPARE(ChildRun::ReadLine(opening, 60000), QStringLiteral("kept"));
    QCOMPARE(AskChild(QStringLiteral("try ") + path), holder);
    QVERIFY(!OpenOverOwn(doc, path, IDYES));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QCOMPARE(Message(*m_pEnv),
             EngineTexts::Get(EngineTexts::ProjectInUse)
                 .arg(path, QCoreApplication::applicationName(), QSysInfo::machineHostName(), UserName()));
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Own"));
    opening.kill();
    QVERIFY(opening.waitForFinished(30000));
    QVERIFY(SettleSaves(doc));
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
