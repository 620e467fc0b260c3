/*
 * Runs the category edits of CManager against a real SQLite file and checks up to three results
 * for an edit: the tree in memory, the rows of the table and the undo and redo text. init() gives
 * a test its own manager and database, BuildFixture() fills both with the same eight categories,
 * and the test then edits and compares. Expected trees and rows are plain strings, which Tree()
 * and Rows() produce from the live state. Table-driven tests pair a _data slot with the slot of
 * the same name, and the data rows carry the edit with its expected results.
 */
#include "ManagerTestTools.h"
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "model/CManagerNotifier.h"
#include "model/CProjectCalculator.h"
#include "model/CUndoCommand.h"
#include "model/SQLite3Exception.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sqlite3.h>

namespace {

// Sorting by id keeps a row at the same index wherever its category stands in the tree, so moves
// show up only in the parent and type columns. A parent of -1 marks the top level.
const char* const kTreeRows = "select id, name, type, parentCategoryId from categories order by id";
// The n-th value is the order number of the category with id n. A result that starts "3", "4",
// "5", "1" says that Food (1) is now third and Salary (4) first.
const char* const kOrderRows = "select orderInList from categories order by id";

// The rows of the fixture tree before any edit.
const QStringList kFixtureRows = {"1|Food|1|-1", "2|Lunch|1|1", "3|Dinner|1|1", "4|Salary|0|-1",
                                  "5|Bonus|0|4", "6|Car|1|-1",  "7|Fuel|1|6",   "8|Lunch|1|6"};

// The fixture rows with some rows replaced (matched by id).
QStringList FixtureWith(const QStringList& changed)
{
    // Works on a copy, so the shared constant stays as it is for the tests that follow. A changed
    // row whose id is not in the fixture is dropped without notice; tests that add categories
    // append their rows instead.
    QStringList rows = kFixtureRows;
    for (const QString& row : changed) {
        // The id is the whole text before the first bar, so "1" does not match a row that starts
        // with "10".
        const QString id = row.section('|', 0, 0);
        for (QString& r : rows)
            if (r.section('|', 0, 0) == id)
                r = row;
    }
    return rows;
}

// "Name/type[Sub/type,...]" for every top-level category; fails when a
// subcategory does not point at the category that holds it.
QString Tree(const CCategoryList& categories)
{
    // Goes exactly two levels deep and keeps list order, so a move among siblings changes the
    // text. A broken link comes back as a message that equals no expected tree, which makes the
    // caller's QCOMPARE fail and print it.
    QStringList tops;
    for (const CCategory& top : categories) {
        QStringList subs;
        for (const CCategory& sub : top.m_subcategories) {
            // Compares addresses, which is why both loops take references: with a copy of the top
            // category, a correct parent pointer would look broken.
            if (sub.m_pParent != &top)
                return "broken parent of " + sub.m_strName;
            subs << QString("%1/%2").arg(sub.m_strName).arg(sub.m_nType);
        }
        if (top.m_pParent)
            return "top level with a parent: " + top.m_strName;
        tops << QString("%1/%2[%3]").arg(top.m_strName).arg(top.m_nType).arg(subs.join(','));
    }
    // A top-level category without subcategories keeps its empty brackets, as in "Gifts/0[]".
    return tops.join(' ');
}

// Lunch stands under both Food and Car. The duplicate-name cases depend on that clash, and the
// path searches use it to prove that the named parent decides.
const QString kFixtureTree = "Food/1[Lunch/1,Dinner/1] Salary/0[Bonus/0] Car/1[Fuel/1,Lunch/1]";

// Keeps messages in lists instead of showing them, so a test can compare what the user would have
// read. One object serves the whole run, so init() has to empty the lists.
class CRecordingNotifier : public CManagerNotifier
{
public:
    void ShowExclamation(const QString& caption, const QString& text) override
    {
        captions << caption;
        texts << text;
    }
    QStringList captions;
    QStringList texts;
};

// Repeats any text, not just minus one, with "::" between the copies and none at the ends: count 2
// and "-1" give "-1::-1". The text is a parameter because undo and redo may write the same budget
// as "-1" and "-1.000000".
QString Minus1s(int count, const char* text)
{
    QStringList values;
    for (int i = 0; i < count; ++i)
        values << text;
    return values.join("::");
}

} // namespace

// Qt Test runs all slots on one object, so its members outlive a single test. The directory, the
// helper functions and the file counter carry over; the manager, the categories and the recorded
// messages are renewed by init().
class tst_CategoryEdits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CUtilFuncs m_util;
    // Counts up before use, so the files are categories-1.db, categories-2.db and so on, and no
    // test or data row opens the database of an earlier one.
    int m_nDb = 0;
    std::unique_ptr<CManager> m_pManager;
    // Elements keep their address while siblings are added, spliced or reversed. Parent pointers
    // and the pointers held by the tests rely on this.
    CCategoryList m_categories;
    CRecordingNotifier m_notifier;

    // Inserts through the manager, so that memory and table agree from the start. The undo and
    // redo text goes to local strings and is dropped, which keeps the fixture out of the text a
    // test checks.
    CCategory* Top(int id, const QString& name, int type)
    {
        CCategory category;
        category.m_nId = id;
        category.m_strName = name;
        category.m_nType = type;
        QString undo, redo;
        m_pManager->InsertCategory(category, m_categories, undo, redo, true);
        // The manager stores its own copy at the end of the list. The local object dies here, so
        // callers need the address of the stored one.
        return &m_categories.back();
    }

    // Sets no type: a subcategory ends up with that of its parent, so Bonus becomes 0 under Salary
    // and Lunch becomes 1 under Food.
    CCategory* Sub(CCategory* parent, int id, const QString& name)
    {
        CCategory category;
        category.m_nId = id;
        category.m_strName = name;
        // The link to the parent has to exist before the insert, because the row and the commands
        // written there contain the parent's id.
        parent->AttachSubcategory(&category);
        QString undo, redo;
        m_pManager->InsertCategory(category, parent->m_subcategories, undo, redo, true);
        return &parent->m_subcategories.back();
    }

    // Searches both levels in memory and does not touch the table, so it still works after a test
    // has dropped the table. An unknown id gives null, so only ids known to exist may be
    // dereferenced without a check.
    CCategory* ById(int id) { return m_pManager->FindCategoryById(id, m_categories); }

    // Food (1, expense) with Lunch (2) and Dinner (3); Salary (4, income)
    // with Bonus (5); Car (6, expense) with Fuel (7) and Lunch (8).
    void BuildFixture()
    {
        // Ids are fixed here and run from 1 to 8 in tree order, so id and order number are equal
        // at the start. The next category added by path gets 9.
        CCategory* food = Top(1, "Food", 1);
        Sub(food, 2, "Lunch");
        Sub(food, 3, "Dinner");
        Sub(Top(4, "Salary", 0), 5, "Bonus");
        CCategory* car = Top(6, "Car", 1);
        Sub(car, 7, "Fuel");
        Sub(car, 8, "Lunch");
    }

private slots:
    // When this check fails, Qt Test skips the remaining test functions, which could not create
    // their databases anyway.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Qt Test calls this before each test function and, for table-driven ones, before each data
    // row. A test therefore starts with an empty category table and must call BuildFixture()
    // itself if it needs the tree.
    void init()
    {
        m_categories.clear();
        m_notifier.captions.clear();
        m_notifier.texts.clear();
        m_pManager = std::make_unique<CManager>();
        m_pManager->SetUtilFuncs(&m_util);
        m_pManager->SetNotifier(&m_notifier);
        m_pManager->CreateDatabase(m_dir.filePath(QString("categories-%1.db").arg(++m_nDb)));
    }

    // Also runs after a failed test. Dropping the manager here keeps a calculator, a cleared
    // notifier or the user lists that one test has set from reaching the next.
    void cleanup()
    {
        m_categories.clear();
        m_pManager.reset();
    }

    // Checks the starting point of the other tests. If this one fails, look at the insert or the
    // helpers first, since later comparisons with the fixture fail for the same reason.
    void fixtureRows()
    {
        BuildFixture();
        QCOMPARE(Rows(*m_pManager, kTreeRows), kFixtureRows);
        QCOMPARE(Tree(m_categories), kFixtureTree);
    }

    void insertWritesTheRowAndRecordsCommands_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<double>>("budgets");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("budgetFields");

        // Minus one stands for a month without a budget, in the row as well as in the command.
        const QString none = Minus1s(12, "-1.000000");
        // The category holds a budget of 5.0 but its mode is 0. Mode decides, so neither the row
        // nor the command may show the 5.0. The second field, the order number, starts out equal
        // to the id.
        QTest::newRow("no budget, stale values ignored")
            << 0 << QList<double>{5.0} << "9|9|Rent__dp__ flat|1|ffffffff|-1|-1.0|-1.0|-1.0" << none;
        QTest::newRow("one budget") << 1 << QList<double>{150.0} << "9|9|Rent__dp__ flat|1|ffffffff|-1|150.0|-1.0|-1.0"
                                    << "150.000000::" + Minus1s(11, "-1.000000");
        // A different value for each month reveals a shifted or swapped column: month 1 is 10.5,
        // month 2 is 21.0 and month 12 is 126.0, the three that the row query reads.
        QList<double> monthly;
        for (int m = 1; m <= 12; ++m)
            monthly << m * 10.5;
        QTest::newRow("per month") << 2 << monthly << "9|9|Rent__dp__ flat|1|ffffffff|-1|10.5|21.0|126.0"
                                   << "10.500000::21.000000::31.500000::42.000000::52.500000::63.000000::"
                                      "73.500000::84.000000::94.500000::105.000000::115.500000::126.000000";
    }
    void insertWritesTheRowAndRecordsCommands()
    {
        QFETCH(int, mode);
        QFETCH(QList<double>, budgets);
        QFETCH(QString, row);
        QFETCH(QString, budgetFields);

        CCategory category;
        category.m_nId = 9;
        // The colon is written in two ways: as __dp__ in the table and as __colon__ in a command,
        // where "::" separates the fields.
        category.m_strName = "Rent: flat";
        category.m_nType = CCategory::Expense;
        category.m_nBudgetMode = qint16(mode);
        category.m_budgets.assign(budgets.begin(), budgets.end());
        // Starting with text in both strings shows where the new command goes. Undo grows at the
        // front, so the latest edit is undone first; redo grows at the end, so edits are replayed
        // in the order they were made.
        QString undo = "u;", redo = "r;";
        QCOMPARE(m_pManager->InsertCategory(category, m_categories, undo, redo, true), false);

        QCOMPARE(Rows(*m_pManager, "select id, orderInList, name, type, color, parentCategoryId, budget1, budget2, "
                                   "budget12 from categories"),
                 QStringList{row});
        // The -1 before the budgets is the parent id. The twelve budgets follow, then the budget
        // mode.
        const QString text =
            QString("9::Rent__colon__ flat::1::y::0.000000::0.000000::0::-1::%1::%2::0;").arg(budgetFields).arg(mode);
        // Both commands carry the same fields and differ only in the verb: dc takes the category
        // away again, cc creates it.
        QCOMPARE(undo, "dc " + text + "u;");
        QCOMPARE(redo, "r;cc " + text);
        QCOMPARE(m_categories.size(), size_t(1));
    }

    void insertWithoutSqlStillRecordsCommands()
    {
        CCategory* food = Top(1, "Food", 1);
        CCategory lunch;
        lunch.m_nId = 2;
        lunch.m_strName = "Lunch";
        food->AttachSubcategory(&lunch);
        QString undo, redo;
        // With false as the last argument the category enters the list and both commands are
        // recorded, but no row is written. The table therefore still holds only Food.
        m_pManager->InsertCategory(lunch, food->m_subcategories, undo, redo, false);
        QCOMPARE(Rows(*m_pManager, kTreeRows), QStringList{"1|Food|1|-1"});
        // The eighth field is 1, the id of Food, where a top-level category has -1.
        QVERIFY(undo.startsWith("dc 2::Lunch::1::y::0.000000::0.000000::0::1::-1.000000::"));
        QCOMPARE(Tree(m_categories), QString("Food/1[Lunch/1]"));
    }

    void findByPath_data()
    {
        // The id -1 stands for a null result, since no category of the fixture has it.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("id");

        QTest::newRow("top level") << "Food" << 1;
        QTest::newRow("parent and child") << "Food:Lunch" << 2;
        QTest::newRow("parts are trimmed") << "Food : Lunch" << 2;
        QTest::newRow("double colon") << "Food::Lunch" << 2;
        // Two categories are called Lunch, so the id tells which one was found: 8 belongs to Car,
        // 2 to Food.
        QTest::newRow("the named parent's child") << "Car:Lunch" << 8;
        QTest::newRow("child of another parent") << "Salary:Lunch" << -1;
        QTest::newRow("unknown parent") << "Transport:Lunch" << -1;
        // Trimming belongs to splitting at the colon. A path without a colon is compared as it
        // stands, so the leading space makes it a different name.
        QTest::newRow("plain names are not trimmed") << " Food" << -1;
        // A path without a colon is looked up among the top-level categories only, although Lunch
        // exists twice one level down.
        QTest::newRow("plain names find no subcategory") << "Lunch" << -1;
    }
    void findByPath()
    {
        QFETCH(QString, path);
        QFETCH(int, id);
        BuildFixture();
        CCategory* found = m_pManager->FindCategoryByPath(path, m_categories);
        QCOMPARE(found ? found->m_nId : -1, id);
    }

    void findById()
    {
        BuildFixture();
        // Id 8 is a subcategory and id 4 a top-level category, so the search has to cover both
        // levels.
        QCOMPARE(ById(8)->m_pParent->m_strName, QString("Car"));
        QCOMPARE(ById(4)->m_strName, QString("Salary"));
        QVERIFY(!ById(99));
        QCOMPARE(m_pManager->GetMaxCategoryId(), 8);
    }

    // The parent always reaches the database, and the child's id follows it.
    void addByPathCreatesTheMissingParentFirst()
    {
        QString undo, redo;
        // The table is empty, so the missing parent gets id 1 and the child id 2. The final false
        // holds back the row of the child only; the parent is written all the same.
        QVERIFY(m_pManager->AddCategoryByPath("Car:Fuel", 1, m_categories, undo, redo, false));
        QCOMPARE(Rows(*m_pManager, kTreeRows), QStringList{"1|Car|1|-1"});
        QCOMPARE(Tree(m_categories), QString("Car/1[Fuel/1]"));
        // One call leaves two commands. Undo removes the child before its parent, and redo creates
        // the parent before the child, so a child is not left without its parent in between.
        const QStringList undos = CUndoCommand::SplitCommands(undo);
        QCOMPARE(undos.size(), 2);
        QVERIFY(undos[0].startsWith("dc 2::Fuel::1::y::"));
        QVERIFY(undos[0].endsWith("::0::0"));
        QVERIFY(undos[1].startsWith("dc 1::Car::1::y::0.000000::0.000000::0::-1::"));
        const QStringList redos = CUndoCommand::SplitCommands(redo);
        QVERIFY(redos[0].startsWith("cc 1::Car::") && redos[1].startsWith("cc 2::Fuel::"));
    }

    void addByPathUnderAnExistingParent()
    {
        BuildFixture();
        QString undo, redo;
        // Type 0 is requested, but a subcategory takes the type of its parent, so Snacks becomes 1
        // under Food. Gifts has no parent and keeps the 0.
        QVERIFY(m_pManager->AddCategoryByPath("Food::Snacks", 0, m_categories, undo, redo, true));
        QVERIFY(m_pManager->AddCategoryByPath("Gifts", 0, m_categories, undo, redo, true));
        QCOMPARE(Tree(m_categories),
                 QString("Food/1[Lunch/1,Dinner/1,Snacks/1] Salary/0[Bonus/0] Car/1[Fuel/1,Lunch/1] Gifts/0[]"));
        QCOMPARE(ById(9)->GetDisplayName(), QString("Food : Snacks"));
        // The new rows are appended because FixtureWith() replaces only rows whose id is already
        // there.
        QCOMPARE(Rows(*m_pManager, kTreeRows), kFixtureRows + QStringList({"9|Snacks|1|1", "10|Gifts|0|-1"}));
        // Both calls write into the same string, and the later one puts its command in front:
        // Gifts (10) comes before Snacks (9).
        QVERIFY(undo.startsWith("dc 10::Gifts::0::") && undo.contains(";dc 9::Snacks::1::"));
    }

    void addingAnExistingPathRecordsNothing()
    {
        BuildFixture();
        // The log starts after the fixture is built, so the inserts of the fixture are not counted
        // as changes of the edit.
        CStatementLog log(*m_pManager);
        QString undo, redo;
        // A false result means that nothing was added. The first path names an existing
        // subcategory, the second an existing top-level category.
        QVERIFY(!m_pManager->AddCategoryByPath("Food : Lunch", 1, m_categories, undo, redo, true));
        QVERIFY(!m_pManager->AddCategoryByPath("Food", 1, m_categories, undo, redo, true));
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        QVERIFY(log.Changes().isEmpty());
        QCOMPARE(Tree(m_categories), kFixtureTree);
    }

    // Each subcategory writes its own statements and commands.
    void deleteRemovesSubcategoriesOneByOne()
    {
        BuildFixture();
        QString undo = "u;", redo = "r;";
        CStatementLog log(*m_pManager);
        // Food (1) holds Lunch (2) and Dinner (3). Lunch goes first, then Dinner, then Food, each
        // with one statement for its children and one for itself; for a subcategory the first
        // matches no row.
        m_pManager->DeleteCategory(1, m_categories, undo, redo);
        QCOMPARE(
            log.Changes(),
            (QStringList{"delete from categories where parentCategoryId='2'", "delete from categories where id='2'",
                         "delete from categories where parentCategoryId='3'", "delete from categories where id='3'",
                         "delete from categories where parentCategoryId='1'", "delete from categories where id='1'"}));
        // Leaves out the first three fixture rows, which are ids 1 to 3.
        QCOMPARE(Rows(*m_pManager, kTreeRows), kFixtureRows.mid(3));
        QCOMPARE(Tree(m_categories), QString("Salary/0[Bonus/0] Car/1[Fuel/1,Lunch/1]"));

        // Undo runs backwards: Food is created again before Dinner and Lunch, which need it as
        // their parent. The text that was there before comes last and makes the fourth entry.
        const QStringList undos = CUndoCommand::SplitCommands(undo);
        QCOMPARE(undos.size(), 4);
        QVERIFY(undos[0].startsWith("cc 1::Food::1::"));
        QVERIFY(undos[1].startsWith("cc 3::Dinner::1::y::0.000000::0.000000::0::1::"));
        QVERIFY(undos[2].startsWith("cc 2::Lunch::1::y::0.000000::0.000000::0::1::"));
        QCOMPARE(undos[3], QString("u"));
        const QStringList redos = CUndoCommand::SplitCommands(redo);
        QCOMPARE(redos.size(), 4);
        QVERIFY(redos[1].startsWith("dc 2::Lunch::") && redos[2].startsWith("dc 3::Dinner::") &&
                redos[3].startsWith("dc 1::Food::"));
    }

    // A transaction or a shopping item keeps its category by address: a
    // category that one of them names, itself or through a subcategory,
    // stays whichever caller asks for its delete.
    void aCategoryInUseStaysWhoeverAsks_data()
    {
        QTest::addColumn<int>("usedId");
        QTest::addColumn<bool>("byShopping");
        QTest::newRow("a transaction of the category") << 6 << false;
        QTest::newRow("a transaction of a subcategory") << 3 << false;
        QTest::newRow("a shopping item of the category") << 6 << true;
        QTest::newRow("a shopping item of a subcategory") << 2 << true;
    }
    void aCategoryInUseStaysWhoeverAsks()
    {
        QFETCH(int, usedId);
        QFETCH(bool, byShopping);
        BuildFixture();
        // One month with one day is enough to hold a transaction. In the shopping cases the day
        // stays empty.
        CMonthList months(1);
        months.front().m_days.emplace_back();
        CShopingList shoping;
        CCategory* pUsed = m_pManager->FindCategoryById(usedId, m_categories);
        if (byShopping)
            shoping.emplace_back().m_pCategory = pUsed;
        else
            months.front().m_days.front().m_transactions.emplace_back().m_pCategory = pUsed;
        // The manager gets the addresses of both lists and reads them when a delete is asked for.
        // Both must therefore live as long as deletes may follow, and emptying them later takes
        // effect without another call.
        m_pManager->SetCategoryUsers(&months, &shoping);
        const bool sub = pUsed->m_pParent != nullptr;
        // For used id 3 this is Food (1), so the first delete must be refused because of a
        // subcategory. For used id 6 it is Car itself.
        const int topId = sub ? pUsed->m_pParent->m_nId : usedId;

        CStatementLog log(*m_pManager);
        QString undo, redo;
        m_pManager->DeleteCategory(topId, m_categories, undo, redo);
        QVERIFY(log.Changes().isEmpty());
        QCOMPARE(Tree(m_categories), kFixtureTree);
        // Asks for the subcategory directly, out of its parent's list. The refusal has to hold for
        // this way in too, not only for a delete of the whole branch.
        if (sub)
            m_pManager->DeleteCategory(usedId, m_pManager->FindCategoryById(topId, m_categories)->m_subcategories,
                                       undo, redo);
        QVERIFY(log.Changes().isEmpty());
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        QCOMPARE(Tree(m_categories), kFixtureTree);
        QCOMPARE(Rows(*m_pManager, kTreeRows), kFixtureRows);

        // Once nothing names it, it goes.
        shoping.clear();
        months.front().m_days.front().m_transactions.clear();
        m_pManager->DeleteCategory(topId, m_categories, undo, redo);
        // Looks the category up by id, since pUsed points at a deleted element by now.
        QVERIFY(!m_pManager->FindCategoryById(usedId, m_categories));
    }

    // Overruns point at their category: a deleted one is no longer named.
    // A current overrun is dropped (the next budget check finds it again
    // under its transaction's category); an acknowledged one is kept, the
    // acknowledgment being the user's, naming no category until the check
    // names one.
    void deletingACategoryLetsGoOfItsOverruns()
    {
        BuildFixture();
        CProjectCalculator calculator;
        m_pManager->SetCalculator(&calculator);
        CCategory* pDinner = m_pManager->FindCategoryById(3, m_categories);
        CCategory* pFuel = m_pManager->FindCategoryById(7, m_categories);
        // The fifth value is the category amount. It differs in the four entries (20, 30, 40 and
        // 50), so a test can tell which ones are left.
        calculator.m_newOverruns.emplace_back(nullptr, nullptr, pDinner, 10.0, 20.0, 0);
        calculator.m_newOverruns.emplace_back(nullptr, nullptr, pFuel, 10.0, 30.0, 0);
        calculator.m_acknowledgedOverruns.emplace_back(nullptr, nullptr, pDinner, 10.0, 40.0, 1);
        calculator.m_acknowledgedOverruns.emplace_back(nullptr, nullptr, pFuel, 10.0, 50.0, 1);

        QString undo, redo;
        // Deletes Food, not Dinner itself, so the overruns of a subcategory must be handled when
        // its parent goes. Those of Fuel belong to another branch and have to stay.
        m_pManager->DeleteCategory(1, m_categories, undo, redo);
        QCOMPARE(calculator.m_newOverruns.size(), size_t(1));
        QCOMPARE(calculator.m_newOverruns.front().m_pCategory, pFuel);
        QCOMPARE(calculator.m_acknowledgedOverruns.size(), size_t(2));
        QCOMPARE(calculator.m_acknowledgedOverruns.front().m_pCategory, nullptr);
        QCOMPARE(calculator.m_acknowledgedOverruns.front().m_dCategoryAmount, 40.0);
        QCOMPARE(calculator.m_acknowledgedOverruns.back().m_pCategory, pFuel);
        // The calculator is a local object and the manager lives on until cleanup(), so the link
        // is cut before the function ends.
        m_pManager->SetCalculator(nullptr);
    }

    // DeleteCategory() looks only through the list it is given. To delete a subcategory, a caller
    // has to pass the m_subcategories of its parent.
    void deletingAnUnknownIdDoesNothing()
    {
        BuildFixture();
        CStatementLog log(*m_pManager);
        QString undo, redo;
        m_pManager->DeleteCategory(2, m_categories, undo, redo); // a subcategory is not in the top-level list
        m_pManager->DeleteCategory(99, m_categories, undo, redo);
        QVERIFY(log.Changes().isEmpty());
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        QCOMPARE(Tree(m_categories), kFixtureTree);
    }

    void rename()
    {
        BuildFixture();
        QString undo = "u;", redo = "r;";
        m_pManager->RenameCategory(ById(1), "Food: daily", undo, redo);
        // One name has three forms: the plain text in memory, __dp__ for the colon in the table
        // and __colon__ in the command. Undo holds the old name and redo the new one.
        QCOMPARE(Rows(*m_pManager, kTreeRows), FixtureWith({"1|Food__dp__ daily|1|-1"}));
        QCOMPARE(undo, QString("sm 1::Food;u;"));
        QCOMPARE(redo, QString("r;sm 1::Food__colon__ daily;"));
        QCOMPARE(ById(1)->m_strName, QString("Food: daily"));

        QString undo2, redo2;
        // An empty name is written as __empty__ in the command, so the field is not left blank.
        m_pManager->RenameCategory(ById(2), "", undo2, redo2);
        QCOMPARE(undo2, QString("sm 2::Lunch;"));
        QCOMPARE(redo2, QString("sm 2::__empty__;"));
    }

    void renamingToTheSameNameRecordsNothing()
    {
        BuildFixture();
        CStatementLog log(*m_pManager);
        QString undo, redo;
        m_pManager->RenameCategory(ById(1), "Food", undo, redo);
        // A null category is accepted and ignored, just like a name that does not change.
        m_pManager->RenameCategory(nullptr, "Other", undo, redo);
        QVERIFY(log.Changes().isEmpty());
        QVERIFY(undo.isEmpty() && redo.isEmpty());
    }

    // A parent of one space means the top level, and type 2 means "take the type of the parent".
    // The changed rows list only what differs from the fixture, so an empty list expects the table
    // as it was.
    void setParentAndType_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("changedRows");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("redo");
        QTest::addColumn<QStringList>("messages");

        const QStringList none;
        QTest::newRow("subcategory to another parent")
            << 3 << "Car" << 1 << "Food/1[Lunch/1] Salary/0[Bonus/0] Car/1[Fuel/1,Lunch/1,Dinner/1]"
            << QStringList{"3|Dinner|1|6"} << "se 3::Food::1;"
            << "se 3::Car::1;" << none;
        QTest::newRow("subcategory takes the new parent's type")
            << 5 << "Food" << 2 << "Food/1[Lunch/1,Dinner/1,Bonus/1] Salary/0[] Car/1[Fuel/1,Lunch/1]"
            << QStringList{"5|Bonus|1|1"} << "se 5::Salary::0;"
            << "se 5::Food::1;" << none;
        // Asks for 0, but Food has type 1, and a subcategory cannot differ from its parent. The
        // result is the same as with type 2.
        QTest::newRow("a requested type yields to the parent's")
            << 5 << "Food" << 0 << "Food/1[Lunch/1,Dinner/1,Bonus/1] Salary/0[] Car/1[Fuel/1,Lunch/1]"
            << QStringList{"5|Bonus|1|1"} << "se 5::Salary::0;"
            << "se 5::Food::1;" << none;
        // A category that becomes top level goes to the end of the list. It has no parent to
        // follow, so the requested type 1 applies.
        QTest::newRow("subcategory to the top level")
            << 5 << " " << 1 << "Food/1[Lunch/1,Dinner/1] Salary/0[] Car/1[Fuel/1,Lunch/1] Bonus/1[]"
            << QStringList{"5|Bonus|1|-1"} << "se 5::Salary::0;"
            << "se 5:: ::1;" << none;
        // Redo records the top level as a space, not the name that was not found, so a replay does
        // not depend on that name.
        QTest::newRow("a name that finds nothing is the top level")
            << 3 << "Nowhere" << 1 << "Food/1[Lunch/1] Salary/0[Bonus/0] Car/1[Fuel/1,Lunch/1] Dinner/1[]"
            << QStringList{"3|Dinner|1|-1"} << "se 3::Food::1;"
            << "se 3:: ::1;" << none;
        // The type of Bonus changes too, in its own row, but only Salary gets a command: replaying
        // it changes the subcategories along with it.
        QTest::newRow("top level changes type with its subcategories")
            << 4 << " " << 1 << "Food/1[Lunch/1,Dinner/1] Salary/1[Bonus/1] Car/1[Fuel/1,Lunch/1]"
            << QStringList{"4|Salary|1|-1", "5|Bonus|1|4"} << "se 4:: ::0;"
            << "se 4:: ::1;" << none;
        // The tree has two levels, so Salary cannot take Bonus along as its child. Bonus (5) moves
        // to Car first and Salary (4) follows. Undo goes the other way: Salary returns to the top
        // level, and only then can Bonus go back under it.
        QTest::newRow("top level goes under a parent after its subcategories")
            << 4 << "Car" << 2 << "Food/1[Lunch/1,Dinner/1] Car/1[Fuel/1,Lunch/1,Bonus/1,Salary/1]"
            << QStringList{"4|Salary|1|6", "5|Bonus|1|6"} << "se 4:: ::0;se 5::Salary::0;"
            << "se 5::Car::1;se 4::Car::1;" << none;
        // A refusal still records commands. Both name the place where the category stayed, so
        // replaying either one changes nothing.
        QTest::newRow("duplicate name is refused")
            << 2 << "Car" << 2 << kFixtureTree << none << "se 2::Food::1;"
            << "se 2::Food::1;" << QStringList{"The category \"Car : Lunch\" already exists."};
        // Lunch is the first subcategory of Food to move and clashes with the Lunch of Car. The
        // move ends there: Dinner is not tried and has no command, and Food is recorded at its old
        // place.
        QTest::newRow("a refused first subcategory keeps its parent where it is")
            << 1 << "Car" << 2 << kFixtureTree << none << "se 1:: ::1;se 2::Food::1;"
            << "se 2::Food::1;se 1:: ::1;" << QStringList{"The category \"Car : Lunch\" already exists."};
        // Fuel (7) reaches Food before Lunch (8) is refused, and it is not taken back. Redo
        // therefore has a real move for 7, while 8 and 6 are recorded where they stayed.
        QTest::newRow("subcategories moved before a refusal stay moved")
            << 6 << "Food" << 2 << "Food/1[Lunch/1,Dinner/1,Fuel/1] Salary/0[Bonus/0] Car/1[Lunch/1]"
            << QStringList{"7|Fuel|1|1"} << "se 6:: ::1;se 8::Car::1;se 7::Car::1;"
            << "se 7::Food::1;se 8::Car::1;se 6:: ::1;" << QStringList{"The category \"Food : Lunch\" already exists."};
        // Type 0 differs from the current type, so the edit is recorded, but the type of Food wins
        // and the row stays the same.
        QTest::newRow("a kept parent keeps its type") << 2 << "Food" << 0 << kFixtureTree << none << "se 2::Food::1;"
                                                      << "se 2::Food::1;" << none;
        // There is no parent to take a type from, so the request is dropped before anything is
        // written or recorded.
        QTest::newRow("type 2 without a parent does nothing") << 2 << " " << 2 << kFixtureTree << none << ""
                                                              << "" << none;
        QTest::newRow("nothing changed") << 2 << "Food" << 1 << kFixtureTree << none << ""
                                         << "" << none;
        // This case and the next two would make a loop or a third level in the tree. They are
        // ignored without a message or a command.
        QTest::newRow("under itself") << 1 << "Food" << 2 << kFixtureTree << none << ""
                                      << "" << none;
        QTest::newRow("under a subcategory") << 4 << "Car:Fuel" << 2 << kFixtureTree << none << ""
                                             << "" << none;
        QTest::newRow("subcategory under a subcategory") << 3 << "Food : Lunch" << 2 << kFixtureTree << none << ""
                                                         << "" << none;
        QTest::newRow("unknown category") << 99 << "Food" << 1 << kFixtureTree << none << ""
                                          << "" << none;
    }
    void setParentAndType()
    {
        QFETCH(int, id);
        QFETCH(QString, parent);
        QFETCH(int, type);
        QFETCH(QString, tree);
        QFETCH(QStringList, changedRows);
        QFETCH(QString, undo);
        QFETCH(QString, redo);
        QFETCH(QStringList, messages);

        BuildFixture();
        // Taken before the edit and compared with a new lookup afterwards. It is null for the
        // unknown id 99.
        CCategory* const pCategory = ById(id);
        QString undoText, redoText;
        CStatementLog log(*m_pManager);
        m_pManager->SetCategoryParentAndType(m_categories, id, parent, type, &g_language, undoText, redoText);
        QCOMPARE(Tree(m_categories), tree);
        QCOMPARE(Rows(*m_pManager, kTreeRows), FixtureWith(changedRows));
        QCOMPARE(undoText, undo);
        QCOMPARE(redoText, redo);
        QCOMPARE(m_notifier.texts, messages);
        for (const QString& caption : m_notifier.captions)
            QCOMPARE(caption, QString("Corvane Tovrin"));
        // The check goes one way only. A refused move records commands although the tree stays as
        // it was, so text in undo does not prove that a row has changed.
        if (undo.isEmpty())
            QVERIFY(log.Changes().isEmpty());
        // The element itself moved: pointers to it stay valid.
        if (pCategory)
            QCOMPARE(ById(id), pCategory);
    }

    // A dialog groups its edits with its own "begin transaction" through the
    // connection; a grouped edit inside it joins that transaction, and the
    // dialog's "commit" or "rollback" decides for the whole.
    void groupedEditJoinsTheCallersTransaction_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("commit") << "commit transaction" << FixtureWith({"4|Salary|1|6", "5|Bonus|1|6"});
        QTest::newRow("rollback") << "rollback transaction" << kFixtureRows;
    }
    void groupedEditJoinsTheCallersTransaction()
    {
        QFETCH(QString, end);
        QFETCH(QStringList, rows);
        BuildFixture();
        SQLite3DB& db = m_pManager->GetDatabase();
        CStatementLog log(*m_pManager);
        // Opens the transaction on the connection itself, so the manager has not started it and
        // must notice it by another way than its own state.
        db.Execute("begin transaction");
        QString undo, redo;
        // A top-level category with a subcategory moves in two statements.
        m_pManager->SetCategoryParentAndType(m_categories, 4, "Car", 2, &g_language, undo, redo);
        QCOMPARE(redo, QString("se 5::Car::1;se 4::Car::1;"));
        // SQLite reports autocommit as 0 while a transaction is open. The edit has therefore not
        // committed the caller's work.
        QVERIFY(sqlite3_get_autocommit(db.Handle()) == 0);
        // InTransaction() speaks for the manager's own transaction, so it is false here although
        // the connection has one open.
        QVERIFY(!m_pManager->InTransaction());
        db.Execute(end.toUtf8().constData());
        QVERIFY(sqlite3_get_autocommit(db.Handle()) != 0);
        QCOMPARE(Rows(*m_pManager, kTreeRows), rows);
        // One transaction: the caller's begin and end, none of the edit's own.
        QStringList brackets;
        // Only the full "rollback transaction" counts. A rollback to a savepoint starts with the
        // same word but leaves the outer transaction open.
        for (const QString& s : log.All())
            if (s.startsWith("begin") || s.startsWith("commit") || s.startsWith("rollback transaction"))
                brackets << s;
        QCOMPARE(brackets, (QStringList{"begin transaction", end}));
    }

    // A grouped edit that fails inside the caller's transaction takes back
    // its own statements only: the caller's earlier edit stays and the
    // caller can still commit.
    void failedGroupedEditLeavesTheCallersTransactionWhole()
    {
        BuildFixture();
        SQLite3DB& db = m_pManager->GetDatabase();
        db.Execute("begin transaction");
        QString undo, redo;
        // This is the caller's earlier edit. It has to survive the failure below and be in the
        // table after the commit.
        m_pManager->RenameCategory(ById(3), "Supper", undo, redo);
        const QStringList order = Rows(*m_pManager, kOrderRows);
        // The order of the tree is written in one batch, row by row; the
        // last row refuses.
        db.Execute("create trigger refuse before update of orderInList on categories when old.id = 8 "
                   "begin select raise(abort, 'refused'); end");
        // Turns the top-level list only, so the order numbers to be written differ from the stored
        // ones: Food would go from 1 to 6. Without a difference, rows left over from the failed
        // batch would not show.
        m_categories.reverse();
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->SetCategoryOrder(m_categories));
        // raise(abort) takes back just the statement that failed and keeps the transaction open.
        // Rows that the batch had already written are for the manager to undo, and the order check
        // after the commit proves that it did.
        QVERIFY(sqlite3_get_autocommit(db.Handle()) == 0);
        QVERIFY(!m_pManager->InTransaction());
        db.Execute("commit transaction");
        QCOMPARE(Rows(*m_pManager, kOrderRows), order);
        QCOMPARE(Rows(*m_pManager, kTreeRows), FixtureWith({"3|Supper|1|1"}));
        // Writing the order only reads the list, so the test turns it back by itself before
        // comparing.
        m_categories.reverse();
        QCOMPARE(Tree(m_categories), "Food/1[Lunch/1,Supper/1] Salary/0[Bonus/0] Car/1[Fuel/1,Lunch/1]");
    }

    // Without a notifier the refusal is silent and the edit goes on as after
    // the user's OK.
    void refusalWithoutNotifier()
    {
        m_pManager->SetNotifier(nullptr);
        BuildFixture();
        QString undo, redo;
        // The language is null as well: without a notifier no message text is needed. The
        // duplicate is refused and recorded just as it is with a notifier.
        m_pManager->SetCategoryParentAndType(m_categories, 2, "Car", 2, nullptr, undo, redo);
        QCOMPARE(Tree(m_categories), kFixtureTree);
        QCOMPARE(undo, QString("se 2::Food::1;"));
    }

    void moveUpDown_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("redo");

        // Holds the order numbers by id, not by position in the tree. In the fixture the two are
        // the same.
        const QStringList unchanged{"1", "2", "3", "4", "5", "6", "7", "8"};
        // A move beyond the end leaves the tree alone but still records its pair of commands. Undo
        // holds the opposite direction, D for U.
        QTest::newRow("first top level up") << 1 << true << kFixtureTree << unchanged << "sd 1::D;"
                                            << "sd 1::U;";
        // The numbering runs through the whole tree: Salary 1, Bonus 2, Food 3, Lunch 4, Dinner 5,
        // then Car as before. Read by id, that is 3, 4, 5, 1, 2, 6, 7, 8.
        QTest::newRow("top level down") << 1 << false
                                        << "Salary/0[Bonus/0] Food/1[Lunch/1,Dinner/1] Car/1[Fuel/1,Lunch/1]"
                                        << QStringList{"3", "4", "5", "1", "2", "6", "7", "8"} << "sd 1::U;"
                                        << "sd 1::D;";
        QTest::newRow("top level up") << 6 << true << "Food/1[Lunch/1,Dinner/1] Car/1[Fuel/1,Lunch/1] Salary/0[Bonus/0]"
                                      << QStringList{"1", "2", "3", "7", "8", "4", "5", "6"} << "sd 6::D;"
                                      << "sd 6::U;";
        QTest::newRow("last top level down") << 6 << false << kFixtureTree << unchanged << "sd 6::U;"
                                             << "sd 6::D;";
        QTest::newRow("subcategory up") << 3 << true
                                        << "Food/1[Dinner/1,Lunch/1] Salary/0[Bonus/0] Car/1[Fuel/1,Lunch/1]"
                                        << QStringList{"1", "3", "2", "4", "5", "6", "7", "8"} << "sd 3::D;"
                                        << "sd 3::U;";
        // A subcategory moves only among its siblings. At either end it stays put and does not
        // cross over to a neighbouring parent.
        QTest::newRow("first subcategory up") << 2 << true << kFixtureTree << unchanged << "sd 2::D;"
                                              << "sd 2::U;";
        QTest::newRow("last subcategory down") << 8 << false << kFixtureTree << unchanged << "sd 8::U;"
                                               << "sd 8::D;";
    }
    void moveUpDown()
    {
        QFETCH(int, id);
        QFETCH(bool, up);
        QFETCH(QString, tree);
        QFETCH(QStringList, orders);
        QFETCH(QString, undo);
        QFETCH(QString, redo);

        BuildFixture();
        // The order is stored even when nothing moves.
        m_pManager->GetDatabase().Execute("update categories set orderInList=0");
        QString undoText, redoText;
        m_pManager->MoveCategoryUpDown(m_categories, id, up ? 1 : 0, undoText, redoText);
        QCOMPARE(Tree(m_categories), tree);
        QCOMPARE(Rows(*m_pManager, kOrderRows), orders);
        QCOMPARE(undoText, undo);
        QCOMPARE(redoText, redo);
    }

    void movingAnUnknownCategoryDoesNothing()
    {
        BuildFixture();
        CStatementLog log(*m_pManager);
        QString undo, redo;
        m_pManager->MoveCategoryUpDown(m_categories, 99, 1, undo, redo);
        // Asks for the complete log and not just the changes, so even a transaction that begins
        // and ends without a write would fail here.
        QVERIFY(log.All().isEmpty());
        QVERIFY(undo.isEmpty() && redo.isEmpty());
    }

    void setBudgets_data()
    {
        QTest::addColumn<int>("oldMode");
        QTest::addColumn<QList<double>>("oldBudgets");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<double>>("budgets");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("redo");
        QTest::addColumn<double>("july");

        // Each list gets twelve values, because they are copied into an array of that size.
        QList<double> monthly, minus1, one150, oneWithExtras;
        for (int m = 1; m <= 12; ++m) {
            monthly << m;
            minus1 << -1.0;
            one150 << (m == 1 ? 150.0 : -1.0);
            oneWithExtras << (m == 1 ? 20.0 : 5.0);
        }
        const QString noneRow = "-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0";
        const QString monthlyFields = "1.000000::2.000000::3.000000::4.000000::5.000000::6.000000::7.000000::"
                                      "8.000000::9.000000::10.000000::11.000000::12.000000";

        // Undo is built from the old state in memory, with "-1" for months that have no stored
        // value. Redo writes the twelve given values with six decimals.
        QTest::newRow("none to one budget")
            << 0 << QList<double>{} << 1 << one150 << "150.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0"
            << "sl 1::0::" + Minus1s(12, "-1") + ";"
            << "sl 1::1::150.000000::" + Minus1s(11, "-1.000000") + ";" << 150.0;
        QTest::newRow("one budget to monthly")
            << 1 << QList<double>{150.0} << 2 << monthly << "1.0|2.0|3.0|4.0|5.0|6.0|7.0|8.0|9.0|10.0|11.0|12.0"
            << "sl 1::1::150.000000::" + Minus1s(11, "-1") + ";"
            << "sl 1::2::" + monthlyFields + ";" << 7.0;
        // Without a budget the month budget reads as 0.0 and not as the -1 kept in the row.
        QTest::newRow("monthly to none") << 2 << monthly << 0 << minus1 << noneRow << "sl 1::2::" + monthlyFields + ";"
                                         << "sl 1::0::" + Minus1s(12, "-1.000000") + ";" << 0.0;
        // The row and the month budget use only the first value, 20.0. Redo keeps all twelve as
        // they were given, so its text still has the eleven 5.0 values.
        QTest::newRow("one budget keeps only the first value")
            << 0 << QList<double>{} << 1 << oneWithExtras
            << "20.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0"
            << "sl 1::0::" + Minus1s(12, "-1") + ";"
            << "sl 1::1::20.000000::" + Minus1s(11, "5.000000") + ";" << 20.0;
    }
    void setBudgets()
    {
        QFETCH(int, oldMode);
        QFETCH(QList<double>, oldBudgets);
        QFETCH(int, mode);
        QFETCH(QList<double>, budgets);
        QFETCH(QString, row);
        QFETCH(QString, undo);
        QFETCH(QString, redo);
        QFETCH(double, july);

        CCategory* food = Top(1, "Food", 1);
        // The old budget is set in memory only, while the row written by Top() has none. This is
        // enough because the undo text comes from the object.
        food->m_nBudgetMode = qint16(oldMode);
        food->m_budgets.assign(oldBudgets.begin(), oldBudgets.end());
        std::array<double, 12> values{};
        std::copy(budgets.begin(), budgets.end(), values.begin());
        QString undoText, redoText;
        m_pManager->SetCategoryBudgets(food, mode, values, undoText, redoText);

        QCOMPARE(Rows(*m_pManager, "select budget1, budget2, budget3, budget4, budget5, budget6, budget7, budget8, "
                                   "budget9, budget10, budget11, budget12 from categories"),
                 QStringList{row});
        QCOMPARE(undoText, undo);
        QCOMPARE(redoText, redo);
        QCOMPARE(int(food->m_nBudgetMode), mode);
        // Months count from 1, so 7 is July: the monthly case gives 7.0, and a single budget gives
        // the same amount in any month.
        QCOMPARE(food->GetMonthBudget(7), july);

        CUndoCommand parsed;
        parsed.Parse(CUndoCommand::SplitCommands(undoText).first());
        QCOMPARE(parsed.GetKind(), int(CUndoCommand::SetCategoryBudgets));
        // Fourteen fields are the id, the mode and twelve budgets. Reading the text back with the
        // parser shows that both sides agree on its form.
        QCOMPARE(parsed.FieldCount(), 14);
    }

    void orderNumbersTheWholeTree()
    {
        BuildFixture();
        // Moves Car from the end to the front without copying it, so its subcategories keep a
        // valid parent pointer. Car, Fuel and Lunch then get 1 to 3, and Food starts at 4.
        m_categories.splice(m_categories.begin(), m_categories, std::prev(m_categories.end()));
        m_pManager->SetCategoryOrder(m_categories);
        QCOMPARE(Rows(*m_pManager, kOrderRows), (QStringList{"4", "5", "6", "7", "8", "1", "2", "3"}));
    }

    void updateRowWritesMemory()
    {
        BuildFixture();
        CCategory* lunch = ById(2);
        lunch->m_strName = "Lunch & snacks";
        lunch->m_nBudgetMode = CCategory::SameEveryMonth;
        lunch->m_budgets = {80.0};
        // Writes the object as it stands into its row and takes no undo or redo text. The
        // ampersand is stored as __amp__, and the single budget fills budget1 only.
        m_pManager->UpdateCategoryRow(lunch);
        QCOMPARE(Rows(*m_pManager, "select id, name, type, color, parentCategoryId, budget1, budget2 from categories "
                                   "where id=2"),
                 QStringList{"2|Lunch __amp__ snacks|1|ffffffff|1|80.0|-1.0"});
    }

    void clearAndDeleteAll()
    {
        BuildFixture();
        // Clearing empties the list in memory and leaves the table alone, as when a project is
        // closed. DeleteAllCategories() further down empties both.
        m_pManager->ClearCategoryList(m_categories);
        QVERIFY(m_categories.empty());
        QCOMPARE(Rows(*m_pManager, kTreeRows), kFixtureRows);

        // The fixture uses the ids 1 to 8 again, so the old rows have to go before it is built a
        // second time.
        m_pManager->GetDatabase().Execute("delete from categories");
        BuildFixture();
        m_pManager->DeleteAllCategories(m_categories);
        QVERIFY(m_categories.empty());
        QVERIFY(Rows(*m_pManager, kTreeRows).isEmpty());
    }

    void collectTransactionsOfADayRange()
    {
        BuildFixture();
        CMonth march;
        march.Set(QString(), 0, 3, 2012, 0);
        // The days have to exist before the month is copied into the list, since FindDay() is used
        // below without a null check.
        march.BuildDays();
        CMonthList months{march};
        // Adds to the copy inside months, not to the local march. A category id of 0 stands for a
        // transaction without a category, which the search has to pass over.
        auto add = [&](int day, int categoryId, const QString& name) {
            CTransaction t;
            t.m_strName = name;
            t.m_pCategory = categoryId > 0 ? ById(categoryId) : nullptr;
            months.front().FindDay(day)->m_transactions.push_back(t);
        };
        add(14, 1, "before");
        add(15, 1, "first");
        add(15, 2, "subcategory");
        add(15, 0, "none");
        add(16, 1, "last");
        add(17, 1, "after");

        // Starts with an entry of two null pointers. The loop below would dereference them, so the
        // list must be emptied before it is filled.
        CCategoryTransactionList out{{nullptr, nullptr}};
        // The range runs from the start of day 15 to noon on day 16, and both days count. Only
        // transactions of Food itself are wanted, so the one of its subcategory on day 15 is left
        // out.
        m_pManager->CollectCategoryTransactions(out, CTime(2012, 3, 15, 0, 0, 0), CTime(2012, 3, 16, 12, 0, 0), months,
                                                1);
        QStringList found;
        for (const auto& [t, day] : out)
            found << QString("%1@%2").arg(t->m_strName).arg(day->m_date.GetDay());
        QCOMPARE(found, (QStringList{"first@15", "last@16"}));
    }

    // A statement that fails leaves memory as the database is and records
    // no command.
    void failedWritesChangeNothingInMemory()
    {
        BuildFixture();
        // Without the table, the next statement that uses it fails. The tree in memory is still
        // complete, so an edit gets as far as its first write.
        m_pManager->GetDatabase().Execute("drop table categories;");
        QString undo, redo;
        CCategory* food = ById(1);

        CCategory extra;
        extra.m_nId = 9;
        // The failing edits all share undo and redo, so a single check at the end shows that none
        // of them recorded a command.
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->InsertCategory(extra, m_categories, undo, redo, true));
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->RenameCategory(food, "Meals", undo, redo));
        QVERIFY_THROWS_EXCEPTION(
            SQLite3Exception, m_pManager->SetCategoryParentAndType(m_categories, 3, "Car", 2, &g_language, undo, redo));
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->MoveCategoryUpDown(m_categories, 4, 1, undo, redo));
        // The values after the first are zero, which does not matter in mode 1, where the first
        // one counts.
        const std::array<double, 12> budgets{100.0};
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->SetCategoryBudgets(food, 1, budgets, undo, redo));
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->DeleteCategory(4, m_categories, undo, redo));

        QCOMPARE(Tree(m_categories), kFixtureTree);
        QCOMPARE(food->m_nBudgetMode, qint16(0));
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        // Edits that group several statements must close their own transaction when they fail, or
        // the next edit would run inside it.
        QVERIFY(!m_pManager->InTransaction());
    }
};

// Runs the tests with a core application and no display. The moc output has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_CategoryEdits)
#include "tst_CategoryEdits.moc"
