// The shopping list: ticking entries and hiding the ticked ones, the
// dialog's undo of ticks, the price read for the calculator, the category
// an entry gets from the box, and the categories dialog in pick mode.
#include "ProjectDialogTestTools.h"

#include "controls/CCvListCtrl.h"
#include "dialogs/project/CDlgShopingList.h"
#include "model/CManager.h"

using namespace ProjectDialogTest;

namespace {

// The tests reach the dialog's controls through Find, Type, Click and Choose by number alone, so
// these values have to equal the numbers CDlgShopingList gives its controls.
enum
{
    kList = 1029,
    kHideChecked = 1050,
    kDelete = 1032,
    kName = 1000,
    kCategory = 1028,
    kPick = 1037,
    kPrice = 1002,
    kCalculate = 1038,
    kHigh = 1005,
    kChange = 1035,
    kNew = 1036,
};

class CTestShoppingList : public CDlgShopingList
{
public:
    using CDlgShopingList::CDlgShopingList;
    // Stands in for the calculator window: it notes the number it was opened with and returns the
    // scripted answer at once, so that a click on the calculate button needs no second modal
    // dialog to be driven.
    std::optional<double> RunCalculator(double dValue) override
    {
        given = dValue;
        return answer;
    }
    // Starts at a number neither case expects, so a calculator that was never run cannot pass for
    // one opened with 1250.5 or 0.
    double given = -1.0;
    // Left empty it plays a calculator closed without a result, after which the price edit has to
    // keep its text.
    std::optional<double> answer;
};

// Answers the categories dialog in pick mode as scripted.
class CPickingFactory : public CDialogFactory
{
public:
    // Keeps a copy of the request, because the test looks at it after the click that caused the
    // call has returned.
    CCategoriesResult RunCategories(const CCategoriesRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    std::vector<CCategoriesRequest> requests;
    CCategoriesResult answer;
};

CCvListCtrl* List(CDlgShopingList& dialog)
{
    return Find<CCvListCtrl>(&dialog, kList);
}

// Reads the names from column 2 in row order. Entries hidden by the filter have no row and so are
// missing here, which is what the hiding test relies on.
QStringList ShownNames(CDlgShopingList& dialog)
{
    QStringList names;
    for (int row = 0; row < List(dialog)->GetItemCount(); ++row)
        names << List(dialog)->GetItemText(row, 2);
    return names;
}

// Gives -1 for an entry that is hidden or absent. The row is good only until the list changes, so
// the tests ask for it again after a tick.
int RowOf(CDlgShopingList& dialog, const QString& name)
{
    return int(ShownNames(dialog).indexOf(name));
}

// Goes through the editor as a user would. Only the name is typed; the other fields go in with
// whatever they show at that moment.
void AddItem(CDlgShopingList& dialog, const QString& name)
{
    Type(&dialog, kName, name);
    Click(&dialog, kNew);
}

// The user ticks (or unticks) the entry's box.
void Tick(CDlgShopingList& dialog, const QString& name, bool checked)
{
    const int row = RowOf(dialog, name);
    // QVERIFY2 leaves only this helper when the row is missing: the failure is recorded, but the
    // calling test goes on to its next line.
    QVERIFY2(row >= 0, qPrintable(name));
    // Sets the state on the list item and calls nothing of the dialog, so the dialog has to notice
    // the change itself, write it and record it for undo.
    List(dialog)->topLevelItem(row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace

class tst_ShoppingList : public QObject
{
    Q_OBJECT

private slots:
    // Follows two entries through the filter: with hiding on, ticked Milk goes and Soap stays;
    // ticking Soap then empties the list at once, without another click on the filter; turning
    // hiding off brings both back.
    void tickedEntriesTurnGreyAndHide()
    {
        CProjectFixture project;
        CDlgShopingList dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        AddItem(dialog, QStringLiteral("Milk"));
        AddItem(dialog, QStringLiteral("Soap"));
        QCOMPARE(ShownNames(dialog), (QStringList{"Milk", "Soap"}));

        Tick(dialog, QStringLiteral("Milk"), true);
        // The tick is in the project's table right away, not only after the dialog closes.
        QCOMPARE(project.Names("select name from shoping where checkState='1'"), QStringList{"Milk"});
        const int row = RowOf(dialog, QStringLiteral("Milk"));
        QCOMPARE(List(dialog)->GetCheck(row), 1);
        QCOMPARE(List(dialog)->CellLook(row, 2).text, QColor(128, 128, 128));
        QCOMPARE(List(dialog)->CellLook(RowOf(dialog, QStringLiteral("Soap")), 2).text,
                 ToQColor(project.Doc().m_pSettings->defaultTextColor));

        Click(&dialog, kHideChecked);
        QCOMPARE(ShownNames(dialog), QStringList{"Soap"});
        Tick(dialog, QStringLiteral("Soap"), true);
        QVERIFY(ShownNames(dialog).isEmpty());
        Click(&dialog, kHideChecked);
        QCOMPARE(ShownNames(dialog).size(), 2);
        QVERIFY(dialog.m_bChanged);
    }

    // The ticks form a stack: Milk, then Soap. The first Ctrl+Z unticks Soap and leaves Milk, the
    // second leaves none, and Ctrl+Y ticks Milk again because it was the last one undone.
    void ctrlZTakesBackTwoTicksNewestFirst()
    {
        CProjectFixture project;
        CDlgShopingList dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        AddItem(dialog, QStringLiteral("Milk"));
        AddItem(dialog, QStringLiteral("Soap"));
        Tick(dialog, QStringLiteral("Milk"), true);
        Tick(dialog, QStringLiteral("Soap"), true);
        const char* checked = "select name from shoping where checkState='1' order by name";
        QCOMPARE(project.Names(checked), (QStringList{"Milk", "Soap"}));

        // The keys are sent to the name edit on purpose: even with the focus there they have to
        // take back ticks.
        QLineEdit* pName = Find<QLineEdit>(&dialog, kName);
        TypeCtrl(pName, Qt::Key_Z);
        QCOMPARE(project.Names(checked), QStringList{"Milk"});
        // The box in the list has to follow the table, or the user would see a tick that is no
        // longer stored.
        QCOMPARE(List(dialog)->GetCheck(RowOf(dialog, QStringLiteral("Soap"))), 0);
        TypeCtrl(pName, Qt::Key_Z);
        QVERIFY(project.Names(checked).isEmpty());
        QCOMPARE(List(dialog)->GetCheck(RowOf(dialog, QStringLiteral("Milk"))), 0);
        TypeCtrl(pName, Qt::Key_Y);
        QCOMPARE(project.Names(checked), QStringList{"Milk"});
    }

    void newChangeAndDeleteWriteTheEntry()
    {
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        QString undo, redo;
        // Made before the dialog is attached, so the subcategory is in the document when the
        // dialog first reads it.
        doc.m_manager.AddCategoryByPath(QStringLiteral("Food:Fruit"), 1, doc.m_categories, undo, redo, true);
        CDlgShopingList dialog(&g_language, &g_utilFuncs);
        Attach(dialog, doc);
        Type(&dialog, kName, QStringLiteral("Apples"));
        // The box shows a subcategory with three blanks in front and its parent's name before it;
        // the list and GetCategoryDisplayName show the same path without the blanks, as the checks
        // below expect.
        Choose(&dialog, kCategory, QStringLiteral("   Food : Fruit"));
        Type(&dialog, kPrice, QStringLiteral("2.50"));
        Click(&dialog, kHigh);
        Click(&dialog, kNew);
        QCOMPARE(doc.m_shopingList.size(), size_t(1));
        const CShopingItem& item = doc.m_shopingList.front();
        QCOMPARE(g_utilFuncs.GetCategoryDisplayName(item.m_pCategory), QStringLiteral("Food : Fruit"));
        QCOMPARE(item.m_nPriority, 2);
        QCOMPARE(List(dialog)->GetItemText(0, 3), QStringLiteral("High"));
        QCOMPARE(List(dialog)->GetItemText(0, 4), QStringLiteral("Food : Fruit"));
        QCOMPARE(List(dialog)->GetItemText(0, 5), QStringLiteral("2.50"));

        Type(&dialog, kName, QStringLiteral("Pears"));
        Choose(&dialog, kCategory, QStringLiteral("-"));
        // Return in the name edit acts as Change. That the table then holds Pears alone proves it
        // altered the selected entry instead of adding one beside Apples.
        QTest::keyClick(Find<QLineEdit>(&dialog, kName), Qt::Key_Return);
        QCOMPARE(project.Names("select name from shoping"), QStringList{"Pears"});
        QVERIFY(!doc.m_shopingList.front().m_pCategory);

        Click(&dialog, kDelete);
        QVERIFY(project.Names("select name from shoping").isEmpty());
        QCOMPARE(List(dialog)->GetItemCount(), 0);
        // Undo of a delete brings the entry back in its last state, so the name is Pears and not
        // the Apples it began as.
        TypeCtrl(Find<QLineEdit>(&dialog, kName), Qt::Key_Z);
        QCOMPARE(project.Names("select name from shoping"), QStringList{"Pears"});
    }

    // "Kayak" is not "Kayak insurance": the box finds an entry by its whole
    // name, both when it opens and when an entry's row is clicked.
    void theCategoryBoxFindsWholeNames_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a name another begins with") << "Tyres"
                                                    << "Kayak";
        QTest::newRow("the longer name") << "Policy"
                                         << "Kayak insurance";
        QTest::newRow("a subcategory") << "Petrol"
                                       << "   Kayak : Paddles";
        QTest::newRow("no category") << "Stamps"
                                     << "-";
    }
    void theCategoryBoxFindsWholeNames()
    {
        QFETCH(QString, item);
        QFETCH(QString, shown);
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        QString undo, redo;
        for (const char* path : {"Kayak insurance", "Kayak", "Kayak:Paddles"})
            doc.m_manager.AddCategoryByPath(QString::fromLatin1(path), 1, doc.m_categories, undo, redo, true);
        // Guards the setup: the longer name has to stand before "Kayak", otherwise a search by the
        // start of a name would hit the right entry by luck and the test would prove nothing.
        QCOMPARE(doc.m_categories.back().m_strName, QStringLiteral("Kayak"));
        // Each entry is paired with the path it is stored under; "-" stands for no category.
        for (const auto& [name, category] : {std::pair{"Policy", "Kayak insurance"}, std::pair{"Tyres", "Kayak"},
                                             std::pair{"Petrol", "Kayak:Paddles"}, std::pair{"Stamps", "-"}})
            doc.m_manager.AddShopingItem(doc.m_shopingList, doc.m_categories, QString::fromLatin1(name),
                                         QString::fromLatin1(category), 1, QString(), QString(), QString(), undo, redo,
                                         true);
        CDlgShopingList dialog(&g_language, &g_utilFuncs);
        Attach(dialog, doc);
        auto* pBox = Find<QComboBox>(&dialog, kCategory);

        // Another row first, so that the click is a change of row.
        const int row = RowOf(dialog, item);
        // For row 0 the detour goes over row 1, for any other row over row 0, so the entry's row
        // is never the current one when it is chosen next.
        List(dialog)->setCurrentItem(List(dialog)->topLevelItem(row == 0 ? 1 : 0));
        List(dialog)->setCurrentItem(List(dialog)->topLevelItem(row));
        QCOMPARE(pBox->currentText(), shown);

        // A pick in the categories dialog comes back the same way.
        CPickingFactory factory;
        // The choice is handed over together with IDCANCEL, so the dialog has to go by strChosen
        // and not by how the categories dialog was closed.
        factory.answer.nModalResult = IDCANCEL;
        factory.answer.strChosen = shown;
        CDialogFactory::Register(&factory);
        // Moves the box to its first entry, so that a text left from the row click does not count
        // as the result of the pick.
        pBox->setCurrentIndex(0);
        Click(&dialog, kPick);
        // The registered pointer is to a local object and has to be withdrawn before that object
        // goes out of scope.
        CDialogFactory::Register(nullptr);
        QCOMPARE(pBox->currentText(), shown);
    }

    void priceReachesTheCalculatorWithoutGrouping()
    {
        CProjectFixture project;
        // Makes the comma a grouping sign, so "1,250.50" has to be read as 1250.5 and not stop at
        // the comma.
        project.Doc().m_pSettings->SetThousandSeparator(QStringLiteral(","));
        CTestShoppingList dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        Type(&dialog, kPrice, QStringLiteral("1,250.50"));
        QCOMPARE(dialog.PriceValue(), 1250.5);
        dialog.answer = 99.5;
        Click(&dialog, kCalculate);
        QCOMPARE(dialog.given, 1250.5);
        QCOMPARE(Find<QLineEdit>(&dialog, kPrice)->text(), g_utilFuncs.FormatNumber(99.5, -1));
        // No number at all reaches the calculator as 0; no answer keeps it.
        Type(&dialog, kPrice, QStringLiteral("cheap"));
        dialog.answer.reset();
        Click(&dialog, kCalculate);
        QCOMPARE(dialog.given, 0.0);
        QCOMPARE(Find<QLineEdit>(&dialog, kPrice)->text(), QStringLiteral("cheap"));
    }

    void pickedCategoryIsChosenAndItsRecordsKept()
    {
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        QString undo, redo;
        doc.m_manager.AddCategoryByPath(QStringLiteral("Food:Fruit"), 1, doc.m_categories, undo, redo, true);
        CDlgShopingList dialog(&g_language, &g_utilFuncs);
        Attach(dialog, doc);
        // Cleared here so that the flag checked at the end can only have been raised by the steps
        // that follow.
        dialog.m_bChanged = false;
        Choose(&dialog, kCategory, QStringLiteral("Food"));

        CPickingFactory factory;
        factory.answer.nModalResult = IDCANCEL;
        factory.answer.bChanged = true;
        factory.answer.strChosen = QStringLiteral("   Food : Fruit");
        factory.answer.nType = 1;
        CUndoRecord record;
        // The scripted factory changes nothing itself, so the record is filled here with real undo
        // and redo text. Food is renamed to itself, and Fruit to Fruits and back, so the names end
        // as they began and the chosen path can still be found.
        doc.m_manager.RenameCategory(doc.m_manager.FindCategoryByPath(QStringLiteral("Food"), doc.m_categories),
                                     QStringLiteral("Food"), record.m_strUndo, record.m_strRedo);
        CCategory* pFruit = doc.m_manager.FindCategoryByPath(QStringLiteral("Food:Fruit"), doc.m_categories);
        doc.m_manager.RenameCategory(pFruit, QStringLiteral("Fruits"), record.m_strUndo, record.m_strRedo);
        doc.m_manager.RenameCategory(pFruit, QStringLiteral("Fruit"), record.m_strUndo, record.m_strRedo);
        factory.answer.undoRecords.push_front(record);
        CDialogFactory::Register(&factory);
        Click(&dialog, kPick);
        CDialogFactory::Register(nullptr);

        QCOMPARE(factory.requests.size(), size_t(1));
        QVERIFY(factory.requests.front().bPickMode);
        QCOMPARE(factory.requests.front().strSelectName, QStringLiteral("Food"));
        QCOMPARE(Find<QComboBox>(&dialog, kCategory)->currentText(), QStringLiteral("   Food : Fruit"));
        QVERIFY(dialog.m_bCategoriesChanged);
        QVERIFY(dialog.m_bChanged);
        // The editor's one record joins the dialog's own undo list as one record, although it
        // holds three renames.
        QCOMPARE(dialog.UndoList().size(), size_t(1));
    }
};

QTEST_MAIN(tst_ShoppingList)
#include "tst_ShoppingList.moc"
