// The verification sheet with its two pages over a document at a pinned
// moment: the due transactions approved, moved and deleted, the sheet's own
// undo and redo of them, the over-budget page's rows, description, Ignore
// and Edit, the range it lists, the program's factory running it, and the
// labels of both pages in the five languages.
#include "DialogTestTools.h"

#include "app/CAppDialogFactory.h"
#include "controls/CCvListCtrl.h"
#include "controls/CRequiredMark.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/CCategoriesDialog.h"
#include "dialogs/project/ProjectDialogRunners.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CDetailTransactionDlg.h"
#include "dialogs/transactions/CDlgVerifyBudget.h"
#include "dialogs/transactions/CScheduledTransactions.h"
#include "dialogs/transactions/CVerificationSheet.h"
#include "document/COverrunRows.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "platform/CRegistryStore.h"
#include "tests/document/DocumentTestTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>

#include <functional>
#include <memory>

using namespace DialogTest;
using namespace DocumentTest;
using Due = CScheduledTransactions;
using Budget = CDlgVerifyBudget;

namespace {

// The three colours differ, so a test that reads a cell's colour can tell which setting it was
// drawn from. The tests repeat them as literals, such as QColor(200, 0, 0), so a change here has
// to be made there too.
constexpr COLORREF kPositive = RGB(0, 128, 0);
constexpr COLORREF kNegative = RGB(200, 0, 0);
constexpr COLORREF kDefault = RGB(0, 0, 0);

// "yyyymmdd hh:mm".
CTime At(const QString& text)
{
    // The date is cut out of one number: 20241105 / 10000 gives 2024, 20241105 / 100 % 100 gives
    // 11 and 20241105 % 100 gives 5. The hour is read at position 9 and the minute at 12, so the
    // text must keep its fixed width. Seconds are zero.
    const int packed = text.left(8).toInt();
    return CTime(packed / 10000, packed / 100 % 100, packed % 100, text.mid(9, 2).toInt(), text.mid(12, 2).toInt(), 0);
}

// Works on the modal dialog of that class once its event loop runs.
template <class TDialog> void WhenModalOf(std::function<void(TDialog*)> work)
{
    // Must be called before the dialog is opened, because a modal dialog blocks its caller and the
    // zero timer fires from the event loop that the dialog runs. If another window, or none, is
    // the active modal one at that time, the function posts itself again and looks once more on
    // the next turn.
    QTimer::singleShot(0, qApp, [work = std::move(work)] {
        if (auto* pDialog = qobject_cast<TDialog*>(QApplication::activeModalWidget())) {
            work(pDialog);
            return;
        }
        WhenModalOf<TDialog>(work);
    });
}

// Runs the real sheet for the document, shown but not modal, works the
// script on it and answers OK; the transaction list answers as scripted.
class CSheetScript : public CDialogFactory
{
public:
    // The sheet lives on this stack frame, so pointers a script takes from it are good only until
    // the script returns. A QCOMPARE that fails in the script leaves just the script's lambda; the
    // sheet still hands its result to the document.
    CVerificationResult RunVerification(const CVerificationRequest& request) override
    {
        ++nRuns;
        CVerificationSheet sheet(request);
        sheet.Sheet().show();
        // A sheet that does not reach the screen gives an empty result and its script is not run.
        // The scripts send real key presses and mouse clicks, which need a shown window.
        if (!QTest::qWaitForWindowExposed(&sheet.Sheet()))
            return CVerificationResult();
        if (script)
            script(sheet);
        // Taken after the script, so the result carries whatever the script did on the pages, as
        // if the person had then pressed OK.
        return sheet.Result(IDOK);
    }
    // The count rises whether or not a script is set, so a test can prove that Edit opened the
    // list once. Without a script the base class answers.
    CShowTransactionsResult RunShowTransactions(const CShowTransactionsRequest& request) override
    {
        ++nShowTransactions;
        return showTransactions ? showTransactions(request) : CDialogFactory::RunShowTransactions(request);
    }
    // The program's categories dialog, which the script works while it is
    // open.
    CCategoriesResult RunCategories(const CCategoriesRequest& request) override
    {
        // With no script the base class answers and no dialog of the program opens. With one, the
        // script is armed first, since RunCategoriesDialog comes back only once the dialog has
        // been closed.
        if (!categories)
            return CDialogFactory::RunCategories(request);
        WhenModalOf<CCategoriesDialog>(categories);
        return RunCategoriesDialog(request);
    }
    int nRuns = 0;
    int nShowTransactions = 0;
    // These run while the test function waits in its call to the document, so they may capture the
    // test's locals by reference.
    std::function<void(CVerificationSheet&)> script;
    std::function<CShowTransactionsResult(const CShowTransactionsRequest&)> showTransactions;
    std::function<void(CCategoriesDialog*)> categories;
};

// A new project (1 November 2024 to 31 December 2025) at 15 November 2024,
// noon, with its seed accounts and categories.
class CFixture
{
public:
    // The settings are filled in before the document is made from them, and g_utilFuncs points at
    // the same object, so amounts a test formats for comparison follow the same settings as the
    // document. The script factory is registered last, once the document is ready.
    CFixture()
    {
        settingsFolder = QDir(env.dir.path()).filePath(QStringLiteral("settings"));
        QDir().mkpath(settingsFolder);
        CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1011"), settingsFolder);
        env.settings.positiveTextColor = kPositive;
        env.settings.negativeTextColor = kNegative;
        env.settings.defaultTextColor = kDefault;
        env.settings.ApplyNumberFormats();
        g_utilFuncs.m_pSettings = &env.settings;
        doc = std::make_unique<CTestDoc>(env.settings);
        doc->CreateWorkingDatabase();
        doc->RebuildAccountFilter();
        // Creating the database and the filter is set-up, not part of a test. Both lists are
        // emptied so that a test can claim that nothing was saved or recorded, or that exactly one
        // record was.
        doc->m_undoList.clear();
        doc->savedPaths.clear();
        CDialogFactory::Register(&sheets);
    }
    ~CFixture()
    {
        // The registered factory and the settings are members of this fixture and are destroyed
        // right after this body. Both global pointers are cleared first so that neither outlives
        // what it points to.
        CDialogFactory::Register(nullptr);
        g_utilFuncs.m_pSettings = nullptr;
    }

    // Gives the first expense category in the document's own list, or null if there is none. The
    // pointer refers to the stored category, so SetBudget on it changes the document.
    CCategory* Expense()
    {
        for (CCategory& category : doc->m_categories)
            if (category.GetType() == CCategory::Expense)
                return &category;
        return nullptr;
    }
    CCategory* Income()
    {
        for (CCategory& category : doc->m_categories)
            if (category.GetType() == CCategory::Income)
                return &category;
        return nullptr;
    }

    // Returns the new transaction's id, or -1 when the date lies outside the project's months. The
    // transaction goes to the first account, and a category is optional; only one with a budget
    // can lead to an overrun.
    int Add(const QString& when, const QString& name, double amount = 5.0, CCategory* pCategory = nullptr,
            int type = CTransaction::Expense)
    {
        const CTime time = At(when);
        CDay* pDay = doc->m_manager.FindDay(CSimpleDate(time), *doc->m_pMonths);
        if (!pDay)
            return -1;
        // The undo and redo commands are dropped on purpose: transactions added as set-up leave no
        // record in the document's undo list, which the tests count.
        QString undo, redo;
        return doc->m_manager.InsertTransaction(pDay, time, name, type, &doc->m_accounts.front(), pCategory, nullptr,
                                                amount, QString(), false, QString(), doc->m_pMonths.get(), -1, undo,
                                                redo, true);
    }

    CTransaction* Find(int id) { return doc->m_manager.FindTransactionById(*doc->m_pMonths, id); }
    // Reads the database, not the objects in memory, so a test can check that a move was also
    // written. An id with no row gives an empty string.
    QString StoredDate(int id)
    {
        const QStringList dates =
            Column(*doc, QStringLiteral("select startDate from transactions where id=%1").arg(id).toUtf8().constData());
        return dates.isEmpty() ? QString() : dates.front();
    }
    int StoredApproved()
    {
        // Counts approvals in the database, whether the flag is held as text or as a number.
        return CountRows(*doc, "select count(*) from transactions where isChecked='1' or isChecked=1");
    }

    // Gives the category a budget of the amount for every month, as the
    // categories dialog would keep it.
    static void SetBudget(CCategory& category, double amount)
    {
        // Twelve equal amounts, one for each month, with the mode that goes with them. This
        // changes the category in memory only and adds no undo record.
        category.m_nBudgetMode = CCategory::SameEveryMonth;
        category.m_budgets.assign(12, amount);
    }

    // Members are destroyed from the last to the first, so the document goes before the
    // environment whose settings it was given. Keep env declared before doc.
    CEnvironment env;
    QString settingsFolder;
    std::unique_ptr<CTestDoc> doc;
    CSheetScript sheets;
};

// Gives one column's texts from top to bottom, so a single comparison checks which rows are listed
// and in what order. It overloads the helper of the same name that takes a document and a query.
QStringList Column(const CCvListCtrl* pList, int col)
{
    QStringList texts;
    for (int row = 0; row < pList->GetItemCount(); ++row)
        texts << pList->GetItemText(row, col);
    return texts;
}

// The colour a cell's text is drawn in when its row is not selected.
QColor TextColour(const CCvListCtrl* pList, int row, int col)
{
    // The row's data stands for column 0 and its cells start at column 1, so column 3 is cells[2].
    // A column without a cell of its own takes the row's colour. A missing row gives an invalid
    // colour, which equals none of the expected ones.
    const CCvListItemData* pRow = pList->GetRowData(row);
    if (!pRow)
        return QColor();
    const CCvListItemData* pCell = pRow;
    if (col > 0 && size_t(col - 1) < pRow->cells.size())
        pCell = &*std::next(pRow->cells.begin(), col - 1);
    return ToQColor(pCell->crText);
}

// The space after the code is part of the match, so a longer code that begins with the same
// letters is not counted. For the approval of three rows, code "ss" gives 3.
int CommandCount(const QString& commands, const QString& code)
{
    int count = 0;
    for (const QString& command : CUndoCommand::SplitCommands(commands))
        if (command.startsWith(code + u' '))
            ++count;
    return count;
}

// Sends the keys, Ctrl+Z or Ctrl+Y, rather than calling the undo directly, so the tests also cover
// the way from the focused widget to the sheet's undo.
void PressUndo(QWidget* pTarget, bool redo = false)
{
    QTest::keyClick(pTarget, redo ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
}

} // namespace

// The usual pattern is to build a fixture, set the script, call the document's check, which opens
// the sheet through the registered factory, and look at the document afterwards. The checks inside
// a script prove something only if it ran, hence the test of nRuns after the call.
class tst_VerificationSheet : public QObject
{
    Q_OBJECT

private slots:
    // The tests compare English labels and sentences letter by letter. The language is set again
    // at the end because noLabelIsCut leaves the last one it tried in force.
    void initTestCase() { QVERIFY(UseEnglish()); }
    void cleanupTestCase() { QVERIFY(UseEnglish()); }

    void theSheetShowsTheDocumentsTitlesAndTheDueRows();
    void anActionTakesItsRowsAndUndoBringsEveryOneBack_data();
    void anActionTakesItsRowsAndUndoBringsEveryOneBack();
    void approvingThreeLeavesTheDocumentOneRecordOfThree();
    void aNewDateOfTomorrowMovesTheRowsAndUndoRestoresThem();
    void aNewDateBeforeTodayIsRefused();
    void selectAllClearsEveryBoxAndTheActions();
    void theOptionsAreStoredAtOnce();

    void theDescriptionExplainsTheOverrun();
    void ignoreMovesTheRowAmongTheAcknowledged();
    void theRangeTakesItsStartButNotItsEnd_data();
    void theRangeTakesItsStartButNotItsEnd();
    void editingTheOverrunsTransactionRechecksTheBudget();
    void aTransactionDeletedOnTheDuePageLeavesTheBudgetPageSound();
    void anIgnoredOverrunMovedToAnotherCategoryOutlivesTheDeletedOne();
    void theListAndTheDescriptionFollowTheLine();

    void theProgramsFactoryRunsTheSheet();
    // Kept last among the tests: Qt Test runs the slots in the order they are declared, and this
    // one changes the language without changing it back, while the others expect English.
    void noLabelIsCut_data();
    void noLabelIsCut();
};

void tst_VerificationSheet::theSheetShowsTheDocumentsTitlesAndTheDueRows()
{
    // The clock of the fixture stands at 15 November 2024, noon. Of the five transactions the
    // first three lie before it, the bus by one hour, and are due; the other two lie after it.
    CFixture f;
    f.Add("20241105 09:00", "Rent", 500.0, f.Expense());
    f.Add("20241110 10:00", "Salary", 2000.0, f.Income(), CTransaction::Income);
    f.Add("20241115 11:00", "Bus", 2.5);
    // Later today and tomorrow are not due yet.
    f.Add("20241115 13:00", "Lunch");
    f.Add("20241116 08:00", "Cinema");
    f.sheets.script = [&f](CVerificationSheet& sheet) {
        QCOMPARE(sheet.Sheet().windowTitle(), QStringLiteral("Verify Plan"));
        QTabWidget* pTabs = sheet.Sheet().GetTabControl();
        // The number in the title is that of the due rows, 3 of the 5 transactions. The other
        // page's title carries no number.
        QCOMPARE(pTabs->tabText(0), QStringLiteral("Verify Transactions (3)"));
        QCOMPARE(pTabs->tabText(1), QStringLiteral("Exceeded Defined Budget"));
        QCOMPARE(pTabs->currentIndex(), 0);
        // No Apply button beside OK and Cancel.
        QCOMPARE(sheet.Sheet().findChildren<QPushButton*>(QString::number(Due::IdApply)).size(), 1);

        const CCvListCtrl* pList = sheet.DuePage().List();
        QCOMPARE(Column(pList, Due::ColName), (QStringList{"Rent", "Salary", "Bus"}));
        QCOMPARE(pList->GetItemText(0, Due::ColDate), g_utilFuncs.FormatLongDate(11, 5, 2024));
        // In the account's currency, an expense below zero.
        const QString symbol = f.doc->m_accounts.front().m_pCurrency->symbol;
        // The first comparison shows that the list uses the common formatter with the account's
        // symbol. The second fixes the text itself, so a fault in the formatter could not hide by
        // being on both sides.
        QCOMPARE(pList->GetItemText(0, Due::ColAmount), g_utilFuncs.FormatCurrency(-500.0, symbol, 2));
        QCOMPARE(pList->GetItemText(0, Due::ColAmount), QStringLiteral("-€500.00"));
        QVERIFY(!pList->GetItemText(1, Due::ColAmount).contains(u'-'));
        QCOMPARE(TextColour(pList, 0, Due::ColAmount), QColor(200, 0, 0));
        QCOMPARE(TextColour(pList, 1, Due::ColAmount), QColor(0, 128, 0));
        QCOMPARE(TextColour(pList, 0, Due::ColName), QColor(0, 0, 0));
        // The id column is there for the code and has no width, so the person does not see it.
        QCOMPARE(pList->header()->sectionSize(Due::ColId), 0);
        for (int row = 0; row < pList->GetItemCount(); ++row)
            QCOMPARE(pList->GetCheck(row), 1);
        // The sheet opens ready to act: every row checked, Approve chosen and Apply enabled. The
        // date field waits until a new date is chosen as the action.
        QVERIFY(sheet.DuePage().Control<QCheckBox>(Due::IdSelectAll)->isChecked());
        QVERIFY(sheet.DuePage().Control<QRadioButton>(Due::IdApprove)->isChecked());
        QVERIFY(sheet.DuePage().Control<QPushButton>(Due::IdApply)->isEnabled());
        QVERIFY(!sheet.DuePage().Control<QDateEdit>(Due::IdDate)->isEnabled());
        QVERIFY(!sheet.DuePage().Control<CRequiredMark>(Due::IdMarker)->isVisible());
        // The focus starts in the page's first field, and Tab goes on through
        // the fields as they read, then to OK.
        QList<QWidget*> fields = CCVPropertySheet::FieldsInReadingOrder(&sheet.DuePage());
        // Disabled fields, such as the date while Approve is chosen, cannot take the focus and
        // would break the comparison of positions.
        fields.removeIf([](QWidget* pField) { return !pField->isEnabled(); });
        QVERIFY(fields.size() > 2);
        QCOMPARE(sheet.Sheet().focusWidget(), fields.first());
        // (Of a group of choices, Tab may visit only the chosen one.)
        qsizetype at = 0;
        // Each Tab must land on a field further on than the last, or leave the page for OK, which
        // ends the loop through at = -1. The number of steps is enough: with five fields the focus
        // starts on the first, at most four presses visit the rest and the fifth reaches OK.
        for (int step = 0; step < fields.size() && at >= 0; ++step) {
            QTest::keyClick(sheet.Sheet().focusWidget(), Qt::Key_Tab);
            const qsizetype next = fields.indexOf(sheet.Sheet().focusWidget());
            if (next < 0) {
                QCOMPARE(sheet.Sheet().focusWidget(), sheet.Sheet().GetOkButton());
                at = -1;
            } else {
                QVERIFY2(next > at, qPrintable(fields[next]->objectName()));
                at = next;
            }
        }
        // Shows that the loop ended because the focus reached OK, not because the steps ran out.
        QCOMPARE(at, qsizetype(-1));
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
    // Nothing was done: nothing to save, nothing to undo.
    QVERIFY(f.doc->savedPaths.isEmpty());
    QVERIFY(f.doc->m_undoList.empty());
}

void tst_VerificationSheet::anActionTakesItsRowsAndUndoBringsEveryOneBack_data()
{
    // Each row pairs the action chosen on the page with the code its commands must carry in the
    // redo text.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("code");
    QTest::newRow("approve") << int(Due::ActionApprove) << "ss";
    QTest::newRow("delete") << int(Due::ActionDelete) << "dt";
}

void tst_VerificationSheet::anActionTakesItsRowsAndUndoBringsEveryOneBack()
{
    QFETCH(int, action);
    QFETCH(QString, code);
    CFixture f;
    // The earliest of the four, so it stands in row 0, which the script unchecks. It shows that an
    // action leaves an unchecked row alone.
    const int kept = f.Add("20241101 08:00", "kept");
    const QList<int> ids = {f.Add("20241102 08:00", "a"), f.Add("20241103 08:00", "b"), f.Add("20241104 08:00", "c")};
    // Counted before the sheet opens and used as a reference: a deletion must bring it down by
    // three and the undo must bring it back to exactly this.
    const int before = CountRows(*f.doc, "select count(*) from transactions");
    f.sheets.script = [&](CVerificationSheet& sheet) {
        Due& page = sheet.DuePage();
        CCvListCtrl* pList = page.List();
        QCOMPARE(pList->GetItemCount(), 4);
        pList->SetCheck(0, false);
        QTest::mouseClick(page.Control<QRadioButton>(action == Due::ActionApprove ? Due::IdApprove : Due::IdDelete),
                          Qt::LeftButton);
        QTest::mouseClick(page.Control<QPushButton>(Due::IdApply), Qt::LeftButton);

        // One record of three commands, and only the kept row is left.
        QCOMPARE(page.Undo().UndoList().size(), size_t(1));
        // A reference into the page's undo list, so it is read before the undo below works on that
        // list.
        const CUndoRecord& record = page.Undo().UndoList().front();
        // Two counts are needed. The first finds three commands of the expected kind, the second
        // shows that there is nothing else in the record.
        QCOMPARE(CommandCount(record.m_strRedo, code), 3);
        QCOMPARE(CUndoCommand::SplitCommands(record.m_strRedo).size(), 3);
        QCOMPARE(Column(pList, Due::ColName), QStringList{"kept"});
        // The tab counts the rows left.
        QTabWidget* pTabs = sheet.Sheet().GetTabControl();
        QCOMPARE(pTabs->tabText(0), QStringLiteral("Verify Transactions (1)"));
        // An approval keeps the rows in the database and sets their flag, so it is checked in the
        // database and in memory. A deletion takes the rows away, so there the count is checked.
        if (action == Due::ActionApprove) {
            QCOMPARE(f.StoredApproved(), 3);
            for (int id : ids)
                QVERIFY(f.Find(id)->m_bChecked);
        } else {
            QCOMPARE(CountRows(*f.doc, "select count(*) from transactions"), before - 3);
        }

        // Every row the action took comes back, unapproved, with its link.
        PressUndo(pList);
        QCOMPARE(Column(pList, Due::ColName), (QStringList{"kept", "a", "b", "c"}));
        QCOMPARE(pTabs->tabText(0), QStringLiteral("Verify Transactions (4)"));
        QCOMPARE(f.StoredApproved(), 0);
        QCOMPARE(CountRows(*f.doc, "select count(*) from transactions"), before);
        // The redo takes them again; the links of deleted ones go with them.
        PressUndo(pList, true);
        QCOMPARE(Column(pList, Due::ColName), QStringList{"kept"});
        QCOMPARE(pTabs->tabText(0), QStringLiteral("Verify Transactions (1)"));
        PressUndo(pList);
        QCOMPARE(pList->GetItemCount(), 4);
        // The rows come back as they were when Apply was pressed: the three that were taken are
        // checked, and the one left out is still unchecked. A second Apply would therefore take
        // the same rows.
        for (int row = 1; row < 4; ++row)
            QCOMPARE(pList->GetCheck(row), 1);
        QCOMPARE(pList->GetCheck(0), 0);
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
    // The script's last step was an undo, so after the sheet has closed the document must hold all
    // four transactions, and the three must be unapproved.
    QVERIFY(f.Find(kept));
    for (int id : ids) {
        QVERIFY(f.Find(id));
        QVERIFY(!f.Find(id)->m_bChecked);
    }
}

void tst_VerificationSheet::approvingThreeLeavesTheDocumentOneRecordOfThree()
{
    CFixture f;
    const QList<int> ids = {f.Add("20241102 08:00", "a"), f.Add("20241103 08:00", "b"), f.Add("20241104 08:00", "c")};
    f.sheets.script = [](CVerificationSheet& sheet) {
        // No box or choice needs touching first: the rows start checked and Approve is the action
        // chosen at the start.
        QTest::mouseClick(sheet.DuePage().Control<QPushButton>(Due::IdApply), Qt::LeftButton);
        QCOMPARE(sheet.DuePage().List()->GetItemCount(), 0);
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
    // The page's record reaches the document as one record holding three commands, not as three
    // records. That is what lets a single Undo take the whole approval back.
    QCOMPARE(f.doc->m_undoList.size(), size_t(1));
    QCOMPARE(CommandCount(f.doc->m_undoList.front().m_strUndo, QStringLiteral("ss")), 3);
    QCOMPARE(f.StoredApproved(), 3);
    QVERIFY(!f.doc->savedPaths.isEmpty());

    // The project's own undo takes the three back at once.
    f.doc->Undo();
    // Checked in the database and then in memory, since an undo that reached just one of them
    // would leave the two apart.
    QCOMPARE(f.StoredApproved(), 0);
    for (int id : ids)
        QVERIFY(!f.Find(id)->m_bChecked);
}

void tst_VerificationSheet::aNewDateOfTomorrowMovesTheRowsAndUndoRestoresThem()
{
    CFixture f;
    const QList<int> ids = {f.Add("20241102 08:00", "a"), f.Add("20241103 09:30", "b"), f.Add("20241115 10:00", "c")};
    // Points at the list owned by the page, so it is used only inside the script, while the sheet
    // is alive.
    CScheduledItemList* pItems = nullptr;
    f.sheets.script = [&](CVerificationSheet& sheet) {
        Due& page = sheet.DuePage();
        pItems = page.m_pItems;
        QTest::mouseClick(page.Control<QRadioButton>(Due::IdSetNewDate), Qt::LeftButton);
        QVERIFY(page.Control<QDateEdit>(Due::IdDate)->isEnabled());
        // The day after the fixture's present. On that date the rows are no longer due, so they
        // must leave the list once moved.
        page.Control<QDateEdit>(Due::IdDate)->setDate(QDate(2024, 11, 16));
        QVERIFY(!page.Control<CRequiredMark>(Due::IdMarker)->isVisible());
        QVERIFY(page.Control<QPushButton>(Due::IdApply)->isEnabled());
        QTest::mouseClick(page.Control<QPushButton>(Due::IdApply), Qt::LeftButton);

        QCOMPARE(page.List()->GetItemCount(), 0);
        CDay* pTomorrow = f.doc->m_manager.FindDay(CSimpleDate(2024, 11, 16), *f.doc->m_pMonths);
        // Three transactions on the new day, each also found there by its id, show that they moved
        // in memory. The stored date shows the same for the database.
        QCOMPARE(int(pTomorrow->m_transactions.size()), 3);
        for (int id : ids) {
            QCOMPARE(f.StoredDate(id), QStringLiteral("20241116"));
            QVERIFY(pTomorrow->FindTransaction(id));
        }
        // The items stay in the list after the move, but each must have let go of its transaction.
        // A pointer kept here would refer to an entry of the day the transaction has left.
        for (const CScheduledItem& item : *pItems)
            QVERIFY(!item.m_pTransaction);

        // Undo moves them back; every item finds its transaction again.
        PressUndo(page.List());
        QCOMPARE(Column(page.List(), Due::ColName), (QStringList{"a", "b", "c"}));
        // The first and the last are enough to show that each went back to its own day, not all to
        // the same one: 2 November and 15 November.
        QCOMPARE(f.StoredDate(ids[0]), QStringLiteral("20241102"));
        QCOMPARE(f.StoredDate(ids[2]), QStringLiteral("20241115"));
        for (const CScheduledItem& item : *pItems) {
            QVERIFY(item.m_pTransaction);
            // The stored pointer must be the very transaction its day finds by id. A pointer left
            // over from before the move could still be non-null, so the null check alone would not
            // show it.
            QCOMPARE(item.m_pDay->FindTransaction(item.m_nTransactionId), item.m_pTransaction);
            // A packed date is year, month and day in one number, so comparing numbers compares
            // dates: 20241115 is less than 20241116.
            QVERIFY(item.m_pDay->GetDate().GetPacked() < 20241116);
        }
        // Redo moves them again; the rows go and no link is left behind.
        PressUndo(page.List(), true);
        QCOMPARE(page.List()->GetItemCount(), 0);
        QCOMPARE(f.StoredDate(ids[1]), QStringLiteral("20241116"));
        // After the redo an item may either have no transaction or be linked to the one on the new
        // day. What it must not keep is a link to the day the transaction came from.
        for (const CScheduledItem& item : *pItems)
            QVERIFY(!item.m_pTransaction || item.m_pDay->GetDate().GetPacked() == 20241116);
        PressUndo(page.List());
        QCOMPARE(page.List()->GetItemCount(), 3);
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
    // The script ended with an undo, so the transactions are back on their old dates, yet the
    // project is still saved: work on the sheet counts as a change even when it was taken back.
    QVERIFY(!f.doc->savedPaths.isEmpty());
}

void tst_VerificationSheet::aNewDateBeforeTodayIsRefused()
{
    CFixture f;
    f.Add("20241102 08:00", "a");
    f.sheets.script = [&](CVerificationSheet& sheet) {
        Due& page = sheet.DuePage();
        QTest::mouseClick(page.Control<QRadioButton>(Due::IdSetNewDate), Qt::LeftButton);
        auto* pApply = page.Control<QPushButton>(Due::IdApply);
        auto* pMarker = page.Control<CRequiredMark>(Due::IdMarker);
        // One day before the fixture's present. The marker and the Apply button must answer to the
        // date alone, with no click in between.
        page.Control<QDateEdit>(Due::IdDate)->setDate(QDate(2024, 11, 14));
        QVERIFY(pMarker->isVisible());
        QVERIFY(!pApply->isEnabled());
        // Today is still ahead of this moment's time of day.
        page.Control<QDateEdit>(Due::IdDate)->setDate(QDate(2024, 11, 15));
        QVERIFY(!pMarker->isVisible());
        QVERIFY(pApply->isEnabled());
        // The project's last day at noon lies after its finish.
        page.Control<QDateEdit>(Due::IdDate)->setDate(QDate(2025, 12, 31));
        // The expected state is worked out from the project's finish, not written down: the marker
        // must show exactly when the finish is not later than noon on that day. A finish at 00:00
        // on 31 December 2025, for example, would make the date too late.
        QVERIFY(pMarker->isVisible() == (f.doc->m_pProject->m_finish <= CTime(2025, 12, 31, 12, 0, 0)));
        // Approve again takes the marker away.
        QTest::mouseClick(page.Control<QRadioButton>(Due::IdApprove), Qt::LeftButton);
        // The refused date is still in the field, but it has no meaning for an approval, so it
        // must not keep Apply disabled.
        QVERIFY(!pMarker->isVisible());
        QVERIFY(!page.Control<QDateEdit>(Due::IdDate)->isEnabled());
        QVERIFY(pApply->isEnabled());
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
}

void tst_VerificationSheet::selectAllClearsEveryBoxAndTheActions()
{
    CFixture f;
    f.Add("20241102 08:00", "a");
    f.Add("20241103 08:00", "b");
    f.sheets.script = [&](CVerificationSheet& sheet) {
        Due& page = sheet.DuePage();
        auto* pAll = page.Control<QCheckBox>(Due::IdSelectAll);
        const QList<QWidget*> actions = {
            page.Control<QPushButton>(Due::IdApply), page.Control<QRadioButton>(Due::IdApprove),
            page.Control<QRadioButton>(Due::IdSetNewDate), page.Control<QRadioButton>(Due::IdDelete)};
        // The box starts checked, so this click clears it.
        pAll->click();
        QVERIFY(!pAll->isChecked());
        for (int row = 0; row < 2; ++row)
            QCOMPARE(page.List()->GetCheck(row), 0);
        // The boxes in the list and the selected flags of the items are two records of the same
        // choice and must agree. The loop above looked at the first, this one looks at the second.
        for (const CScheduledItem& item : *page.m_pItems)
            QVERIFY(!item.m_bSelected);
        for (QWidget* pAction : actions)
            QVERIFY(!pAction->isEnabled());

        // One checked row is enough to enable the actions, but Select All stays clear until the
        // last box is checked as well.
        page.List()->SetCheck(1, true);
        for (QWidget* pAction : actions)
            QVERIFY(pAction->isEnabled());
        QVERIFY(!pAll->isChecked());
        page.List()->SetCheck(0, true);
        QVERIFY(pAll->isChecked());

        // Apply acts on the checked rows only.
        page.List()->SetCheck(0, false);
        QTest::mouseClick(page.Control<QPushButton>(Due::IdApply), Qt::LeftButton);
        // Only "b" was checked, so it is approved and leaves. The unchecked "a" is still waiting.
        QCOMPARE(Column(page.List(), Due::ColName), QStringList{"a"});
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
}

void tst_VerificationSheet::theOptionsAreStoredAtOnce()
{
    CFixture f;
    f.Add("20241102 08:00", "a");
    // Set before the sheet opens, because the pages take the first state of their boxes from the
    // settings.
    f.env.settings.autoCheckTransactions = 1;
    f.env.settings.autoCheckBudget = 1;
    f.sheets.script = [&](CVerificationSheet& sheet) {
        auto* pDueOption = sheet.DuePage().Control<QCheckBox>(Due::IdAutoCheck);
        QVERIFY(pDueOption->isChecked());
        pDueOption->click();
        // Looked at while the sheet is still open, which shows that the click itself writes the
        // setting, not the closing of the sheet.
        QCOMPARE(f.env.settings.autoCheckTransactions, 0);
        sheet.Sheet().SetActivePage(1);
        auto* pBudgetOption = sheet.BudgetPage().Control<QCheckBox>(Budget::IdAutoCheck);
        QVERIFY(pBudgetOption->isChecked());
        pBudgetOption->click();
        QCOMPARE(f.env.settings.autoCheckBudget, 0);
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
    // Nothing else changed: the project is not saved.
    QVERIFY(f.doc->savedPaths.isEmpty());
}

// ------------------------------------------------------------ over budget

void tst_VerificationSheet::theDescriptionExplainsTheOverrun()
{
    CFixture f;
    CCategory* pFood = f.Expense();
    // With a limit of 100 the running total goes 120, then 150, so both transactions end above the
    // limit and both are listed. The second one's excess is 150 - 100 = 50.
    CFixture::SetBudget(*pFood, 100.0);
    f.Add("20241104 08:00", "Market", 120.0, pFood);
    const int lunch = f.Add("20241106 12:30", "Lunch", 30.0, pFood);
    // The transaction's account keeps another currency than the project.
    CCurrencyItem dollar;
    // A local currency the account borrows for a moment. The script puts the account's own pointer
    // back before it ends.
    dollar.symbol = QStringLiteral("$");
    dollar.codeStr = QStringLiteral("USD");
    f.sheets.script = [&](CVerificationSheet& sheet) {
        QCOMPARE(sheet.Sheet().GetTabControl()->currentIndex(), 0);
        sheet.Sheet().SetActivePage(1);
        Budget& page = sheet.BudgetPage();
        QCOMPARE(Column(page.List(), Budget::ColName), (QStringList{"Market", "Lunch"}));
        QCOMPARE(page.MarkedRow(), 0);
        page.List()->setCurrentItem(page.List()->topLevelItem(1));
        const CBudgetError* pOverrun = page.FindOverrun(lunch);
        QVERIFY(pOverrun);
        // The overrun keeps the limit and the total reached with this transaction, 120 + 30 = 150,
        // not the transaction's own 30.
        QCOMPARE(pOverrun->m_dCategoryLimit, 100.0);
        QCOMPARE(pOverrun->m_dCategoryAmount, 150.0);

        CAccount& account = f.doc->m_accounts.front();
        CCurrencyItem* pOwn = account.m_pCurrency;
        // The sentence is written when the current row changes. Row 1 is current already, so the
        // script goes to row 0 and back to have it written again with the borrowed currency. The
        // texts in the list were made earlier and keep the account's own.
        account.m_pCurrency = &dollar;
        page.List()->setCurrentItem(page.List()->topLevelItem(0));
        page.List()->setCurrentItem(page.List()->topLevelItem(1));
        account.m_pCurrency = pOwn;
        const QString base = f.doc->m_pProject->GetBaseCurrencySymbol();
        // Were the project's currency also the dollar, the sentence would look the same whichever
        // currency was used, and the test would prove nothing.
        QVERIFY(!base.isEmpty() && base != QStringLiteral("$"));
        // Limit and excess belong to the budget and are written in the project's currency. The 30
        // belongs to the transaction and is written in its account's currency.
        const QString expected = QStringLiteral("Budget set for category \"%1\" is %2.\r\nTransaction \"Lunch\" "
                                                "totaling at %3 causes excess of %4.")
                                     .arg(pFood->m_strName, g_utilFuncs.FormatCurrency(100.0, base, 2),
                                          g_utilFuncs.FormatCurrency(30.0, QStringLiteral("$"), 2),
                                          g_utilFuncs.FormatCurrency(50.0, base, 2));
        QCOMPARE(page.m_strDescription, expected);
        // The expected text comes from the same formatter as the page's, so this makes sure that
        // the three amounts are really in it.
        QVERIFY(expected.contains(QStringLiteral("100.00")) && expected.contains(QStringLiteral("30.00")) &&
                expected.contains(QStringLiteral("50.00")));
        // The page keeps the sentence with "\r\n", while the label gets plain "\n". The copy is
        // needed because replace changes the string it is called on.
        QCOMPARE(page.Control<QLabel>(Budget::IdDescription)->text(), QString(expected).replace("\r\n", "\n"));
        // Expenses are shown negative, in black with a red amount.
        QCOMPARE(page.List()->GetItemText(1, Budget::ColAmount),
                 g_utilFuncs.FormatCurrency(-30.0, pOwn ? pOwn->symbol : QString(), 2));
        QCOMPARE(TextColour(page.List(), 1, Budget::ColName), QColor(0, 0, 0));
        QCOMPARE(TextColour(page.List(), 1, Budget::ColAmount), QColor(200, 0, 0));
    };
    // Only the budget: the sheet opens on the over-budget page.
    f.doc->m_calculator.Start(CProjectCalculator::CFinishedNotice(), f.doc->m_pMonths.get(), 0);
    // The capture copies the earlier script before the assignment replaces it, so the new one can
    // call the old. It goes back to page 0 first, since the old script begins by expecting the
    // sheet there.
    f.sheets.script = [&, first = f.sheets.script](CVerificationSheet& sheet) {
        QCOMPARE(sheet.Sheet().GetTabControl()->currentIndex(), 1);
        QCOMPARE(sheet.BudgetPage().MarkedRow(), 0);
        QVERIFY(sheet.BudgetPage().m_strDescription.contains(QStringLiteral("\"Market\"")));
        sheet.Sheet().SetActivePage(0);
        first(sheet);
    };
    f.doc->CheckScheduledTransactions(-1, CTime(0), CTime(0), QString(), false, true, false, false);
    QCOMPARE(f.sheets.nRuns, 1);
}

void tst_VerificationSheet::ignoreMovesTheRowAmongTheAcknowledged()
{
    CFixture f;
    CCategory* pFood = f.Expense();
    CFixture::SetBudget(*pFood, 100.0);
    f.Add("20241104 08:00", "Market", 120.0, pFood);
    f.Add("20241106 12:30", "Lunch", 30.0, pFood);
    f.Add("20241107 12:30", "Dinner", 40.0, pFood);
    f.sheets.script = [&](CVerificationSheet& sheet) {
        sheet.Sheet().SetActivePage(1);
        Budget& page = sheet.BudgetPage();
        CCvListCtrl* pList = page.List();
        auto* pIgnore = page.Control<QPushButton>(Budget::IdIgnore);
        // Against a limit of 100 the totals are 120, 150 and 190, so all three are listed, in the
        // order of their dates.
        QCOMPARE(Column(pList, Budget::ColName), (QStringList{"Market", "Lunch", "Dinner"}));
        QCOMPARE(pIgnore->text(), QStringLiteral("Ignore"));

        // Nothing has to be selected first: row 0 is marked when the page opens, so the click acts
        // on "Market".
        QTest::mouseClick(pIgnore, Qt::LeftButton);
        QCOMPARE(Column(pList, Budget::ColName), (QStringList{"Lunch", "Dinner", "Market"}));
        // The mark goes with the row from 0 to 2, so the button, now with its opposite label,
        // still acts on the same overrun.
        QCOMPARE(page.MarkedRow(), 2);
        QCOMPARE(pIgnore->text(), QStringLiteral("Don't Ignore"));
        for (int col = Budget::ColId; col < Budget::ColumnCount; ++col)
            QCOMPARE(TextColour(pList, 2, col), QColor(128, 128, 128));
        // An acknowledgment is kept as a row in the table "errors", so the count follows each
        // press of the button and each undo below.
        QCOMPARE(CountRows(*f.doc, "select count(*) from errors"), 1);
        // Acknowledging can be undone, so it leaves a record, but it does not count as a change to
        // the project. The flag staying false is what keeps the project from being saved at the
        // end.
        QCOMPARE(page.Undo().UndoList().size(), size_t(1));
        QVERIFY(!page.m_bChanged);

        // The same button makes it current again.
        QTest::mouseClick(pIgnore, Qt::LeftButton);
        // The row is current again but keeps its place at the end; it does not go back to where
        // its date would put it. The colour is therefore read at the marked row.
        QCOMPARE(Column(pList, Budget::ColName).last(), QStringLiteral("Market"));
        QCOMPARE(pIgnore->text(), QStringLiteral("Ignore"));
        QCOMPARE(TextColour(pList, page.MarkedRow(), Budget::ColName), QColor(0, 0, 0));
        QCOMPARE(CountRows(*f.doc, "select count(*) from errors"), 0);

        // Undo replays the acknowledgment; the new check keeps it.
        PressUndo(pList);
        QCOMPARE(Column(pList, Budget::ColName), (QStringList{"Lunch", "Dinner", "Market"}));
        QCOMPARE(CountRows(*f.doc, "select count(*) from errors"), 1);
        // The first undo took back the second press, so "Market" was acknowledged again. This one
        // takes back the first press, and the list returns to the order of the dates.
        PressUndo(pList);
        QCOMPARE(Column(pList, Budget::ColName), (QStringList{"Market", "Lunch", "Dinner"}));
        QCOMPARE(CountRows(*f.doc, "select count(*) from errors"), 0);
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
    // Ignore sets no changed flag: the project is not saved for it.
    QVERIFY(f.doc->savedPaths.isEmpty());
}

void tst_VerificationSheet::theRangeTakesItsStartButNotItsEnd_data()
{
    // Lunch is at 12:30 and Market two days earlier. A range that starts at 12:30 lists Lunch, one
    // that ends at 12:30 does not, and moving the end to 12:31 brings it in.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("the moment is the start") << "20241106 12:30"
                                             << "20241231 00:00" << QStringList{"Lunch"};
    QTest::newRow("the moment is the end") << "20241101 00:00"
                                           << "20241106 12:30" << QStringList{"Market"};
    QTest::newRow("a minute later") << "20241101 00:00"
                                    << "20241106 12:31" << QStringList{"Market", "Lunch"};
}

void tst_VerificationSheet::theRangeTakesItsStartButNotItsEnd()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, listed);
    CFixture f;
    CCategory* pFood = f.Expense();
    CFixture::SetBudget(*pFood, 100.0);
    f.Add("20241104 08:00", "Market", 120.0, pFood);
    // Seconds do not count: the moment is the day at 12:30.
    const int lunch = f.Add("20241106 12:30", "Lunch", 30.0, pFood);
    // Set on the transaction in memory, as the helper that reads the date text knows only whole
    // minutes.
    f.Find(lunch)->SetTime(12, 30, 45);
    f.sheets.script = [&](CVerificationSheet& sheet) {
        QCOMPARE(Column(sheet.BudgetPage().List(), Budget::ColName), listed);
    };
    f.doc->m_calculator.Start(CProjectCalculator::CFinishedNotice(), f.doc->m_pMonths.get(), 0);
    f.doc->CheckScheduledTransactions(1, At(from), At(to), QString(), false, true, true, false);
    QCOMPARE(f.sheets.nRuns, 1);
}

void tst_VerificationSheet::editingTheOverrunsTransactionRechecksTheBudget()
{
    CFixture f;
    CCategory* pFood = f.Expense();
    CFixture::SetBudget(*pFood, 100.0);
    f.Add("20241104 08:00", "Market", 120.0, pFood);
    f.Add("20241106 12:30", "Lunch", 30.0, pFood);
    const int dinner = f.Add("20241107 12:30", "Dinner", 40.0, pFood);
    // Filled in by the scripted transaction list, to check afterwards which day the page asked it
    // to show.
    CDay* pEditedDay = nullptr;
    // The transaction list lowers the first purchase below the budget.
    f.sheets.showTransactions = [&](const CShowTransactionsRequest& request) {
        // The script stands in for the transaction list: it changes an amount through the manager,
        // keeps the commands and reports the change. It answers IDCANCEL on purpose, since the
        // page must take over the change and its record even so.
        pEditedDay = request.pDay;
        CShowTransactionsResult result;
        result.nModalResult = IDCANCEL;
        // The changed transaction is on the 4th although the list was opened for the 7th. An
        // earlier purchase lowers the totals of all later ones, so the page must check the whole
        // budget again, not just the edited row.
        CDay* pMarketDay = request.pManager->FindDay(CSimpleDate(2024, 11, 4), *request.pMonths);
        CUndoRecord record;
        request.pManager->SetAmount(50.0, &pMarketDay->m_transactions.front(), pMarketDay, request.pProject,
                                    record.m_strUndo, record.m_strRedo);
        result.undoRecords.push_front(record);
        result.bChanged = true;
        return result;
    };
    f.sheets.script = [&](CVerificationSheet& sheet) {
        sheet.Sheet().SetActivePage(1);
        Budget& page = sheet.BudgetPage();
        // The dinner's row, so the request must carry the 7th of November.
        page.List()->setCurrentItem(page.List()->topLevelItem(2));
        QTest::mouseClick(page.Control<QPushButton>(Budget::IdEdit), Qt::LeftButton);
        QCOMPARE(f.sheets.nShowTransactions, 1);
        QCOMPARE(pEditedDay->GetDate().GetPacked(), 20241107);
        // 50 + 30 + 40 = 120: only the dinner goes over now, and stays marked.
        QCOMPARE(Column(page.List(), Budget::ColName), QStringList{"Dinner"});
        // The dinner was in row 2 and is now the only row. The mark follows the overrun, not the
        // row's number.
        QCOMPARE(page.MarkedRow(), 0);
        QVERIFY(page.m_strDescription.contains(QStringLiteral("\"Dinner\"")));
        // Unlike an acknowledgment, an edited transaction changes the project, so here the flag is
        // set.
        QVERIFY(page.m_bChanged);
        QCOMPARE(page.Undo().UndoList().size(), size_t(1));

        PressUndo(page.List());
        // With Market back at 120 the totals are 120, 150 and 190 again, and all three are over
        // 100.
        QCOMPARE(Column(page.List(), Budget::ColName), (QStringList{"Market", "Lunch", "Dinner"}));
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
    QVERIFY(f.Find(dinner));
    // The budget page's change is saved with the project.
    QVERIFY(!f.doc->savedPaths.isEmpty());
}

void tst_VerificationSheet::aTransactionDeletedOnTheDuePageLeavesTheBudgetPageSound()
{
    CFixture f;
    CCategory* pFood = f.Expense();
    CFixture::SetBudget(*pFood, 100.0);
    f.Add("20241104 08:00", "Market", 120.0, pFood);
    const int lunch = f.Add("20241106 12:30", "Lunch", 30.0, pFood);
    f.sheets.script = [&](CVerificationSheet& sheet) {
        // The budget page is visited first so that it has listed Lunch before the transaction is
        // deleted on the other page.
        sheet.Sheet().SetActivePage(1);
        QCOMPARE(Column(sheet.BudgetPage().List(), Budget::ColName), (QStringList{"Market", "Lunch"}));
        sheet.Sheet().SetActivePage(0);
        Due& due = sheet.DuePage();
        // Row 0 is Market; leaving it unchecked means that Lunch alone is deleted.
        due.List()->SetCheck(0, false);
        QTest::mouseClick(due.Control<QRadioButton>(Due::IdDelete), Qt::LeftButton);
        QTest::mouseClick(due.Control<QPushButton>(Due::IdApply), Qt::LeftButton);
        QVERIFY(!f.Find(lunch));

        // The overrun of the deleted transaction is no longer listed, and
        // its description is not asked of a transaction that is gone.
        sheet.Sheet().SetActivePage(1);
        Budget& budget = sheet.BudgetPage();
        QCOMPARE(Column(budget.List(), Budget::ColName), QStringList{"Market"});
        budget.List()->setCurrentItem(budget.List()->topLevelItem(0));
        QVERIFY(budget.m_strDescription.contains(QStringLiteral("\"Market\"")));

        // An undo on the budget page gives the due page its row back.
        PressUndo(budget.List());
        // The deletion was made on the due page but is undone from this one, so an undo on either
        // page reaches the work of both, and both lists must follow it.
        QCOMPARE(Column(budget.List(), Budget::ColName), (QStringList{"Market", "Lunch"}));
        sheet.Sheet().SetActivePage(0);
        QCOMPARE(Column(due.List(), Due::ColName), (QStringList{"Market", "Lunch"}));
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
}

// The list writes an overrun's amount in its line's currency, as the
// description does; a line deleted in the transaction list the page's Edit
// opened takes its description and its buttons with it.
void tst_VerificationSheet::theListAndTheDescriptionFollowTheLine()
{
    CFixture f;
    CCategory* pFood = f.Expense();
    CFixture::SetBudget(*pFood, 100.0);
    const int market = f.Add("20241104 08:00", "Market", 120.0, pFood);
    CCurrencyItem euro;
    euro.symbol = QStringLiteral("\u20ac");
    euro.codeStr = QStringLiteral("EUR");
    CAccount& account = f.doc->m_accounts.front();
    CCurrencyItem* pOwn = account.m_pCurrency;
    account.m_pCurrency = &euro;
    // Runs on each way out of the test, including a failed check. It is declared after the
    // currency and the fixture, so the account has its own currency back before either of them is
    // destroyed.
    const auto restore = qScopeGuard([&] { account.m_pCurrency = pOwn; });
    f.sheets.showTransactions = [&](const CShowTransactionsRequest& request) {
        using List = CDetailTransactionDlg;
        // Armed before the real dialog below starts, since that call does not return until the
        // script has pressed Close.
        WhenModalOf<List>([&](List* pList) {
            // The list shows the day of the overrun, which holds this one transaction.
            QCOMPARE(pList->List()->GetItemCount(), 1);
            pList->List()->setFocus();
            pList->List()->setCurrentItem(pList->List()->topLevelItem(0));
            QTest::mouseClick(pList->Control<QPushButton>(List::IdDelete), Qt::LeftButton);
            QTest::mouseClick(pList->Control<QPushButton>(List::IdClose), Qt::LeftButton);
        });
        return RunDetailTransactionDialog(request);
    };
    f.sheets.script = [&](CVerificationSheet& sheet) {
        sheet.Sheet().SetActivePage(1);
        Budget& page = sheet.BudgetPage();
        QCOMPARE(Column(page.List(), Budget::ColName), QStringList{"Market"});
        const QString amount = page.List()->GetItemText(0, Budget::ColAmount);
        QVERIFY2(amount.contains(QStringLiteral("\u20ac")) && !amount.contains(u'$'), qPrintable(amount));
        // The list shows the expense as -120, while the sentence below speaks of the same amount
        // as 120. Both must use the account's currency.
        QCOMPARE(amount, g_utilFuncs.FormatCurrency(-120.0, QStringLiteral("\u20ac"), 2));
        QVERIFY2(page.m_strDescription.contains(g_utilFuncs.FormatCurrency(120.0, QStringLiteral("\u20ac"), 2)),
                 qPrintable(page.m_strDescription));
        QVERIFY(page.Control<QPushButton>(Budget::IdEdit)->isEnabled());

        QTest::mouseClick(page.Control<QPushButton>(Budget::IdEdit), Qt::LeftButton);
        QCOMPARE(f.sheets.nShowTransactions, 1);
        // With the transaction gone there is no overrun left. An old sentence or an enabled button
        // would still speak of a transaction that no longer exists, so all of them are checked for
        // being cleared.
        QVERIFY(!f.Find(market));
        QCOMPARE(page.List()->GetItemCount(), 0);
        QCOMPARE(page.m_strDescription, QString());
        QCOMPARE(page.Control<QLabel>(Budget::IdDescription)->text(), QString());
        QVERIFY(!page.Control<QPushButton>(Budget::IdEdit)->isEnabled());
        QVERIFY(!page.Control<QPushButton>(Budget::IdIgnore)->isEnabled());

        // Undo brings the line and its row back, and the row its sentence.
        PressUndo(page.List());
        // The deletion was made in the dialog opened by Edit, yet the page's own undo takes it
        // back, so the dialog's undo record must have reached the page.
        QCOMPARE(Column(page.List(), Budget::ColName), QStringList{"Market"});
        page.List()->setCurrentItem(page.List()->topLevelItem(0));
        QVERIFY(page.m_strDescription.contains(QStringLiteral("\"Market\"")));
        QVERIFY(page.Control<QPushButton>(Budget::IdEdit)->isEnabled());
    };
    f.doc->m_calculator.Start(CProjectCalculator::CFinishedNotice(), f.doc->m_pMonths.get(), 0);
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
}

// An acknowledged overrun whose transaction the person moves to another
// budgeted category, and whose first category the person then deletes
// (nothing uses it now), names the category it is over now.
void tst_VerificationSheet::anIgnoredOverrunMovedToAnotherCategoryOutlivesTheDeletedOne()
{
    CFixture f;
    std::vector<CCategory*> expenses;
    for (CCategory& category : f.doc->m_categories)
        if (category.GetType() == CCategory::Expense)
            expenses.push_back(&category);
    // Two expense categories are needed, one to leave and one to move to. Without them the test
    // stops here, before either is used.
    QVERIFY(expenses.size() >= 2);
    CCategory* pFood = expenses[0];
    CCategory* pTravel = expenses[1];
    // Names and id are copied now because the first category is deleted during the test and pFood
    // must not be read after that.
    const QString food = pFood->m_strName;
    const QString travel = pTravel->m_strName;
    const int foodId = pFood->m_nId;
    // At 500 against a limit of 10 the transaction is over the budget in either category, so the
    // move alone does not end the overrun.
    CFixture::SetBudget(*pFood, 10.0);
    CFixture::SetBudget(*pTravel, 10.0);
    const int id = f.Add("20241104 08:00", "Tickets", 500.0, pFood);

    // In the transaction list: the category becomes Travel, Change; then
    // "..." and Delete of Food in the categories dialog; both closed.
    f.sheets.categories = [&](CCategoriesDialog* pDialog) {
        CCvListCtrl* pList = Control<CCvListCtrl>(pDialog, 1029);
        // The row is looked up by name, so the test does not depend on the order in which the
        // dialog lists the categories.
        for (int row = 0; row < pList->GetItemCount(); ++row)
            if (pList->GetItemText(row, 1) == food)
                pList->setCurrentItem(pList->topLevelItem(row));
        QTest::mouseClick(Control<QPushButton>(pDialog, 1047), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>(pDialog, 2), Qt::LeftButton);
    };
    f.sheets.showTransactions = [&](const CShowTransactionsRequest& request) {
        using List = CDetailTransactionDlg;
        WhenModalOf<List>([&](List* pList) {
            auto* pCategory = pList->Control<QComboBox>(List::IdCategory);
            pCategory->setCurrentIndex(pCategory->findText(travel));
            // The order matters. Change puts the transaction into the new category, which leaves
            // the old one unused; only then is the categories dialog opened to delete it. That
            // click returns when the categories dialog has been closed, and the list is closed
            // last.
            QTest::mouseClick(pList->Control<QPushButton>(List::IdChange), Qt::LeftButton);
            QTest::mouseClick(pList->Control<QPushButton>(List::IdChooseCategory), Qt::LeftButton);
            QTest::mouseClick(pList->Control<QPushButton>(List::IdClose), Qt::LeftButton);
        });
        return RunDetailTransactionDialog(request);
    };
    f.sheets.script = [&](CVerificationSheet& sheet) {
        sheet.Sheet().SetActivePage(1);
        Budget& page = sheet.BudgetPage();
        QCOMPARE(Column(page.List(), Budget::ColName), QStringList{"Tickets"});
        QTest::mouseClick(page.Control<QPushButton>(Budget::IdIgnore), Qt::LeftButton);
        // The acknowledgment must be in the calculator before the edit, because the test is about
        // what becomes of it when its category goes away.
        QCOMPARE(f.doc->m_calculator.m_acknowledgedOverruns.size(), size_t(1));
        page.List()->setCurrentItem(page.List()->topLevelItem(0));
        QTest::mouseClick(page.Control<QPushButton>(Budget::IdEdit), Qt::LeftButton);
        QCOMPARE(f.sheets.nShowTransactions, 1);
        QCOMPARE(f.Find(id)->m_pCategory, pTravel);
        // Searched by the copied id: the category is really gone from the document, so anything
        // still pointing to it would point at nothing valid.
        QVERIFY(!f.doc->m_manager.FindCategoryById(foodId, f.doc->m_categories));

        // The overrun is still listed, now against the second category, and its sentence must be
        // built from that one.
        QCOMPARE(Column(page.List(), Budget::ColName), QStringList{"Tickets"});
        page.List()->setCurrentItem(page.List()->topLevelItem(0));
        QVERIFY2(page.m_strDescription.contains(QLatin1Char('"') + travel + QLatin1Char('"')),
                 qPrintable(page.m_strDescription));
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
    // The budget check after the sheet names the category too.
    f.doc->RecalculateAfterChange();
    // Still one acknowledgment after a new calculation: neither lost nor doubled. Its category is
    // the one the transaction has now, and its total is the 500 spent there.
    QCOMPARE(f.doc->m_calculator.m_acknowledgedOverruns.size(), size_t(1));
    QCOMPARE(f.doc->m_calculator.m_acknowledgedOverruns.front().m_pCategory, pTravel);
    QCOMPARE(f.doc->m_calculator.m_acknowledgedOverruns.front().m_dCategoryAmount, 500.0);
}

// ------------------------------------------------------------- the program

void tst_VerificationSheet::theProgramsFactoryRunsTheSheet()
{
    CFixture f;
    f.Add("20241102 08:00", "a");
    CAppDialogFactory factory;
    // Takes the place of the fixture's scripted factory, so the document opens the sheet as the
    // program does, as a modal window.
    CDialogFactory::Register(&factory);
    // Set inside the callback, because a failed check there leaves only the callback. The test
    // below shows that the modal window was the sheet.
    bool seen = false;
    // Armed before the document's call, which does not return until Cancel has been pressed.
    WhenModal([&](QWidget* pModal) {
        auto* pSheet = qobject_cast<CCVPropertySheet*>(pModal);
        QVERIFY(pSheet);
        seen = true;
        QCOMPARE(pSheet->windowTitle(), QStringLiteral("Verify Plan"));
        // The button is found by its object name, which is its id written as a number.
        auto* pApply = pSheet->findChild<QPushButton*>(QString::number(Due::IdApply));
        QTest::mouseClick(pApply, Qt::LeftButton);
        pSheet->GetCancelButton()->click();
    });
    f.doc->OnVerifyTransactions();
    QVERIFY(seen);
    // Cancel keeps the approval and the project is saved.
    QCOMPARE(f.StoredApproved(), 1);
    QCOMPARE(f.doc->m_undoList.size(), size_t(1));
    QVERIFY(!f.doc->savedPaths.isEmpty());
}

void tst_VerificationSheet::noLabelIsCut_data()
{
    QTest::addColumn<int>("language");
    // One run for each language, passed as an index into the table and named after the language in
    // the test's output.
    for (int i = 0; i < int(std::size(kLanguages)); ++i)
        QTest::newRow(kLanguages[i].name) << i;
}

void tst_VerificationSheet::noLabelIsCut()
{
    QFETCH(int, language);
    // The language is changed before the fixture is built, so the project and the sheet are both
    // made in it.
    QVERIFY(UseLanguage(kLanguages[language]));
    g_utilFuncs.ReloadTexts();
    const QString name = QString::fromLatin1(kLanguages[language].name);
    CFixture f;
    CCategory* pFood = f.Expense();
    CFixture::SetBudget(*pFood, 100.0);
    // Chosen to fill both pages: three due rows with an income among them, and two overruns, one
    // with a long name to make the description longer.
    f.Add("20241104 08:00", "Market", 120.0, pFood);
    f.Add("20241106 12:30", "Lunch with a long name", 30.0, pFood);
    f.Add("20241109 12:30", "Salary", 2000.0, f.Income(), CTransaction::Income);
    f.sheets.script = [&](CVerificationSheet& sheet) {
        // The language's name and the page are part of the picture's name, so the states of one
        // run and the runs of different languages are kept apart.
        QVERIFY(ShowAndKeep(&sheet.Sheet(), name + QStringLiteral("-due")));
        QCOMPARE(CutTexts(&sheet.Sheet()), QStringList());
        // The date column shows the longest date whole.
        const CCvListCtrl* pList = sheet.DuePage().List();
        for (int row = 0; row < pList->GetItemCount(); ++row)
            QVERIFY(pList->fontMetrics().horizontalAdvance(pList->GetItemText(row, Due::ColDate)) <
                    pList->header()->sectionSize(Due::ColDate));
        // Choosing a new date changes the state of the page, so the labels are measured again.
        QTest::mouseClick(sheet.DuePage().Control<QRadioButton>(Due::IdSetNewDate), Qt::LeftButton);
        QCOMPARE(CutTexts(&sheet.Sheet()), QStringList());
        // The date picker shows every date of the project whole, whatever
        // its weekday and month.
        auto* pDate = sheet.DuePage().Control<QDateEdit>(Due::IdDate);
        const QLineEdit* pDateText = pDate->findChild<QLineEdit*>();
        QVERIFY(pDateText);
        // Goes day by day through the whole range the picker allows. The widest text depends on
        // the language's names for days and months, so no single date could stand for all of them.
        for (QDate date = pDate->minimumDate(); date <= pDate->maximumDate(); date = date.addDays(1)) {
            pDate->setDate(date);
            // The edit's own margins, two pixels at either side.
            QVERIFY2(pDateText->fontMetrics().horizontalAdvance(pDateText->text()) <=
                         pDateText->contentsRect().width() - 4,
                     qPrintable(pDateText->text()));
        }

        sheet.Sheet().SetActivePage(1);
        QVERIFY(ShowAndKeep(&sheet.Sheet(), name + QStringLiteral("-budget")));
        QCOMPARE(CutTexts(&sheet.Sheet()), QStringList());
        QLabel* pDescription = sheet.BudgetPage().Control<QLabel>(Budget::IdDescription);
        QVERIFY(!pDescription->text().isEmpty());
        // The description wraps, so too long a text would be lost at the bottom, not at the side.
        // The height it needs at its present width must fit the label.
        QVERIFY(pDescription->heightForWidth(pDescription->width()) <= pDescription->height());
        // "Don't Ignore" fits the button as well.
        QTest::mouseClick(sheet.BudgetPage().Control<QPushButton>(Budget::IdIgnore), Qt::LeftButton);
        QCOMPARE(CutTexts(&sheet.Sheet()), QStringList());
        // The third state kept for each language, with the longer button label and the row
        // acknowledged.
        QVERIFY(ShowAndKeep(&sheet.Sheet(), name + QStringLiteral("-budget-ignored")));
    };
    f.doc->OnVerifyTransactions();
    QCOMPARE(f.sheets.nRuns, 1);
}

// Supplies main with a QApplication, which the widgets need. The class with Q_OBJECT is defined in
// this source file, so the code that moc generates for it is included after it.
QTEST_MAIN(tst_VerificationSheet)
#include "tst_VerificationSheet.moc"
