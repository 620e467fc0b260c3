// Leaving the open project for another one: a background save that failed
// right before is still dealt with, a restore keeps the backup it restores,
// a cancelled password prompt keeps the last project, and a file that cannot
// be used is refused before the open project is let go of. Also where the
// calendar stands after an open.

#include "FilesTestTools.h"
#include "OlderArchiveWriter.h"

#include "core/CLanguageResources.h"
#include "document/COlderProjectReader.h"
#include "document/CProjectPassword.h"
#include "model/CProject.h"
#include "platform/CHeapSteps.h"

#include <QDateTime>
#include <QScopeGuard>

#include <map>
#include <new>

using namespace FilesTest;

namespace {

bool Shown(const CEnvironment& env, const QString& text)
{
    for (const CShownMessage& message : env.messages.shown)
        if (message.text.contains(text))
            return true;
    return false;
}

// A disk that is full for one project file only: every write of a file
// that replaces it fails with ENOSPC, every other file is written.
class CFullForOneFile : public CSaveFileOps
{
public:
    explicit CFullForOneFile(QString path) : m_strPath(std::move(path)) {}
    int CreateNew(const QString& path, mode_t mode, int& fd) override
    {
        m_bFull = path.startsWith(m_strPath + QLatin1Char('.'));
        return CSaveFileOps::CreateNew(path, mode, fd);
    }
    int Write(int fd, const char* data, qint64 size) override
    {
        return m_bFull ? ENOSPC : CSaveFileOps::Write(fd, data, size);
    }

private:
    QString m_strPath;
    std::atomic<bool> m_bFull{false};
};

// A project saved in the projects folder under the name, holding the
// account name; its path.
QString SaveProjectNamed(CEnvironment& env, const QString& name, const QString& accountName)
{
    CTestDoc doc(env.settings);
    doc.CreateWorkingDatabase();
    Change(doc, accountName);
    const QString path = QDir(env.projects).filePath(name + QStringLiteral(".tovrin"));
    doc.SaveProject(path);
    if (!SettleSaves(doc))
        return QString();
    doc.m_bBackupDue = 0;
    return path;
}

// A project file made from a database file and rate-store bytes of the
// test's choice; no password.
bool WriteContainer(const QString& path, const QString& databaseFile, const QByteArray& rates, const QString& scratch)
{
    QDir().mkpath(scratch);
    CSaveRequest request;
    request.strProjectPath = path;
    request.strWorkFolder = scratch;
    request.strDatabaseSnapshot = databaseFile;
    request.rateStore = rates;
    request.strDatabaseItem = CProjectContainer::DatabaseItemName(scratch, QStringLiteral("working.db"));
    request.strRateStoreItem = CProjectContainer::RateStoreItemName(scratch, QStringLiteral("working.rts"));
    CSaveFileOps ops;
    return CProjectContainer::Write(request, ops).bOk;
}

// A sound project's database and rate store, as files the test can damage.
struct CSoundProject
{
    QString database;
    QByteArray rates;
};

CSoundProject MakeSoundProject(CEnvironment& env)
{
    CSoundProject sound;
    CTestDoc doc(env.settings);
    doc.CreateWorkingDatabase();
    SettleSaves(doc);
    doc.m_bBackupDue = 0;
    sound.database = QDir(env.dir.path()).filePath(QStringLiteral("sound.db"));
    QFile::remove(sound.database);
    doc.m_manager.GetDatabase().Execute("vacuum into ?", SQLite3Params{QFile::encodeName(sound.database)});
    sound.rates = RateBytes(doc, env.dir.path());
    return sound;
}

bool RunSql(const QString& databaseFile, const QByteArray& sql)
{
    sqlite3* pDb = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(databaseFile).constData(), &pDb) == SQLITE_OK &&
              sqlite3_exec(pDb, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(pDb);
    return ok;
}

// The later half of the pages filled with bytes that are no b-tree page.
bool DamagePages(const QString& databaseFile)
{
    QByteArray bytes = ContainerTest::ReadAll(databaseFile);
    const int pageSize = (uchar(bytes.at(16)) << 8) | uchar(bytes.at(17));
    const qsizetype pages = pageSize > 0 ? bytes.size() / pageSize : 0;
    if (pages < 4)
        return false;
    for (qsizetype i = std::max<qsizetype>(3, pages / 2) * pageSize; i < bytes.size(); ++i)
        bytes[i] = char(0x5a);
    return ContainerTest::WriteFile(databaseFile, bytes);
}

// The transactions' table made again as a database tool writes it: names
// quoted, its own spacing, the key given by the table; the rule after the
// last column's.
QByteArray TransactionsAsAToolWritesThem(const QByteArray& rule = QByteArray())
{
    return "create table kept as select * from transactions; drop table transactions;"
           "CREATE TABLE \"transactions\" (\"id\" int, \"name\" VARCHAR(256) NOT NULL, \"amount\" double NOT NULL,"
           " \"description\" TEXT NOT NULL, \"type\" int NOT NULL, \"parentId\" int NOT NULL, \"accountId\" int"
           " NOT NULL, \"targetAccountId\" int NOT NULL, \"categoryId\" int NOT NULL, \"vendorId\" int NOT NULL,"
           " \"repeatRuleId\" int NOT NULL, \"startDate\" int NOT NULL, \"startTime\" int NOT NULL, \"isChecked\""
           " varchar(1) NOT NULL" +
           rule + ", PRIMARY KEY(\"id\"));insert into transactions select * from kept; drop table kept";
}

} // namespace

class tst_ProjectSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aFailedSaveIsDealtWithBeforeTheProjectIsLeft_data();
    void aFailedSaveIsDealtWithBeforeTheProjectIsLeft();
    void restoringTheOldestBackupKeepsIt();
    void cancelAtAPasswordPromptKeepsTheLastProject_data();
    void cancelAtAPasswordPromptKeepsTheLastProject();
    void aDamagedRateStoreOpensWithTheDefaultRates_data();
    void aDamagedRateStoreOpensWithTheDefaultRates();
    void aDamagedDatabaseKeepsTheOpenProject_data();
    void aDamagedDatabaseKeepsTheOpenProject();
    void aFileThatFailsToLoadKeepsTheOpenProject();
    void aRecentFileThatCannotBeReachedIsSaid_data();
    void aRecentFileThatCannotBeReachedIsSaid();
    void aCheckInStretchesFindsWhatOneWalkFinds_data();
    void aCheckInStretchesFindsWhatOneWalkFinds();
    void aLongCurrencyListIsRefusedBeforeItIsRead_data();
    void aLongCurrencyListIsRefusedBeforeItIsRead();
    void aDamagedDatabaseIsRefusedWhenNoneIsOpen_data();
    void aDamagedDatabaseIsRefusedWhenNoneIsOpen();
    void aDamagedDatabaseIsNamedInTheInterfaceLanguage_data();
    void soundReferencesInLooseFormsOpen_data();
    void soundReferencesInLooseFormsOpen();
    void aDamagedDatabaseIsNamedInTheInterfaceLanguage();
    void runningOutOfMemoryWhileLoadingIsAFailedOpen();
    void aFullTemporaryFolderAtOpenSaysWhy();
    void anEarlyUnpackingIsTakenOnlyForTheFileItRead_data();
    void anEarlyUnpackingIsTakenOnlyForTheFileItRead();
    void theStartsUnpackingIsTakenByTheFirstDocument_data();
    void theStartsUnpackingIsTakenByTheFirstDocument();
    void theUnpackingIsToldUntilItEnds();
    void theHeapsGrowInLargeStepsOnlyWhileAProjectLoads();
    void openingPutsTheCalendarInsideThePeriod_data();
    void openingPutsTheCalendarInsideThePeriod();

private:
    // A copy of the fixture project file of that name in this test's
    // projects folder.
    QString CopyProject(const QString& name);
    // The project file Damaged.tovrin in the projects folder, made from the
    // sound database with the damage ("<replace>", "<pages>" or a statement
    // run on it); its path, or empty. With bDamagedRates its rate store is
    // no store either.
    QString MakeDamagedProject(const QByteArray& damage, bool bDamagedRates = false);
    // Makes that file anew.
    QString MakeDamagedProjectFile(const QByteArray& damage, bool bDamagedRates);
    // The same for the damage of the test row.
    QString MakeDamagedProjectOfTheRow(const QByteArray& damage);

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CScriptedFiles> m_pDialogs;
    QString m_strBackups;
    // Made once: project files by name, and a sound database and rate store.
    QTemporaryDir m_fixtures;
    CSoundProject m_sound;
    // Each damaged project file made so far, by its damage, kept among the
    // fixtures: several cases share a table of damages, and some damages
    // (a million rows) take long to make.
    std::map<QByteArray, QString> m_damagedFiles;
};

// Seeding a project is the slow part of these tests, so the projects they
// start from are made once and copied.
void tst_ProjectSwitch::initTestCase()
{
    CEnvironment env;
    CScriptedFiles dialogs;
    CDialogFactory::Register(&dialogs);
    SetRegistry("1041", QString());
    const std::pair<const char*, const char*> projects[] = {
        {"A", "In A"}, {"B", "In B"}, {"Kept", "Kept"}, {"Open", "Open before"}};
    for (const auto& [name, account] : projects) {
        const QString path = SaveProjectNamed(env, QString::fromLatin1(name), QString::fromLatin1(account));
        QVERIFY(!path.isEmpty());
        QVERIFY(QFile::copy(path, QDir(m_fixtures.path()).filePath(QFileInfo(path).fileName())));
    }
    {
        // Runs from 15 November to 20 December 2024.
        CTestDoc doc(env.settings);
        doc.CreateWorkingDatabase();
        doc.m_manager.GetDatabase().Execute(
            "update projectSettings set startDate = '20241115', finishDate = '20241220'");
        const QString path = QDir(env.projects).filePath(QStringLiteral("Short.tovrin"));
        doc.SetProjectPath(path);
        QVERIFY(doc.SaveNow());
        doc.m_bBackupDue = 0;
        QVERIFY(QFile::copy(path, QDir(m_fixtures.path()).filePath(QStringLiteral("Short.tovrin"))));
    }
    m_sound = MakeSoundProject(env);
    const QString database = QDir(m_fixtures.path()).filePath(QStringLiteral("sound.db"));
    QVERIFY(QFile::copy(m_sound.database, database));
    m_sound.database = database;
    CDialogFactory::Register(nullptr);
}

QString tst_ProjectSwitch::CopyProject(const QString& name)
{
    const QString path = QDir(m_pEnv->projects).filePath(name + QStringLiteral(".tovrin"));
    QFile::remove(path);
    if (!QFile::copy(QDir(m_fixtures.path()).filePath(name + QStringLiteral(".tovrin")), path))
        return QString();
    return path;
}

QString tst_ProjectSwitch::MakeDamagedProjectOfTheRow(const QByteArray& damage)
{
    // Rows named "... rates" give the file a rate store that is not one.
    const bool damagedRates = QByteArray(QTest::currentDataTag()).endsWith(" rates");
    return MakeDamagedProject(damage == "<pages+rates>" ? QByteArray("<pages>") : damage, damagedRates);
}

QString tst_ProjectSwitch::MakeDamagedProject(const QByteArray& damage, bool bDamagedRates)
{
    const QByteArray key = damage + (bDamagedRates ? QByteArray(1, '\0') + "rates" : QByteArray());
    QString& made = m_damagedFiles[key];
    if (made.isEmpty()) {
        const QString fixture =
            QDir(m_fixtures.path()).filePath(QStringLiteral("damaged-%1.tovrin").arg(m_damagedFiles.size()));
        const QString path = MakeDamagedProjectFile(damage, bDamagedRates);
        if (path.isEmpty() || !QFile::copy(path, fixture))
            return QString();
        made = fixture;
    }
    const QString path = QDir(m_pEnv->projects).filePath(QStringLiteral("Damaged.tovrin"));
    QFile::remove(path);
    if (!QFile::copy(made, path))
        return QString();
    return path;
}

QString tst_ProjectSwitch::MakeDamagedProjectFile(const QByteArray& damage, bool bDamagedRates)
{
    const QString database = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("damaged.db"));
    QFile::remove(database);
    if (!QFile::copy(m_sound.database, database))
        return QString();
    bool damaged = false;
    if (damage == "<replace>")
        damaged = ContainerTest::WriteFile(database, ContainerTest::RandomBytes(20000, 3));
    else if (damage == "<pages>")
        damaged = DamagePages(database);
    else
        damaged = RunSql(database, damage);
    const QString path = QDir(m_pEnv->projects).filePath(QStringLiteral("Damaged.tovrin"));
    if (!damaged || !WriteContainer(path, database, bDamagedRates ? QByteArray() : m_sound.rates,
                                    QDir(m_pEnv->dir.path()).filePath(QStringLiteral("scratch"))))
        return QString();
    return path;
}

void tst_ProjectSwitch::init()
{
    SetUp(m_pEnv, m_pDialogs, m_strBackups);
}

void tst_ProjectSwitch::cleanup()
{
    TearDown(m_pEnv, m_pDialogs);
}

void tst_ProjectSwitch::aFailedSaveIsDealtWithBeforeTheProjectIsLeft_data()
{
    QTest::addColumn<bool>("byNewProject");
    QTest::addColumn<bool>("chooseAnotherFile");
    QTest::newRow("open, another file chosen") << false << true;
    QTest::newRow("open, cancelled") << false << false;
    QTest::newRow("new project, another file chosen") << true << true;
    QTest::newRow("new project, cancelled") << true << false;
}

// The disk is full while A's last change is saved in the background, and
// the user opens B (or makes a new project) at once, before the report of
// the failure has reached the user-interface thread.
void tst_ProjectSwitch::aFailedSaveIsDealtWithBeforeTheProjectIsLeft()
{
    QFETCH(bool, byNewProject);
    QFETCH(bool, chooseAnotherFile);
    const QString pathB = CopyProject(QStringLiteral("B"));
    const QString pathA = CopyProject(QStringLiteral("A"));
    QVERIFY(!pathA.isEmpty() && !pathB.isEmpty());
    const QByteArray aBefore = FileDigest(pathA);
    const QString moved = QDir(m_pEnv->projects).filePath(QStringLiteral("A moved.tovrin"));

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.OpenProjectFile(pathA));
    doc.SetSaveFileOps(std::make_shared<CFullForOneFile>(pathA));
    Change(doc, QStringLiteral("Last change of A"));
    doc.SaveProject(QString());
    if (chooseAnotherFile)
        m_pDialogs->saveAnswer = moved;
    if (byNewProject) {
        m_pDialogs->newProjectAnswer.nModalResult = IDOK;
        m_pDialogs->newProjectAnswer.strName = QStringLiteral("C");
        doc.OnFileNew();
    } else {
        QVERIFY(doc.OpenProjectFile(pathB));
        QCOMPARE(doc.GetProjectPath(), pathB);
    }
    QVERIFY(SettleSaves(doc));

    // One prompt, for A, before A was let go of; the late report asks
    // nothing more.
    QCOMPARE(m_pDialogs->saveRequests.size(), 1);
    QCOMPARE(m_pDialogs->saveRequests[0].strProposedPath, pathA);
    QVERIFY(Shown(*m_pEnv, pathA));
    QCOMPARE(FileDigest(pathA), aBefore);
    if (chooseAnotherFile) {
        CTestDoc reader(m_pEnv->settings);
        QVERIFY(reader.OpenProjectFile(moved));
        QCOMPARE(FirstAccountName(reader), QStringLiteral("Last change of A"));
        QVERIFY(!Shown(*m_pEnv, QStringLiteral("are not saved")));
    } else {
        QVERIFY(!QFileInfo::exists(moved));
        QVERIFY(Shown(*m_pEnv, QStringLiteral("The last changes of the project are not saved")));
    }
    QVERIFY(doc.GetProjectPath() != pathA);
    CTestDoc readerA(m_pEnv->settings);
    QVERIFY(readerA.OpenProjectFile(pathA));
    QCOMPARE(FirstAccountName(readerA), QStringLiteral("In A"));
}

// With room for two backups and two there, the due backup of the restore
// prunes the oldest one, which is the one the user chose.
void tst_ProjectSwitch::restoringTheOldestBackupKeepsIt()
{
    m_pEnv->settings.backupCount = 2;
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    doc.m_manager.UpgradeDatabase();
    const QString path = QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin"));
    QStringList backups;
    QList<QStringList> dumps;
    for (int n = 0; n < 2; ++n) {
        Change(doc, QStringLiteral("State %1").arg(n));
        doc.SaveProject(path);
        QVERIFY(SettleSaves(doc));
        CClock::SetFixed(CTime(2024, 11, 15, 12, 0, n).GetTime());
        backups << doc.m_backupList.CreateBackup(QStringLiteral("Home"), path);
        QVERIFY(!backups.last().isEmpty());
        dumps.append(DumpTables(doc));
    }
    Change(doc, QStringLiteral("Since the backups"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    QVERIFY(doc.m_bBackupDue);
    CClock::SetFixed(CTime(2024, 11, 15, 12, 0, 5).GetTime());
    doc.m_backupList.Scan();

    QVERIFY(doc.RestoreBackupFile(backups[0]));
    QCOMPARE(doc.GetProjectPath(), QDir(m_pEnv->projects).filePath(QStringLiteral("Home (Backup).tovrin")));
    QCOMPARE(FirstAccountName(doc), QStringLiteral("State 0"));
    QCOMPARE(DumpTables(doc), dumps[0]);
    // The due backup was made and the chosen one pruned after it was taken.
    QVERIFY(!QFileInfo::exists(backups[0]));
    QVERIFY(QFileInfo::exists(backups[1]));
}

void tst_ProjectSwitch::cancelAtAPasswordPromptKeepsTheLastProject_data()
{
    QTest::addColumn<bool>("older");
    QTest::addColumn<bool>("projectOpen");
    QTest::newRow("current format, a project open") << false << true;
    QTest::newRow("current format, at start-up") << false << false;
    QTest::newRow("older format, a project open") << true << true;
    QTest::newRow("older format, at start-up") << true << false;
}

void tst_ProjectSwitch::cancelAtAPasswordPromptKeepsTheLastProject()
{
    QFETCH(bool, older);
    QFETCH(bool, projectOpen);
    const QString locked = QDir(m_pEnv->projects).filePath(QStringLiteral("Locked.tovrin"));
    if (older) {
        OlderFixture::Project project;
        project.passwordFlag = 1;
        project.passwordText = COlderProjectReader::OuterDigest(CProjectPassword::PasswordDigest(QStringLiteral("pw")));
        QVERIFY(WriteText(locked, OlderFixture::Write(project)));
    } else {
        CTestDoc other(m_pEnv->settings);
        other.CreateWorkingDatabase();
        other.m_pProject->m_strPassword = CTovrinDoc::DigestOfTypedPassword(QStringLiteral("pw"));
        other.SaveProject(locked);
        QVERIFY(SettleSaves(other));
        other.m_bBackupDue = 0;
    }
    const QByteArray lockedBefore = FileDigest(locked);
    m_pDialogs->typedPasswords << std::nullopt;

    if (projectOpen) {
        const QString open = CopyProject(QStringLiteral("Open"));
        CTestDoc doc(m_pEnv->settings);
        QVERIFY(doc.OpenProjectFile(open));
        doc.AfterOpenProject(open);
        m_pDialogs->openAnswer = locked;
        doc.OnFileOpen();
        QCOMPARE(m_pDialogs->passwordFiles.size(), 1);
        QCOMPARE(doc.GetProjectPath(), open);
        QCOMPARE(ReadRegistry("1002"), open);
    } else {
        SetRegistry("1002", locked);
        CTestDoc doc(m_pEnv->settings);
        QVERIFY(doc.OnNewDocument());
        QVERIFY(SettleSaves(doc));
        QCOMPARE(m_pDialogs->passwordFiles.size(), 1);
        QVERIFY(doc.GetProjectPath() != locked);
        QCOMPARE(ReadRegistry("1002"), doc.GetProjectPath());
    }
    QCOMPARE(FileDigest(locked), lockedBefore);
}

void tst_ProjectSwitch::aDamagedRateStoreOpensWithTheDefaultRates_data()
{
    QTest::addColumn<QByteArray>("rates");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage of another size") << ContainerTest::RandomBytes(5000, 7);
    QByteArray wrongHeader(int(CRateManager::FileBytes), '\x11');
    QTest::newRow("whole size, no header") << wrongHeader;
}

// Without the mend such a file opens, but every save fails on the rate
// store, so nothing changed after opening ever reaches the file.
void tst_ProjectSwitch::aDamagedRateStoreOpensWithTheDefaultRates()
{
    QFETCH(QByteArray, rates);
    const QString path = QDir(m_pEnv->projects).filePath(QStringLiteral("Rates.tovrin"));
    QVERIFY(
        WriteContainer(path, m_sound.database, rates, QDir(m_pEnv->dir.path()).filePath(QStringLiteral("scratch"))));
    const QByteArray shipped = ContainerTest::ReadAll(m_pEnv->shippedStore);

    {
        CTestDoc doc(m_pEnv->settings);
        QVERIFY(doc.OpenProjectFile(path));
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QVERIFY(Shown(*m_pEnv, QStringLiteral("exchange rates of the project %1 were damaged").arg(path)));
        QCOMPARE(RateBytes(doc, m_pEnv->dir.path()), shipped);
        Change(doc, QStringLiteral("Saved again"), 2.5f);
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QVERIFY(m_pDialogs->saveRequests.isEmpty());
    }
    m_pEnv->messages.shown.clear();
    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(path));
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    QCOMPARE(FirstAccountName(reader), QStringLiteral("Saved again"));
    QCOMPARE(reader.m_rateManager.GetRate(2024, 11, 15, 48), 2.5f);
}

void tst_ProjectSwitch::aDamagedDatabaseKeepsTheOpenProject_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<QString>("named");
    QTest::newRow("not a database") << QByteArray("<replace>") << QStringLiteral("cannot be read");
    QTest::newRow("damaged pages") << QByteArray("<pages>") << QStringLiteral("damaged pages");
    QTest::newRow("a table missing") << QByteArray("drop table notes") << QStringLiteral("\"notes\"");
    QTest::newRow("no settings row") << QByteArray("delete from projectSettings")
                                     << QStringLiteral("lacks the project's settings");
    QTest::newRow("finish before start")
        << QByteArray("update projectSettings set startDate = '20250301', finishDate = '20250201'")
        << QStringLiteral("before it starts");
    QTest::newRow("starts before 1970")
        << QByteArray("update projectSettings set startDate = '19691231', finishDate = '19701231'")
        << QStringLiteral("outside the years 1970 to 3000");
    QTest::newRow("ends after 3000")
        << QByteArray("update projectSettings set startDate = '29950101', finishDate = '30010101'")
        << QStringLiteral("outside the years 1970 to 3000");
    // Each code the list names is a copy of its currency in memory; a
    // short file names millions.
    QTest::newRow("a currency list longer than the currency table's bound")
        << QByteArray("update projectSettings set currencies = replace(hex(zeroblob(17577)), '00', 'USD;')")
        << QStringLiteral("holds a value no version of the program writes in the column \"currencies\"");
    // A list is split into its codes as it loads: a long text takes that
    // long however few codes it names.
    QTest::newRow("a currency list of one code of 400,000 characters")
        << QByteArray("update projectSettings set currencies = replace(hex(zeroblob(200000)), '00', 'UU') || ';'")
        << QStringLiteral("holds a value no version of the program writes in the column \"currencies\"");
    QTest::newRow("a currency list of two codes among 400,000 separators")
        << QByteArray("update projectSettings set currencies = 'USD;' || replace(hex(zeroblob(200000)), '00', ';;')"
                      " || 'EUR;'")
        << QStringLiteral("holds a value no version of the program writes in the column \"currencies\"");
    QTest::newRow("more than 100 years")
        << QByteArray("update projectSettings set startDate = '19900101', finishDate = '20900102'")
        << QStringLiteral("more than 100 years");
    // Small on disk, yet a balance for every account on every day.
    QTest::newRow("2,000 accounts over 100 years")
        << QByteArray("update projectSettings set startDate = '19900101', finishDate = '20891231';"
                      "insert into accounts (id, name, orderInList, number, type, currencyCode, bankName, description)"
                      " with recursive n(i) as (select 1000 union all select i + 1 from n where i < 2999)"
                      " select i, 'A' || i, i, number, type, currencyCode, bankName, description"
                      " from n, (select * from accounts limit 1)")
        << QStringLiteral("account days");
    // The project's own references broken.
    QTest::newRow("a category that is its own parent")
        << QByteArray("update categories set parentCategoryId = id where id = (select max(id) from categories)")
        << QStringLiteral("its own parent");
    QTest::newRow("two categories each the other's parent")
        << QByteArray("update categories set parentCategoryId = (select max(id) from categories)"
                      " where id = (select min(id) from categories);"
                      "update categories set parentCategoryId = (select min(id) from categories)"
                      " where id = (select max(id) from categories)")
        << QStringLiteral("its own parent");
    const QByteArray transaction =
        "insert into transactions (id, name, amount, description, type, parentId, accountId, targetAccountId,"
        " categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) values (77, 'T', 5, '', %1, -1,"
        " %2, %3, %4, -1, -1, 20241120, 90000, '0')";
    const auto row = [&](const char* type, const char* account, const char* target, const char* category) {
        return QByteArray(transaction)
            .replace("%1", type)
            .replace("%2", account)
            .replace("%3", target)
            .replace("%4", category);
    };
    QTest::newRow("a transaction of a missing account")
        << row("1", "999999", "-1", "-1") << QStringLiteral("names an account that does not exist (999999)");
    QTest::newRow("a transfer to a missing account") << row("2", "(select min(id) from accounts)", "888888", "-1")
                                                     << QStringLiteral("names an account that does not exist (888888)");
    QTest::newRow("two accounts of one id")
        << QByteArray("create table kept as select * from accounts; drop table accounts;"
                      "create table accounts as select * from kept union all select * from kept"
                      " where id = (select min(id) from kept); drop table kept")
        << QStringLiteral("the table \"accounts\" is not laid out as the program lays it out");
    // The rate store is only spoken of when the database is sound.
    QTest::newRow("damaged pages and rates") << QByteArray("<pages+rates>") << QStringLiteral("damaged pages");
    const QByteArray insert =
        "insert into transactions (id, name, amount, description, type, parentId, accountId, targetAccountId,"
        " categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) values ";
    QTest::newRow("a missing account and rates")
        << insert + "(78, 'T', 5, '', 1, -1, 999998, -1, -1, -1, -1, 20241120, 90000, '0')"
        << QStringLiteral("names an account that does not exist (999998)");
    // An account named wrongly comes first, wherever its row stands.
    QTest::newRow("a missing category, target and account")
        << insert + "(79, 'T', 5, '', 1, -1, (select min(id) from accounts), -1, 777776, -1, -1, 20241120, 90000, '0'),"
                    "(80, 'T', 5, '', 2, -1, (select min(id) from accounts), 888887, -1, -1, -1, 20241120, 90000, '0'),"
                    "(81, 'T', 5, '', 1, -1, 999997, -1, -1, -1, -1, 20241120, 90000, '0')"
        << QStringLiteral("names an account that does not exist (999997)");
    QTest::newRow("a missing category and target")
        << insert + "(79, 'T', 5, '', 1, -1, (select min(id) from accounts), -1, 777776, -1, -1, 20241120, 90000, '0'),"
                    "(80, 'T', 5, '', 2, -1, (select min(id) from accounts), 888887, -1, -1, -1, 20241120, 90000, '0')"
        << QStringLiteral("names an account that does not exist (888887)");
    QTest::newRow("two transactions of one id")
        << QByteArray("create table kept as select * from transactions; drop table transactions;"
                      "create table transactions as select * from kept;") +
               insert +
               "(90, 'T', 5, '', 1, -1, (select min(id) from accounts), -1, -1, -1, -1, 20241120, 90000, '0'),"
               "(90, 'U', 5, '', 1, -1, (select min(id) from accounts), -1, -1, -1, -1, 20241121, 90000, '0');"
               "drop table kept"
        << QStringLiteral("the table \"transactions\" is not laid out as the program lays it out");

    // Values the program never writes: amounts beyond any household's
    // money or no number at all, days no calendar holds, texts longer than
    // their bounds or of binary data, report lists that are no lists of ids.
    const auto transactionOf = [&](const QByteArray& name, const QByteArray& amount, const QByteArray& date,
                                   const QByteArray& description = "''") {
        return insert + "(95, " + name + ", " + amount + ", " + description +
               ", 1, -1, (select min(id) from accounts), -1, -1, -1, -1, " + date + ", 90000, '0')";
    };
    const QString amount = QStringLiteral("holds an amount that is no number below 10000000000000");
    QTest::newRow("an amount of 1e308") << transactionOf("'T'", "1e308", "20241120") << amount;
    QTest::newRow("an amount of ten trillion") << transactionOf("'T'", "10000000000000", "20241120") << amount;
    QTest::newRow("an infinite amount") << transactionOf("'T'", "9e999", "20241120") << amount;
    QTest::newRow("an amount of NaN text") << transactionOf("'T'", "'NaN'", "20241120") << amount;
    QTest::newRow("an amount of inf text") << transactionOf("'T'", "'-inf'", "20241120") << amount;
    QTest::newRow("a budget of 1e300")
        << QByteArray("update categories set budget7 = 1e300 where id = (select min(id) from categories)")
        << QStringLiteral("table \"categories\" holds an amount");
    QTest::newRow("a name of 64 KB and one")
        << transactionOf("replace(hex(zeroblob(65537)), '00', 'n')", "5", "20241120")
        << QStringLiteral("the table \"transactions\" holds a text longer than 65536 characters in the row with the id 95");
    QTest::newRow("a description of 64 KB and one")
        << transactionOf("'T'", "5", "20241120", "replace(hex(zeroblob(65537)), '00', 'd')")
        << QStringLiteral("holds a text longer than 65536 characters");
    QTest::newRow("an account's notes of 64 KB and one")
        << QByteArray("update accounts set description = replace(hex(zeroblob(65537)), '00', 'd')")
        << QStringLiteral("the table \"accounts\" holds a text longer than 65536 characters");
    const QByteArray report = "insert into reports (id, name, reportType, rangeType, reportOwner, startDate,"
                              " finishDate, isAllAccounts, isAllCategories, accountsId, categoriesId,"
                              " isTransactions) values (900, 'R', 0, 0, 0, 20240101, 20241231, '0', '0', ";
    QTest::newRow("a report's account ids of words")
        << report + "'1;two;3;', '', '0')" << QStringLiteral("the report with the id 900 holds a list of ids");
    QTest::newRow("a report's category ids of binary data")
        << report + "'1;', x'00ff', '0')" << QStringLiteral("the report with the id 900 holds a list of ids");

    // A shopping item whose id is no int: its edits and deletes would miss
    // its row.
    QTest::newRow("a shopping row of a text id")
        << QByteArray("insert into shoping values ('x', 'Milk', 1, 0, '', '', '', '2', '')")
        << QStringLiteral("the table \"shoping\" holds a value no version of the program writes in the column "
                          "\"id\" of the row with the id x (x)");

    // Lists that nothing else bounds, longer than the program takes.
    const auto rows = [](const char* table, const char* values, int count) {
        return QByteArray("insert into ") + table + " select " + values +
               " from (with recursive c(n) as (select 1 union all select n + 1 from c where n < " +
               QByteArray::number(count) + ") select n from c)";
    };
    QTest::newRow("a shopping list of a million rows and one")
        << rows("shoping", "n + 100, 'Milk', 1, 0, '', '', '', '', ''", 1000001)
        << QStringLiteral("the table \"shoping\" holds more than the 1000000 rows the program takes");
    QTest::newRow("a currency list of a row for every three letters and one")
        << rows("currency", "n % 170 + 1, 'Currency', 'XXX', ''", 17577)
        << QStringLiteral("the table \"currency\" holds more than the 17576 rows the program takes");

    // Definitions that harm though every value is sound: triggers that act
    // on the program's own changes, tables laid out otherwise, views and
    // indexes that fail or refuse its changes.
    const QByteArray firstAccount = "(select min(id) from accounts)";
    QTest::newRow("a trigger deleting every row on the first edit")
        << QByteArray("create trigger wipe after update on accounts begin delete from transactions;"
                      " delete from accounts where id <> new.id; end")
        << QStringLiteral("its database holds the trigger \"wipe\"");
    QTest::newRow("a trigger rewriting new amounts to 1e300")
        << QByteArray("create trigger huge after insert on transactions begin"
                      " update transactions set amount = 1e300 where id = new.id; end")
        << QStringLiteral("its database holds the trigger \"huge\"");
    QTest::newRow("the transactions' columns in another order")
        << QByteArray("create table kept as select * from transactions; drop table transactions;"
                      "CREATE TABLE transactions (id int, amount double not null, name VARCHAR( 256 ) NOT NULL ,"
                      " description TEXT NOT NULL , type int not null, parentId int not null, accountId int not null,"
                      " targetAccountId int not null, categoryId int not null, vendorId int not null, repeatRuleId"
                      " int not null, startDate int not null, startTime int not null, isChecked varchar(1) not null,"
                      " PRIMARY KEY ( id ));"
                      "insert into transactions (id, name, amount, description, type, parentId, accountId,"
                      " targetAccountId, categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked)"
                      " select id, name, amount, description, type, parentId, accountId, targetAccountId, categoryId,"
                      " vendorId, repeatRuleId, startDate, startTime, isChecked from kept; drop table kept;" +
                      insert + "(96, 'T', 25, '', 1, -1, " + firstAccount + ", -1, -1, -1, -1, 20241120, 90000, '0')")
        << QStringLiteral("the table \"transactions\" is not laid out as the program lays it out");
    QTest::newRow("a CHECK on the amounts")
        << QByteArray("create table kept as select * from categories; drop table categories;"
                      "CREATE TABLE categories (id int not null,name VARCHAR( 256 ) NOT NULL ,type int not null,"
                      "orderInList int not null, color varchar(8) not null,parentCategoryId int NOT NULL ,budget1"
                      " double not null check (budget1 < 100),budget2 double not null,budget3 double not null,budget4"
                      " double not null,budget5 double not null,budget6 double not null,budget7 double not null,"
                      "budget8 double not null,budget9 double not null,budget10 double not null,budget11 double not"
                      " null,budget12 double not null,PRIMARY KEY ( id ));"
                      "insert into categories select * from kept; drop table kept")
        << QStringLiteral("the table \"categories\" is not laid out");
    QTest::newRow("a rule of its own in a table as a database tool writes it")
        << TransactionsAsAToolWritesThem(" COLLATE NOCASE")
        << QStringLiteral("the table \"transactions\" is not laid out");
    // A quoted word is a name to SQLite, never a keyword: "primary" "key"
    // are words of the type (no key, no index), "not" null leaves the
    // amounts nullable.
    QTest::newRow("a quoted \"primary\" \"key\" that makes no key")
        << TransactionsAsAToolWritesThem()
               .replace("\"id\" int,", "\"id\" int \"primary\" \"key\",")
               .replace(", PRIMARY KEY(\"id\")", "")
        << QStringLiteral("the table \"transactions\" is not laid out");
    QTest::newRow("a quoted \"not\" that leaves the amounts nullable")
        << TransactionsAsAToolWritesThem().replace("\"amount\" double NOT NULL", "\"amount\" double \"not\" null")
        << QStringLiteral("the table \"transactions\" is not laid out");
    QTest::newRow("a view") << QByteArray("create view spent as select sum(amount) from transactions")
                            << QStringLiteral("its database holds the view \"spent\"");
    QTest::newRow("a unique index on the names") << QByteArray("create unique index oneName on accounts (name)")
                                                 << QStringLiteral("its database holds the index \"oneName\"");
    QTest::newRow("an index over an expression") << QByteArray("create index parsed on notes (json(content))")
                                                 << QStringLiteral("its database holds the index \"parsed\"");
}

// The project that is open stays as the user left it, to the records the
// panes point at, its working files, where the calendar stands and what
// Undo takes back: through File > Open and through the recent files.
void tst_ProjectSwitch::aDamagedDatabaseKeepsTheOpenProject()
{
    QFETCH(QByteArray, damage);
    QFETCH(QString, named);
    const QString damaged = MakeDamagedProjectOfTheRow(damage);
    QVERIFY(!damaged.isEmpty());
    const QByteArray damagedBytes = ContainerTest::ReadAll(damaged);

    const QString path = CopyProject(QStringLiteral("Kept"));
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.OpenProjectFile(path));
    doc.AfterOpenProject(path);
    const QByteArray before = FileDigest(path);
    doc.SetCurrentMonth(12, 2024);
    doc.SetCurrentDay(3);
    CAccount& account = doc.m_accounts.front();
    const QString accountName = account.m_strName;
    CUndoRecord record;
    doc.m_manager.EditAccount(&account, QStringLiteral("Renamed"), account.m_strDescription, account.m_strBankName,
                              account.m_strNumber, account.m_nType, record.m_strUndo, record.m_strRedo);
    QVERIFY(doc.AddUndoRecord(record));
    const QStringList tables = DumpTables(doc);
    const QByteArray rates = RateBytes(doc, m_pEnv->dir.path());
    const QString database = doc.m_manager.GetDatabasePath();
    const QString store = doc.m_rateManager.GetPath();
    const QString work = doc.GetWorkFolder();
    const QStringList workFiles = QDir(work).entryList(QDir::Files | QDir::Hidden);
    const CDay* pDay = doc.GetCurrentDay();
    QVERIFY(pDay);

    for (const bool recentFiles : {false, true}) {
        m_pEnv->messages.shown.clear();
        if (recentFiles) {
            QVERIFY(!doc.OpenFromFramework(damaged));
        } else {
            m_pDialogs->openAnswer = damaged;
            doc.OnFileOpen();
        }
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QVERIFY(Shown(*m_pEnv, damaged));
        QVERIFY2(Shown(*m_pEnv, named), qPrintable(m_pEnv->messages.shown.value(0).text));
        QCOMPARE(doc.GetProjectPath(), path);
        QCOMPARE(doc.GetPathName(), path);
        QCOMPARE(doc.GetTitle(), QStringLiteral("Kept"));
        QCOMPARE(ReadRegistry("1002"), path);
        QCOMPARE(DumpTables(doc), tables);
        QCOMPARE(RateBytes(doc, m_pEnv->dir.path()), rates);
        QCOMPARE(doc.m_manager.GetDatabasePath(), database);
        QCOMPARE(doc.m_rateManager.GetPath(), store);
        QCOMPARE(QDir(work).entryList(QDir::Files | QDir::Hidden), workFiles);
        QCOMPARE(&doc.m_accounts.front(), &account);
        QCOMPARE(account.m_strName, QStringLiteral("Renamed"));
        QCOMPARE(doc.GetCurrentDay(), pDay);
        QCOMPARE(QList<int>({doc.m_nYear, doc.m_nMonth, doc.m_nDay}), QList<int>({2024, 12, 3}));
        QCOMPARE(doc.m_undoList.size(), size_t(1));
        QCOMPARE(FileDigest(path), before);
        QCOMPARE(ContainerTest::ReadAll(damaged), damagedBytes);
    }

    doc.Undo();
    QCOMPARE(doc.m_accounts.front().m_strName, accountName);
    Change(doc, QStringLiteral("Kept and changed"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    QCOMPARE(ContainerTest::ReadAll(damaged), damagedBytes);
    CTestDoc reader(m_pEnv->settings);
    QVERIFY(reader.OpenProjectFile(path));
    QCOMPARE(FirstAccountName(reader), QStringLiteral("Kept and changed"));
}

void tst_ProjectSwitch::aCheckInStretchesFindsWhatOneWalkFinds_data()
{
    aDamagedDatabaseKeepsTheOpenProject_data();
    const QByteArray insert =
        "insert into transactions (id, name, amount, description, type, parentId, accountId, targetAccountId,"
        " categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) values ";
    const QByteArray account = "(select min(id) from accounts)";
    QTest::newRow("sound") << QByteArray("select 1") << QString();
    QTest::newRow("no transactions") << QByteArray("delete from transactions") << QString();
    QTest::newRow("one transaction, damaged")
        << "delete from transactions;" + insert + "(5, 'T', 5, '', 1, -1, 999990, -1, -1, -1, -1, 20241120, 90000, '0')"
        << QStringLiteral("(999990)");
    QTest::newRow("row numbers with gaps")
        << QByteArray("delete from transactions where id % 3 <> 0 and id < 4000") << QString();
    // The rows of each damage below land between the two fillers; what
    // follows "<then>" changes a row of the second.
    QTest::newRow("missing accounts early and late")
        << insert + "(81, 'T', 5, '', 1, -1, 999991, -1, -1, -1, -1, 20241120, 90000, '0');"
                    "<then>update transactions set accountId = 999992 where id = 4035"
        << QStringLiteral("(999991)");
    QTest::newRow("a missing category early, an account late")
        << insert + "(82, 'T', 5, '', 1, -1, " + account +
               ", -1, 777770, -1, -1, 20241120, 90000, '0');"
               "<then>update transactions set accountId = 999993 where id = 4035"
        << QStringLiteral("(999993)");
    QTest::newRow("a damaged value early, a reference late")
        << insert + "(83, 'T', 1e300, '', 1, -1, " + account +
               ", -1, -1, -1, -1, 20241120, 90000, '0');"
               "<then>update transactions set targetAccountId = 777771 where id = 4035"
        << QStringLiteral("(777771)");
    QTest::newRow("damaged values early and late") << insert + "(84, 'T', 1e300, '', 1, -1, " + account +
                                                          ", -1, -1, -1, -1, 20241120, 90000, '0');"
                                                          "<then>update transactions set amount = 1e301 where id = 4035"
                                                   << QStringLiteral("in the row with the id 84");
}

// The transaction table of a large project is checked in stretches of its
// row numbers on several threads: whatever the damage and wherever its rows
// stand, the answer is the one a single walk gives.
void tst_ProjectSwitch::aCheckInStretchesFindsWhatOneWalkFinds()
{
    QFETCH(QByteArray, damage);
    QFETCH(QString, named);
    const QString database = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("stretched.db"));
    QFile::remove(database);
    QVERIFY(QFile::copy(m_sound.database, database));
    // Sound transactions before and after the rows of the damage, on days
    // that follow each other, several a day.
    const auto filler = [](int firstId) {
        return "insert into transactions (id, name, amount, description, type, parentId, accountId,"
               " targetAccountId, categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked)"
               " with recursive n(i) as (select 0 union all select i + 1 from n where i < 39)"
               " select " +
               QByteArray::number(firstId) +
               " + i, 'F', 5, '', 1, -1, (select min(id) from accounts), -1, -1, -1, -1, 20241120 + i / 20,"
               " 80000 + i, '0' from n";
    };
    QVERIFY(RunSql(database, filler(3000)));
    if (damage == "<replace>")
        QVERIFY(ContainerTest::WriteFile(database, ContainerTest::RandomBytes(20000, 3)));
    else if (damage == "<pages>" || damage == "<pages+rates>")
        QVERIFY(DamagePages(database));
    else {
        const qsizetype then = damage.indexOf("<then>");
        QVERIFY(RunSql(database, (then >= 0 ? damage.first(then) : damage) + ";" + filler(4000)));
        if (then >= 0)
            QVERIFY(RunSql(database, damage.mid(then + 6)));
    }

    const QString whole = CTovrinDoc::DatabaseDamageOf(database, 0);
    if (named.isEmpty())
        QVERIFY2(whole.isEmpty(), qPrintable(whole));
    else
        QVERIFY2(whole.contains(named), qPrintable(whole));
    for (const qint64 stretch : {1, 2, 3, 7, 40})
        QCOMPARE(CTovrinDoc::DatabaseDamageOf(database, stretch), whole);
}

// A currency list of tens of millions of characters, which a file of a
// few hundred kilobytes packs, is refused from its length alone: the check
// never has SQLite read the value into memory (which took seconds a time),
// and the message still shows its first characters.
void tst_ProjectSwitch::aLongCurrencyListIsRefusedBeforeItIsRead_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one code of 20,000,000 characters")
        << QByteArray("replace(hex(zeroblob(10000000)), '00', 'UU') || ';'") << QString(40, QLatin1Char('U'));
    QTest::newRow("two codes among 20,000,000 separators")
        << QByteArray("'USD;' || replace(hex(zeroblob(10000000)), '00', ';;') || 'EUR;'")
        << QStringLiteral("USD;") + QString(36, QLatin1Char(';'));
    QTest::newRow("stored as binary") << QByteArray("cast(replace(hex(zeroblob(10000000)), '00', 'ÄU') as blob)")
                                      << QStringLiteral("ÄU").repeated(20);
}

void tst_ProjectSwitch::aLongCurrencyListIsRefusedBeforeItIsRead()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, shown);
    const QString database = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("long list.db"));
    QFile::remove(database);
    QVERIFY(QFile::copy(m_sound.database, database));
    QVERIFY(RunSql(database, "update projectSettings set currencies = " + list));
    sqlite3_int64 nUsed = 0;
    sqlite3_int64 nHighest = 0;
    QCOMPARE(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &nUsed, &nHighest, 1), SQLITE_OK);
    const QString damage = CTovrinDoc::DatabaseDamageOf(database);
    QCOMPARE(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &nUsed, &nHighest, 0), SQLITE_OK);
    QVERIFY2(damage.contains(QStringLiteral("the column \"currencies\"")), qPrintable(damage));
    QVERIFY2(damage.contains(QStringLiteral("(") + shown + QStringLiteral(")")), qPrintable(damage.left(400)));
    // Far less than the 20 MB of the value: the pages the check reads one
    // at a time, never the value whole.
    QVERIFY2(nHighest < 8 * 1024 * 1024, qPrintable(QString::number(nHighest)));
    // The measure sees a read of the value.
    QCOMPARE(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &nUsed, &nHighest, 1), SQLITE_OK);
    QVERIFY(RunSql(database, "select length(cast(currencies as blob)) from projectSettings"));
    QCOMPARE(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &nUsed, &nHighest, 0), SQLITE_OK);
    QVERIFY2(nHighest > 20 * 1000 * 1000, qPrintable(QString::number(nHighest)));
}

// A file whose accounts lack a column the loader reads is refused with the
// table named, before anything is loaded, and the open project stays open,
// recorded as the last project. (A file that passes every check and still
// fails to load is runningOutOfMemoryWhileLoadingIsAFailedOpen's.)
void tst_ProjectSwitch::aFileThatFailsToLoadKeepsTheOpenProject()
{
    const QString failing = MakeDamagedProject(
        "create table kept as select id, name, number, type, currencyCode, bankName, description from accounts;"
        "drop table accounts; alter table kept rename to accounts");
    QVERIFY(!failing.isEmpty());
    const QString path = CopyProject(QStringLiteral("Kept"));
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.OpenProjectFile(path));
    doc.AfterOpenProject(path);
    const QStringList tables = DumpTables(doc);
    const QString work = doc.GetWorkFolder();
    const QStringList workFiles = QDir(work).entryList(QDir::Files | QDir::Hidden);

    QVERIFY(!doc.OpenFromFramework(failing));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY(Shown(*m_pEnv, failing));
    QVERIFY(Shown(*m_pEnv, QStringLiteral("the table \"accounts\" is not laid out")));
    QCOMPARE(doc.GetProjectPath(), path);
    QCOMPARE(ReadRegistry("1002"), path);
    QCOMPARE(DumpTables(doc), tables);
    QCOMPARE(QDir(work).entryList(QDir::Files | QDir::Hidden), workFiles);

    // With none open, nothing stays.
    m_pEnv->messages.shown.clear();
    CTestDoc fresh(m_pEnv->settings);
    QVERIFY(!fresh.OpenProjectFile(failing));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY(!fresh.m_manager.GetDatabase().IsOpen());
}

// A recent file that is gone, or whose folder this user may no longer
// enter (its parent no folder stands in for that here: the tests run as
// root), is said, not passed over: the open project stays, and nothing is
// made where the file was.
void tst_ProjectSwitch::aRecentFileThatCannotBeReachedIsSaid_data()
{
    QTest::addColumn<QString>("recent");
    QTest::newRow("removed since") << QStringLiteral("Gone.tovrin");
    QTest::newRow("its folder unreachable") << QStringLiteral("Kept.tovrin/Inside.tovrin");
    QTest::newRow("a folder now") << QStringLiteral("Folder.tovrin");
}

void tst_ProjectSwitch::aRecentFileThatCannotBeReachedIsSaid()
{
    QFETCH(QString, recent);
    const QString path = CopyProject(QStringLiteral("Kept"));
    QVERIFY(QDir(m_pEnv->projects).mkpath(QStringLiteral("Folder.tovrin")));
    const QString unreachable = QDir(m_pEnv->projects).filePath(recent);
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.OpenProjectFile(path));
    doc.AfterOpenProject(path);
    const QStringList tables = DumpTables(doc);
    const QStringList files = QDir(m_pEnv->projects).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    m_pEnv->messages.shown.clear();

    QVERIFY(!doc.OpenFromFramework(unreachable));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY2(Shown(*m_pEnv, unreachable), qPrintable(m_pEnv->messages.shown.value(0).text));
    QCOMPARE(doc.GetProjectPath(), path);
    QCOMPARE(ReadRegistry("1002"), path);
    QCOMPARE(DumpTables(doc), tables);
    QCOMPARE(QDir(m_pEnv->projects).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
}

// With no project open (as at start) the file loads while its database is
// checked through; a damage found is refused as before: one message naming
// it, no project taken, no working file left, the file untouched.
void tst_ProjectSwitch::aDamagedDatabaseIsRefusedWhenNoneIsOpen_data()
{
    aDamagedDatabaseKeepsTheOpenProject_data();
}

void tst_ProjectSwitch::aDamagedDatabaseIsRefusedWhenNoneIsOpen()
{
    QFETCH(QByteArray, damage);
    QFETCH(QString, named);
    const QString damaged = MakeDamagedProjectOfTheRow(damage);
    QVERIFY(!damaged.isEmpty());
    const QByteArray damagedBytes = ContainerTest::ReadAll(damaged);
    CTestDoc doc(m_pEnv->settings);
    const QString work = doc.GetWorkFolder();
    const QStringList workBefore = QDir(work).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(!doc.m_manager.GetDatabase().IsOpen());
    QVERIFY(!doc.OpenProjectFile(damaged));

    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY(Shown(*m_pEnv, damaged));
    QVERIFY2(Shown(*m_pEnv, named), qPrintable(m_pEnv->messages.shown.value(0).text));
    QVERIFY(!doc.m_manager.GetDatabase().IsOpen());
    QVERIFY(doc.GetProjectPath() != damaged);
    QVERIFY(doc.m_accounts.empty());
    QCOMPARE(QDir(work).entryList(QDir::Files | QDir::Hidden), workBefore);
    QCOMPARE(ContainerTest::ReadAll(damaged), damagedBytes);
}

// The refusal is one message in the interface language, the damage named in
// it included, with the table's name, the years and the zero-padded dates
// in place.
// What SQLite's affinity makes of a value is what the loaders read: a
// reference written as text, or a transfer and a category of none, is sound.
void tst_ProjectSwitch::soundReferencesInLooseFormsOpen_data()
{
    QTest::addColumn<QByteArray>("change");
    const QByteArray insert =
        "insert into transactions (id, name, amount, description, type, parentId, accountId, targetAccountId,"
        " categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) values (77, 'T', '5', '', 1, -1, ";
    QTest::newRow("account and category of none")
        << insert + "(select min(id) from accounts), -1, -1, -1, -1, 20241120, 90000, '0')";
    QTest::newRow("account as text")
        << insert + "(select cast(min(id) as text) from accounts), '-1', -1, -1, -1, 20241120, 90000, '0')";
    QTest::newRow("a transfer and a subcategory")
        << insert + "(select min(id) from accounts), (select max(id) from accounts),"
                    " (select max(id) from categories), -1, -1, 20241120, 90000, '0')";
    // What lies just inside the bounds opens as it is.
    const QByteArray bounded =
        "insert into transactions (id, name, amount, description, type, parentId, accountId, targetAccountId,"
        " categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) values (78, ";
    QTest::newRow("an amount just below ten trillion")
        << bounded + "'T', 9999999999999.99, '', 1, -1, (select min(id) from accounts), -1, -1, -1, -1, 20241120,"
                     " 90000, '0')";
    QTest::newRow("the period's first and last days")
        << bounded + "'T', 5, '', 1, -1, (select min(id) from accounts), -1, -1, -1, -1, 20241101, 0, '1'),"
                     "(79, 'U', 5, '', 2, -1, (select min(id) from accounts), (select max(id) from accounts), -1,"
                     " -1, -1, 20251231, 235959, '0')";
    QTest::newRow("29 February of a leap year in the period")
        << "update projectSettings set startDate = '20240101';" + bounded +
               "'T', 5, '', 1, -1, (select min(id) from accounts), -1, -1, -1, -1, 20240229, 90000, '0')";
    QTest::newRow("a name of 60 characters escaped")
        << bounded + "'" + QByteArray("=D0=96").repeated(60) +
               "', 5, '', 1, -1, (select min(id) from accounts), -1, -1, -1, -1, 20241120, 90000, '0')";
    QTest::newRow("a name of 128 characters, as the transaction list took them")
        << bounded + "'" + QByteArray(128, 'n') +
               "', 5, '', 1, -1, (select min(id) from accounts), -1, -1, -1, -1, 20241120, 90000, '0')";
    QTest::newRow("a description of 64 KB")
        << bounded + "'T', 5, replace(hex(zeroblob(65536)), '00', 'd'), 1, -1, (select min(id) from accounts), -1,"
                     " -1, -1, -1, 20241120, 90000, '0')";
    QTest::newRow("a note with tabs and line ends")
        << QByteArray("insert into notes (dayId, content) values (20241120, 'a' || char(9, 13, 10) || 'b')");
    QTest::newRow("a note of a real day outside the period")
        << QByteArray("insert into notes (dayId, content) values (19990101, 'kept from an older period')");
    QTest::newRow("shopping prices of words, grouped digits and a plain amount") << QByteArray(
        "insert into shoping values (5, 'Milk', 2, 1, '', '', '', 'about 3 euros', ''),"
        "(6, 'Bread', 0, 0, '', '', '', '1,234.50', ''), (7, 'Tea', 1, 0, '', '', '', '9999999999999', '')");
    QTest::newRow("a repeat rule of a known kind")
        << QByteArray("insert into repeatRules values (4, 2, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12,"
                      " 20251231)");
    QTest::newRow("a rate of 1.25") << QByteArray("insert into rates values (3, 47, 1.25, 20241120)");
    QTest::newRow("a report's lists of ids")
        << QByteArray("insert into reports (id, name, reportType, rangeType, reportOwner, startDate, finishDate,"
                      " isAllAccounts, isAllCategories, accountsId, categoriesId, isTransactions) values (901, 'R',"
                      " 0, 0, 0, 20240101, 20241231, '0', '0', '1;2;-1;', '', '0')");

    // What earlier versions stored and this program copes with: the
    // control characters of imported texts, and bytes of any kind, only
    // show; rows dated outside the period's months, or on no real day, stay
    // in the table unloaded; any type, time, flag or further id reads as a
    // number; rows of the tables no version reads are never read.
    const QByteArray row =
        "insert into transactions (id, name, amount, description, type, parentId, accountId, targetAccountId,"
        " categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) values (95, ";
    const auto transaction = [&](const QByteArray& name, const QByteArray& description, const QByteArray& date) {
        return row + name + ", 5, " + description + ", 1, -1, (select min(id) from accounts), -1, -1, -1, -1, " + date +
               ", 90000, '0')";
    };
    const auto transactionWith = [&](const QByteArray& column, const QByteArray& value) {
        return transaction("'T'", "''", "20241120") + ";update transactions set " + column + " = " + value +
               " where id = 95";
    };
    QTest::newRow("an imported memo of U+0001, VT, FF, ESC and DEL")
        << transaction("'Bus' || char(1, 11, 12, 27, 127) || 'fare'", "'a' || char(1, 27) || 'b'", "20241120");
    QTest::newRow("a binary transaction name") << transaction("x'4100ff02'", "''", "20241120");
    QTest::newRow("a note of control characters")
        << QByteArray("insert into notes (dayId, content) values (20241120, 'a' || char(1, 2, 27) || 'b')");
    QTest::newRow("a note of binary data")
        << QByteArray("insert into notes (dayId, content) values (20241120, x'00ff10ab')");
    QTest::newRow("a shopping row of binary data and words")
        << QByteArray("insert into shoping values (5, x'0001fffe', 'high', 7, '', '', '', '', '')");
    QTest::newRow("a shopping price of 400 digits")
        << QByteArray("insert into shoping values (7, 'Milk', 1, 0, '', '', '',"
                      " replace(hex(zeroblob(200)), '0', '9'), '')");
    QTest::newRow("a transaction before the period") << transaction("'T'", "''", "19990101");
    QTest::newRow("a transaction after the period") << transaction("'T'", "''", "20260101");
    QTest::newRow("a 13th month") << transaction("'T'", "''", "20241399");
    QTest::newRow("the largest int as date") << transaction("'T'", "''", "2147483647");
    QTest::newRow("30 February") << transaction("'T'", "''", "20240230");
    QTest::newRow("a transaction of type 99") << transactionWith("type", "99");
    QTest::newRow("a start time of 999999999") << transactionWith("startTime", "999999999");
    QTest::newRow("a checked flag of 7") << transactionWith("isChecked", "'7'");
    QTest::newRow("a parent id of words") << transactionWith("parentId", "'none'");
    QTest::newRow("a transaction of a missing category") << transactionWith("categoryId", "777777");
    QTest::newRow("repeat rules, rates and notes of any value")
        << QByteArray("insert into repeatRules values (4, 77, -5, 2147483647, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
                      " 0, 3, 20241231); insert into rates values (3, 47, 1e300, 20241120);"
                      "insert into notes (dayId, content) values ('day', 'a note'), (99999999999, 'a note')");
    // Definitions that do no harm, and those of earlier versions.
    QTest::newRow("an index that only speeds reads up")
        << QByteArray("create index byDate on transactions (startDate, startTime)");
    QTest::newRow("a reports table of an earlier version")
        << QByteArray("create table kept as select * from reports; drop table reports;"
                      "CREATE TABLE reports (id int,name varchar(250) not null,reportType int not null,rangeType int"
                      " not null,reportOwner int not null,startDate int not null,finishDate int not null,isAllAccounts"
                      " varchar(1) not null,isAllCategories varchar(1) not null,accountsId text not null,categoriesId"
                      " text not null, PRIMARY KEY ( id ));"
                      "insert into reports select id, name, reportType, rangeType, reportOwner, startDate, finishDate,"
                      " isAllAccounts, isAllCategories, accountsId, categoriesId from kept; drop table kept");
    QTest::newRow("a reports table upgraded by an earlier version")
        << QByteArray("create table kept as select * from reports; drop table reports;"
                      "CREATE TABLE reports (id int,name varchar(250) not null,reportType int not null,rangeType int"
                      " not null,reportOwner int not null,startDate int not null,finishDate int not null,isAllAccounts"
                      " varchar(1) not null,isAllCategories varchar(1) not null,accountsId text not null,categoriesId"
                      " text not null, PRIMARY KEY ( id ));"
                      "alter table reports add column isTransactions varchar(1);"
                      "insert into reports select * from kept; drop table kept");
    // A database tool rewrites a definition in its own spacing and quoting,
    // the key given by the column or by the table.
    QTest::newRow("the transactions as a database tool writes them") << TransactionsAsAToolWritesThem();
    QTest::newRow("the accounts with other spacing, brackets, a comment and the key on its column") << QByteArray(
        "create table kept as select * from accounts; drop table accounts;"
        "CREATE TABLE [accounts] ( -- written by hand\n [id] INT NOT NULL PRIMARY KEY, `name` varchar (256)"
        " not null, orderInList int not null, number varchar(256) not null, type VARCHAR(3) not null,"
        " /* ISO */ currencyCode varchar(3) not null, bankName varchar(256) not null,"
        " description text not null );"
        "insert into accounts select * from kept; drop table kept");
    QTest::newRow("every currency of the list in the project")
        << QByteArray("update projectSettings set currencies = (select group_concat(codeStr, ';') from currency)");
    QTest::newRow("a database of the fourth format without a shopping list")
        << QByteArray("drop table shoping; update projectSettings set projectVersion = 4");
    // A period of days picked in mid-month, with lines on the other days of
    // its months, as File > New made them.
    QTest::newRow("lines on the days of a mid-month period's months")
        << "update projectSettings set startDate = '20250317', finishDate = '20250328';" +
               transaction("'First'", "''", "20250301") + ";" + QByteArray(row).replace("(95, ", "(96, ") +
               "'Last', 5, '', 1, -1, (select min(id) from accounts), -1, -1, -1, -1, 20250331, 90000, '0')";
}

void tst_ProjectSwitch::soundReferencesInLooseFormsOpen()
{
    QFETCH(QByteArray, change);
    const QString path = MakeDamagedProject(change);
    QVERIFY(!path.isEmpty());
    CTestDoc doc(m_pEnv->settings);
    QVERIFY2(doc.OpenProjectFile(path), qPrintable(m_pEnv->messages.shown.value(0).text));
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

void tst_ProjectSwitch::aDamagedDatabaseIsNamedInTheInterfaceLanguage_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<QString>("named");
    QTest::newRow("a table missing") << QByteArray("drop table notes")
                                     << QStringLiteral("ihrer Datenbank fehlt die Tabelle \"notes\"");
    QTest::newRow("no settings row") << QByteArray("delete from projectSettings")
                                     << QStringLiteral("ihrer Datenbank fehlen die Einstellungen des Projekts");
    QTest::newRow("finish before start")
        << QByteArray("update projectSettings set startDate = '20250301', finishDate = '20250201'")
        << QStringLiteral("in ihren Einstellungen: der Zeitraum endet (2025-02-01), bevor er beginnt (2025-03-01)");
    QTest::newRow("ends after 3000")
        << QByteArray("update projectSettings set startDate = '29950101', finishDate = '30010101'")
        << QStringLiteral(
               "in ihren Einstellungen: der Zeitraum (2995 bis 3001) liegt außerhalb der Jahre 1970 bis 3000");
    QTest::newRow("more than 100 years")
        << QByteArray("update projectSettings set startDate = '19900101', finishDate = '20900102'")
        << QStringLiteral("in ihren Einstellungen: der Zeitraum (1990 bis 2090) umfasst mehr als 100 Jahre");
}

void tst_ProjectSwitch::aDamagedDatabaseIsNamedInTheInterfaceLanguage()
{
    QFETCH(QByteArray, damage);
    QFETCH(QString, named);
    const QString damaged = MakeDamagedProject(damage);
    QVERIFY(!damaged.isEmpty());
    const auto english = qScopeGuard([] { g_resources.Clear(); });
    QVERIFY(g_resources.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/Lang_De.json")));

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(!doc.OpenProjectFile(damaged));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QCOMPARE(m_pEnv->messages.shown.value(0).text,
             QStringLiteral("Die Projektdatei %1 kann nicht geöffnet werden.\n\n%2").arg(damaged, named));
}

namespace {
// Runs out of memory in the middle of a load.
class COutOfMemoryDoc : public CTestDoc
{
public:
    using CTestDoc::CTestDoc;
    void RebuildAccountFilter() override
    {
        if (bFail)
            throw std::bad_alloc();
        CTestDoc::RebuildAccountFilter();
    }
    bool bFail = false;
};
} // namespace

void tst_ProjectSwitch::runningOutOfMemoryWhileLoadingIsAFailedOpen()
{
    const QString path = CopyProject(QStringLiteral("Kept"));
    const QByteArray before = FileDigest(path);
    COutOfMemoryDoc doc(m_pEnv->settings);
    doc.bFail = true;
    QVERIFY(!doc.OpenProjectFile(path));
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY(Shown(*m_pEnv, QStringLiteral("not enough memory")));
    QVERIFY(doc.GetProjectPath() != path);
    doc.bFail = false;
    doc.CreateProjectFile(QString());
    QVERIFY(SettleSaves(doc));
    QCOMPARE(FileDigest(path), before);
}

// The private temporary folder fills up while the project file is unpacked
// into it (a file-size limit fails each write with EFBIG, for root too): the
// message gives the system's reason, and the open project stays.
void tst_ProjectSwitch::aFullTemporaryFolderAtOpenSaysWhy()
{
    const QString kept = CopyProject(QStringLiteral("Kept"));
    const QString other = CopyProject(QStringLiteral("A"));
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.OpenProjectFile(kept));
    m_pEnv->messages.shown.clear();
    bool opened = true;
    {
        ContainerTest::CFileSizeLimit limit(4096);
        QVERIFY(limit.IsSet());
        opened = doc.OpenProjectFile(other);
    }
    QVERIFY(!opened);
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    const QString told = m_pEnv->messages.shown.front().text;
    QVERIFY2(told.contains(qt_error_string(EFBIG)), qPrintable(told));
    QVERIFY2(!told.contains(QLatin1String("Unknown error")), qPrintable(told));
    QCOMPARE(doc.GetProjectPath(), kept);
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Kept"));
    doc.m_bBackupDue = 0;
}

void tst_ProjectSwitch::anEarlyUnpackingIsTakenOnlyForTheFileItRead_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("changedSince");
    QTest::addColumn<QString>("account");
    QTest::newRow("the same file") << QStringLiteral("A") << false << QStringLiteral("In A");
    QTest::newRow("another file") << QStringLiteral("B") << false << QStringLiteral("In B");
    QTest::newRow("the file changed since") << QStringLiteral("A") << true << QStringLiteral("In B");
    QTest::newRow("a file with a password") << QStringLiteral("Locked") << false << QStringLiteral("Locked");
}

// The start unpacks its project while the window is made; the open uses that
// only for the very file it read, unchanged, and asks for a password itself.
void tst_ProjectSwitch::anEarlyUnpackingIsTakenOnlyForTheFileItRead()
{
    QFETCH(QString, opened);
    QFETCH(bool, changedSince);
    QFETCH(QString, account);
    const QString pathA = CopyProject(QStringLiteral("A"));
    const QString pathB = CopyProject(QStringLiteral("B"));
    QVERIFY(!pathA.isEmpty() && !pathB.isEmpty());
    const QString locked = QDir(m_pEnv->projects).filePath(QStringLiteral("Locked.tovrin"));
    {
        CTestDoc other(m_pEnv->settings);
        other.CreateWorkingDatabase();
        Change(other, QStringLiteral("Locked"));
        other.m_pProject->m_strPassword = CTovrinDoc::DigestOfTypedPassword(QStringLiteral("pw"));
        other.SaveProject(locked);
        QVERIFY(SettleSaves(other));
        other.m_bBackupDue = 0;
    }
    m_pDialogs->typedPasswords << QStringLiteral("pw");
    const QString path = opened == u"A" ? pathA : opened == u"B" ? pathB : locked;

    CTestDoc doc(m_pEnv->settings);
    const QString work = doc.GetWorkFolder();
    doc.StartUnpacking(opened == u"Locked" ? locked : pathA);
    if (changedSince) {
        const QDateTime changed = QFileInfo(pathA).lastModified().addSecs(2);
        QFile::remove(pathA);
        QVERIFY(QFile::copy(pathB, pathA));
        QFile file(pathA);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    QVERIFY(doc.OpenProjectFile(path));
    QCOMPARE(doc.GetProjectPath(), path);
    QCOMPARE(FirstAccountName(doc), account);
    QCOMPARE(m_pDialogs->passwordFiles, opened == u"Locked" ? QStringList{locked} : QStringList());
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    // Nothing of the unpacking is left beside the working files.
    QCOMPARE(QDir(work).entryList({QStringLiteral(".open-*")}, QDir::Dirs | QDir::Hidden), QStringList());
}

void tst_ProjectSwitch::theStartsUnpackingIsTakenByTheFirstDocument_data()
{
    QTest::addColumn<QString>("started");
    QTest::addColumn<bool>("taken");
    QTest::newRow("the file the document opens") << QStringLiteral("A") << true;
    QTest::newRow("the last project") << QString() << true;
    QTest::newRow("another file") << QStringLiteral("B") << false;
}

// main() starts unpacking the project before the document exists; the
// document's own start of the unpacking takes that over for the same file
// (no second unpacking) and drops it for another one, leaving nothing
// behind.
void tst_ProjectSwitch::theStartsUnpackingIsTakenByTheFirstDocument()
{
    QFETCH(QString, started);
    QFETCH(bool, taken);
    const QString pathA = CopyProject(QStringLiteral("A"));
    const QString pathB = CopyProject(QStringLiteral("B"));
    QVERIFY(!pathA.isEmpty() && !pathB.isEmpty());
    CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1002"), pathA);

    CTovrinDoc::StartUnpackingEarly(started == u"A" ? pathA : started == u"B" ? pathB : QString());
    CTestDoc doc(m_pEnv->settings);
    const QString work = doc.GetWorkFolder();
    const auto unpackings = [&work] {
        return QDir(work).entryList({QStringLiteral(".open-*")}, QDir::Dirs | QDir::Hidden);
    };
    const QStringList early = unpackings();
    QCOMPARE(early.size(), 1);
    doc.StartUnpacking(pathA);
    const QStringList now = unpackings();
    QCOMPARE(now.size(), 1);
    QCOMPARE(now == early, taken);
    QVERIFY(doc.OpenProjectFile(pathA));
    QCOMPARE(FirstAccountName(doc), QStringLiteral("In A"));
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    QCOMPARE(unpackings(), QStringList());
    CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1002"), QString());
}

// The start uses the time the unpacking takes for the window's own work
// while the document tells that it is still unpacking; asking must neither
// wait for it nor use up what the open takes over.
void tst_ProjectSwitch::theUnpackingIsToldUntilItEnds()
{
    const QString pathA = CopyProject(QStringLiteral("A"));
    QVERIFY(!pathA.isEmpty());
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(!doc.IsUnpacking());
    doc.StartUnpacking(QDir(m_pEnv->projects).filePath(QStringLiteral("None.tovrin")));
    QVERIFY(!doc.IsUnpacking());
    doc.StartUnpacking(pathA);
    QTRY_VERIFY_WITH_TIMEOUT(!doc.IsUnpacking(), 60000);
    const QString work = doc.GetWorkFolder();
    const QStringList unpacked = QDir(work).entryList({QStringLiteral(".open-*")}, QDir::Dirs | QDir::Hidden);
    QCOMPARE(unpacked.size(), 1);
    QVERIFY(doc.OpenProjectFile(pathA));
    QCOMPARE(FirstAccountName(doc), QStringLiteral("In A"));
    QVERIFY(!doc.IsUnpacking());
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    QCOMPARE(QDir(work).entryList({QStringLiteral(".open-*")}, QDir::Dirs | QDir::Hidden), QStringList());
}

// The program is started with heaps that grow in large steps for loading;
// after the load the allocator's own step holds again, or every heap would
// keep a large step of freed memory for good (a period change frees all the
// months it replaced).
void tst_ProjectSwitch::theHeapsGrowInLargeStepsOnlyWhileAProjectLoads()
{
    constexpr std::size_t kGiven = 16 << 20;
    CHeapSteps::SetGivenStep(kGiven);
    const auto given = qScopeGuard([] { CHeapSteps::SetGivenStep(0); });
    QCOMPARE(CHeapSteps::CurrentStep(), kGiven);
    {
        const CHeapSteps::CLoading loading;
        QCOMPARE(CHeapSteps::CurrentStep(), kGiven);
        {
            const CHeapSteps::CLoading inner;
        }
        QCOMPARE(CHeapSteps::CurrentStep(), kGiven);
    }
    QCOMPARE(CHeapSteps::CurrentStep(), CHeapSteps::kDefaultStep);

    CHeapSteps::SetGivenStep(kGiven);
    const QString path = CopyProject(QStringLiteral("A"));
    CTestDoc doc(m_pEnv->settings);
    const int givenBack = CHeapSteps::GiveBackCount();
    QVERIFY(doc.OpenProjectFile(path));
    QCOMPARE(FirstAccountName(doc), QStringLiteral("In A"));
    QCOMPARE(CHeapSteps::CurrentStep(), CHeapSteps::kDefaultStep);
    // What the project before it held, and the load's own scratch, go back
    // to the system once the window is idle: else every reopen would leave
    // the process larger.
    QTRY_VERIFY(CHeapSteps::GiveBackCount() > givenBack);

    // Started without a step, the allocator is left to its own tuning.
    CHeapSteps::SetGivenStep(0);
    {
        const CHeapSteps::CLoading loading;
        QCOMPARE(CHeapSteps::CurrentStep(), std::size_t(0));
    }
    QCOMPARE(CHeapSteps::CurrentStep(), std::size_t(0));
}

void tst_ProjectSwitch::openingPutsTheCalendarInsideThePeriod_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("shown");
    QTest::newRow("inside the period") << QDate(2024, 11, 20) << QDate(2024, 11, 20);
    QTest::newRow("in the start month, before the start") << QDate(2024, 11, 10) << QDate(2024, 11, 1);
    QTest::newRow("in the finish month, after the finish") << QDate(2024, 12, 25) << QDate(2024, 12, 1);
    QTest::newRow("a month before") << QDate(2024, 10, 31) << QDate(2024, 11, 1);
    QTest::newRow("a year after") << QDate(2025, 12, 3) << QDate(2024, 12, 1);
    QTest::newRow("on the start") << QDate(2024, 11, 15) << QDate(2024, 11, 15);
    QTest::newRow("on the finish") << QDate(2024, 12, 20) << QDate(2024, 12, 20);
}

void tst_ProjectSwitch::openingPutsTheCalendarInsideThePeriod()
{
    QFETCH(QDate, today);
    QFETCH(QDate, shown);
    const QString path = CopyProject(QStringLiteral("Short"));
    CClock::SetFixed(CTime(today.year(), today.month(), today.day(), 9, 30, 0).GetTime());
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.OpenProjectFile(path));
    QCOMPARE(QDate(doc.m_nYear, doc.m_nMonth, doc.m_nDay), shown);
    QCOMPARE(QDate(doc.m_nTodayYear, doc.m_nTodayMonth, doc.m_nTodayDay), today);
}

QTEST_GUILESS_MAIN(tst_ProjectSwitch)
#include "tst_ProjectSwitch.moc"
