// The search dialog and its group edit sheet: the start state, the name box
// after a search, the Delete key in an edit and in the results, the
// three-state select-all boxes, one undo record for a whole group edit,
// Cancel, the program's factory behind the Search command, the window painted
// before the project's names are read, and the labels
// of the dialog and both pages in the five languages.
#include "app/CAppDialogFactory.h"
#include "controls/CCvListCtrl.h"
#include "controls/CCvSmbButton.h"
#include "controls/CCvStatic.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CDialogSearch.h"
#include "dialogs/transactions/CGEditGeneralDialog.h"
#include "dialogs/transactions/CGEditMoveDialog.h"
#include "document/CommandIds.h"
#include "resources/pictures/CPictures.h"
#include "tests/dialogs/DialogTestTools.h"
#include "tests/dialogs/ProjectCommandTestTools.h"
#include "tests/document/SearchTestTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>
#include <memory>

using namespace SearchTest;
using Dlg = CDialogSearch;

namespace {

// The project under test with the search dialog opened on it. The dialog works on pointers into
// this fixture's document, so a test declares the fixture first and the dialog after it; locals
// die in reverse order, and the dialog goes before the data it points to.
class CFixture : public CSearchFixture
{
public:
    // The constructor always goes back to language 0, so a test that wants another language has to
    // choose it after the fixture exists.
    CFixture()
    {
        env.settings.ApplyNumberFormats();
        ProjectCommandTest::UseLanguage(0);
    }
    // A failed QVERIFY returns from the test at once and skips any unregistering at its end.
    // Registering null here means that the next test does not find a pointer to a factory that
    // lived on the stack of the last one.
    ~CFixture() { CDialogFactory::Register(nullptr); }

    // Hands out borrowed pointers: the document keeps ownership of the months and the project,
    // which is why get() is used and nothing is released here.
    CSearchRequest Request()
    {
        CSearchRequest request;
        request.pCalculator = &Doc().m_calculator;
        request.pAccounts = &Doc().m_accounts;
        request.pCategories = &Doc().m_categories;
        request.pMonths = Doc().m_pMonths.get();
        request.pProject = Doc().m_pProject.get();
        request.pSettings = Doc().m_pSettings;
        request.pManager = &Doc().m_manager;
        return request;
    }

    // Returns null when the dialog refuses to initialise or its window does not appear in time, so
    // callers check the pointer before they use it. The request has to be set before OnInitDialog,
    // which fills the lists and edits from it.
    std::unique_ptr<Dlg> Open()
    {
        auto pDlg = std::make_unique<Dlg>(&g_language, &g_utilFuncs);
        pDlg->SetRequest(Request());
        if (!pDlg->OnInitDialog())
            return nullptr;
        pDlg->show();
        // Keyboard focus goes to a widget of the active window, and the key tests rely on setFocus
        // taking effect.
        pDlg->activateWindow();
        if (!QTest::qWaitForWindowExposed(pDlg.get()))
            return nullptr;
        return pDlg;
    }

    // Counts what is stored, not what the results list shows, so a test can tell a real deletion
    // from a mere change of the list.
    int StoredCount() { return CountRows(Doc(), "select count(*) from transactions"); }
};

// Returns the texts from the top row down, so comparing with a list of strings checks the order of
// the rows as well as their content.
QStringList Column(const CCvListCtrl* pList, int col)
{
    QStringList texts;
    for (int row = 0; row < pList->GetItemCount(); ++row)
        texts << pList->GetItemText(row, col);
    return texts;
}

// One number for each row, 1 for checked and 0 for unchecked, in row order.
QList<int> Checks(const CCvListCtrl* pList)
{
    QList<int> checks;
    for (int row = 0; row < pList->GetItemCount(); ++row)
        checks << pList->GetCheck(row);
    return checks;
}

// Ctrl is the default modifier, so Press(list, Qt::Key_Z) means Ctrl+Z. A plain key such as Delete
// or Return has to pass Qt::NoModifier.
void Press(QWidget* pWidget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    pWidget->setFocus();
    QTest::keyClick(pWidget, key, modifiers);
}

// Notes how many names the box held when the window was first painted.
class CFirstPaint : public QObject
{
public:
    // Takes a function and not a number, because the count has to be read at the moment of the
    // paint and not when the filter is built.
    explicit CFirstPaint(std::function<int()> names) : m_names(std::move(names)) {}
    bool m_bPainted = false;
    // Stays at -1 until a paint arrives, so that "not painted yet" cannot be mistaken for "painted
    // with 0 names".
    int m_nNamesThen = -1;

protected:
    // A filter sees the event before the window handles it, so the count belongs to the moment
    // just before the first painting. Later paints are let by without counting, since the names
    // may have arrived by then. Returning false passes the event on; true would swallow it and the
    // window would not be drawn.
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint && !m_bPainted) {
            m_bPainted = true;
            m_nNamesThen = m_names();
        }
        return false;
    }

private:
    std::function<int()> m_names;
};

// Runs the work on the group edit sheet once it is shown.
void OnSheet(std::function<void(CCVPropertySheet*)> work)
{
    // Call this before the step that opens the sheet: that step does not return until the sheet
    // closes, so the work has to be waiting already. The work must end by closing the sheet with
    // OK or Cancel. It may capture locals of the test by reference, because the test is still
    // inside the opening call while the work runs.
    DialogTest::WhenModal([work = std::move(work)](QWidget* pModal) {
        auto* pSheet = qobject_cast<CCVPropertySheet*>(pModal);
        // Inside a lambda a failed QVERIFY records the failure and leaves just the lambda; the
        // test function itself goes on.
        QVERIFY(pSheet);
        work(pSheet);
    });
}

} // namespace

// Every test that opens the dialog builds its own CFixture, so no test depends on the transactions
// another one left behind. The language is shared by the whole program and is put back between
// tests. A slot whose name ends in _data supplies the rows for the test of the same name, which
// then runs once for each row.
class tst_SearchDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(ProjectCommandTest::UseLanguage(0)); }
    // Qt Test calls this after each test and after each data row, failed ones included, so a
    // language chosen by one row does not reach the next.
    void cleanup() { QVERIFY(ProjectCommandTest::UseLanguage(0)); }

    void opensWithEveryChoiceCheckedAndTheCriteriaOff()
    {
        CFixture f;
        f.AddCriteriaProject();
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        const auto* pAccounts = pDlg->Control<CCvListCtrl>(Dlg::IdAccounts);
        const auto* pCategories = pDlg->Control<CCvListCtrl>(Dlg::IdCategories);
        QCOMPARE(pAccounts->GetItemCount(), int(f.Doc().m_accounts.size()));
        QCOMPARE(pCategories->GetItemText(0, 1), QStringLiteral("-1"));
        QCOMPARE(pCategories->GetItemText(0, 2), QStringLiteral("-"));
        // Comparing the number of checked rows with the number of rows holds for any number of
        // accounts, so the test need not know how many there are.
        QCOMPARE(int(Checks(pAccounts).count(1)), pAccounts->GetItemCount());
        QCOMPARE(int(Checks(pCategories).count(1)), pCategories->GetItemCount());
        QCOMPARE(pDlg->Control<QCheckBox>(Dlg::IdAllAccounts)->checkState(), Qt::Checked);
        // These inputs belong to criteria whose switch is still off, so they are disabled until it
        // is clicked. The id in the failure message tells which one was not.
        for (int id : {Dlg::IdName, Dlg::IdFrom, Dlg::IdTo, Dlg::IdIncome, Dlg::IdAmount, Dlg::IdComparison})
            QVERIFY2(!pDlg->Control<QWidget>(id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(pDlg->Control<QCheckBox>(Dlg::IdTransfer)->isChecked());
        QCOMPARE(pDlg->Control<QComboBox>(Dlg::IdComparison)->currentText(), QStringLiteral("="));
        QCOMPARE(pDlg->Control<CCvStatic>(Dlg::IdCount)->GetWindowText(), QStringLiteral("0 transactions found"));
        QCOMPARE(pDlg->Control<CCvSmbButton>(Dlg::IdGroupEdit)->text(), QString(QChar(0x270E)));
        QVERIFY(!pDlg->Control<QWidget>(Dlg::IdGroupEdit)->isEnabled());
        QVERIFY(!pDlg->Control<QWidget>(Dlg::IdDelete)->isEnabled());
        // The name box offers every name once, in ordinal order.
        const auto* pName = pDlg->Control<QComboBox>(Dlg::IdName);
        // The names arrive after the window is shown, so the count is polled while events run.
        // Case counts: "CAFÉ" and "café" are two of the seven names. In ordinal order "CAFÉ"
        // precedes "COFFEE" because A comes before O, and small letters follow all the plain
        // capitals.
        QTRY_COMPARE(pName->count(), 7);
        QCOMPARE(pName->itemText(0), QStringLiteral("CAFÉ"));

        // click() sends the clicked signal as a user's click does; setChecked() would not, and
        // code that listens for clicks would stay idle.
        pDlg->Control<QCheckBox>(Dlg::IdNameSwitch)->click();
        QVERIFY(pDlg->Control<QWidget>(Dlg::IdName)->isEnabled());
        pDlg->Control<QCheckBox>(Dlg::IdPeriodSwitch)->click();
        QVERIFY(pDlg->Control<QWidget>(Dlg::IdDash)->isEnabled());
        QCOMPARE(pDlg->Control<QDateEdit>(Dlg::IdFrom)->date(), QDate(2024, 11, 1));
        QCOMPARE(pDlg->Control<QDateEdit>(Dlg::IdTo)->date(), QDate(2025, 12, 31));
    }

    // After a search the name box shows the text in capitals; the rows show
    // what a person reads, the approved ones with their mark.
    void searchFillsTheRowsAndCapitalsTheName()
    {
        CFixture f;
        f.AddCriteriaProject();
        // A second match beside the project's own "Rent". It is in small letters and longer than
        // the search text, so finding both shows that case is ignored and that part of a name is
        // enough. The last argument makes it approved, which gives the test one row with the mark
        // and one without.
        f.Add(QStringLiteral("rent due"), CTransaction::Expense, 10, 2025, 2, 1, &f.A(), f.Parent(CCategory::Expense),
              nullptr, true);
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->Control<QCheckBox>(Dlg::IdNameSwitch)->click();
        auto* pName = pDlg->Control<QComboBox>(Dlg::IdName);
        pName->setEditText(QStringLiteral("rent"));
        // Return in the name box runs the search without a click on the button.
        Press(pName, Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(pName->currentText(), QStringLiteral("RENT"));
        const CCvListCtrl* pResults = pDlg->Results();
        QCOMPARE(Column(pResults, Dlg::ColName), (QStringList{"Rent", "rent due"}));
        QCOMPARE(pDlg->Control<CCvStatic>(Dlg::IdCount)->GetWindowText(), QStringLiteral("2 transactions found"));
        QCOMPARE(pResults->GetItemText(0, Dlg::ColType), QStringLiteral("Expense"));
        QCOMPARE(pResults->GetItemText(0, Dlg::ColAccount), f.B().m_strName);
        QCOMPARE(pResults->GetItemText(0, Dlg::ColCategory), f.Parent(CCategory::Expense)->m_strName);
        // An expense reads negative, in the account's currency.
        QCOMPARE(pResults->GetItemText(0, Dlg::ColAmount), QStringLiteral("-€25.00"));
        QCOMPARE(pResults->GetItemText(0, Dlg::ColDate), g_utilFuncs.FormatShortDate(1, 2, 2025));
        // -1 means that the row has no picture. "Rent" is not approved and has none; "rent due" is
        // approved and gets picture 0.
        QCOMPARE(pResults->GetRowData(0)->nImage, -1);
        QCOMPARE(pResults->GetRowData(1)->nImage, 0);

        // A subcategory reads "parent::name".
        pDlg->Control<QCheckBox>(Dlg::IdNameSwitch)->click();
        // With the name switch off, the search drops the text from the box and finds the other
        // transactions too.
        pDlg->RunSearch();
        QCOMPARE(pName->currentText(), QString());
        // The row is looked up by name, so the check does not depend on where the full result
        // places it.
        const int row = int(Column(pResults, Dlg::ColName).indexOf(QStringLiteral("COFFEE")));
        QCOMPARE(pResults->GetItemText(row, Dlg::ColCategory),
                 f.Parent(CCategory::Expense)->m_strName + QStringLiteral("::") + f.Sub(CCategory::Expense)->m_strName);
    }

    // The window is painted before the project's names are read for the
    // name box, which a large project makes long; they follow at once.
    void showsItsWindowBeforeReadingTheNames()
    {
        CFixture f;
        f.AddCriteriaProject();
        // Open() is not used here, because the filter has to be installed after the dialog is
        // initialised and before it is shown.
        auto pDlg = std::make_unique<Dlg>(&g_language, &g_utilFuncs);
        pDlg->SetRequest(f.Request());
        QVERIFY(pDlg->OnInitDialog());
        const auto* pName = pDlg->Control<QComboBox>(Dlg::IdName);
        CFirstPaint firstPaint([&] { return pName->count(); });
        pDlg->installEventFilter(&firstPaint);
        pDlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(pDlg.get()));
        QTRY_VERIFY(firstPaint.m_bPainted);
        QCOMPARE(firstPaint.m_nNamesThen, 0);
        QTRY_COMPARE(pName->count(), 7);
        QCOMPARE(pName->itemText(0), QStringLiteral("CAFÉ"));
        // The filter was declared after the dialog and is destroyed before it, so it is taken off
        // while both are alive.
        pDlg->removeEventFilter(&firstPaint);
    }

    // Delete in the amount edit is the edit's own key; in the results it
    // deletes the selected transactions at once, and Ctrl+Z brings them back.
    void deleteKeyBelongsToTheFocusedControl()
    {
        CFixture f;
        f.AddCriteriaProject();
        const QStringList before = f.Rows();
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->RunSearch();
        QCOMPARE(pDlg->Results()->GetItemCount(), 7);
        // A disabled widget cannot take the focus, so the criterion is switched on before the edit
        // is used.
        pDlg->Control<QCheckBox>(Dlg::IdAmountSwitch)->click();
        auto* pAmount = pDlg->Control<QLineEdit>(Dlg::IdAmount);
        pAmount->setText(QStringLiteral("123"));
        pAmount->setFocus();
        pAmount->setCursorPosition(0);
        // All seven rows are selected while the focus is in the edit. If the key went to the
        // results, the stored count would fall to 0; instead "123" with the cursor at 0 becomes
        // "23" and all seven stay.
        pDlg->Results()->selectAll();
        QTest::keyClick(pAmount, Qt::Key_Delete);
        QCOMPARE(pAmount->text(), QStringLiteral("23"));
        QCOMPARE(f.StoredCount(), 7);

        pDlg->Control<QCheckBox>(Dlg::IdAmountSwitch)->click();
        pDlg->Results()->clearSelection();
        // SelectRow adds to the selection, so these two calls leave rows 1 and 2 selected. The
        // seven rows from above had to be cleared first.
        CCvListCtrl::SelectRow(pDlg->Results(), 1);
        CCvListCtrl::SelectRow(pDlg->Results(), 2);
        QVERIFY(pDlg->Control<QWidget>(Dlg::IdDelete)->isEnabled());
        Press(pDlg->Results(), Qt::Key_Delete, Qt::NoModifier);
        QCOMPARE(f.StoredCount(), 5);
        QCOMPARE(Column(pDlg->Results(), Dlg::ColName),
                 (QStringList{"Salary", "Coffee shop", "café", "COFFEE", "CAFÉ"}));
        QVERIFY(pDlg->IsChanged());
        // Two transactions went with one key press and make one undo record, so a single Ctrl+Z
        // restores both.
        QCOMPARE(pDlg->Undo().UndoList().size(), size_t(1));

        Press(pDlg->Results(), Qt::Key_Z);
        QCOMPARE(f.Rows(), before);
        QCOMPARE(pDlg->Results()->GetItemCount(), 7);
        // Redo deletes the same two again, which brings the count from 7 back to 5.
        Press(pDlg->Results(), Qt::Key_Y);
        QCOMPARE(f.StoredCount(), 5);
    }

    // An amount to compare with that is no amount is refused with a
    // message: the results stay as they were, never those of 0.
    void searchForAnAmountThatIsNoNumberIsRefused_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("two decimal marks") << "1.2.3";
        QTest::newRow("letters") << "abc";
        QTest::newRow("a mark alone") << ".";
        QTest::newRow("empty") << "";
    }
    void searchForAnAmountThatIsNoNumberIsRefused()
    {
        QFETCH(QString, amount);
        CFixture f;
        f.AddCriteriaProject();
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        // A search without criteria first fills the list with all seven. If the bad text were read
        // as 0, the next search would replace them, so seven rows afterwards show that no search
        // ran.
        pDlg->RunSearch();
        QCOMPARE(pDlg->Results()->GetItemCount(), 7);
        pDlg->Control<QCheckBox>(Dlg::IdAmountSwitch)->click();
        pDlg->Control<QLineEdit>(Dlg::IdAmount)->setText(amount);
        // Messages from opening the dialog or from the first search must not count, since exactly
        // one is expected from the refused search.
        f.env.messages.shown.clear();
        pDlg->RunSearch();
        QCOMPARE(f.env.messages.shown.size(), 1);
        QVERIFY(f.env.messages.shown.front().text.contains(QStringLiteral("is not an amount")));
        QCOMPARE(pDlg->Results()->GetItemCount(), 7);
    }

    // A group edit whose Amount is no amount keeps the sheet open with a
    // message and changes nothing.
    void groupEditOfAnAmountThatIsNoNumberIsRefused_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("two decimal marks") << "1.2.3";
        QTest::newRow("letters") << "abc";
        QTest::newRow("a mark alone") << ".";
        // "1e5" is a number to Qt's own conversion, but the sheet does not take it as an amount.
        QTest::newRow("an exponent") << "1e5";
    }
    void groupEditOfAnAmountThatIsNoNumberIsRefused()
    {
        QFETCH(QString, amount);
        CFixture f;
        f.Add(QStringLiteral("Item"), CTransaction::Expense, 10, 2025, 3, 1, &f.A(), f.Parent(CCategory::Expense));
        const QStringList before = f.Rows();
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->RunSearch();
        Press(pDlg->Results(), Qt::Key_A);
        // Filled in while the sheet is up, because its visibility can no longer be asked once the
        // group edit has returned.
        bool stayedOpen = false;
        OnSheet([&](CCVPropertySheet* pSheet) {
            auto* pGeneral = pSheet->findChild<CGEditGeneralDialog*>();
            pGeneral->Control<QLineEdit>(CGEditGeneralDialog::IdAmount)->setText(amount);
            pSheet->GetOkButton()->click();
            stayedOpen = pSheet->isVisible();
            // The refused OK leaves the sheet open, so it has to be cancelled; otherwise the click
            // that opened it would not return and the test would hang.
            pSheet->GetCancelButton()->click();
        });
        f.env.messages.shown.clear();
        // Blocks until the sheet is closed; the work given to OnSheet runs inside this call.
        pDlg->Control<QPushButton>(Dlg::IdGroupEdit)->click();
        QVERIFY(stayedOpen);
        QCOMPARE(f.env.messages.shown.size(), 1);
        QVERIFY(f.env.messages.shown.front().text.contains(QStringLiteral("is not an amount")));
        QCOMPARE(f.Rows(), before);
    }

    // Clicking "Select / deselect all" goes unchecked, checked, third state;
    // the third state changes no row, and a row's check updates both boxes.
    void selectAllBoxesGoRoundThreeStates()
    {
        CFixture f;
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        auto* pAll = pDlg->Control<QCheckBox>(Dlg::IdAllAccounts);
        auto* pList = pDlg->Control<CCvListCtrl>(Dlg::IdAccounts);
        // The box starts checked, so the first click leads to the third state and the second to
        // unchecked. The rows keep {1, 1} after the first click and become {0, 0} after the
        // second.
        pAll->click();
        QCOMPARE(pAll->checkState(), Qt::PartiallyChecked);
        QCOMPARE(Checks(pList), (QList<int>{1, 1}));
        pAll->click();
        QCOMPARE(pAll->checkState(), Qt::Unchecked);
        QCOMPARE(Checks(pList), (QList<int>{0, 0}));
        // One of two rows checked is a mixed list, so the box shows the third state. Checking the
        // other row as well turns it to checked. The categories' box follows its own list and does
        // not move.
        pList->SetCheck(1, true);
        QCOMPARE(pAll->checkState(), Qt::PartiallyChecked);
        QCOMPARE(pDlg->Control<QCheckBox>(Dlg::IdAllCategories)->checkState(), Qt::Checked);
        pList->SetCheck(0, true);
        QCOMPARE(pAll->checkState(), Qt::Checked);
        auto* pCategories = pDlg->Control<CCvListCtrl>(Dlg::IdCategories);
        pCategories->SetCheck(0, false);
        QCOMPARE(pDlg->Control<QCheckBox>(Dlg::IdAllCategories)->checkState(), Qt::PartiallyChecked);

        // No account checked: nothing is found.
        f.AddCriteriaProject();
        pAll->click(); // third state
        pAll->click(); // unchecked
        pDlg->RunSearch();
        QCOMPARE(pDlg->Results()->GetItemCount(), 0);
    }

    // Twenty transactions, one approved: the Approved box starts in its
    // third state; OK writes them all, and one Ctrl+Z takes the whole edit
    // back, row for row.
    void groupEditOfTwentyIsOneUndo()
    {
        CFixture f;
        // Amounts run from 10 to 29 and dates from 1 to 20 March 2025, so undo has twenty
        // different rows to restore. Only the first is approved.
        for (int i = 0; i < 20; ++i)
            f.Add(QStringLiteral("Item %1").arg(i), CTransaction::Expense, 10 + i, 2025, 3, 1 + i, &f.A(),
                  f.Parent(CCategory::Expense), nullptr, i == 0);
        const QStringList before = f.Rows();
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->RunSearch();
        Press(pDlg->Results(), Qt::Key_A);
        QCOMPARE(pDlg->Results()->selectedItems().size(), 20);

        // Starts with a value other than the expected one, so the comparison fails if the work on
        // the sheet did not run.
        Qt::CheckState approvedAtStart = Qt::Unchecked;
        QString sheetTitle;
        OnSheet([&](CCVPropertySheet* pSheet) {
            sheetTitle = pSheet->windowTitle();
            auto* pGeneral = pSheet->findChild<CGEditGeneralDialog*>();
            // Read before the box is changed below. One approved and nineteen unapproved
            // transactions have no common value, which the third state expresses.
            approvedAtStart = pGeneral->Control<QCheckBox>(CGEditGeneralDialog::IdApproved)->checkState();
            pGeneral->Control<QLineEdit>(CGEditGeneralDialog::IdName)->setText(QStringLiteral("Groceries"));
            pGeneral->Control<QLineEdit>(CGEditGeneralDialog::IdAmount)->setText(QStringLiteral("42"));
            pGeneral->Control<QCheckBox>(CGEditGeneralDialog::IdApproved)->setCheckState(Qt::Checked);
            auto* pMove = pSheet->findChild<CGEditMoveDialog*>();
            pMove->Control<QRadioButton>(CGEditMoveDialog::IdMoveByDays)->click();
            pMove->Control<QLineEdit>(CGEditMoveDialog::IdDays)->setText(QStringLiteral("2"));
            pSheet->GetOkButton()->click();
        });
        pDlg->Control<QPushButton>(Dlg::IdGroupEdit)->click();
        QCOMPARE(sheetTitle, QStringLiteral("Editing transactions"));
        QCOMPARE(approvedAtStart, Qt::PartiallyChecked);
        // The move by two days takes the earliest date, 1 March, to 3 March, stored as the number
        // 20250303, and the latest, 20 March, to 22 March. The amount is stored as plain 42
        // although an expense is shown with a minus sign.
        QCOMPARE(CountRows(f.Doc(), "select count(*) from transactions where name='Groceries' and amount=42 "
                                    "and isChecked=1 and startDate>=20250303"),
                 20);
        // No search is run after the edit, so the list has taken up the new names by itself.
        QCOMPARE(Column(pDlg->Results(), Dlg::ColName).count(QStringLiteral("Groceries")), 20);
        QCOMPARE(pDlg->Undo().UndoList().size(), size_t(1));
        QVERIFY(pDlg->IsChanged());
        // The name box offers the new name once it drops down.
        auto* pName = pDlg->Control<QComboBox>(Dlg::IdName);
        // Opening the list brings the names up to date. findText compares the whole text here, so
        // "Item 3" is missing because it was renamed and not because of a partial match.
        pName->showPopup();
        QVERIFY(pName->findText(QStringLiteral("Groceries")) >= 0);
        QVERIFY(pName->findText(QStringLiteral("Item 3")) < 0);
        pName->hidePopup();

        Press(pDlg->Results(), Qt::Key_Z);
        QCOMPARE(f.Rows(), before);
        QCOMPARE(pDlg->Undo().UndoList().size(), size_t(0));
        // The result handed to the caller follows the undo list: a group edit that was taken back
        // leaves no record in it, and redo puts the one record in again.
        QCOMPARE(pDlg->GetResult().undoRecords.size(), size_t(0));
        Press(pDlg->Results(), Qt::Key_Y);
        QCOMPARE(CountRows(f.Doc(), "select count(*) from transactions where name='Groceries'"), 20);
        QCOMPARE(pDlg->GetResult().undoRecords.size(), size_t(1));
    }

    // The name is really changed in the sheet before Cancel, so there is something to throw away.
    // Afterwards the stored rows, the changed flag and the undo list must all be as they were.
    void cancelChangesNothing()
    {
        CFixture f;
        f.AddCriteriaProject();
        const QStringList before = f.Rows();
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->RunSearch();
        CCvListCtrl::SelectRow(pDlg->Results(), 0);
        OnSheet([](CCVPropertySheet* pSheet) {
            auto* pGeneral = pSheet->findChild<CGEditGeneralDialog*>();
            // One unapproved transaction: the box starts unchecked.
            QCOMPARE(pGeneral->Control<QCheckBox>(CGEditGeneralDialog::IdApproved)->checkState(), Qt::Unchecked);
            pGeneral->Control<QLineEdit>(CGEditGeneralDialog::IdName)->setText(QStringLiteral("Changed"));
            pSheet->GetCancelButton()->click();
        });
        // Runs the command directly instead of clicking its button; like the click, it returns
        // once the sheet is closed.
        pDlg->OnGroupEdit();
        QCOMPARE(f.Rows(), before);
        QVERIFY(!pDlg->IsChanged());
        QVERIFY(pDlg->Undo().UndoList().empty());
    }

    // The Approved box goes round as the system's three-state box: one click
    // on an unchecked box approves (Qt's own order would give the third
    // state first, which leaves approval as it is), then the third state,
    // then unchecked.
    void oneClickOnApprovedApproves()
    {
        CFixture f;
        f.AddCriteriaProject();
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->RunSearch();
        CCvListCtrl::SelectRow(pDlg->Results(), 0);
        // The project may already hold approved transactions, so the test compares with this count
        // and not with a fixed number.
        const int approvedBefore = CountRows(f.Doc(), "select count(*) from transactions where isChecked=1");
        QList<Qt::CheckState> states;
        OnSheet([&](CCVPropertySheet* pSheet) {
            auto* pApproved =
                pSheet->findChild<CGEditGeneralDialog*>()->Control<QCheckBox>(CGEditGeneralDialog::IdApproved);
            states << pApproved->checkState();
            // Three clicks go once round, so the list holds four states, the start included, and
            // ends at unchecked where it began.
            for (int i = 0; i < 3; ++i) {
                pApproved->click();
                states << pApproved->checkState();
            }
            // The fourth click does what the first did and leaves the box checked, so OK approves
            // the one selected transaction and the count rises by 1.
            pApproved->click();
            pSheet->GetOkButton()->click();
        });
        pDlg->OnGroupEdit();
        QCOMPARE(states, (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked, Qt::Unchecked}));
        QCOMPARE(CountRows(f.Doc(), "select count(*) from transactions where isChecked=1"), approvedBefore + 1);
    }

    // The Search command of the document runs this dialog through the
    // program's factory and takes its records.
    void programsFactoryRunsTheSearch()
    {
        CFixture f;
        f.AddCriteriaProject();
        CAppDialogFactory factory;
        CDialogFactory::Register(&factory);
        // Emptied so that the one record expected at the end can come only from the search.
        f.Doc().m_undoList.clear();
        QString shown;
        // The document creates the dialog through the factory and the test holds no pointer to it,
        // so it is reached as the modal window. Close comes last, because it ends the modal run
        // that OnSearch is waiting in.
        DialogTest::WhenModal([&](QWidget* pModal) {
            shown = pModal->objectName();
            auto* pDlg = qobject_cast<Dlg*>(pModal);
            QVERIFY(pDlg);
            pDlg->RunSearch();
            CCvListCtrl::SelectRow(pDlg->Results(), 0);
            pDlg->Control<QPushButton>(Dlg::IdDelete)->click();
            pDlg->Control<QPushButton>(Dlg::IdClose)->click();
        });
        f.Doc().OnSearch();
        QCOMPARE(shown, QStringLiteral("271"));
        QCOMPARE(f.StoredCount(), 6);
        // The deletion made in the dialog has reached the document's own undo list, so it can
        // still be undone after the dialog is gone.
        QCOMPARE(f.Doc().m_undoList.size(), size_t(1));
        // The factory is a local variable, so it is unregistered before it goes out of scope.
        CDialogFactory::Register(nullptr);
    }

    void labelsFitInEveryLanguage_data()
    {
        QTest::addColumn<int>("language");
        for (int i = 0; i < 5; ++i)
            QTest::newRow(qPrintable(CLanguageResources::FileName(i))) << i;
    }
    void labelsFitInEveryLanguage()
    {
        QFETCH(int, language);
        CFixture f;
        // Has to stand between the fixture, which sets language 0, and Open(), which builds the
        // dialog with its texts.
        QVERIFY(ProjectCommandTest::UseLanguage(language));
        f.AddCriteriaProject();
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->RunSearch();
        QApplication::processEvents();
        for (int id : {Dlg::IdNameSwitch, Dlg::IdPeriodSwitch, Dlg::IdTypeSwitch, Dlg::IdIncome, Dlg::IdExpense,
                       Dlg::IdTransfer, Dlg::IdAmountSwitch, Dlg::IdAllAccounts, Dlg::IdAllCategories, Dlg::IdSearch,
                       Dlg::IdClose, Dlg::IdDash, Dlg::IdAccountsGroup, Dlg::IdCategoriesGroup})
            QVERIFY2(!g_resources.GetDialogText(Dlg::kDialogId, id).isEmpty(), qPrintable(QString::number(id)));
        // The symbol buttons are square, as wide as a line is high: Qt's
        // least width of a push button with text does not count for them,
        // the glyph's does.
        QStringList cut;
        // The texts from both checks that start with one of these two numbers are passed over. The
        // blank after the number keeps a longer number that begins the same way in the list.
        for (const QString& text : ProjectCommandTest::CutLabels(*pDlg) + DialogTest::CutTexts(pDlg.get()))
            if (!text.startsWith(QStringLiteral("1205 ")) && !text.startsWith(QStringLiteral("1057 ")))
                cut << text;
        for (int id : {Dlg::IdGroupEdit, Dlg::IdDelete}) {
            const auto* pButton = pDlg->Control<QPushButton>(id);
            QVERIFY(pButton->isVisible());
            // The glyph must leave more than 4 pixels of the button's width free.
            QVERIFY2(pButton->fontMetrics().boundingRect(pButton->text()).width() < pButton->width() - 4,
                     qPrintable(QString::number(id)));
            // The button's corner is converted to the dialog's coordinates, whatever parent the
            // button has, and the whole button must lie inside the dialog.
            QVERIFY(pDlg->rect().contains(QRect(pButton->mapTo(pDlg.get(), QPoint()), pButton->size())));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // The dialog must fit a screen of 1024 by 768 in each language.
        QVERIFY2(pDlg->width() <= 1024 && pDlg->height() <= 768,
                 qPrintable(QStringLiteral("%1 x %2").arg(pDlg->width()).arg(pDlg->height())));
        // Pictures for a person to look at are saved only when this variable names a folder;
        // without it the text is empty and the test just measures.
        const QString folder = qEnvironmentVariable("CT_DIALOG_PICTURES");
        if (!folder.isEmpty())
            pDlg->grab().save(QDir(folder).filePath(QStringLiteral("search-%1.png").arg(language)));

        CCvListCtrl::SelectRow(pDlg->Results(), 0);
        // The cut texts are collected in the sheet and checked after it has closed. A failed check
        // inside the work would leave it before Cancel is clicked, and the sheet would stay open.
        QStringList sheetCut;
        OnSheet([&](CCVPropertySheet* pSheet) {
            for (int page = 0; page < 2; ++page) {
                // Each page is brought to the front and the pending layout events are run before
                // it is measured or pictured.
                pSheet->SetActivePage(page);
                QApplication::processEvents();
                sheetCut << ProjectCommandTest::CutLabels(*pSheet) << DialogTest::CutTexts(pSheet);
                if (!folder.isEmpty())
                    pSheet->grab().save(
                        QDir(folder).filePath(QStringLiteral("groupedit-%1-%2.png").arg(page).arg(language)));
            }
            pSheet->GetCancelButton()->click();
        });
        pDlg->OnGroupEdit();
        QVERIFY2(sheetCut.isEmpty(), qPrintable(sheetCut.join(QStringLiteral("; "))));
    }
};

// The test class is declared in a .cpp file, so the code that moc generates for its Q_OBJECT has
// to be included here, after the class.
CT_DIALOG_TEST_MAIN(tst_SearchDialog)
#include "tst_SearchDialog.moc"
