// Automatic backups: their names, the reading of names back, pruning to the
// configured count per project, and restoring a backup as a new project.

#include "FilesTestTools.h"

#include "document/CBackupList.h"
#include "model/CProject.h"

using namespace FilesTest;

namespace {

// Records the flushes of files and folders; a folder flush can be made to
// fail as a disk that reports EIO.
class CRecordingOps : public CSaveFileOps
{
public:
    // The call is noted before it is made, so a flush that fails is in the list as well.
    int SyncFile(const QString& path) override
    {
        calls << QStringLiteral("file ") + path;
        return CSaveFileOps::SyncFile(path);
    }
    // The real flush runs even when a failure is to be reported; the forced error then replaces
    // its result. With nFolderError at 0 the real result goes through.
    int SyncFolder(const QString& folder) override
    {
        calls << QStringLiteral("folder ") + folder;
        const int result = CSaveFileOps::SyncFolder(folder);
        return nFolderError != 0 ? nFolderError : result;
    }
    // Files and folders share one list, told apart by their prefix, so the index of an entry shows
    // which flush came first.
    QStringList calls;
    // The errno value SyncFolder reports; 0 forces nothing.
    int nFolderError = 0;
};

} // namespace

// Runs the backup list alone and through a whole document, against real files in a projects folder
// and a backup folder. The clock is fixed because backup names carry the moment they are made.
// Tests that save through a document call SettleSaves before they read or copy the project file,
// and set m_bBackupDue to 0 where a later close must not add a backup of its own.
class tst_Backups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namesAreReadBack_data();
    void namesAreReadBack();
    void aBackupIsNamedAfterTheProjectAndTheMoment();
    void sortingKeepsTheOrderOfEqualStamps();
    void pruningKeepsTheNewestOfThisProjectOnly();
    void aCountOfZeroDeletesTheNewBackupToo();
    void anEmptyBackupFolderIsRefusedWithAMessage();
    void closingMakesTheDueBackup();
    void restoredCopiesAreNamedInSequence();
    void restoreOpensTheCopyAndRecordsIt();
    void aRestoreAfterARecentFileKeepsTheEditedCopy();
    void copiesAndRenamesCountOnceOnTheDisk_data();
    void copiesAndRenamesCountOnceOnTheDisk();

private:
    // Puts a file of this name into the backup folder and returns its path. The default bytes are
    // no project, which is enough where just the name counts.
    QString Make(const QString& name, const QByteArray& data = QByteArray("backup"));

    std::unique_ptr<CEnvironment> m_pEnv;
    // Answers the dialogs in place of a user; restorePath is the backup the restore command is
    // told to take.
    std::unique_ptr<CScriptedFiles> m_pDialogs;
    QString m_strBackups;
};

void tst_Backups::init()
{
    // QtTest calls init before each data row as well as before each plain test, so files left by
    // one row do not reach the next.
    SetUp(m_pEnv, m_pDialogs, m_strBackups);
}

void tst_Backups::cleanup()
{
    TearDown(m_pEnv, m_pDialogs);
}

QString tst_Backups::Make(const QString& name, const QByteArray& data)
{
    const QString path = QDir(m_strBackups).filePath(name);
    WriteText(path, data);
    return path;
}

void tst_Backups::namesAreReadBack_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("project");
    // 0: today and now are kept.
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("time");
    // Names put the month first, packed values the year: 03.07.2012 is 7 March, 2012 * 10000 + 3 *
    // 100 + 7 = 20120307, and 18.05.09 becomes 180509.
    QTest::newRow("plain") << "Home-03.07.2012-18.05.09.tovrin.backup"
                           << "Home" << 20120307 << 180509;
    // A project name may hold dashes itself, so the first dash cannot be taken for the start of
    // the stamp.
    QTest::newRow("dashes in the name") << "My-Plan-12.31.2011-23.59.59.tovrin.backup"
                                        << "My-Plan" << 20111231 << 235959;
    QTest::newRow("stamp alone") << "03.07.2012-18.05.09.tovrin.backup"
                                 << "" << 20120307 << 180509;
    // The character between name and stamp is not compared with a dash; it is dropped from the
    // project name whatever it is.
    QTest::newRow("any separator") << "Home_03.07.2012-18.05.09.tovrin.backup"
                                   << "Home" << 20120307 << 180509;
    // The suffix is matched by case. In upper case nothing is read at all, although the stamp in
    // front of it is well formed.
    QTest::newRow("upper-case suffix") << "Home-03.07.2012-18.05.09.TOVRIN.BACKUP"
                                       << "" << 0 << 0;
    // This row and the next two have less before the suffix than the 19 characters of a full
    // stamp. They must leave the project name empty and the date and time at the present moment.
    QTest::newRow("short") << "a.tovrin.backup"
                           << "" << 0 << 0;
    QTest::newRow("short stamp") << "x-1.2.tovrin.backup"
                                 << "" << 0 << 0;
    QTest::newRow("suffix alone") << ".tovrin.backup"
                                  << "" << 0 << 0;
    // The fields are packed without a range check: month 13 and day 32 give 20121332, and 25.61.61
    // gives 256161. Code that uses a date read from a name cannot count on it being a real one.
    QTest::newRow("numbers unchecked") << "P-13.32.2012-25.61.61.tovrin.backup"
                                       << "P" << 20121332 << 256161;
    // A blank or a plus sign in place of the leading zero keeps the field two characters wide, and
    // " 3" and "+7" still read as 3 and 7.
    QTest::newRow("blank and sign") << "P- 3.+7.2012-18.05.09.tovrin.backup"
                                    << "P" << 20120307 << 180509;
}

void tst_Backups::namesAreReadBack()
{
    QFETCH(QString, fileName);
    QFETCH(QString, project);
    QFETCH(int, date);
    QFETCH(int, time);
    // No such file exists on the disk: the item is read from its name alone.
    const CBackupItem item(fileName);
    QCOMPARE(item.m_fileName, fileName);
    QCOMPARE(item.m_projectName, project);
    // The pinned clock: 15 November 2024, noon.
    QCOMPARE(item.m_date.GetPacked(), date ? date : 20241115);
    QCOMPARE(item.m_time.GetPacked(), time ? time : 120000);
}

void tst_Backups::aBackupIsNamedAfterTheProjectAndTheMoment()
{
    QCOMPARE(CBackupList::MakeBackupFileName(QStringLiteral("Home"), 2012, 3, 7, 18, 5, 9),
             QStringLiteral("Home-03.07.2012-18.05.09.tovrin.backup"));

    // CreateBackup takes its stamp from CClock, so fixing the clock makes the file name
    // predictable.
    CClock::SetFixed(CTime(2012, 3, 7, 18, 5, 9).GetTime());
    const QString project = QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin"));
    QVERIFY(WriteText(project, "project bytes"));
    CBackupList list;
    list.m_pSettings = &m_pEnv->settings;
    const QString copy = list.CreateBackup(QStringLiteral("Home"), project);
    QCOMPARE(copy, QDir(m_strBackups).filePath(QStringLiteral("Home-03.07.2012-18.05.09.tovrin.backup")));
    QCOMPARE(ContainerTest::ReadAll(copy), QByteArray("project bytes"));
    QCOMPARE(list.GetProjectName(QStringLiteral("Home-03.07.2012-18.05.09.tovrin.backup")), QStringLiteral("Home"));
    // The lookup minds the case: a name that differs in its first letter alone gives an empty
    // project name.
    QCOMPARE(list.GetProjectName(QStringLiteral("home-03.07.2012-18.05.09.tovrin.backup")), QString());

    // Backups off: nothing.
    m_pEnv->settings.backup = 0;
    // One second later, so a backup made in spite of the setting would get a name of its own and
    // raise the count below to 2. Under the old name it would replace the first file and go
    // unnoticed.
    CClock::SetFixed(CTime(2012, 3, 7, 18, 5, 10).GetTime());
    QVERIFY(list.CreateBackup(QStringLiteral("Home"), project).isEmpty());
    QCOMPARE(ContainerTest::Entries(m_strBackups).size(), 1);
}

void tst_Backups::sortingKeepsTheOrderOfEqualStamps()
{
    CBackupList list;
    // B and C carry the same stamp and are added in that order, D is one second older, and E is
    // from the evening before. A is the newest by its year, though its text "01.01.2013" would
    // come first in a comparison of strings.
    for (const char* name : {"B-03.07.2012-18.05.09.tovrin.backup", "A-01.01.2013-00.00.00.tovrin.backup",
                             "C-03.07.2012-18.05.09.tovrin.backup", "D-03.07.2012-18.05.08.tovrin.backup",
                             "E-03.06.2012-23.00.00.tovrin.backup"})
        list.m_items.emplace_back(QString::fromLatin1(name));
    list.Sort();
    QStringList order;
    for (const CBackupItem& item : list.m_items)
        order << item.m_projectName;
    // Oldest first, with B still ahead of C: the sort has to be stable.
    QCOMPARE(order, (QStringList{"E", "D", "B", "C", "A"}));
}

void tst_Backups::pruningKeepsTheNewestOfThisProjectOnly()
{
    // 31 of A, one a day in January 2012; 5 of B, older than all of them.
    for (int day = 1; day <= 31; ++day)
        Make(CBackupList::MakeBackupFileName(QStringLiteral("A"), 2012, 1, day, 10, 0, 0));
    // Being older than every backup of A, these would be the first to go if pruning counted the
    // whole folder instead of one project.
    for (int day = 1; day <= 5; ++day)
        Make(CBackupList::MakeBackupFileName(QStringLiteral("B"), 2011, 1, day, 10, 0, 0));
    // Files that are not backups of A by their names, old as they are.
    const QStringList foreign = {QStringLiteral("A-01_01_2000-00_00_00.tovrin.backup"), QStringLiteral("notes.backup"),
                                 QStringLiteral("A.tovrin.backup"),
                                 QStringLiteral("AB-01.01.2000-00.00.00.tovrin.backup")};
    for (const QString& name : foreign)
        Make(name);

    CClock::SetFixed(CTime(2012, 2, 1, 9, 0, 0).GetTime());
    const QString project = QDir(m_pEnv->projects).filePath(QStringLiteral("A.tovrin"));
    QVERIFY(WriteText(project, "A"));
    CBackupList list;
    list.m_pSettings = &m_pEnv->settings;
    // The sums below rest on this default; if it changes, the days expected to be gone change with
    // it.
    QCOMPARE(m_pEnv->settings.backupCount, 30);
    QVERIFY(!list.CreateBackup(QStringLiteral("A"), project).isEmpty());

    const QStringList left = ContainerTest::Entries(m_strBackups);
    // The 31 January files and the new one make 32 for A. Keeping 30 removes the two oldest, 1 and
    // 2 January, and leaves 3 January as the oldest.
    QVERIFY(!left.contains(CBackupList::MakeBackupFileName(QStringLiteral("A"), 2012, 1, 1, 10, 0, 0)));
    QVERIFY(!left.contains(CBackupList::MakeBackupFileName(QStringLiteral("A"), 2012, 1, 2, 10, 0, 0)));
    QVERIFY(left.contains(CBackupList::MakeBackupFileName(QStringLiteral("A"), 2012, 1, 3, 10, 0, 0)));
    QVERIFY(left.contains(CBackupList::MakeBackupFileName(QStringLiteral("A"), 2012, 2, 1, 9, 0, 0)));
    for (int day = 1; day <= 5; ++day)
        QVERIFY(left.contains(CBackupList::MakeBackupFileName(QStringLiteral("B"), 2011, 1, day, 10, 0, 0)));
    for (const QString& name : foreign)
        QVERIFY2(left.contains(name), qPrintable(name));
    // 30 of A, 5 of B and the 4 foreign files: 39 in all, so nothing else was deleted or left
    // behind.
    QCOMPARE(left.size(), 30 + 5 + foreign.size());
}

void tst_Backups::aCountOfZeroDeletesTheNewBackupToo()
{
    m_pEnv->settings.backupCount = 0;
    // Another project's backup shows that a count of 0 still prunes by project and does not clear
    // the folder.
    Make(QStringLiteral("Other-01.01.2012-00.00.00.tovrin.backup"));
    const QString project = QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin"));
    QVERIFY(WriteText(project, "Home"));
    CBackupList list;
    list.m_pSettings = &m_pEnv->settings;
    list.CreateBackup(QStringLiteral("Home"), project);
    // The new copy counts as one of Home's backups when they are pruned, so with 0 to keep it goes
    // too.
    QCOMPARE(ContainerTest::Entries(m_strBackups),
             QStringList{QStringLiteral("Other-01.01.2012-00.00.00.tovrin.backup")});
}

void tst_Backups::anEmptyBackupFolderIsRefusedWithAMessage()
{
    SetRegistry("1041", QString());
    const QString project = QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin"));
    QVERIFY(WriteText(project, "Home"));
    CBackupList list;
    list.m_pSettings = &m_pEnv->settings;
    QVERIFY(list.CreateBackup(QStringLiteral("Home"), project).isEmpty());
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY(list.GetBackupFolder().isEmpty());
    // An empty folder joined to the file name with a slash would be a path in the root of the file
    // system. The name is the one the pinned clock would give.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/Home-11.15.2024-12.00.00.tovrin.backup")));
}

void tst_Backups::closingMakesTheDueBackup()
{
    QString name;
    QString path;
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateProjectFile(QString());
        QVERIFY(SettleSaves(doc));
        // Creating the project file makes no backup due; the save of a change further down does.
        QCOMPARE(doc.m_bBackupDue, 0);
        Change(doc, QStringLiteral("Changed"));
        doc.SaveProject(QString());
        // The flag is set by the time SaveProject returns, before the saves are settled.
        QCOMPARE(doc.m_bBackupDue, 1);
        QVERIFY(SettleSaves(doc));
        // The name is taken while the project is open, since the backup's file name is built from
        // it.
        name = doc.m_pProject->m_strName;
        doc.OnCloseDocument();
        path = doc.GetProjectPath();
    }
    // Read after the document is gone, so these are the final bytes of the project file, and the
    // backup has to equal them.
    const QByteArray saved = ContainerTest::ReadAll(path);
    const QString expected = CBackupList::MakeBackupFileName(name, 2024, 11, 15, 12, 0, 0);
    QCOMPARE(ContainerTest::Entries(m_strBackups), QStringList{expected});
    QCOMPARE(ContainerTest::ReadAll(QDir(m_strBackups).filePath(expected)), saved);
}

void tst_Backups::restoredCopiesAreNamedInSequence()
{
    // No project is opened in this document: choosing the name of a copy needs just the folder and
    // the project name.
    CTestDoc doc(m_pEnv->settings);
    const QDir projects(m_pEnv->projects);
    // A copy from an earlier run stays: the next one is numbered.
    QVERIFY(WriteText(projects.filePath(QStringLiteral("Home (Backup).tovrin"))));
    // The first copy has no number and the second is numbered 2, so there is no "(Backup 1)".
    QCOMPARE(doc.MakeRestoreCopyPath(m_pEnv->projects, QStringLiteral("Home")),
             projects.filePath(QStringLiteral("Home (Backup 2).tovrin")));
    QCOMPARE(doc.m_restoredCopyPath, projects.filePath(QStringLiteral("Home (Backup 2).tovrin")));
    // MakeRestoreCopyPath chooses and records a path but creates no file. The test writes one
    // itself, or the next call would find the name still free.
    QVERIFY(WriteText(projects.filePath(QStringLiteral("Home (Backup 2).tovrin"))));

    // The copy this document made last may hold the user's work: it stays,
    // and the next copy takes the next free name.
    QCOMPARE(doc.MakeRestoreCopyPath(m_pEnv->projects, QStringLiteral("Home")),
             projects.filePath(QStringLiteral("Home (Backup 3).tovrin")));
    QVERIFY(QFileInfo::exists(projects.filePath(QStringLiteral("Home (Backup 2).tovrin"))));
    QVERIFY(QFileInfo::exists(projects.filePath(QStringLiteral("Home (Backup).tovrin"))));

    // Another project's copies go their own way.
    QVERIFY(WriteText(projects.filePath(QStringLiteral("Work (Backup).tovrin"))));
    QVERIFY(WriteText(projects.filePath(QStringLiteral("Work (Backup 2).tovrin"))));
    // The number depends on the copies of this project: with two of Work present it is 3, whatever
    // Home has reached.
    QCOMPARE(doc.MakeRestoreCopyPath(m_pEnv->projects, QStringLiteral("Work")),
             projects.filePath(QStringLiteral("Work (Backup 3).tovrin")));
}

void tst_Backups::restoreOpensTheCopyAndRecordsIt()
{
    QString backup;
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        doc.m_pProject->m_strName = QStringLiteral("Home");
        doc.SaveProject(QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin")));
        // The first account's name marks the state of the project. The backup is taken between two
        // renames, so the name shows later whether the backup or the newer project file was
        // opened.
        Change(doc, QStringLiteral("In the backup"));
        doc.SaveProject(QString());
        // CreateBackup copies the file on the disk, so the save has to be finished first.
        QVERIFY(SettleSaves(doc));
        backup = doc.m_backupList.CreateBackup(QStringLiteral("Home"), doc.GetProjectPath());
        QVERIFY(!backup.isEmpty());
        Change(doc, QStringLiteral("After the backup"));
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        // A save leaves a backup due. Cleared, it cannot add a second file to the backup folder
        // when this document goes.
        doc.m_bBackupDue = 0;
    }

    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
    // The backup was made through another document's list, so this one scans the folder before the
    // restore command.
    doc.m_backupList.Scan();
    m_pDialogs->restorePath = backup;
    doc.OnRestoreBackup();
    const QString copy = QDir(m_pEnv->projects).filePath(QStringLiteral("Home (Backup).tovrin"));
    QCOMPARE(doc.GetProjectPath(), copy);
    QCOMPARE(FirstAccountName(doc), QStringLiteral("In the backup"));
    // The copy is remembered as the opened project in the registry too, not just in the document.
    QCOMPARE(ReadRegistry("1002"), copy);
    QCOMPARE(doc.m_restoredCopyPath, copy);

    // Restoring the same backup again keeps the copy in use, edits and all.
    Change(doc, QStringLiteral("Edited in the copy"));
    // Saved, so the edit is in the first copy's file and would be lost if the second restore wrote
    // over it.
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
    doc.OnRestoreBackup();
    const QString second = QDir(m_pEnv->projects).filePath(QStringLiteral("Home (Backup 2).tovrin"));
    QCOMPARE(doc.GetProjectPath(), second);
    QCOMPARE(FirstAccountName(doc), QStringLiteral("In the backup"));
    // Opening the first copy again proves its content survived; that the file still exists would
    // not be enough.
    QVERIFY(doc.OpenFromFramework(copy));
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Edited in the copy"));
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;

    // A backup that is gone ends the command without a word.
    m_pEnv->messages.shown.clear();
    // No file of this name was made. The open project must stay as it is, which is the first copy
    // opened just above.
    m_pDialogs->restorePath = QDir(m_strBackups).filePath(QStringLiteral("Gone-01.01.2012-00.00.00.tovrin.backup"));
    doc.OnRestoreBackup();
    QCOMPARE(doc.GetProjectPath(), copy);
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

// Restore, edit the copy, open another project from the recent-file list,
// restore again: the first copy, with its edits, stays.
void tst_Backups::aRestoreAfterARecentFileKeepsTheEditedCopy()
{
    const QString home = QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin"));
    QString backup;
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        doc.m_pProject->m_strName = QStringLiteral("Home");
        // Home's file and the backup hold the same account name here, so further down the path,
        // not the name, tells which of them is open.
        doc.SaveProject(home);
        Change(doc, QStringLiteral("In the backup"));
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        backup = doc.m_backupList.CreateBackup(QStringLiteral("Home"), doc.GetProjectPath());
        QVERIFY(!backup.isEmpty());
        doc.m_bBackupDue = 0;
    }

    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
    doc.m_backupList.Scan();
    m_pDialogs->restorePath = backup;
    doc.OnRestoreBackup();
    const QString copy = QDir(m_pEnv->projects).filePath(QStringLiteral("Home (Backup).tovrin"));
    QCOMPARE(doc.GetProjectPath(), copy);
    Change(doc, QStringLiteral("Edited in the copy"));
    doc.SaveProject(QString());
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;

    // Opening another project clears m_restoredCopyPath. The next restore can no longer learn from
    // that field that the first copy is the user's; finding its file in the folder has to be
    // enough to pass over the name.
    QVERIFY(doc.OpenFromFramework(home));
    QCOMPARE(doc.GetProjectPath(), home);
    QVERIFY(doc.m_restoredCopyPath.isEmpty());
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;

    doc.m_backupList.Scan();
    doc.OnRestoreBackup();
    const QString second = QDir(m_pEnv->projects).filePath(QStringLiteral("Home (Backup 2).tovrin"));
    QCOMPARE(doc.GetProjectPath(), second);
    QCOMPARE(FirstAccountName(doc), QStringLiteral("In the backup"));
    QVERIFY(QFileInfo::exists(copy));
    // The path check above shows that a new name was taken; this shows that the old file was not
    // written to.
    QVERIFY(doc.OpenFromFramework(copy));
    QCOMPARE(FirstAccountName(doc), QStringLiteral("Edited in the copy"));
}

// The class stands in this cpp file, so its moc output is included here. The two functions after
// it are declared in the class above and run like the others.
QTEST_GUILESS_MAIN(tst_Backups)
#include "tst_Backups.moc"

// A backup, a restored copy and a renamed project file count only once the
// file and the folder that names it are flushed to the disk, as a save's
// file is: a power cut after the return must not take the copy away or
// bring the old name back. A folder that cannot be flushed makes the step
// a failure: the backup is not counted, the restore is reported and opens
// nothing, the rename is reported and the file keeps its old name.
void tst_Backups::copiesAndRenamesCountOnceOnTheDisk_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("flushFails");
    // Two rows for each operation, six in all: one where the flushes work and one where the folder
    // flush reports EIO.
    for (const char* operation : {"backup", "restore", "rename"}) {
        QTest::newRow(QByteArray(operation).append(", flushed").constData()) << QString::fromLatin1(operation) << false;
        QTest::newRow(QByteArray(operation).append(", the folder cannot be flushed").constData())
            << QString::fromLatin1(operation) << true;
    }
}

void tst_Backups::copiesAndRenamesCountOnceOnTheDisk()
{
    QFETCH(QString, operation);
    QFETCH(bool, flushFails);
    CClock::SetFixed(CTime(2012, 3, 7, 18, 5, 9).GetTime());
    const QString project = QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin"));
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    doc.m_pProject->m_strName = QStringLiteral("Home");
    doc.SaveProject(project);
    QVERIFY(SettleSaves(doc));
    doc.m_bBackupDue = 0;
    // Made before the recorder is put in, so its flushes are not in the recorded calls. It is the
    // file the restore rows use.
    const QString backup = doc.m_backupList.CreateBackup(QStringLiteral("Home"), project);
    QVERIFY(!backup.isEmpty());
    const QByteArray projectBytes = ContainerTest::ReadAll(project);

    auto ops = std::make_shared<CRecordingOps>();
    ops->nFolderError = flushFails ? EIO : 0;
    // The document's backup list has to use these operations as well: the backup rows look for
    // their flushes in the same recorder.
    doc.SetSaveFileOps(ops);
    // Emptied here so that the first message read below comes from the operation under test.
    m_pEnv->messages.shown.clear();
    QString placed;
    bool done = false;
    QString told;
    if (operation == QLatin1String("backup")) {
        // The backup from the setup already has the name for second 09; one second later the new
        // one gets a name of its own.
        CClock::SetFixed(CTime(2012, 3, 7, 18, 5, 10).GetTime());
        placed = QDir(m_strBackups).filePath(QStringLiteral("Home-03.07.2012-18.05.10.tovrin.backup"));
        const QString made = doc.m_backupList.CreateBackup(QStringLiteral("Home"), project);
        done = made == placed;
        // There are two permitted results, the expected path or an empty string. Another path
        // fails here and does not pass for a refused backup.
        QVERIFY(done || made.isEmpty());
    } else if (operation == QLatin1String("restore")) {
        placed = QDir(m_pEnv->projects).filePath(QStringLiteral("Home (Backup).tovrin"));
        done = doc.RestoreBackupFile(backup);
        // The restore reports its failure in a message box, while the rename further down hands
        // its text back through the pointer. Both end up in told for the common check.
        told = m_pEnv->messages.shown.isEmpty() ? QString() : m_pEnv->messages.shown.front().text;
        // After a failed restore the former project is still the open one, and the copy already
        // placed in the folder is gone again.
        QCOMPARE(doc.GetProjectPath(), done ? placed : project);
        QCOMPARE(QFileInfo::exists(placed), done);
    } else {
        placed = QDir(m_pEnv->projects).filePath(QStringLiteral("Renamed.tovrin"));
        const QString renamed = doc.RenameProjectFile(QStringLiteral("Renamed"), &told);
        done = renamed == placed;
        QCOMPARE(QFileInfo::exists(placed), done);
        // The bytes are the same under whichever name the file ends up with, so a failed rename
        // loses nothing.
        QCOMPARE(ContainerTest::ReadAll(done ? placed : project), projectBytes);
    }
    QCOMPARE(done, !flushFails);
    if (flushFails && operation != QLatin1String("backup")) {
        // The text must carry the system's own words for EIO, so the user learns the cause and not
        // just that the step failed.
        QVERIFY2(told.contains(qt_error_string(EIO)), qPrintable(told));
    }

    // The folder that counts is the one holding the new name: the backup folder for a backup, the
    // projects folder for a restore or a rename.
    const QString folder = QStringLiteral("folder ") + QFileInfo(placed).absolutePath();
    const qsizetype folderFlush = ops->calls.indexOf(folder);
    QVERIFY2(folderFlush >= 0, qPrintable(ops->calls.join(QLatin1Char('\n'))));
    // A rename writes no new content, so its folder flush is enough. A copy needs its file flushed
    // first: with the folder first, a power cut between the two could leave the name on the disk
    // without the full content.
    if (operation != QLatin1String("rename")) {
        const qsizetype fileFlush = ops->calls.indexOf(QStringLiteral("file ") + placed);
        QVERIFY2(fileFlush >= 0 && fileFlush < folderFlush, qPrintable(ops->calls.join(QLatin1Char('\n'))));
    }
    // The recorder and its forced error are taken out before the document is destroyed, so its
    // cleanup does not run into that error.
    doc.SetSaveFileOps(nullptr);
}
