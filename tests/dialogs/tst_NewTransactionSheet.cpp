// The new-transaction sheet on a new project: the required marks and OK, the
// names and accounts it offers, the type buttons' renaming, the values it
// collects, the category pick and the calculator, the Frequency page's rule,
// and the document creating what the sheet was given.
#include "DialogTestTools.h"

#include "controls/CCvCalculatorCtrl.h"
#include "controls/CRequiredMark.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CNewTransactionSheet.h"
#include "dialogs/transactions/CPageCNTGeneral.h"
#include "dialogs/transactions/CPageCNTRepeat.h"
#include "document/CDialogChoices.h"
#include "model/CProject.h"
#include "tests/document/DocumentTestTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimeEdit>

#include <iterator>

using namespace DialogTest;
using namespace DocumentTest;

namespace {

using G = CPageCNTGeneral;
using R = CPageCNTRepeat;

// Takes the request the document builds; the sheet then runs on it in the
// test. The categories dialog answers as scripted.
class CSheetFactory : public CDialogFactory
{
public:
    // Without a script the request is only recorded and the base class answers, so no sheet opens
    // here. With a script the real sheet runs: the script is set up first, because the sheet holds
    // the call until it closes.
    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest& r) override
    {
        request = r;
        if (!script)
            return CDialogFactory::RunNewTransaction(r);
        WhenModal(script);
        return RunNewTransactionSheet(r);
    }
    CCategoriesResult RunCategories(const CCategoriesRequest& r) override
    {
        categoryRequests << r;
        // A pick whose result is kDialogNotCreated is passed on to the base class; any other pick
        // is returned as it stands, without a dialog. The request is recorded in both cases.
        return pick.nModalResult == kDialogNotCreated ? CDialogFactory::RunCategories(r) : pick;
    }

    CNewTransactionRequest request;
    std::function<void(QWidget*)> script;
    QList<CCategoriesRequest> categoryRequests;
    CCategoriesResult pick;
};

// The tag goes into both texts, so a record can be recognised again when the order of several
// records is checked.
CUndoRecord Record(const QString& tag)
{
    CUndoRecord record;
    record.m_strUndo = QStringLiteral("dc:%1;").arg(tag);
    record.m_strRedo = QStringLiteral("cc:%1;").arg(tag);
    return record;
}

} // namespace

// Most tests let the document build a request, make a sheet from it and work its controls by mouse
// and keys, then read the controls or the collected values. The tests with a script run the whole
// way from the document through the sheet and back, and check the database. init() gives each test
// a new project whose shown day is 15 November 2024.
class tst_NewTransactionSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CTestDoc> m_pDoc;
    std::unique_ptr<CSheetFactory> m_pFactory;

    CTestDoc& Doc() { return *m_pDoc; }

    // The request of the document's New Transaction, for a sheet of the test.
    CNewTransactionRequest Request()
    {
        // Clearing the script makes the factory record the request without opening a sheet, so the
        // document's call returns at once and the test can run a sheet of its own.
        m_pFactory->script = nullptr;
        Doc().OnNewTransaction();
        return m_pFactory->request;
    }

    // The first expense category with a subcategory, and that subcategory.
    std::pair<const CCategory*, const CCategory*> ExpenseWithChild()
    {
        // The pointers lead into the document's own list, so they hold only while its categories
        // are left alone. Two null pointers mean that there is no such category, which the callers
        // check through the child.
        for (const CCategory& category : Doc().m_categories)
            if (category.GetType() == CCategory::Expense && !category.m_subcategories.empty())
                return {&category, &*category.m_subcategories.begin()};
        return {nullptr, nullptr};
    }
    // Returns a pointer into the document's list, or null if the type has no category.
    const CCategory* FirstOfType(int type)
    {
        for (const CCategory& category : Doc().m_categories)
            if (category.GetType() == type)
                return &category;
        return nullptr;
    }

    static void Click(QWidget* pPage, int nId)
    {
        QTest::mouseClick(Control<QAbstractButton>(pPage, nId), Qt::LeftButton);
    }
    static void Choose(QWidget* pPage, int nId, const QString& text)
    {
        auto* pBox = Control<QComboBox>(pPage, nId);
        // The search is for the exact text, so the leading blanks of a subcategory's entry count
        // as well.
        const int index = pBox->findText(text);
        // An index of -1 would silently clear the box. A failed check leaves only this helper: the
        // test is marked as failed but its next lines still run.
        QVERIFY2(index >= 0, qPrintable(text));
        pBox->setCurrentIndex(index);
    }
    static void Type(QWidget* pPage, int nId, const QString& text)
    {
        QWidget* pWidget = Control<QWidget>(pPage, nId);
        // For an editable box the keys must go to the line edit inside it, which is the widget
        // that holds the text and the selection.
        if (auto* pBox = qobject_cast<QComboBox*>(pWidget))
            pWidget = pBox->lineEdit();
        auto* pEdit = qobject_cast<QLineEdit*>(pWidget);
        pEdit->selectAll();
        // The old text is deleted by a key of its own because an empty new text types nothing;
        // Type(..., "") must still leave the field empty. Real key events also bring in the length
        // limit and the reactions to a user's typing.
        QTest::keyClick(pEdit, Qt::Key_Delete);
        QTest::keyClicks(pEdit, text);
    }
    static QStringList Shown(QWidget* pPage)
    {
        QStringList shown;
        // The order of this list fixes the order of the result, and the expected lists are written
        // in the same order. A mark on a page that is not shown counts as hidden, so the sheet
        // must be on screen first.
        for (int id : {G::IdMarkAmount, G::IdMarkName, G::IdMarkCategory, G::IdMarkTarget, G::IdMarkOrigin})
            if (Control<QWidget>(pPage, id)->isVisible())
                shown << QString::number(id);
        return shown;
    }
    // The entries a person sees when opening the box's list.
    static QStringList Entries(QWidget* pPage, int nId)
    {
        auto* pBox = Control<QComboBox>(pPage, nId);
        if (pBox->isVisible()) {
            // The list is opened and closed once before it is read, so anything the box does on
            // opening is part of the result. A box that is not visible is read as it stands.
            pBox->showPopup();
            pBox->hidePopup();
        }
        QStringList entries;
        for (int i = 0; i < pBox->count(); ++i)
            entries << pBox->itemText(i);
        return entries;
    }

    // A transaction of the first account on the shown day, in memory and in
    // the database.
    void AddTransaction(const QString& name)
    {
        QString undo, redo;
        CDay* pDay = Doc().GetCurrentDay();
        // No category and an amount of 1.0 are enough, as the tests that call this need only the
        // name to be known to the project.
        Doc().m_manager.InsertTransaction(pDay, CTime(2024, 11, 15, 9, 0, 0), name, CTransaction::Expense,
                                          &Doc().m_accounts.front(), nullptr, nullptr, 1.0, QString(), false, QString(),
                                          Doc().m_pMonths.get(), -1, undo, redo, true);
    }

private slots:
    // The checks compare with English texts such as "Transfer", "Last" and "Friday".
    void initTestCase() { QVERIFY(UseEnglish()); }

    void init()
    {
        m_pEnv = std::make_unique<CEnvironment>();
        // The separators are fixed so that "1,234.50" reads the same on every machine.
        // ApplyNumberFormats() comes after both of them, so that it works with the new values.
        m_pEnv->settings.SetThousandSeparator(QStringLiteral(","));
        m_pEnv->settings.SetDecimalSeparator(QStringLiteral("."));
        m_pEnv->settings.ApplyNumberFormats();
        // This entry holds the id of the remembered origin account. Emptying it keeps one test's
        // choice from preselecting an account in the next.
        WriteValue(QStringLiteral("1000"), QString());
        m_pDoc = std::make_unique<CTestDoc>(m_pEnv->settings);
        Doc().CreateWorkingDatabase();
        Doc().RebuildAccountFilter();
        // The undo list starts empty, so whatever it holds later comes from the test itself.
        Doc().m_undoList.clear();
        m_pFactory = std::make_unique<CSheetFactory>();
        CDialogFactory::Register(m_pFactory.get());
        // A transfer needs two accounts, and several tests select the account at index 1.
        QVERIFY(Doc().m_accounts.size() >= 2);
    }
    void cleanup()
    {
        // The document was built on the environment's settings, so it goes before them.
        m_pDoc.reset();
        m_pEnv.reset();
        m_pFactory.reset();
    }

    void marksShowForMissingInputAndOkWaitsForNone_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("category");
        QTest::addColumn<bool>("sameAccounts");
        QTest::addColumn<QStringList>("marks");
        // The ids are turned into text once, in the form Shown() returns them.
        const QString amount = QString::number(G::IdMarkAmount), name = QString::number(G::IdMarkName),
                      category = QString::number(G::IdMarkCategory), target = QString::number(G::IdMarkTarget);
        QTest::newRow("everything given") << int(G::IdExpense) << "Rent"
                                          << "12.50" << true << false << QStringList{};
        // The marks stand in the order amount, name, category, as Shown() gathers them.
        QTest::newRow("nothing typed") << int(G::IdExpense) << ""
                                       << "" << false << false << QStringList{amount, name, category};
        // Blanks alone do not count as a name, although the field is not empty.
        QTest::newRow("a name of blanks") << int(G::IdIncome) << "   "
                                          << "1" << true << false << QStringList{name};
        QTest::newRow("no category for income") << int(G::IdIncome) << "Pay"
                                                << "1" << false << false << QStringList{category};
        QTest::newRow("an amount of no digits") << int(G::IdExpense) << "Rent"
                                                << "abc" << true << false << QStringList{amount};
        // A text that is no number is never taken as 0 or as the number it
        // starts with.
        QTest::newRow("a lone minus is no amount") << int(G::IdExpense) << "Rent"
                                                   << "-" << true << false << QStringList{amount};
        QTest::newRow("two decimal marks are no amount") << int(G::IdExpense) << "Rent"
                                                         << "1.2.3" << true << false << QStringList{amount};
        QTest::newRow("a mark alone is no amount") << int(G::IdExpense) << "Rent"
                                                   << "." << true << false << QStringList{amount};
        QTest::newRow("a transfer needs no category") << int(G::IdTransfer) << "Move"
                                                      << "5" << false << false << QStringList{};
        // Origin and target are the same account here; the mark stands at the target, not at the
        // origin.
        QTest::newRow("a transfer between one account") << int(G::IdTransfer) << "Move"
                                                        << "5" << false << true << QStringList{target};
    }
    void marksShowForMissingInputAndOkWaitsForNone()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(bool, category);
        QFETCH(bool, sameAccounts);
        QFETCH(QStringList, marks);

        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("general")));
        // A new project has no names to offer: the name is empty and marked.
        QVERIFY(Entries(pPage, G::IdName).isEmpty());
        // These are the marks of an untouched sheet, before the row's values go in: type, accounts
        // and date already have usable values.
        QCOMPARE(Shown(pPage), (QStringList{QString::number(G::IdMarkAmount), QString::number(G::IdMarkName),
                                            QString::number(G::IdMarkCategory)}));
        QVERIFY(!sheet.Sheet().GetOkButton()->isEnabled());
        QVERIFY(Control<QWidget>(pPage, G::IdMarkLegend)->isVisible());

        // The type comes first, because changing it can put "Transfer" in place of a blank name
        // and fills the category box anew. Values entered before it could be lost.
        Click(pPage, type);
        Type(pPage, G::IdName, name);
        Type(pPage, G::IdAmount, amount);
        // Index 0 is the empty entry of the income and expense lists, so index 1 is the first real
        // category.
        if (category)
            Control<QComboBox>(pPage, G::IdCategory)->setCurrentIndex(1);
        auto* pTarget = Control<QComboBox>(pPage, G::IdTarget);
        // The origin stands at the first account, since none is remembered. Index 0 therefore
        // makes both accounts the same and index 1 makes them differ.
        pTarget->setCurrentIndex(sameAccounts ? 0 : 1);
        QCOMPARE(Shown(pPage), marks);
        // OK is enabled exactly when no mark is left, whichever input the row leaves out.
        QCOMPARE(sheet.Sheet().GetOkButton()->isEnabled(), marks.isEmpty());
        // The legend's mark always shows.
        QVERIFY(Control<QWidget>(pPage, G::IdMarkLegend)->isVisible());
    }

    void marksAreRedBoldAndKeepTheirPlace()
    {
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("marks")));
        auto* pMark = Control<CRequiredMark>(pPage, G::IdMarkName);
        QVERIFY(pMark->isVisible());
        QCOMPARE(pMark->TextFont().pointSize(), 11);
        QVERIFY(pMark->TextFont().bold());
        const QImage image = pMark->grab().toImage();
        int red = 0;
        // Each pixel that is clearly red adds 1, as the condition counts as 0 or 1. The bounds are
        // wide because the smoothed edges of the letter blend with the background.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += qRed(image.pixel(x, y)) > 150 && qGreen(image.pixel(x, y)) < 90 && qBlue(image.pixel(x, y)) < 90;
        QVERIFY(red > 3);
        // Typing a name hides the mark; the name box keeps its width.
        auto* pName = Control<QWidget>(pPage, G::IdName);
        // The width is taken while the mark is still visible, so the check shows that hiding the
        // mark does not let the name box grow into its place.
        const int width = pName->width();
        Type(pPage, G::IdName, QStringLiteral("Rent"));
        QVERIFY(!pMark->isVisible());
        QCOMPARE(pName->width(), width);
    }

    void namesAndAccountsAreOffered()
    {
        // Six names go in, four from transactions and two from the shopping list, and four must
        // come out: the second "rent" and the second "Bread" fall together with the first, while
        // "Bread" and "bread" stay apart because of their case.
        AddTransaction(QStringLiteral("rent"));
        AddTransaction(QStringLiteral("Bread"));
        AddTransaction(QStringLiteral("rent"));
        AddTransaction(QStringLiteral("bread"));
        CShopingItem item;
        item.m_strName = QStringLiteral("Apples");
        Doc().m_shopingList.push_back(item);
        item.m_strName = QStringLiteral("Bread");
        Doc().m_shopingList.push_back(item);
        // The remembered origin account is the second one.
        WriteValue(QStringLiteral("1000"), QString::number(std::next(Doc().m_accounts.begin())->m_nId));

        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("names")));
        // The first name is offered.
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText(), QStringLiteral("Apples"));
        // The order ignores case, or "rent" and "bread" would not be the only small letters to sit
        // among the capitals; "Bread" comes right before "bread".
        QCOMPARE(Entries(pPage, G::IdName), (QStringList{"Apples", "Bread", "bread", "rent"}));
        // Opening and closing the list in Entries() must not change the offered name.
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText(), QStringLiteral("Apples"));
        // Stepping down the list takes the next name.
        QTest::keyClick(Control<QComboBox>(pPage, G::IdName), Qt::Key_Down);
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText(), QStringLiteral("Bread"));
        const QStringList accounts = DialogChoices::AccountTexts(Doc().m_accounts, false);
        QCOMPARE(Entries(pPage, G::IdOrigin), accounts);
        QCOMPARE(Entries(pPage, G::IdTarget), accounts);
        QCOMPARE(Control<QComboBox>(pPage, G::IdOrigin)->currentText(), accounts.at(1));
        // The target starts at the first account even though the origin is the second.
        QCOMPARE(Control<QComboBox>(pPage, G::IdTarget)->currentText(), accounts.at(0));
        QVERIFY(!Control<QWidget>(pPage, G::IdTarget)->isEnabled());
        QCOMPARE(sheet.Sheet().windowTitle(), m_pFactory->request.strTitle);
        QVERIFY(sheet.Sheet().windowTitle().startsWith(QStringLiteral("New Transaction: ")));
        QCOMPARE(sheet.Sheet().GetOkButton()->text(), QStringLiteral("OK"));
        // No Apply button.
        QCOMPARE(sheet.Sheet().findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    }

    // With names in the project, a click into the name box selects the
    // offered name whole, so typing replaces it; a second click places the
    // cursor.
    void aClickIntoTheNameBoxSelectsTheOfferedName_data()
    {
        QTest::addColumn<bool>("focusedBefore");
        QTest::newRow("box already focused") << true;
        QTest::newRow("coming from the amount") << false;
    }
    void aClickIntoTheNameBoxSelectsTheOfferedName()
    {
        QFETCH(bool, focusedBefore);
        AddTransaction(QStringLiteral("Rent"));
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("name-click")));
        auto* pBox = Control<QComboBox>(pPage, G::IdName);
        QLineEdit* pEdit = pBox->lineEdit();
        QCOMPARE(pEdit->text(), QStringLiteral("Rent"));
        if (focusedBefore) {
            pBox->setFocus();
            // Taking the focus may itself select the text. Clearing the selection makes sure that
            // what is found later was selected by the click.
            pEdit->deselect();
        } else {
            Control<QLineEdit>(pPage, G::IdAmount)->setFocus();
        }
        // Focus can change with a delay, so the test waits until the box has or has not got it, as
        // the row asks.
        QTRY_COMPARE(pBox->hasFocus(), focusedBefore);

        const QPoint inside(pEdit->width() / 2, pEdit->height() / 2);
        QTest::mouseClick(pEdit, Qt::LeftButton, Qt::NoModifier, inside);
        // The selection may come only after the click has been handled, hence the waiting compare.
        QTRY_COMPARE(pEdit->selectedText(), QStringLiteral("Rent"));
        // The keys go straight to the field without clearing it, so "Water" alone remains only if
        // the whole of "Rent" was selected.
        QTest::keyClicks(pEdit, QStringLiteral("Water"));
        QCOMPARE(pBox->currentText(), QStringLiteral("Water"));

        // Once the offered name is gone, a click places the cursor.
        QTest::mouseClick(pEdit, Qt::LeftButton, Qt::NoModifier, QPoint(2, pEdit->height() / 2));
        // Events still waiting are handled first, so a selection that came late would be seen by
        // the next check.
        QApplication::processEvents();
        QCOMPARE(pEdit->selectedText(), QString());
        QCOMPARE(pEdit->text(), QStringLiteral("Water"));
    }

    void aRememberedAccountThatIsGoneLeavesTheFirst()
    {
        // No account of the new project has this id, so the sheet has to fall back to the first
        // one.
        WriteValue(QStringLiteral("1000"), QStringLiteral("9999"));
        CNewTransactionSheet sheet(Request());
        QCOMPARE(Control<QComboBox>(&sheet.General(), G::IdOrigin)->currentText(), Doc().m_accounts.front().m_strName);
    }

    void typeButtonsRenameAndRefillTheCategories()
    {
        // With this transaction the sheet offers "Groceries", a name the user has not typed and
        // which may therefore be replaced.
        AddTransaction(QStringLiteral("Groceries"));
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("types")));
        const auto expense = DialogChoices::CategoryChoices(Doc().m_categories, CCategory::Expense);
        // The income and expense lists begin with an empty entry, so that no category is chosen
        // until the user takes one.
        QStringList expected{QString()};
        for (const auto& choice : expense)
            expected << choice.strText;
        QCOMPARE(Entries(pPage, G::IdCategory), expected);

        // The offered name becomes "Transfer", and stays when going back.
        Click(pPage, G::IdTransfer);
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText(), QStringLiteral("Transfer"));
        QVERIFY(Control<QWidget>(pPage, G::IdTarget)->isEnabled());
        QVERIFY(Control<QWidget>(pPage, G::IdTargetLabel)->isEnabled());
        QStringList all;
        // For a transfer, type 2, the list comes from CategoryChoices() as it is. Its first entry
        // is "-" in place of the empty one, as a transfer needs no category.
        for (const auto& choice : DialogChoices::CategoryChoices(Doc().m_categories, 2))
            all << choice.strText;
        QCOMPARE(Entries(pPage, G::IdCategory), all);
        QCOMPARE(Entries(pPage, G::IdCategory).front(), QStringLiteral("-"));
        Click(pPage, G::IdExpense);
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText(), QStringLiteral("Transfer"));
        QVERIFY(!Control<QWidget>(pPage, G::IdTarget)->isEnabled());

        // A name of the user's own stays; a blank one is replaced.
        Type(pPage, G::IdName, QStringLiteral("Savings"));
        Click(pPage, G::IdTransfer);
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText(), QStringLiteral("Savings"));
        Click(pPage, G::IdIncome);
        Type(pPage, G::IdName, QStringLiteral(" "));
        Click(pPage, G::IdTransfer);
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText(), QStringLiteral("Transfer"));
        // An emptied name takes the text again when an account changes.
        Type(pPage, G::IdName, QString());
        // The name is refilled by the change of account here, with no click on a type button in
        // between.
        Control<QComboBox>(pPage, G::IdTarget)->setCurrentIndex(1);
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText(), QStringLiteral("Transfer"));
    }

    void transferNamesCompareByTheLengthOfTheTransferText()
    {
        // German's "Überweisung" is longer than eight characters.
        QVERIFY(UseLanguage(kLanguages[1]));
        AddTransaction(QStringLiteral("Miete"));
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        // This name begins with the whole transfer text, so it still counts as a transfer name and
        // is replaced by the plain text.
        Type(pPage, G::IdName, QStringLiteral("Überweisung Bank"));
        Click(pPage, G::IdTransfer);
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText(), QStringLiteral("Überweisung"));
        // One letter short of the eleven of "Überweisung", so it is a name of the user's own and
        // must stay. A compare of only the first eight characters would match "Überweis" and
        // replace it.
        Type(pPage, G::IdName, QStringLiteral("Überweisun"));
        Click(pPage, G::IdExpense);
        Click(pPage, G::IdTransfer);
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText(), QStringLiteral("Überweisun"));
        // Later tests expect English texts again.
        QVERIFY(UseEnglish());
    }

    void collectedValuesFollowTheControls_data()
    {
        QTest::addColumn<int>("typeButton");
        QTest::addColumn<bool>("customTime");
        QTest::addColumn<bool>("subcategory");
        QTest::addColumn<int>("type");
        // The last column is the type the sheet must report: 0 for income, 1 for expense and 2 for
        // a transfer. It is a different number from the id of the button that is clicked.
        QTest::newRow("expense at the default time") << int(G::IdExpense) << false << true << 1;
        QTest::newRow("income at the picker's time") << int(G::IdIncome) << true << false << 0;
        QTest::newRow("transfer") << int(G::IdTransfer) << false << false << 2;
    }
    void collectedValuesFollowTheControls()
    {
        QFETCH(int, typeButton);
        QFETCH(bool, customTime);
        QFETCH(bool, subcategory);
        QFETCH(int, type);
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("collect")));
        Click(pPage, typeButton);
        Type(pPage, G::IdName, QStringLiteral("Item"));
        // The amount is handed on as typed, with its sign and thousand separator; the sheet does
        // not turn it into a number in the result.
        Type(pPage, G::IdAmount, QStringLiteral("-1,234.50"));
        // -1 stands for no category and stays for the transfer row, which chooses none.
        int categoryId = -1;
        if (subcategory) {
            const auto [pParent, pChild] = ExpenseWithChild();
            QVERIFY(pChild);
            // A subcategory is listed after three blanks as "parent : child", so the expected text
            // is put together in that form, and the id that comes back must be the child's.
            Choose(pPage, G::IdCategory, QStringLiteral("   %1 : %2").arg(pParent->m_strName, pChild->m_strName));
            categoryId = pChild->m_nId;
        } else if (typeButton == G::IdIncome) {
            const CCategory* pIncome = FirstOfType(CCategory::Income);
            Choose(pPage, G::IdCategory, pIncome->m_strName);
            categoryId = pIncome->m_nId;
        }
        if (customTime) {
            // The time picker can be used only after this choice; without it the result keeps the
            // default time of 9:00:00.
            Click(pPage, G::IdCustomTime);
            QVERIFY(Control<QWidget>(pPage, G::IdTime)->isEnabled());
            Control<QTimeEdit>(pPage, G::IdTime)->setTime(QTime(17, 45, 59));
        }
        // With true the sheet also stores the origin account, which the last check of this test
        // reads back.
        const CNewTransactionResult values = sheet.Values(true);
        QCOMPARE(values.nType, type);
        QCOMPARE(values.nCategoryId, categoryId);
        QCOMPARE(values.strName, QStringLiteral("Item"));
        QCOMPARE(values.strAmount, QStringLiteral("-1,234.50"));
        QCOMPARE(values.nHour, customTime ? 17 : 9);
        QCOMPARE(values.nMinute, customTime ? 45 : 0);
        QCOMPARE(values.nSecond, customTime ? 59 : 0);
        QVERIFY(!values.bRemind);
        QVERIFY(!Control<QWidget>(pPage, G::IdRemind)->isVisible());
        // The origin account is remembered as its id.
        QCOMPARE(ReadValue(QStringLiteral("1000")), QString::number(Doc().m_accounts.front().m_nId));
    }

    void namesAndAmountsCannotBeTypedLonger()
    {
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        // Each text is one character over its limit, 61 for 60 and 21 for 20, so exactly the last
        // key must be refused.
        Type(pPage, G::IdName, QString(61, u'n'));
        Type(pPage, G::IdAmount, QString(21, u'1'));
        QCOMPARE(Control<QComboBox>(pPage, G::IdName)->currentText().size(), 60);
        QCOMPARE(Control<QLineEdit>(pPage, G::IdAmount)->text().size(), 20);
    }

    void aPickedCategoryIsSelectedAndItsRecordsKept()
    {
        const auto [pParent, pChild] = ExpenseWithChild();
        QVERIFY(pChild);
        const QString chosen = QStringLiteral("   %1 : %2").arg(pParent->m_strName, pChild->m_strName);
        // The dialog ends with IDCANCEL and its choice is still taken over: the chosen text counts
        // here, not the way the dialog was closed.
        m_pFactory->pick.nModalResult = IDCANCEL;
        m_pFactory->pick.strChosen = chosen;
        m_pFactory->pick.bChanged = true;
        // Newest first, as the categories dialog keeps them.
        m_pFactory->pick.undoRecords = {Record(QStringLiteral("b")), Record(QStringLiteral("a"))};

        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("pick")));
        // The parent is selected first, so the request must ask the categories dialog to start on
        // that name.
        Choose(pPage, G::IdCategory, pParent->m_strName);
        Click(pPage, G::IdChooseCategory);
        QCOMPARE(m_pFactory->categoryRequests.size(), 1);
        const CCategoriesRequest& asked = m_pFactory->categoryRequests.front();
        QVERIFY(asked.bPickMode);
        QCOMPARE(asked.strSelectName, pParent->m_strName);
        // The addresses are compared, not the contents: the dialog must work on the document's own
        // list and manager, so that its changes reach the project.
        QCOMPARE(asked.pCategories, &Doc().m_categories);
        QCOMPARE(asked.pManager, &Doc().m_manager);
        QCOMPARE(Control<QComboBox>(pPage, G::IdCategory)->currentText(), chosen);
        // The picked category counts as input, so its mark goes away as it does after a choice in
        // the box.
        QVERIFY(!Control<QWidget>(pPage, G::IdMarkCategory)->isVisible());

        // A second pick's records go on top of the first's.
        m_pFactory->pick.undoRecords = {Record(QStringLiteral("c"))};
        Click(pPage, G::IdChooseCategory);
        // The change of the first pick must still be reported, together with the records of both
        // picks.
        const CNewTransactionResult values = sheet.Values(false);
        QVERIFY(values.bCategoriesChanged);
        QCOMPARE(values.nCategoryId, pChild->m_nId);
        QStringList order;
        for (const CUndoRecord& record : values.undoRecords)
            order << record.m_strUndo;
        // The first pick gave b, a and the second gave c. The newest goes in front, so undoing
        // from the front takes back the changes in the reverse of the order they were made.
        QCOMPARE(order, (QStringList{"dc:c;", "dc:b;", "dc:a;"}));
    }

    void aCategoryOfTheOtherKindWaitsForItsList()
    {
        const CCategory* pIncome = FirstOfType(CCategory::Income);
        m_pFactory->pick.nModalResult = IDCANCEL;
        // An income category is picked while the sheet still stands on expense, the type a new
        // sheet starts with.
        m_pFactory->pick.strChosen = pIncome->m_strName;
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("other kind")));
        Click(pPage, G::IdChooseCategory);
        // The expense list does not show it; the income list selects it.
        QCOMPARE(Control<QComboBox>(pPage, G::IdCategory)->currentText(), QString());
        // Changing the type fills the list anew, and only now does the picked category find its
        // entry.
        Click(pPage, G::IdIncome);
        QCOMPARE(Control<QComboBox>(pPage, G::IdCategory)->currentText(), pIncome->m_strName);
    }

    void aCategoriesDialogThatIsNotThereOnlyRefills()
    {
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("no categories dialog")));
        // A category is selected beforehand so that the refill can be seen: the box is empty
        // afterwards.
        Choose(pPage, G::IdCategory, FirstOfType(CCategory::Expense)->m_strName);
        // No pick was set up, so the sheet gets nothing to select, yet it must have asked exactly
        // once.
        Click(pPage, G::IdChooseCategory);
        QCOMPARE(m_pFactory->categoryRequests.size(), 1);
        QCOMPARE(Control<QComboBox>(pPage, G::IdCategory)->currentText(), QString());
        const CNewTransactionResult values = sheet.Values(false);
        // With nothing chosen and nothing changed, the result must not carry records that the
        // document would put on its undo list.
        QVERIFY(values.undoRecords.empty());
        QVERIFY(!values.bCategoriesChanged);
    }

    void calculateOpensOnTheAmountAndWritesItsResult()
    {
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("calculate")));
        Type(pPage, G::IdAmount, QStringLiteral("1,250.50"));
        QString shown;
        // The calculator is modal, so the steps in it are set up before the button is clicked.
        // They multiply the amount it opened with by 2 and close it.
        WhenModal([&](QWidget* pModal) {
            auto* pCalculator = qobject_cast<CCvCalculatorCtrl*>(pModal);
            QVERIFY(pCalculator);
            shown = pCalculator->DisplayText();
            pCalculator->SetOperator(CCvCalculatorCtrl::OpMultiply);
            pCalculator->AddDigit(2);
            pCalculator->Equals();
            pCalculator->close();
        });
        Click(pPage, G::IdCalculate);
        // The amount was read as a number, so the display shows neither the thousand separator nor
        // the zero at the end.
        QCOMPARE(shown, QStringLiteral("1250.5"));
        // 1250.5 * 2 = 2501, written back in the number format of the settings with two decimals.
        QCOMPARE(Control<QLineEdit>(pPage, G::IdAmount)->text(), QStringLiteral("2,501.00"));
    }

    void theFrequencyPageGivesItsRule()
    {
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.Repeat();
        // Until the page is shown the sheet gives a single transaction.
        CNewTransactionResult values = sheet.Values(false);
        QCOMPARE(values.nKind, 0);
        QCOMPARE(values.nWeeklyInterval, 0);

        // The general page is shown first and the Frequency page made active after it, the same
        // way a user gets there.
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("frequency")));
        sheet.Sheet().SetActivePage(1);
        QVERIFY(pPage->isVisible());
        // Only the kinds are enabled at first.
        for (int id : {R::IdEveryDays, R::IdEveryWeeks, R::IdSunday, R::IdDayNumber, R::IdOrdinal, R::IdStart,
                       R::IdCount, R::IdEndBy})
            QVERIFY2(!Control<QWidget>(pPage, id)->isEnabled(), qPrintable(QString::number(id)));
        // The day number starts from the shown day, the 15th.
        QCOMPARE(Control<QLineEdit>(pPage, R::IdDayNumber)->text(), QStringLiteral("15"));
        // The intervals run from 1 to the number of entries, so the entry at index n stands for n
        // + 1.
        QCOMPARE(Control<QComboBox>(pPage, R::IdEveryDays)->count(), 31);
        QCOMPARE(Control<QComboBox>(pPage, R::IdEveryWeeks)->count(), 12);
        QCOMPARE(Control<QComboBox>(pPage, R::IdEveryMonthsByDay)->count(), 12);
        QCOMPARE(Control<QComboBox>(pPage, R::IdOrdinal)->itemText(4), QStringLiteral("Last"));
        // The pickers stay inside the project.
        auto* pStart = Control<QDateEdit>(pPage, R::IdStart);
        // The project covers 1 November 2024 to 31 December 2025, and the end date starts on its
        // last day.
        QCOMPARE(pStart->minimumDate(), QDate(2024, 11, 1));
        QCOMPARE(pStart->maximumDate(), QDate(2025, 12, 31));
        QCOMPARE(Control<QDateEdit>(pPage, R::IdEndDate)->date(), QDate(2025, 12, 31));

        Click(pPage, R::IdWeekly);
        QVERIFY(Control<QWidget>(pPage, R::IdEveryWeeks)->isEnabled());
        QVERIFY(!Control<QWidget>(pPage, R::IdEveryDays)->isEnabled());
        // The range starts out on End By: its date can be set at once, while the count has to wait
        // for End After.
        QVERIFY(Control<QWidget>(pPage, R::IdEndDate)->isEnabled());
        QVERIFY(!Control<QWidget>(pPage, R::IdCount)->isEnabled());
        // Index 1 is an interval of two weeks.
        Control<QComboBox>(pPage, R::IdEveryWeeks)->setCurrentIndex(1);
        // The seven day boxes have consecutive ids beginning with Sunday, so day 1 is Monday and
        // day 4 is Thursday. Each box is set explicitly, which clears any day that was checked
        // before.
        for (int day = 0; day < 7; ++day)
            Control<QCheckBox>(pPage, R::IdSunday + day)->setChecked(day == 1 || day == 4);
        Click(pPage, R::IdEndAfter);
        QVERIFY(!Control<QWidget>(pPage, R::IdEndDate)->isEnabled());
        QVERIFY(Control<QWidget>(pPage, R::IdCount)->isEnabled());
        values = sheet.Values(false);
        QCOMPARE(values.nKind, 2);
        QCOMPARE(values.nWeeklyInterval, 2);
        QCOMPARE(values.weekdays, (std::array<bool, 7>{false, true, false, false, true, false, false}));
        QCOMPARE(values.nEndChoice, 1);
        // The count was not touched; 15 is the value it starts with.
        QCOMPARE(values.strCount, QStringLiteral("15"));
        // The start is the shown day with the time at midnight.
        QCOMPARE(values.start, CTime(2024, 11, 15, 0, 0, 0));

        Click(pPage, R::IdDaily);
        Click(pPage, R::IdWorkday);
        // The last entry, index 30, is an interval of 31 days.
        Control<QComboBox>(pPage, R::IdEveryDays)->setCurrentIndex(30);
        values = sheet.Values(false);
        QCOMPARE(values.nKind, 1);
        QCOMPARE(values.nDailyInterval, 31);
        QCOMPARE(values.nDayOrWorkday, 1);

        Click(pPage, R::IdMonthlyByWeekday);
        Control<QComboBox>(pPage, R::IdOrdinal)->setCurrentIndex(4);
        Control<QComboBox>(pPage, R::IdWeekday)->setCurrentIndex(5);
        values = sheet.Values(false);
        QCOMPARE(values.nKind, 4);
        // The ordinal counts from 1, so "Last" at index 4 is given as 5.
        QCOMPARE(values.nOrdinal, 5);
        // The weekdays also begin with Sunday, which puts Friday at index 5; the result carries
        // its name, not its number.
        QCOMPARE(values.strWeekday, QStringLiteral("Friday"));
        // The interval of this rule was left at its first entry. The 31 days chosen for the daily
        // rule must not show up here.
        QCOMPARE(values.nMonthlyByWeekdayInterval, 1);

        // Back to Once: every rule and range control is disabled again.
        Click(pPage, R::IdOnce);
        for (int id : {R::IdEveryDays, R::IdOrdinal, R::IdWeekday, R::IdStart, R::IdCount, R::IdEndAfter})
            QVERIFY2(!Control<QWidget>(pPage, id)->isEnabled(), qPrintable(QString::number(id)));
        // The rules chosen before stay in their controls, but the kind decides, and 0 is a single
        // transaction.
        QCOMPARE(sheet.Values(false).nKind, 0);
    }

    void numbersThatAreNoPositiveNumberBecomeOne_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("day 0") << int(R::IdDayNumber) << "0"
                               << "1";
        QTest::newRow("day -3") << int(R::IdDayNumber) << "-3"
                                << "1";
        QTest::newRow("day x") << int(R::IdDayNumber) << "x"
                               << "1";
        // A day that some months do not have is still a valid entry on the page, so it is left as
        // typed.
        QTest::newRow("day 31") << int(R::IdDayNumber) << "31"
                                << "31";
        QTest::newRow("count empty") << int(R::IdCount) << ""
                                     << "1";
        QTest::newRow("count 0") << int(R::IdCount) << "0"
                                 << "1";
        QTest::newRow("count 20") << int(R::IdCount) << "20"
                                  << "20";
    }
    void numbersThatAreNoPositiveNumberBecomeOne()
    {
        QFETCH(int, edit);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        CNewTransactionSheet sheet(Request());
        QWidget* pPage = &sheet.Repeat();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("numbers")));
        sheet.Sheet().SetActivePage(1);
        // The edit has to be enabled before it can be typed into. The day number belongs to the
        // monthly rule by day; the count needs some repeating kind, here daily, and End After in
        // the next line.
        Click(pPage, edit == R::IdDayNumber ? R::IdMonthlyByDay : R::IdDaily);
        Click(pPage, R::IdEndAfter);
        auto* pEdit = Control<QLineEdit>(pPage, edit);
        // The number is put right when the edit loses the focus. It therefore gets the focus
        // before the typing and gives it up afterwards to another control.
        pEdit->setFocus();
        Type(pPage, edit, typed);
        Control<QWidget>(pPage, R::IdOnce)->setFocus();
        QCOMPARE(pEdit->text(), left);
    }

    void aRefusedOkKeepsTheSheetOpen()
    {
        CNewTransactionRequest request = Request();
        int asked = 0;
        QString account;
        // The sheet asks this function on OK, and false keeps it open. The variables it writes to
        // are declared before the sheet, so they live longer than it does.
        request.acceptValues = [&](const CNewTransactionResult& values) {
            ++asked;
            account = values.strAccount;
            return false;
        };
        CNewTransactionSheet sheet(request);
        QWidget* pPage = &sheet.General();
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("refused")));
        Type(pPage, G::IdName, QStringLiteral("Rent"));
        Type(pPage, G::IdAmount, QStringLiteral("5"));
        Control<QComboBox>(pPage, G::IdCategory)->setCurrentIndex(1);
        // With no mark left the click on OK is a real one, so the sheet stays open only because of
        // the refusal.
        QVERIFY(sheet.Sheet().GetOkButton()->isEnabled());
        QTest::mouseClick(sheet.Sheet().GetOkButton(), Qt::LeftButton);
        // One click asks exactly once.
        QCOMPARE(asked, 1);
        QCOMPARE(account, Doc().m_accounts.front().m_strName);
        QVERIFY(sheet.Sheet().isVisible());
        // Asking does not remember the account.
        QCOMPARE(ReadValue(QStringLiteral("1000")), QString());
    }

    void anEndByBeforeTheStartIsRefusedOnThePage()
    {
        CNewTransactionRequest request = Request();
        int asked = 0;
        request.acceptValues = [&](const CNewTransactionResult&) {
            ++asked;
            // Refusing each time keeps the sheet open, so one sheet can serve all three clicks on
            // OK while the counter shows which of them got through the page's own check.
            return false;
        };
        CNewTransactionSheet sheet(request);
        QVERIFY(ShowAndKeep(&sheet.Sheet(), QStringLiteral("end by")));
        QWidget* pGeneral = &sheet.General();
        Type(pGeneral, G::IdName, QStringLiteral("Rent"));
        Type(pGeneral, G::IdAmount, QStringLiteral("5"));
        Control<QComboBox>(pGeneral, G::IdCategory)->setCurrentIndex(1);
        sheet.Sheet().SetActivePage(1);
        QWidget* pPage = &sheet.Repeat();
        Click(pPage, R::IdWeekly);
        // The start is the shown day, 15 November 2024.
        Control<QDateEdit>(pPage, R::IdEndDate)->setDate(QDate(2024, 11, 14));
        // Earlier messages are dropped, so the count below covers only those of the sheet.
        m_pEnv->messages.shown.clear();
        QTest::mouseClick(sheet.Sheet().GetOkButton(), Qt::LeftButton);
        // The page checks its dates before the document is asked, so the function has not been
        // called yet.
        QCOMPARE(asked, 0);
        QVERIFY(sheet.Sheet().isVisible());
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QCOMPARE(m_pEnv->messages.shown.front().text,
                 QStringLiteral("The End By date lies before the Start date. Please choose an End By date on or "
                                "after the Start date."));

        // The start day itself is a sound end; so is any end with End After.
        Control<QDateEdit>(pPage, R::IdEndDate)->setDate(QDate(2024, 11, 15));
        QTest::mouseClick(sheet.Sheet().GetOkButton(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        Control<QDateEdit>(pPage, R::IdEndDate)->setDate(QDate(2024, 11, 1));
        // With End After the count ends the series, so the date of 1 November, before the start,
        // is not looked at.
        Click(pPage, R::IdEndAfter);
        QTest::mouseClick(sheet.Sheet().GetOkButton(), Qt::LeftButton);
        QCOMPARE(asked, 2);
        // The two later clicks brought no further message.
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
    }

    void aSeveralCurrencyProjectListsCodesAndTheDocumentFindsTheAccount()
    {
        CUndoRecord record;
        // The project already uses EUR, so USD makes it one with several currencies, and the
        // account texts then carry the code in brackets, as in "name (EUR)".
        Doc().m_manager.AddProjectCurrency(QStringLiteral("USD"), m_pEnv->settings.currencyItems, *Doc().m_pProject,
                                           record.m_strUndo, record.m_strRedo);
        QVERIFY(Doc().m_pProject->HasSeveralCurrencies());
        const CAccount& first = Doc().m_accounts.front();
        const QString text = QStringLiteral("%1 (%2)").arg(first.m_strName, first.m_strCurrencyCode);
        QCOMPARE(first.m_strCurrencyCode, QStringLiteral("EUR"));

        QStringList offered;
        m_pFactory->script = [&](QWidget* pSheet) {
            // The factory makes this sheet, so the test has no object to ask for its page and
            // finds the page by its dialog id within the window.
            QWidget* pPage = Control<QWidget>(pSheet, G::kDialogId);
            offered = Entries(pPage, G::IdOrigin);
            Type(pPage, G::IdName, QStringLiteral("Coffee"));
            Type(pPage, G::IdAmount, QStringLiteral("3"));
            Control<QComboBox>(pPage, G::IdCategory)->setCurrentIndex(1);
            // OK closes the sheet, which lets OnNewTransaction() go on and create the transaction
            // before the checks below.
            QTest::mouseClick(Control<QPushButton>(pSheet, IDOK), Qt::LeftButton);
        };
        Doc().OnNewTransaction();
        QCOMPARE(offered.front(), text);
        QCOMPARE(CountRows(Doc(), "select count(*) from transactions"), 1);
        // The sheet hands the account over as its text, code included. The right id in the
        // database shows that the document found the account from that text.
        QCOMPARE(Column(Doc(), "select accountId from transactions"), QStringList{QString::number(first.m_nId)});
        QCOMPARE(Column(Doc(), "select name from transactions"), QStringList{"Coffee"});
    }

    // In each language, on a laptop's screen 1000 pixels wide, every
    // category and account of every kind reads whole: in its box, or, where
    // the screen leaves the box too narrow, in its opened list and tooltip;
    // the sheet stays inside the screen.
    void everyChoiceReadsWholeInEveryLanguage_data()
    {
        QTest::addColumn<int>("language");
        for (int i = 0; i < int(std::size(kLanguages)); ++i)
            QTest::newRow(kLanguages[i].name) << i;
    }
    void everyChoiceReadsWholeInEveryLanguage()
    {
        QFETCH(int, language);
        // The guard sets English back even if a check ends the test early.
        const auto english = qScopeGuard([] { UseEnglish(); });
        QVERIFY(UseLanguage(kLanguages[language]));
        // The seed categories of a project made in the language.
        m_pDoc = std::make_unique<CTestDoc>(m_pEnv->settings);
        Doc().CreateWorkingDatabase();
        Doc().RebuildAccountFilter();
        QStringList unreadable;
        QRect frame;
        m_pFactory->script = [&](QWidget* pSheet) {
            QWidget* pPage = Control<QWidget>(pSheet, G::kDialogId);
            for (int kind : {G::IdIncome, G::IdTransfer, G::IdExpense}) {
                Click(pPage, kind);
                // The layout may settle only after the click, and the box widths have to be final
                // before the entries are measured.
                QApplication::processEvents();
                for (int box : {G::IdCategory, G::IdOrigin, G::IdTarget})
                    unreadable << UnreadableEntries(Control<QComboBox>(pPage, box));
            }
            // The frame is read inside the script, since the sheet no longer exists once the
            // document's call returns.
            frame = pSheet->frameGeometry();
            QTest::keyClick(pSheet, Qt::Key_Escape);
        };
        Doc().OnNewTransaction();
        QCOMPARE(unreadable, QStringList());
        QVERIFY2(QGuiApplication::primaryScreen()->availableGeometry().contains(frame),
                 qPrintable(QStringLiteral("%1 x %2").arg(frame.width()).arg(frame.height())));
    }

    void cancelCreatesNothing()
    {
        m_pFactory->script = [&](QWidget* pSheet) {
            QWidget* pPage = Control<QWidget>(pSheet, G::kDialogId);
            Type(pPage, G::IdName, QStringLiteral("Coffee"));
            Type(pPage, G::IdAmount, QStringLiteral("3"));
            // Every required field is filled, so OK would have created a transaction; nothing but
            // the cancel may keep the database empty.
            Control<QComboBox>(pPage, G::IdCategory)->setCurrentIndex(1);
            QTest::keyClick(pSheet, Qt::Key_Escape);
        };
        Doc().OnNewTransaction();
        QCOMPARE(CountRows(Doc(), "select count(*) from transactions"), 0);
        // init() emptied the undo list, so one record here would mean that the cancelled sheet
        // left something behind.
        QVERIFY(Doc().m_undoList.empty());
    }
};

CT_APP_TEST_MAIN(tst_NewTransactionSheet, 1000, 700)
#include "tst_NewTransactionSheet.moc"
