// The small project dialogs: a new project's name and months, renaming the
// project file, the calendar period, choosing a backup to restore, and the
// two password dialogs.
#include "ProjectCommandTestTools.h"
#include "tests/document/FilesTestTools.h"

#include "app/CAppDialogFactory.h"
#include "controls/CCvListCtrl.h"
#include "core/EngineTexts.h"
#include "dialogs/project/CDlgCalendarPeriod.h"
#include "dialogs/project/CDlgNewProject.h"
#include "dialogs/project/CDlgRenameProject.h"
#include "dialogs/project/CDlgRestoreBackup.h"
#include "dialogs/project/CDlgSetPasswd.h"
#include "dialogs/project/CGetPasswd.h"
#include "document/CBackupList.h"
#include "model/CProject.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace ProjectCommandTest;

namespace {

// Controls carry their number as object name. A missing one, or one of another class than T, ends
// the whole program through qFatal, so callers can use the result without a null check. Asking for
// QWidget accepts a control of any class, which suits tests that look just at visibility.
template <class T>
T* Control(QWidget& dialog, int id)
{
    T* p = dialog.findChild<T*>(QString::number(id));
    if (!p)
        qFatal("control %d missing", id);
    return p;
}

QLineEdit* Edit(QWidget& dialog, int id)
{
    return Control<QLineEdit>(dialog, id);
}

// Number 1 is the button that accepts a dialog and number 2 the one that leaves it.
QPushButton* Button(QWidget& dialog, int id)
{
    return Control<QPushButton>(dialog, id);
}

// Sends real key events, so the dialog reacts after every letter as it would to a person; setText
// would change the whole text in one step. The old content is deleted first, which does nothing in
// an empty field.
void Type(QLineEdit* pEdit, const QString& text)
{
    pEdit->selectAll();
    QTest::keyClick(pEdit, Qt::Key_Delete);
    QTest::keyClicks(pEdit, text);
}

// Gives QCOMPARE a type it can compare and print. Inside the test class the member Shown hides
// this function, so the tests have to call it as ::Shown.
QDateTime Shown(const CTime& time)
{
    return QDateTime(QDate(time.GetYear(), time.GetMonth(), time.GetDay()),
                     QTime(time.GetHour(), time.GetMinute(), time.GetSecond()));
}

// Runs the action on the modal dialog once its loop has started.
void WhenShown(std::function<void(QWidget*)> action)
{
    // The zero timer fires when an event loop next runs, so this has to be called before the
    // command that opens the dialog and blocks. The action is copied into the lambda because this
    // function has returned by then. It receives null when no modal dialog is open.
    QTimer::singleShot(0, [action] { action(QApplication::activeModalWidget()); });
}

} // namespace

// Drives the small project dialogs through their controls and checks the result code, the fields
// they hand back and the messages they raise. Most tests fill a dialog's fields, call
// OnInitDialog, change controls and click the accept button without a modal loop; the full rename
// test goes through the document's own command instead. Message boxes are recorded by the
// environment and answered with its preset answer, so an answer must be set before the click that
// needs it. The environment is made anew for every row, which keeps messages and files from
// reaching the next one.
class tst_ProjectFileDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDialogEnvironment> m_pEnv;

    // The texts of the message boxes raised so far in this row, oldest first; an empty list means
    // that nothing was reported.
    QStringList Shown() const
    {
        QStringList texts;
        for (const CShownMessage& m : m_pEnv->messages.shown)
            texts << m.text;
        return texts;
    }

private slots:
    void init() { m_pEnv = std::make_unique<CDialogEnvironment>(); }
    void cleanup()
    {
        // The rename test registers a factory that lives on its stack. Qt Test calls cleanup after
        // a failed check too, so the pointer to it does not reach the next test.
        CDialogFactory::Register(nullptr);
        m_pEnv.reset();
    }

    void newProjectRunsToTheEndOfTheYearOrOfTheNext_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("finishYear");
        // The change comes between October and November: a project begun in October 2013 ends with
        // 2013, one begun in November runs on to the end of 2014.
        QTest::newRow("October") << 10 << 2013;
        QTest::newRow("November") << 11 << 2014;
        QTest::newRow("December") << 12 << 2014;
        QTest::newRow("January") << 1 << 2013;
    }
    void newProjectRunsToTheEndOfTheYearOrOfTheNext()
    {
        QFETCH(int, month);
        QFETCH(int, finishYear);
        // The middle of a month and of a day is chosen so that the start has to be brought back to
        // the first at midnight. In the November row the 17th at 15:30 becomes 1 November 2013
        // 0:00, and the finish 31 December 2014 23:59:59. The clock is set before the dialog takes
        // its dates from it.
        CClock::SetFixed(CTime(2013, month, 17, 15, 30, 0).GetTime());
        CDlgNewProject dialog(&g_language, &g_utilFuncs);
        dialog.m_strDefaultName = QStringLiteral("Untitled 3");
        dialog.m_strProjectsFolder = m_pEnv->projects;
        dialog.OnInitDialog();
        // The default name is only a hint in the field, whose text is still empty, so clicking
        // accept at once tests the empty name.
        QCOMPARE(Edit(dialog, 1000)->placeholderText(), QStringLiteral("Untitled 3"));
        QCOMPARE(Edit(dialog, 1000)->text(), QString());
        Button(dialog, 1)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(::Shown(dialog.m_start), QDateTime(QDate(2013, month, 1), QTime(0, 0)));
        QCOMPARE(::Shown(dialog.m_finish), QDateTime(QDate(finishYear, 12, 31), QTime(23, 59, 59)));
        // An empty name takes the default shown as the hint.
        QCOMPARE(dialog.m_strName, QStringLiteral("Untitled 3"));
    }

    // The name is checked as the file the document would make of it.
    void newProjectRefusesTheNameOfAnExistingFile_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::newRow("same name") << "Home.tovrin"
                                   << "Home";
        // The typed text differs from the file's name in the last two rows, so comparing the raw
        // text would miss the clash: "a:b" becomes "a b", and the quote in the third row
        // disappears to leave "Plan".
        QTest::newRow("colon as blank") << "a b.tovrin"
                                        << "a:b";
        QTest::newRow("quote dropped") << "Plan.tovrin"
                                       << "Pl\"an";
    }
    void newProjectRefusesTheNameOfAnExistingFile()
    {
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QVERIFY(WriteText(QDir(m_pEnv->projects).filePath(existing)));
        CDlgNewProject dialog(&g_language, &g_utilFuncs);
        dialog.m_strDefaultName = QStringLiteral("Untitled");
        dialog.m_strProjectsFolder = m_pEnv->projects;
        dialog.OnInitDialog();
        // isVisible is false for a control in an unshown dialog, so without this the warning could
        // not be seen to appear.
        dialog.show();
        QWidget* pWarning = Control<QWidget>(dialog, 1238);
        QVERIFY(!pWarning->isVisible());
        Type(Edit(dialog, 1000), typed);
        QVERIFY(pWarning->isVisible());
        QVERIFY(!Button(dialog, 1)->isEnabled());
        // Taking off the last letter frees the name again, "Home" becoming "Hom", so the warning
        // and the disabled button must follow every change and not stay as first set.
        QTest::keyClick(Edit(dialog, 1000), Qt::Key_Backspace);
        QVERIFY(!pWarning->isVisible());
        QVERIFY(Button(dialog, 1)->isEnabled());
    }

    void newProjectRefusesAStartAfterTheFinish()
    {
        CDlgNewProject dialog(&g_language, &g_utilFuncs);
        dialog.OnInitDialog();
        Control<QDateEdit>(dialog, 1002)->setDate(QDate(2026, 3, 1));
        Control<QDateEdit>(dialog, 1003)->setDate(QDate(2025, 12, 31));
        // The button can still be clicked with the dates in the wrong order; the check comes with
        // the click and reports through a message.
        Button(dialog, 1)->click();
        QCOMPARE(Shown(), QStringList(g_language.GetText(44)));
        QCOMPARE(m_pEnv->messages.shown[0].caption, g_language.GetText(177));
        QCOMPARE(m_pEnv->messages.shown[0].icon, int(CMessageBox::IconExclamation));
        // A new dialog's result is already Rejected, so this shows that the click did not accept
        // it, not that it was closed.
        QVERIFY(dialog.result() != QDialog::Accepted);
    }

    void aNameTooLongForTheProjectsFilesIsRefused_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        // A file name holds 255 bytes; the backups' names are the project's
        // and 34 characters more.
        QTest::newRow("new, 221 letters") << false << QString(221, u'x') << true;
        QTest::newRow("new, 222 letters") << false << QString(222, u'x') << false;
        QTest::newRow("new, 255 letters") << false << QString(255, u'x') << false;
        // Bytes count, not letters: 111 letters of two bytes make 222, and with the 34 of a
        // backup's name 256, one too many. With 110 letters the sum is 254 and fits. For one-byte
        // letters the limit falls between 221, which gives exactly 255, and 222.
        QTest::newRow("new, 111 letters of two bytes") << false << QString(111, QChar(0x044F)) << false;
        QTest::newRow("new, 110 letters of two bytes") << false << QString(110, QChar(0x044F)) << true;
        QTest::newRow("rename, 221 letters") << true << QString(221, u'x') << true;
        QTest::newRow("rename, 222 letters") << true << QString(222, u'x') << false;
    }
    // A name pasted into the new-project or rename dialog is refused there,
    // with the dialog open, when the project's file or its backups could
    // not bear it.
    void aNameTooLongForTheProjectsFilesIsRefused()
    {
        QFETCH(bool, rename);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        // The base pointer owns whichever dialog the row asks for; the typed pointers below serve
        // just to fill its fields. Both dialogs use 1000 for the name and 1 for accept, so the
        // steps after the branch are shared.
        std::unique_ptr<QDialog> pDialog;
        int renames = 0;
        if (rename) {
            auto* pRename = new CDlgRenameProject(&g_language, &g_utilFuncs);
            pDialog.reset(pRename);
            pRename->m_strOldName = QStringLiteral("Home");
            pRename->m_strPath = QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin"));
            // Takes the place of the document's renaming: it touches no file, counts its calls and
            // gives back the name it received.
            pRename->m_renameFile = [&renames](const QString& name, bool, QString*) {
                ++renames;
                return name;
            };
            pRename->OnInitDialog();
        } else {
            auto* pNew = new CDlgNewProject(&g_language, &g_utilFuncs);
            pDialog.reset(pNew);
            pNew->m_strDefaultName = QStringLiteral("Untitled");
            pNew->m_strProjectsFolder = m_pEnv->projects;
            pNew->OnInitDialog();
        }
        // Sets the whole text at once, as pasting does.
        Edit(*pDialog, 1000)->setText(typed);
        Button(*pDialog, 1)->click();
        QCOMPARE(pDialog->result() == QDialog::Accepted, taken);
        // A refused name must not reach the renaming at all, and an accepted one must reach it
        // exactly once. The new-project rows have no such call and expect 0.
        QCOMPARE(renames, rename && taken ? 1 : 0);
        QCOMPARE(Shown(), taken ? QStringList() : QStringList(EngineTexts::Get(EngineTexts::ProjectNameTooLong)));
    }

    void calendarPeriodRunsFromTheFirstToTheLastDayOfItsMonths_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("finish");
        QTest::addColumn<QDateTime>("last");
        // The finish day lies before the start day here, yet the period is accepted, because only
        // the months count: both fall in February 2024, which gives the 1st to the 29th.
        QTest::newRow("one leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 3)
                                           << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
        // The start on 31 May is moved back to 1 May 2023 and the finish on 1 April forward to the
        // last second of 30 April 2025.
        QTest::newRow("two years") << QDate(2023, 5, 31) << QDate(2025, 4, 1)
                                   << QDateTime(QDate(2025, 4, 30), QTime(23, 59, 59));
    }
    void calendarPeriodRunsFromTheFirstToTheLastDayOfItsMonths()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, finish);
        QFETCH(QDateTime, last);
        CProject project(&g_language);
        project.m_start = CTime(2024, 11, 1, 0, 0, 0);
        project.m_finish = CTime(2025, 12, 31, 23, 59, 59);
        CDlgCalendarPeriod dialog(&g_language, &g_utilFuncs);
        dialog.m_pProject = &project;
        dialog.OnInitDialog();
        QCOMPARE(Control<QDateEdit>(dialog, 1114)->date(), QDate(2024, 11, 1));
        // The project's finish on 31 December is shown as the first of that month; the last day is
        // worked out again on accepting.
        QCOMPARE(Control<QDateEdit>(dialog, 1237)->date(), QDate(2025, 12, 1));
        Control<QDateEdit>(dialog, 1114)->setDate(start);
        Control<QDateEdit>(dialog, 1237)->setDate(finish);
        Button(dialog, 1)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(::Shown(dialog.m_start), QDateTime(QDate(start.year(), start.month(), 1), QTime(0, 0)));
        QCOMPARE(::Shown(dialog.m_finish), last);
    }

    void calendarPeriodRefusesAStartMonthAfterTheFinishMonth()
    {
        // No project is given, so the dialog has to open without one; both dates are set by the
        // test.
        CDlgCalendarPeriod dialog(&g_language, &g_utilFuncs);
        dialog.OnInitDialog();
        Control<QDateEdit>(dialog, 1114)->setDate(QDate(2025, 3, 1));
        Control<QDateEdit>(dialog, 1237)->setDate(QDate(2025, 2, 1));
        Button(dialog, 1)->click();
        QCOMPARE(Shown(), QStringList(g_language.GetText(44)));
        QVERIFY(dialog.result() != QDialog::Accepted);
    }

    // A period the project's accounts would need more than 10,000,000
    // daily balances over is refused with a message: 1971 to 2030 holds
    // 21,915 days, enough for 456 accounts.
    void calendarPeriodRefusesAPeriodTooLongForTheAccounts_data()
    {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<bool>("accepted");
        // 456 accounts over 21,915 days make 9,993,240 daily balances, just under the limit; one
        // account more makes 10,015,155.
        QTest::newRow("456 accounts") << 456 << true;
        QTest::newRow("457 accounts") << 457 << false;
    }
    void calendarPeriodRefusesAPeriodTooLongForTheAccounts()
    {
        QFETCH(int, accounts);
        QFETCH(bool, accepted);
        CDlgCalendarPeriod dialog(&g_language, &g_utilFuncs);
        dialog.m_nAccountCount = accounts;
        dialog.OnInitDialog();
        Control<QDateEdit>(dialog, 1114)->setDate(QDate(1971, 1, 1));
        // The finish counts to the end of its month, so 1 December stands for 31 December 2030 and
        // gives the full 60 years, 15 of them leap years: 60 * 365 + 15 = 21,915 days.
        Control<QDateEdit>(dialog, 1237)->setDate(QDate(2030, 12, 1));
        Button(dialog, 1)->click();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(Shown(), accepted ? QStringList()
                                   : QStringList(QStringLiteral("The project would grow too large, so nothing was "
                                                                "changed: its 457 accounts over 21915 days need "
                                                                "more than 10000000 account days.")));
    }

    void renameRefusesANameThatLeavesNoFileName_data()
    {
        QTest::addColumn<QString>("typed");
        // Every text here has characters, so a plain test for an empty field would let it through;
        // what matters is that nothing usable is left for a file name.
        QTest::newRow("blanks") << "  \t ";
        QTest::newRow("slashes") << "//";
        QTest::newRow("quotes and bars") << "\"|'";
    }
    void renameRefusesANameThatLeavesNoFileName()
    {
        QFETCH(QString, typed);
        CDlgRenameProject dialog(&g_language, &g_utilFuncs);
        dialog.m_strOldName = QStringLiteral("Home");
        dialog.OnInitDialog();
        // Shown first, because the visibility of the warning is checked below.
        dialog.show();
        QCOMPARE(Edit(dialog, 1000)->text(), QStringLiteral("Home"));
        Edit(dialog, 1000)->setText(typed);
        auto* pWarning = Control<QLabel>(dialog, 1238);
        QVERIFY(pWarning->isVisible());
        QCOMPARE(pWarning->text(), g_language.GetText(303));
        QVERIFY(!Button(dialog, 1)->isEnabled());
        // A usable name must take the warning away and enable the button again.
        Edit(dialog, 1000)->setText(QStringLiteral("Home 2"));
        QVERIFY(!pWarning->isVisible());
        QVERIFY(Button(dialog, 1)->isEnabled());
    }

    // The whole command as a person runs it: the document's Rename with the
    // program's dialog, onto its own name, onto another project's file
    // (No, then Yes), and onto a name nothing stands in the way of.
    void renameMovesTheProjectFileAndReplacesOnlyAfterYes()
    {
        CAppDialogFactory factory;
        // Lets the document's command open the program's real dialog. The factory must outlive the
        // calls to OnRenameProject below.
        CDialogFactory::Register(&factory);
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        // Waits for saves still under way, so that the digest taken below describes the finished
        // file and can be compared after the renames.
        QVERIFY(FilesTest::SettleSaves(doc));
        const QString path = doc.GetProjectPath();
        const QString name = doc.m_pProject->m_strName;
        const QByteArray project = FileDigest(path);
        // The steps on the dialog are queued before OnRenameProject is called, since that call
        // comes back only when the dialog has closed. The typed name is captured by value for the
        // later run.
        auto renameTo = [&](const QString& typed) {
            WhenShown([typed](QWidget* pDialog) {
                QVERIFY(pDialog);
                Edit(*pDialog, 1000)->setText(typed);
                Button(*pDialog, 1)->click();
                // A refusal keeps the dialog open: leave it.
                if (pDialog->isVisible())
                    Button(*pDialog, 2)->click();
            });
            doc.OnRenameProject();
        };

        // Renaming onto its own name must not ask about replacing the file, although a file of
        // that name exists.
        renameTo(name);
        QCOMPARE(doc.GetProjectPath(), path);
        QCOMPARE(FileDigest(path), project);
        QVERIFY(m_pEnv->messages.shown.isEmpty());

        const QString other = QDir(m_pEnv->projects).filePath(QStringLiteral("Other.tovrin"));
        QVERIFY(WriteText(other, "another project"));
        // The answer is set first because the question is raised and answered inside renameTo.
        m_pEnv->messages.answer = IDNO;
        renameTo(QStringLiteral("Other"));
        QCOMPARE(Shown(), QStringList(QString(g_language.GetText(302)).replace("%s", other)));
        QCOMPARE(m_pEnv->messages.shown[0].buttons, int(CMessageBox::ButtonsYesNo));
        QCOMPARE(doc.GetProjectPath(), path);
        // After No both files must be as they were: the project at its old path and the other file
        // with its old content.
        QCOMPARE(ContainerTest::ReadAll(other), QByteArray("another project"));

        // Yes moves the file over the other one: the digest now matches at the new path, the old
        // path is gone, and the project takes the new name.
        m_pEnv->messages.answer = IDYES;
        renameTo(QStringLiteral("Other"));
        QCOMPARE(doc.GetProjectPath(), other);
        QCOMPARE(doc.m_pProject->m_strName, QStringLiteral("Other"));
        QCOMPARE(FileDigest(other), project);
        QVERIFY(!QFileInfo::exists(path));

        renameTo(QStringLiteral("Budget: 2025"));
        // The colon turns into a blank next to the one already there, which is why the expected
        // file name has two.
        const QString renamed = QDir(m_pEnv->projects).filePath(QStringLiteral("Budget  2025.tovrin"));
        QCOMPARE(doc.GetProjectPath(), renamed);
        QCOMPARE(FileDigest(renamed), project);
    }

    // A file that cannot be replaced is tried again after a second and
    // then reported with its path; the project keeps its file.
    void renameReportsATargetThatCannotBeReplaced()
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        QVERIFY(FilesTest::SettleSaves(doc));
        const QString path = doc.GetProjectPath();
        const QByteArray project = FileDigest(path);
        const QString blocked = QDir(m_pEnv->projects).filePath(QStringLiteral("Blocked.tovrin"));
        // A folder with something in it stands at the target path, so a file cannot take its
        // place.
        QVERIFY(QDir().mkpath(QDir(blocked).filePath(QStringLiteral("inside"))));
        // Answers the question about replacing, so that the attempt is really made and can fail.
        m_pEnv->messages.answer = IDYES;

        CDlgRenameProject dialog(&g_language, &g_utilFuncs);
        dialog.m_strOldName = doc.m_pProject->m_strName;
        dialog.m_strPath = path;
        dialog.m_pProject = doc.m_pProject.get();
        // The dialog passes the replace flag before the error text and RenameProjectFile takes
        // them the other way round, so the lambda swaps them.
        dialog.m_renameFile = [&doc](const QString& n, bool replace, QString* pError) {
            return doc.RenameProjectFile(n, pError, replace);
        };
        dialog.OnInitDialog();
        Edit(dialog, 1000)->setText(QStringLiteral("Blocked"));
        QElapsedTimer timer;
        timer.start();
        Button(dialog, 1)->click();
        // The click returns after the second attempt, so the wait between the two shows in its
        // duration. The limit lies a little under the full second to leave room for timer
        // rounding.
        QVERIFY(timer.elapsed() >= 900);
        // The first message is the question about replacing, the second the failure with the path
        // of the target.
        QCOMPARE(Shown().size(), 2);
        QCOMPARE(Shown()[1], QString(g_language.GetText(304)).replace("%s", blocked));
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(FileDigest(path), project);
        QVERIFY(QFileInfo(blocked).isDir());
        // After the failure the dialog still points at the old file, so another name could be
        // tried from the same dialog.
        QCOMPARE(dialog.m_strPath, path);
    }

    void restoreListsTheNewestFirstAndWaitsForAChoice()
    {
        const QString folder = QDir(m_pEnv->dir.path()).filePath(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(folder));
        // The dialog reads the backup folder from this registry value and puts it before the
        // chosen file name, so it is written before the dialog is made.
        CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1041"), folder);
        CBackupList backups;
        // The backups are added oldest first, 3, 4 and 5 November, the reverse of the order in
        // which the list must show them.
        for (const auto& [project, day] : {std::pair{"Home", 3}, std::pair{"Work", 4}, std::pair{"Home", 5}}) {
            backups.m_items.emplace_back(CBackupList::MakeBackupFileName(project, 2024, 11, day, 8, 30, 15));
            backups.m_items.back().ParseFileName();
        }
        CDlgRestoreBackup dialog(&g_language, &g_utilFuncs);
        dialog.m_pBackupList = &backups;
        dialog.OnInitDialog();
        CCvListCtrl* pList = dialog.List();
        QCOMPARE(pList->GetItemCount(), 3);
        QCOMPARE(pList->GetItemText(0, 2), QStringLiteral("Home"));
        QCOMPARE(pList->GetItemText(1, 2), QStringLiteral("Work"));
        QCOMPARE(pList->GetItemText(0, 1),
                 g_utilFuncs.FormatShortDate(11, 5, 2024) + " " + g_utilFuncs.FormatTime(8, 30, 15));
        // Column 0 holds the file name at width 0, out of sight, beside the time in column 1 and
        // the project in column 2. The last backup added comes first, as the newest.
        QCOMPARE(pList->GetItemText(0, 0), backups.m_items.back().m_fileName);
        QCOMPARE(pList->columnWidth(0), 0);
        QCOMPARE(pList->headerItem()->text(2), g_language.GetText(227));

        QVERIFY(!Button(dialog, 1)->isEnabled());
        // A click on a disabled button does nothing, so nothing can be accepted before a row is
        // chosen.
        Button(dialog, 1)->click();
        QVERIFY(dialog.result() != QDialog::Accepted);
        CCvListCtrl::SelectRow(pList, 1);
        QVERIFY(Button(dialog, 1)->isEnabled());
        Button(dialog, 1)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Row 1 is the middle one of three and so the same backup in either order: the second
        // added, from Work on 4 November.
        QCOMPARE(dialog.m_strChosenPath, QDir(folder).filePath(std::next(backups.m_items.begin())->m_fileName));
    }

    void restoreWithoutBackupsListsNothing()
    {
        CBackupList backups;
        CDlgRestoreBackup dialog(&g_language, &g_utilFuncs);
        dialog.m_pBackupList = &backups;
        dialog.OnInitDialog();
        QCOMPARE(dialog.List()->GetItemCount(), 0);
        // With no row to choose, the button has no way to become enabled.
        QVERIFY(!Button(dialog, 1)->isEnabled());
    }

    void setPasswordWithoutOneAsksForNoOldPassword()
    {
        CDlgSetPasswd dialog(&g_language, &g_utilFuncs);
        dialog.OnInitDialog();
        dialog.show();
        // No stored digest means that there is no old password, so its field is disabled and its
        // notice 1164 stays hidden.
        QVERIFY(!Edit(dialog, 1000)->isEnabled());
        QVERIFY(!Control<QWidget>(dialog, 1164)->isVisible());
        QVERIFY(Control<QWidget>(dialog, 1165)->isVisible());
        QVERIFY(Control<QWidget>(dialog, 1162)->isVisible());
        QVERIFY(!Button(dialog, 1)->isEnabled());
        QTest::keyClicks(Edit(dialog, 1001), QStringLiteral("Secret1"));
        // One of the two new fields is not enough; notice 1165 goes and the button is enabled once
        // the confirmation is filled in as well.
        QVERIFY(!Button(dialog, 1)->isEnabled());
        QTest::keyClicks(Edit(dialog, 1002), QStringLiteral("Secret1"));
        QVERIFY(Button(dialog, 1)->isEnabled());
        QVERIFY(!Control<QWidget>(dialog, 1165)->isVisible());
        QTest::keyClicks(Edit(dialog, 1003), QStringLiteral("the cat"));
        Button(dialog, 1)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_strNewPassword, QStringLiteral("Secret1"));
        QCOMPARE(dialog.m_strHint, QStringLiteral("the cat"));
    }

    void setPasswordChecksTheOldOneAndTheConfirmation_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("text");
        // The number is that of the expected message, with 0 for none. The first two rows have a
        // single mistake each, so a message can be traced to its check.
        QTest::newRow("wrong old password") << "secret!"
                                            << "New1" << 172;
        QTest::newRow("confirmation differs in case") << "secret"
                                                      << "new1" << 173;
        QTest::newRow("all right") << "secret"
                                   << "New1" << 0;
    }
    void setPasswordChecksTheOldOneAndTheConfirmation()
    {
        QFETCH(QString, old);
        QFETCH(QString, confirm);
        QFETCH(int, text);
        CDlgSetPasswd dialog(&g_language, &g_utilFuncs);
        // The dialog is given the digest of the old password, not the password, and so has to
        // digest what is typed before comparing.
        dialog.m_strStoredDigest = CTovrinDoc::DigestOfTypedPassword(QStringLiteral("secret"));
        dialog.m_strHint = QStringLiteral("old hint");
        dialog.OnInitDialog();
        dialog.show();
        QCOMPARE(Edit(dialog, 1003)->text(), QStringLiteral("old hint"));
        QVERIFY(Edit(dialog, 1000)->isEnabled());
        QTest::keyClicks(Edit(dialog, 1001), QStringLiteral("New1"));
        QTest::keyClicks(Edit(dialog, 1002), confirm);
        // The old password is still missing.
        QVERIFY(Control<QWidget>(dialog, 1164)->isVisible());
        QVERIFY(!Button(dialog, 1)->isEnabled());
        QTest::keyClicks(Edit(dialog, 1000), old);
        // Filled fields are enough to enable the button, even with a wrong old password or a
        // confirmation in another case; whether they are right is judged on the click.
        QVERIFY(Button(dialog, 1)->isEnabled());
        Button(dialog, 1)->click();
        if (text == 0) {
            QVERIFY(Shown().isEmpty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            return;
        }
        QCOMPARE(Shown(), QStringList(g_language.GetText(text)));
        QCOMPARE(m_pEnv->messages.shown[0].icon, int(CMessageBox::IconExclamation));
        QVERIFY(dialog.result() != QDialog::Accepted);
        if (text == 172) {
            // The wrong text is selected and has the focus, so typing again replaces it.
            QCOMPARE(Edit(dialog, 1000)->selectedText(), old);
            QCOMPARE(dialog.focusWidget(), Edit(dialog, 1000));
        }
    }

    // The hint, which the reader gives from the second prompt on, shows
    // with its label "Hint:" beside it; without a hint neither shows text.
    void passwordPromptGivesTheDigestOfWhatWasTyped_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::newRow("first prompt, no hint") << "";
        QTest::newRow("after a wrong password, with the hint") << "the cat's name";
    }
    void passwordPromptGivesTheDigestOfWhatWasTyped()
    {
        QFETCH(QString, hint);
        CGetPasswd dialog(&g_language, &g_utilFuncs);
        dialog.m_strFilePath = QDir(m_pEnv->projects).filePath(QStringLiteral("Home.tovrin"));
        dialog.m_strHint = hint;
        dialog.OnInitDialog();
        dialog.show();
        // The positions compared below are settled only after the layout has run for the exposed
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dialog is given a full path and shows just the file name.
        QCOMPARE(Control<QLabel>(dialog, 1171)->text(), QStringLiteral("Home.tovrin"));
        const QLabel* pHint = Control<QLabel>(dialog, 1165);
        const QLabel* pHintLabel = Control<QLabel>(dialog, 1176);
        QCOMPARE(pHint->text(), hint);
        // The label must go together with the hint, or the first prompt would show "Hint:" with
        // nothing beside it.
        QCOMPARE(pHintLabel->isVisible(), !hint.isEmpty());
        if (!hint.isEmpty()) {
            QCOMPARE(pHintLabel->text(), QStringLiteral("Hint:"));
            // In the hint's row, before it, under the other labels.
            QVERIFY(pHintLabel->geometry().right() < pHint->geometry().left());
            // The two tops each lie above the other's bottom, so the label and the hint overlap in
            // height and stand in one row even if their heights differ.
            QVERIFY(pHintLabel->geometry().top() < pHint->geometry().bottom());
            QVERIFY(pHint->geometry().top() < pHintLabel->geometry().bottom());
            QVERIFY(pHintLabel->y() > Edit(dialog, 1000)->y());
            for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
                if (pLabel->text() == QStringLiteral("Password:"))
                    QCOMPARE(pHintLabel->x(), pLabel->x());
        }
        QVERIFY(!Button(dialog, 1)->isEnabled());
        QTest::keyClicks(Edit(dialog, 1000), QStringLiteral("Tiger"));
        QVERIFY(Button(dialog, 1)->isEnabled());
        Button(dialog, 1)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_strTypedPassword, QStringLiteral("Tiger"));
        // Both forms are handed back: the text as typed and its digest of 32 characters, the same
        // that DigestOfTypedPassword gives.
        QCOMPARE(dialog.m_strPassword, CTovrinDoc::DigestOfTypedPassword(QStringLiteral("Tiger")));
        QCOMPARE(dialog.m_strPassword.size(), 32);
        // The padlock stands at the top left of the client area.
        const QLabel* pPicture = Control<QLabel>(dialog, 260);
        QCOMPARE(pPicture->pos(), QPoint(15, 20));
        QCOMPARE(pPicture->pixmap().size(), QSize(40, 40));
    }
};

CT_DIALOG_TEST_MAIN(tst_ProjectFileDialogs)
#include "tst_ProjectFileDialogs.moc"
