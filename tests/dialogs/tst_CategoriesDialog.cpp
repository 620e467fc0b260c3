// The categories dialog: its name rules, the duplicate and sibling
// refusals, deleting what transactions or shopping items use, the budget
// column, pick mode's answer, the dialog's own undo, and the database it
// leaves behind.
#include "ProjectDialogTestTools.h"

#include "controls/CCvListCtrl.h"
#include "dialogs/project/CCategoriesDialog.h"
#include "model/CManager.h"

#include <QComboBox>
#include <QRadioButton>

using namespace ProjectDialogTest;

namespace {

// Control ids of the dialog, as Find, Click, Type and Choose take them. The enum is unscoped so
// that the values pass as int; the data tables still write int(kIncome), because QTestData checks
// the streamed type against the column's declared int.
enum
{
    kList = 1029,
    kDelete = 1047,
    kUp = 1059,
    kDown = 1058,
    kName = 1000,
    kExpense = 1121,
    kIncome = 1003,
    kSubcategory = 1004,
    kParent = 1028,
    kBudgetAverage = 1051,
    kBudgetMonthly = 1052,
    kAverage = 1006,
    kChange = 1048,
    kNew = 1046,
};
// The ids do not run in order, so a month's edit has to be found by its index: index 0 fills
// budget1, index 2 fills budget3 and index 11 fills budget12.
constexpr int kMonthEdits[12] = {1016, 1001, 1002, 1017, 1018, 1005, 1007, 1008, 1009, 1010, 1011, 1012};

// Compared as a whole, line break included, so a change of the dialog's wording has to be made
// here too.
const QString kRefusedCharacters = QStringLiteral(
    "Names cannot contain the following: []:|^\r\nPlease enter a name that does not include these characters.");

// Find is called afresh each time, so a test holds no list pointer of its own unless it wants one.
CCvListCtrl* List(CCategoriesDialog& dialog)
{
    return Find<CCvListCtrl>(&dialog, kList);
}

// Column 1 holds the name as shown: a subcategory reads "  -  Fruit", a top-level category just
// "Food". With no row selected the result is a null string, which equals no category's text.
QString SelectedText(CCategoriesDialog& dialog)
{
    const int row = List(dialog)->GetSelectedRow();
    return row < 0 ? QString() : List(dialog)->GetItemText(row, 1);
}

// Takes the first row whose text matches exactly, so with two children of one name under different
// parents the upper one wins. Making the row current also loads its values into the fields, so
// anything typed must come after this call.
void SelectRow(CCategoriesDialog& dialog, const QString& text)
{
    CCvListCtrl* pList = List(dialog);
    for (int row = 0; row < pList->GetItemCount(); ++row) {
        if (pList->GetItemText(row, 1) == text) {
            // The list is flat: subcategories are top-level items too, told apart by their text
            // only. That is why a row number can serve as the index for topLevelItem.
            pList->setCurrentItem(pList->topLevelItem(row));
            return;
        }
    }
    // QFAIL records the failure and returns from this helper only; the calling test runs on with
    // the selection it had.
    QFAIL(qPrintable(text));
}

// A bare name can only match a top-level category, since the rows of subcategories start with "  -
// ".
bool FindTopLevelRow(CCategoriesDialog& dialog, const QString& name)
{
    CCvListCtrl* pList = Find<CCvListCtrl>(&dialog, kList);
    for (int row = 0; row < pList->GetItemCount(); ++row)
        if (pList->GetItemText(row, 1) == name)
            return true;
    return false;
}

// The first row of that text below the row of the top-level category.
int FindRowAfter(CCategoriesDialog& dialog, const QString& top, const QString& text)
{
    CCvListCtrl* pList = Find<CCvListCtrl>(&dialog, kList);
    // Turns true at the row of the top-level category and stays true, so rows above it are passed
    // over. The scan does not end at the next top-level category: the result is a child of `top`
    // only if `top` has a child of that text.
    bool below = false;
    for (int row = 0; row < pList->GetItemCount(); ++row) {
        below = below || pList->GetItemText(row, 1) == top;
        if (below && pList->GetItemText(row, 1) == text)
            return row;
    }
    return -1;
}

// Fills the fields in the order a user must: the type comes before the parent, because the parent
// box is enabled only while "Subcategory of" is chosen. The budget fields are left alone, so a
// test can set them beforehand and have them go into the new category.
void NewCategory(CCategoriesDialog& dialog, const QString& name, int typeRadio, const QString& parent = QString())
{
    Type(&dialog, kName, name);
    Click(&dialog, typeRadio);
    if (!parent.isEmpty())
        Choose(&dialog, kParent, parent);
    // Calls the handler itself instead of clicking New, which is disabled for a blank name. That
    // way the handler's own refusal is tested as well.
    dialog.OnNewCategory();
}

// A project with "Food" (expense) holding "Fruit" and "Bread", and "Wage"
// (income).
void AddFood(CCategoriesDialog& dialog)
{
    // "Food" has to exist before the next two calls can choose it as parent. Each call leaves one
    // undo record, so a test starts with four, the one for "Wage" on top.
    NewCategory(dialog, QStringLiteral("Food"), kExpense);
    NewCategory(dialog, QStringLiteral("Fruit"), kSubcategory, QStringLiteral("Food"));
    NewCategory(dialog, QStringLiteral("Bread"), kSubcategory, QStringLiteral("Food"));
    NewCategory(dialog, QStringLiteral("Wage"), kIncome);
}

} // namespace

// Each test builds its own project, so the tests do not depend on their order. The dialog is
// declared after the fixture and is therefore destroyed before the project it works on.
class tst_CategoriesDialog : public QObject
{
    Q_OBJECT

    static QStringList StoredNamesWithForbiddenCharacters(CProjectFixture& project)
    {
        // In LIKE only % and _ are wildcards, so the brackets, the bar and the caret stand for
        // themselves here. An empty result means that no stored name holds one of them.
        return project.Names("select name from categories where name like '%[%' or name like '%]%' or name like "
                             "'%:%' or name like '%|%' or name like '%^%'");
    }

private slots:
    void namesWithSeparatorsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("colon") << "a:b" << true;
        QTest::newRow("brackets") << "[x]" << true;
        QTest::newRow("bar") << "a|b" << true;
        QTest::newRow("caret") << "a^b" << true;
        // The counterpart that must go through, so that a rule refusing any unusual name would
        // fail.
        QTest::newRow("space instead") << "a b" << false;
    }
    void namesWithSeparatorsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        CProjectFixture project;
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        AddFood(dialog);
        // Taking the messages also empties the store. What the setup may have reported is dropped
        // here, and the comparison below sees the three actions only.
        project.TakeMessages();
        const QString count = QStringLiteral("select count(*) from categories");
        const QStringList before = project.Names(count.toUtf8().constData());

        // Change of a top-level category, New of a subcategory and New of
        // a top-level category of the other type.
        SelectRow(dialog, QStringLiteral("Wage"));
        // The type is not touched: selecting "Wage" has already loaded Income, so this is a plain
        // rename.
        Type(&dialog, kName, name);
        Click(&dialog, kChange);
        NewCategory(dialog, name, kSubcategory, QStringLiteral("Food"));
        NewCategory(dialog, name, kExpense);
        if (refused) {
            // One refusal for each of the three actions; the unchanged count below shows that
            // neither New stored a row.
            QCOMPARE(project.TakeMessages(), QStringList(3, kRefusedCharacters));
            QCOMPARE(project.Names(count.toUtf8().constData()), before);
        } else {
            // The third is the same top-level name once more.
            QCOMPARE(project.TakeMessages(), QStringList{"The category \"a b\" already exists."});
            // The two are the renamed "Wage" and the new child of "Food". The third attempt is an
            // expense category while the renamed one is income, and it is refused all the same.
            QCOMPARE(project.Names("select name from categories where name='a b'").size(), 2);
        }
        QVERIFY(StoredNamesWithForbiddenCharacters(project).isEmpty());
        // Holds for the refused names too, because the categories made by AddFood already count as
        // a change.
        QVERIFY(dialog.m_bChanged);
    }

    void topLevelNamesAreUniqueAcrossTypes()
    {
        CProjectFixture project;
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        AddFood(dialog);
        project.TakeMessages();
        // The existing "Food" is an expense category; asking for an income one of that name must
        // not get round the check.
        NewCategory(dialog, QStringLiteral("Food"), kIncome);
        QCOMPARE(project.TakeMessages(), QStringList{"The category \"Food\" already exists."});
        // Names are compared with their case, so "food" is a different name from "Food".
        NewCategory(dialog, QStringLiteral("food"), kIncome);
        QVERIFY(project.TakeMessages().isEmpty());
        // The single answer shows two things: 'food' does not match "Food" in the query, and
        // income is stored as type 0.
        QCOMPARE(project.Names("select type from categories where name='food'"), QStringList{"0"});

        // A subcategory may share a top-level name, not a sibling's.
        NewCategory(dialog, QStringLiteral("Wage"), kSubcategory, QStringLiteral("Food"));
        QVERIFY(project.TakeMessages().isEmpty());
        NewCategory(dialog, QStringLiteral("Fruit"), kSubcategory, QStringLiteral("Food"));
        QCOMPARE(project.TakeMessages(), QStringList{"The category \"Food : Fruit\" already exists."});
        // Renaming a top-level category to another's name is refused too.
        SelectRow(dialog, QStringLiteral("Wage"));
        Type(&dialog, kName, QStringLiteral("Food"));
        Click(&dialog, kIncome);
        Click(&dialog, kChange);
        QCOMPARE(project.TakeMessages(), QStringList{"The category \"Food\" already exists."});
        // A parentCategoryId of -1 marks a top-level category, so a child named "Food" would not
        // be counted.
        QCOMPARE(project.Names("select count(*) from categories where name='Food' and parentCategoryId=-1"),
                 QStringList{"1"});
    }

    // Two children of one name could not be told apart by their path.
    void renamingASubcategoryToASiblingsNameIsRefused()
    {
        CProjectFixture project;
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        AddFood(dialog);
        project.TakeMessages();
        // Selecting the child also loads its type and parent, so only the name differs when Change
        // is clicked.
        SelectRow(dialog, QStringLiteral("  -  Bread"));
        Type(&dialog, kName, QStringLiteral("Fruit"));
        Click(&dialog, kChange);
        QCOMPARE(project.TakeMessages(), QStringList{"The category \"Food : Fruit\" already exists."});
        QCOMPARE(project.Names("select count(*) from categories where name='Bread'"), QStringList{"1"});
        QCOMPARE(project.Names("select count(*) from categories where name='Fruit'"), QStringList{"1"});
        // Another name goes through, and so does its own.
        Type(&dialog, kName, QStringLiteral("Rolls"));
        Click(&dialog, kChange);
        // The second click renames "Rolls" to "Rolls". The duplicate check has to leave out the
        // category being changed, or it would refuse its own name.
        Click(&dialog, kChange);
        QVERIFY(project.TakeMessages().isEmpty());
        // The selection stays on the renamed row, which lets one Change follow another without
        // selecting again.
        QCOMPARE(SelectedText(dialog), QStringLiteral("  -  Rolls"));
    }

    // Blanks at either end are dropped; a name of blanks only is no name.
    void namesAreTrimmedAndBlanksOnlyAreNone_data()
    {
        QTest::addColumn<QString>("typed");
        // Serves both as the expected rows and as the flag: an empty list means that the typed
        // text counts as no name.
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("blanks at both ends") << " Zebra \t" << QStringList{"Zebra"};
        QTest::newRow("blanks only") << "  \t " << QStringList{};
        QTest::newRow("a blank inside stays") << "Zebra food" << QStringList{"Zebra food"};
    }
    void namesAreTrimmedAndBlanksOnlyAreNone()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, stored);
        CProjectFixture project;
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        AddFood(dialog);
        const QString zebras = QStringLiteral("select name from categories where name like '%Zebra%'");
        Type(&dialog, kName, typed);
        // The button follows the trimmed name, not the raw text: "  \t " is four characters long
        // and still leaves New disabled.
        QCOMPARE(Find<QWidget>(&dialog, kNew)->isEnabled(), !stored.isEmpty());
        // The control 1170 is shown exactly while there is no usable name.
        QCOMPARE(Find<QWidget>(&dialog, 1170)->isVisible(), stored.isEmpty());
        // Called directly, since a click on the disabled button would do nothing and prove nothing
        // about the handler.
        dialog.OnNewCategory();
        QCOMPARE(project.Names(zebras.toUtf8().constData()), stored);
        // The same for a subcategory; Change of another row to the name
        // with blanks around it is a duplicate.
        NewCategory(dialog, typed, kSubcategory, QStringLiteral("Food"));
        // One from the top level and one under "Food", so "Zebra" is expected twice; for blanks,
        // empty plus empty stays empty.
        QCOMPARE(project.Names(zebras.toUtf8().constData()), stored + stored);
        project.TakeMessages();
        SelectRow(dialog, QStringLiteral("Wage"));
        Type(&dialog, kName, typed);
        Click(&dialog, kIncome);
        dialog.OnChangeCategory();
        // "Wage" keeps its name in each case: either "Zebra" is already taken at the top level, or
        // the typed text is no name.
        QCOMPARE(project.Names("select count(*) from categories where name='Wage'"), QStringList{"1"});
        // A duplicate is reported with the trimmed name, while a blank name is passed over without
        // any message.
        QCOMPARE(project.TakeMessages(), stored.isEmpty() ? QStringList()
                                                          : QStringList{"The category \"" + stored.front() +
                                                                        "\" already exists."});
    }

    // A top-level category brings its subcategories along; one whose name
    // the new parent holds already refuses the move before anything moves.
    void aMoveOntoAChildsNameIsRefusedBeforeAnythingMoves()
    {
        CProjectFixture project;
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        AddFood(dialog);
        NewCategory(dialog, QStringLiteral("Market"), kExpense);
        NewCategory(dialog, QStringLiteral("Apples"), kSubcategory, QStringLiteral("Market"));
        // Both "Food" and "Market" now hold a "Bread", which is the clash the move has to run
        // into.
        NewCategory(dialog, QStringLiteral("Bread"), kSubcategory, QStringLiteral("Market"));
        project.TakeMessages();
        // Gives each category as name/parent, for example "Bread/Market", and "Market/" for one at
        // the top level, where the left join finds no parent. 'Shop' is in the list so that a
        // rename done before the refusal would show up.
        const QString tree = QStringLiteral("select c.name || '/' || coalesce(p.name, '') from categories c left join "
                                            "categories p on p.id = c.parentCategoryId where c.name in ('Market', "
                                            "'Apples', 'Bread', 'Shop') order by c.id");
        const QStringList before = project.Names(tree.toUtf8().constData());
        // A refused action must leave no undo record, or the next Undo would have nothing to take
        // back.
        const size_t records = dialog.UndoList().size();

        SelectRow(dialog, QStringLiteral("Market"));
        // Renames and moves in one Change, so the refusal has to hold back the new name as well as
        // the new parent.
        Type(&dialog, kName, QStringLiteral("Shop"));
        Click(&dialog, kSubcategory);
        Choose(&dialog, kParent, QStringLiteral("Food"));
        Click(&dialog, kChange);
        // The message names the child that clashes, by the path it would have had after the move,
        // and not "Market", which was the category being moved.
        QCOMPARE(project.TakeMessages(), QStringList{"The category \"Food : Bread\" already exists."});
        QCOMPARE(project.Names(tree.toUtf8().constData()), before);
        // The list has to agree with the table: "Market" is still shown at the top level under its
        // old name.
        QVERIFY(FindTopLevelRow(dialog, QStringLiteral("Market")));
        QCOMPARE(dialog.UndoList().size(), records);

        // Without the clash (Food's own "Bread" gone) the whole tree moves.
        SelectRow(dialog, QStringLiteral("  -  Bread"));
        // Two rows read "  -  Bread" and SelectRow takes the upper one. This makes sure it is
        // Food's, since deleting Market's would remove the clash from the wrong side.
        QCOMPARE(List(dialog)->GetSelectedRow(), FindRowAfter(dialog, QStringLiteral("Food"), QStringLiteral("  -  Bread")));
        Click(&dialog, kDelete);
        // Selecting the row again reloads its fields, so the "Shop" typed earlier is gone and this
        // is a move without a rename.
        SelectRow(dialog, QStringLiteral("Market"));
        Click(&dialog, kSubcategory);
        Choose(&dialog, kParent, QStringLiteral("Food"));
        Click(&dialog, kChange);
        QVERIFY(project.TakeMessages().isEmpty());
        // Categories have two levels only, so the children of "Market" do not stay below it:
        // "Market", "Apples" and "Bread" all end up directly under "Food".
        QCOMPARE(project.Names("select count(*) from categories c join categories p on p.id = c.parentCategoryId "
                               "where p.name = 'Food' and c.name in ('Market', 'Apples', 'Bread')"),
                 QStringList{"3"});
    }

    // A refused New or Change keeps every field as typed: mending the name
    // alone then makes the category that was meant, kind and budget alike.
    void aRefusedActionKeepsWhatWasTyped_data()
    {
        // The selected row differs from the typed values in name and type, so a dialog that
        // reloaded the row after a refusal would be caught.
        QTest::addColumn<QString>("row");  // selected before typing
        QTest::addColumn<QString>("name"); // refused, then "Fresh"
        QTest::addColumn<int>("typeRadio");
        QTest::addColumn<QString>("parent"); // for "Subcategory of"
        QTest::addColumn<int>("budgetRadio");
        QTest::addColumn<int>("amountEdit");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored"); // type and budget of "Fresh"
        // "Fruit" is a subcategory of an expense category, but the new one is asked for as income,
        // hence type 0 in the result.
        QTest::newRow("New of a top-level name") << "  -  Fruit"
                                                 << "Food" << int(kIncome) << "" << int(kBudgetAverage) << int(kAverage)
                                                 << int(kNew) << "The category \"Food\" already exists."
                                                 << "0 25.0";
        // The selected "Wage" is income. The expected type 1 comes from "Food", as a subcategory
        // has the type of its parent.
        QTest::newRow("New of a sibling's name")
            << "Wage"
            << "Bread" << int(kSubcategory) << "Food" << int(kBudgetMonthly) << kMonthEdits[2] << int(kNew)
            << "The category \"Food : Bread\" already exists."
            << "1 25.0";
        QTest::newRow("Change to another's name")
            << "  -  Fruit"
            << "Wage" << int(kExpense) << "" << int(kBudgetAverage) << int(kAverage) << int(kChange)
            << "The category \"Wage\" already exists."
            << "1 25.0";
        // Here an income category becomes a child of an expense one, so its stored type has to
        // change from 0 to 1 along with the parent.
        QTest::newRow("Change to a sibling's name")
            << "Wage"
            << "Fruit" << int(kSubcategory) << "Food" << int(kBudgetMonthly) << kMonthEdits[2] << int(kChange)
            << "The category \"Food : Fruit\" already exists."
            << "1 25.0";
    }
    void aRefusedActionKeepsWhatWasTyped()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(int, typeRadio);
        QFETCH(QString, parent);
        QFETCH(int, budgetRadio);
        QFETCH(int, amountEdit);
        QFETCH(int, button);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        CProjectFixture project;
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        AddFood(dialog);
        project.TakeMessages();
        SelectRow(dialog, row);
        Type(&dialog, kName, name);
        Click(&dialog, typeRadio);
        if (!parent.isEmpty())
            Choose(&dialog, kParent, parent);
        // The budget mode comes before the amount, because the edit is enabled only in its own
        // mode.
        Click(&dialog, budgetRadio);
        Type(&dialog, amountEdit, QStringLiteral("25"));
        Click(&dialog, button);
        QCOMPARE(project.TakeMessages(), QStringList{refusal});

        QCOMPARE(Find<QLineEdit>(&dialog, kName)->text(), name);
        QVERIFY(Find<QRadioButton>(&dialog, typeRadio)->isChecked());
        if (!parent.isEmpty())
            QCOMPARE(Find<QComboBox>(&dialog, kParent)->currentText(), parent);
        // The parent box has to match the type that was kept: enabled for "Subcategory of",
        // disabled for the other two.
        QCOMPARE(Find<QComboBox>(&dialog, kParent)->isEnabled(), typeRadio == kSubcategory);
        QVERIFY(Find<QRadioButton>(&dialog, budgetRadio)->isChecked());
        QCOMPARE(Find<QLineEdit>(&dialog, amountEdit)->text(), QStringLiteral("25"));
        QVERIFY(Find<QLineEdit>(&dialog, amountEdit)->isEnabled());
        // The selection has to stay as well, or the second Change below would act on another
        // category.
        QCOMPARE(SelectedText(dialog), row);

        // Only the name is typed again; the type, the parent and the budget must come from the
        // fields kept after the refusal.
        Type(&dialog, kName, QStringLiteral("Fresh"));
        Click(&dialog, button);
        QVERIFY(project.TakeMessages().isEmpty());
        // The average amount is stored in budget1. The monthly rows type into kMonthEdits[2], the
        // third month, which is budget3.
        const QString budgetColumn = amountEdit == kAverage ? QStringLiteral("budget1") : QStringLiteral("budget3");
        // The type and the amount are joined into one text, so "1 25.0" stands for an expense
        // category with a budget of 25.
        QCOMPARE(
            project.Names(
                ("select type || ' ' || " + budgetColumn + " from categories where name='Fresh'").toUtf8().constData()),
            QStringList{stored});
    }

    // Typed over, then a click on the row already selected: its own values
    // come back.
    void clickingTheSelectedRowReloadsItsFields()
    {
        CProjectFixture project;
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        AddFood(dialog);
        SelectRow(dialog, QStringLiteral("  -  Fruit"));
        Type(&dialog, kName, QStringLiteral("Typed over"));
        Click(&dialog, kIncome);
        Click(&dialog, kBudgetAverage);
        CCvListCtrl* pList = List(dialog);
        QTreeWidgetItem* pItem = pList->currentItem();
        // A real click is needed: the row is already current, so setCurrentItem would change
        // nothing and the list would report no change. The fields have to be reloaded by the click
        // alone. visualItemRect is in viewport coordinates, hence the viewport as target.
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualItemRect(pItem).center());
        QCOMPARE(SelectedText(dialog), QStringLiteral("  -  Fruit"));
        QCOMPARE(Find<QLineEdit>(&dialog, kName)->text(), QStringLiteral("Fruit"));
        QVERIFY(Find<QRadioButton>(&dialog, kSubcategory)->isChecked());
        QCOMPARE(Find<QComboBox>(&dialog, kParent)->currentText(), QStringLiteral("Food"));
        // AddFood never chooses a budget, so "Fruit" has none, and 1049 is the button checked for
        // that.
        QVERIFY(Find<QRadioButton>(&dialog, 1049)->isChecked());
    }

    // An older file or a damaged row may carry a mode none of the three
    // budget buttons stands for.
    void anUnknownBudgetModeShowsAsNone_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("3") << 3;
        QTest::newRow("-1") << -1;
    }
    void anUnknownBudgetModeShowsAsNone()
    {
        QFETCH(int, mode);
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        QString undo, redo;
        // Made through the model and not through the dialog, whose three buttons could not produce
        // such a mode.
        doc.m_manager.AddCategoryByPath(QStringLiteral("Odd"), 1, doc.m_categories, undo, redo, true);
        CCategory* pOdd = doc.m_manager.FindCategoryByPath(QStringLiteral("Odd"), doc.m_categories);
        QVERIFY(pOdd);
        // Set before the dialog is attached, so the dialog meets the odd value when it first fills
        // its list and its fields.
        pOdd->m_nBudgetMode = qint16(mode);
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, doc, QStringLiteral("Odd"));
        QCOMPARE(SelectedText(dialog), QStringLiteral("Odd"));
        // An unknown mode is shown like no budget at all: 1049 is checked, the average edit is
        // disabled and the budget column reads "-".
        QVERIFY(Find<QRadioButton>(&dialog, 1049)->isChecked());
        QVERIFY(!Find<QWidget>(&dialog, kAverage)->isEnabled());
        QCOMPARE(List(dialog)->GetItemText(List(dialog)->GetSelectedRow(), 3), QStringLiteral("-"));
    }

    // The table keeps a shopping item's category as its path text; renaming
    // or moving the category writes the new path, so a reload finds it.
    void shoppingItemsFollowTheirRenamedOrMovedCategory_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent"); // empty: top level
        // What the item's category must read after Change. The item hangs on "Fruit" throughout,
        // so in the row "renamed parent" the path changes although its own category does not.
        QTest::addColumn<QString>("path");
        QTest::newRow("renamed subcategory") << "  -  Fruit" << "Apples" << "Food" << "Food : Apples";
        QTest::newRow("renamed parent") << "Food" << "Provisions" << "" << "Provisions : Fruit";
        QTest::newRow("subcategory moved to the top") << "  -  Fruit" << "Fruit" << "" << "Fruit";
        QTest::newRow("subcategory moved under another") << "  -  Fruit" << "Fruit" << "Tools" << "Tools : Fruit";
    }
    void shoppingItemsFollowTheirRenamedOrMovedCategory()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, path);
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, doc);
        AddFood(dialog);
        NewCategory(dialog, QStringLiteral("Tools"), kExpense);
        QString undo, redo;
        // The path is passed without blanks around the colon, but the table keeps the form "Food :
        // Fruit", as the check after Undo shows.
        doc.m_manager.AddShopingItem(doc.m_shopingList, doc.m_categories, QStringLiteral("Pears"),
                                     QStringLiteral("Food:Fruit"), 1, QString(), QString(), QString(), undo, redo,
                                     true);
        project.TakeMessages();
        // The stored text is escaped for SQL and has to be unescaped before it is compared. With
        // no item or several, the joined text is returned instead, so the comparison fails and
        // shows what was there.
        const auto StoredCategory = [&] {
            const QStringList stored = project.Names("select category from shoping");
            return stored.size() == 1 ? doc.m_manager.UnescapeSqlText(stored.front()) : stored.join(u'|');
        };

        SelectRow(dialog, row);
        Type(&dialog, kName, name);
        // An empty parent means the top level. Expense is the type that "Food" and its children
        // already have, so only the name or the place changes.
        Click(&dialog, parent.isEmpty() ? kExpense : kSubcategory);
        if (!parent.isEmpty())
            Choose(&dialog, kParent, parent);
        Click(&dialog, kChange);
        QVERIFY(project.TakeMessages().isEmpty());
        QCOMPARE(StoredCategory(), path);
        CShopingList reloaded;
        // Loads into a fresh list, which has to find the category again from the stored path. A
        // stale path would not lead to the category expected here.
        doc.m_manager.LoadShopingList(reloaded, doc.m_categories);
        QCOMPARE(g_utilFuncs.GetCategoryDisplayName(reloaded.front().m_pCategory), path);

        // Undo in the dialog takes the path text back with the category.
        TypeCtrl(List(dialog), Qt::Key_Z);
        QCOMPARE(StoredCategory(), QStringLiteral("Food : Fruit"));
    }

    void categoriesInUseCannotBeDeleted()
    {
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, doc);
        AddFood(dialog);
        NewCategory(dialog, QStringLiteral("Tools"), kExpense);
        NewCategory(dialog, QStringLiteral("Nails"), kSubcategory, QStringLiteral("Tools"));
        project.TakeMessages();

        // The transaction needs the category object itself, while the shopping item below is given
        // its path.
        CCategory* pFruit = doc.m_manager.FindCategoryByPath(QStringLiteral("Food:Fruit"), doc.m_categories);
        QVERIFY(pFruit);
        QString undo, redo;
        const int id = doc.m_manager.InsertTransaction(
            doc.GetCurrentDay(), CTime::GetCurrentTime(), QStringLiteral("Apples"), 1, &doc.m_accounts.front(), pFruit,
            nullptr, 3.0, QString(), false, QString(), doc.m_pMonths.get(), -1, undo, redo, true);
        // The id is needed further down to delete this transaction again, so a failed insert must
        // stop the test here.
        QVERIFY(id > 0);
        doc.m_manager.AddShopingItem(doc.m_shopingList, doc.m_categories, QStringLiteral("Hammer"),
                                     QStringLiteral("Tools:Nails"), 1, QString(), QString(), QString(), undo, redo,
                                     true);

        const QString count = QStringLiteral("select count(*) from categories");
        const QStringList before = project.Names(count.toUtf8().constData());
        // Each child is tried before its parent. The parents are used by nothing themselves and
        // must be refused because of their children.
        SelectRow(dialog, QStringLiteral("  -  Fruit"));
        Click(&dialog, kDelete);
        SelectRow(dialog, QStringLiteral("Food"));
        Click(&dialog, kDelete);
        SelectRow(dialog, QStringLiteral("  -  Nails"));
        Click(&dialog, kDelete);
        SelectRow(dialog, QStringLiteral("Tools"));
        Click(&dialog, kDelete);
        // One message for each attempt, in the order of the clicks. The wording tells use by a
        // transaction from use by a shopping item.
        QCOMPARE(project.TakeMessages(),
                 (QStringList{
                     "Cannot delete category \"Food : Fruit\".\r\nThis category is used by one of existing transactions.",
                     "Cannot delete category \"Food\".\r\nThis category is used by one of existing transactions.",
                     "Cannot delete category \"Tools : Nails\".\r\nThis category is used by one of the Shopping List "
                     "elements.",
                     "Cannot delete category \"Tools\".\r\nThis category is used by one of the Shopping List elements."}));
        QCOMPARE(project.Names(count.toUtf8().constData()), before);

        // Once the transaction is gone the whole of "Food" goes, and Undo
        // brings it back where it was.
        doc.m_manager.DeleteTransactionById(*doc.m_pMonths, id, undo, redo);
        SelectRow(dialog, QStringLiteral("Food"));
        // Kept for two checks: after the deletion the selection stays at this row number, and Undo
        // puts "Food" back at it.
        const int row = List(dialog)->GetSelectedRow();
        Click(&dialog, kDelete);
        QVERIFY(project.TakeMessages().isEmpty());
        // Ordering by orderInList makes the query show the position too, so Undo has to restore
        // the order and not just the three rows.
        const QString food = QStringLiteral("select name from categories where name in ('Fruit', 'Bread') or "
                                            "(name='Food' and parentCategoryId=-1) order by orderInList");
        QVERIFY(project.Names(food.toUtf8().constData()).isEmpty());
        QCOMPARE(List(dialog)->GetSelectedRow(), row);
        // A single Undo brings back the parent and both children, since they were deleted by a
        // single click.
        TypeCtrl(List(dialog), Qt::Key_Z);
        QCOMPARE(project.Names(food.toUtf8().constData()), (QStringList{"Food", "Fruit", "Bread"}));
        QCOMPARE(List(dialog)->GetItemText(row, 1), QStringLiteral("Food"));
        QCOMPARE(List(dialog)->GetItemText(row + 1, 1), QStringLiteral("  -  Fruit"));
        QCOMPARE(List(dialog)->GetItemText(row + 2, 1), QStringLiteral("  -  Bread"));
    }

    void pickModeReturnsTheChoiceListText_data()
    {
        QTest::addColumn<QString>("preselected");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("type");
        // Three spellings of the same path must select the same row: with and without blanks
        // around the colon, and the indented answer of an earlier pick with a blank at its end.
        QTest::newRow("Parent:Child") << "Food:Fruit" << "   Food : Fruit" << 1;
        QTest::newRow("Parent : Child") << "Food : Fruit" << "   Food : Fruit" << 1;
        QTest::newRow("earlier answer") << "   Food : Fruit " << "   Food : Fruit" << 1;
        // A top-level answer has no indent, whereas a subcategory's starts with three blanks. Type
        // 0 is income, type 1 expense.
        QTest::newRow("top level") << "Wage" << "Wage" << 0;
    }
    void pickModeReturnsTheChoiceListText()
    {
        QFETCH(QString, preselected);
        QFETCH(QString, chosen);
        QFETCH(int, type);
        CProjectFixture project;
        {
            CCategoriesDialog setup(&g_language, &g_utilFuncs);
            Attach(setup, project.Doc());
            AddFood(setup);
        }
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc(), preselected, true);
        // In pick mode Escape does not throw the choice away: closing hands back the selected row.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.m_strChosen, chosen);
        QCOMPARE(dialog.m_nChosenType, type);
        QVERIFY(!dialog.isVisible());

        // A double click closes only in pick mode.
        CCategoriesDialog editor(&g_language, &g_utilFuncs);
        Attach(editor, project.Doc(), preselected, false);
        // The signal is emitted directly, so the check depends on the dialog's handler and not on
        // the timing of two clicks.
        emit List(editor)->itemDoubleClicked(List(editor)->currentItem(), 1);
        QVERIFY(editor.isVisible());
        // Nothing is chosen outside pick mode, although a row was preselected here as well.
        QVERIFY(editor.m_strChosen.isEmpty());
    }

    // The list has the focus as the dialog opens, in either mode: a letter
    // typed at once picks the first category of it, without a click.
    void typedLettersChooseInTheListAtOnce_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("from the menu") << false;
        QTest::newRow("from the new-transaction sheet") << true;
    }
    void typedLettersChooseInTheListAtOnce()
    {
        QFETCH(bool, pick);
        CProjectFixture project;
        {
            CCategoriesDialog setup(&g_language, &g_utilFuncs);
            Attach(setup, project.Doc());
            AddFood(setup);
        }
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        // Starts on "Food", so the selection has to move for the check on "Wage" to pass.
        Attach(dialog, project.Doc(), QStringLiteral("Food"), pick);
        // A window that is not active yet may lose the key press or have no settled focus.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The cast gives both sides the type QWidget*, which QCOMPARE needs.
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(List(dialog)));
        // Sent to the window and not to the list, so the key reaches whichever widget has the
        // focus. Sent to the list itself it would work even with the focus elsewhere.
        QTest::keyClick(dialog.windowHandle(), Qt::Key_W);
        QCOMPARE(SelectedText(dialog), QStringLiteral("Wage"));
    }

    void budgetColumnShowsTheAmountOrTheMonthlyAverage()
    {
        CProjectFixture project;
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        const QString euro = project.Doc().m_pProject->GetBaseCurrencySymbol();

        // Monthly mode first, because the month edits are disabled in the other modes.
        Click(&dialog, kBudgetMonthly);
        for (int month = 0; month < 12; ++month)
            Type(&dialog, kMonthEdits[month], QString::number((month + 1) * 10));
        // The minus sign is dropped: budgets are never negative.
        Type(&dialog, kMonthEdits[11], QStringLiteral("-120"));
        NewCategory(dialog, QStringLiteral("Monthly"), kExpense);
        QCOMPARE(project.TakeMessages(), QStringList());
        QCOMPARE(SelectedText(dialog), QStringLiteral("Monthly"));
        const int row = List(dialog)->GetSelectedRow();
        // The months are 10, 20 and so on up to 120: 780 in all, and 780 / 12 = 65. The "~" marks
        // the figure as a mean and not as an amount entered.
        QCOMPARE(List(dialog)->GetItemText(row, 3), QLatin1Char('~') + g_utilFuncs.FormatCurrency(65.0, euro, -1));
        QCOMPARE(project.Names("select budget12 from categories where name='Monthly'"), QStringList{"120.0"});

        Click(&dialog, kBudgetAverage);
        Type(&dialog, kAverage, QStringLiteral("-40"));
        Type(&dialog, kName, QStringLiteral("Average"));
        Click(&dialog, kIncome);
        // Changes name, type and budget mode in one go; "Monthly" is still selected from New, so
        // this is the category that becomes "Average".
        Click(&dialog, kChange);
        QCOMPARE(List(dialog)->GetItemText(List(dialog)->GetSelectedRow(), 1), QStringLiteral("Average"));
        QCOMPARE(List(dialog)->GetItemText(List(dialog)->GetSelectedRow(), 2), QStringLiteral("Income"));
        // The sign of -40 is dropped here too, and an amount valid for each month is shown without
        // the "~".
        QCOMPARE(List(dialog)->GetItemText(List(dialog)->GetSelectedRow(), 3), g_utilFuncs.FormatCurrency(40.0, euro, -1));
        // Only the fields of the chosen mode can be edited, so the twelve months are closed while
        // the average is open.
        QVERIFY(!Find<QWidget>(&dialog, kMonthEdits[0])->isEnabled());
        QVERIFY(Find<QWidget>(&dialog, kAverage)->isEnabled());
    }

    // A budget that is no amount is refused with a message: no category is
    // made with a budget of 0 or of the number the text starts with.
    void aBudgetThatIsNoNumberIsRefused_data()
    {
        QTest::addColumn<QString>("budget");
        // Starts with a valid number, so a conversion that stops at the first odd character would
        // quietly store 1.2.
        QTest::newRow("two decimal marks") << "1.2.3";
        QTest::newRow("letters") << "abc";
        QTest::newRow("a mark alone") << ".";
        // A usual text-to-double conversion would accept this as 100000, so the dialog's rule has
        // to be stricter than that.
        QTest::newRow("an exponent") << "1e5";
        QTest::newRow("beyond the bound") << "10000000000000";
    }
    void aBudgetThatIsNoNumberIsRefused()
    {
        QFETCH(QString, budget);
        CProjectFixture project;
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        Click(&dialog, kBudgetAverage);
        Type(&dialog, kAverage, budget);
        // The name and the type are valid, so the budget is the only ground for a refusal.
        NewCategory(dialog, QStringLiteral("Refused"), kExpense);
        const QStringList messages = project.TakeMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.front().contains(QStringLiteral("is not an amount")));
        // The message alone is not enough: the category must not have been stored with some other
        // amount.
        QCOMPARE(project.Names("select name from categories where name='Refused'"), QStringList());
    }

    void undoAndRedoReplayTheDialogsActions()
    {
        CProjectFixture project;
        CCategoriesDialog dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        AddFood(dialog);
        SelectRow(dialog, QStringLiteral("  -  Bread"));
        Click(&dialog, kUp);
        // The selection moves along with the category, so that Up can be clicked again for the
        // same one.
        QCOMPARE(SelectedText(dialog), QStringLiteral("  -  Bread"));
        const QString order = QStringLiteral(
            "select name from categories where name in ('Fruit', 'Bread') order by orderInList");
        QCOMPARE(project.Names(order.toUtf8().constData()), (QStringList{"Bread", "Fruit"}));
        // Four records from AddFood and one for the move.
        QCOMPARE(dialog.UndoList().size(), size_t(5));

        QLineEdit* pName = Find<QLineEdit>(&dialog, kName);
        // Typed in the name field on purpose: a QLineEdit has an undo of its own for Ctrl+Z, and
        // the dialog's has to come first.
        TypeCtrl(pName, Qt::Key_Z);
        QCOMPARE(project.Names(order.toUtf8().constData()), (QStringList{"Fruit", "Bread"}));
        // The second step takes back the last New of AddFood, which was "Wage".
        TypeCtrl(pName, Qt::Key_Z);
        QVERIFY(project.Names("select name from categories where name='Wage'").isEmpty());
        TypeCtrl(pName, Qt::Key_Y);
        QCOMPARE(project.Names("select name from categories where name='Wage'"), QStringList{"Wage"});
        // Two steps were undone and one was redone, so the move of "Bread" is what is left to
        // redo.
        QCOMPARE(dialog.RedoList().size(), size_t(1));
        NewCategory(dialog, QStringLiteral("Presents"), kIncome);
        // A new action drops what could still be redone, because those steps were recorded for a
        // state that no longer exists.
        QVERIFY(dialog.RedoList().empty());
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_CategoriesDialog)
#include "tst_CategoriesDialog.moc"
