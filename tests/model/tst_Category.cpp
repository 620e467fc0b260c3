/*
 * Checks how a category keeps its type, budgets and subcategories, both when edited in memory and
 * when loaded from an archive. Helpers build categories by hand or compose the bytes of a stored
 * one, and the tests compare the object after each operation. Much depends on the parent pointer:
 * subcategories live by value inside their parent, so whatever copies, moves or loads a category
 * has to point them at its new place. Attaching and appending are separate steps, both left to the
 * caller. Damaged input must leave the id and name as they were.
 */
#include "ArchiveBytes.h"
#include "model/CArchiveException.h"
#include "model/CArchiveReader.h"
#include "model/CCategory.h"

#include <QTest>

namespace {

// Names are scrambled with this key and read back with it, so the writing and the loading side
// have to use the same one.
const QString Key = QStringLiteral("key");

// The type stays at its default 0, income, until a test sets it or attaches the category to a
// parent.
CCategory Named(int id, const QString& name)
{
    CCategory c;
    c.m_nId = id;
    c.m_strName = name;
    return c;
}

// A parent with subcategories A (1), B (2), C (3).
CCategory ParentWithThree()
{
    CCategory parent = Named(10, "Parent");
    for (int id = 1; id <= 3; ++id) {
        CCategory sub = Named(id, QString(QChar('A' + id - 1)));
        // Attaching sets the parent and type on the local object but does not add it, so a copy is
        // appended afterwards. The names follow the ids: 1 gives A, 3 gives C.
        parent.AttachSubcategory(&sub);
        parent.m_subcategories.push_back(sub);
    }
    // Points the stored copies at this parent. The returned object may end up at another address,
    // and the category's own copy or move then has to point them there.
    for (CCategory& sub : parent.m_subcategories)
        sub.m_pParent = &parent;
    return parent;
}

QString Order(const CCategory& parent)
{
    QString order;
    for (const CCategory& sub : parent.m_subcategories)
        order += sub.m_strName;
    return order;
}

// Category 20 "Car", expense, budget mode 1 with one value, and two
// subcategories stored with other types.
// clang-format off
ArchiveBytes CategoryRecord()
{
    // A record holds id, name, shown flag, type, budget mode, the number of budgets and their
    // values, then the number of subcategories and their records. A subcategory's record ends with
    // its budgets and has no such second count: the last 0 here is the number of budgets of
    // Repairs. Adding one would shift whatever is read next.
    return std::move(ArchiveBytes()
                         .Int32(20).Scrambled("Car", Key).Bool(true).Int32(1).Int16(1)
                         .Int32(1).Double(310.0)
                         .Int32(2)
                         .Int32(21).Scrambled("Fuel", Key).Bool(false).Int32(0).Int16(2)
                         .Int32(12).Double(1).Double(2).Double(3).Double(4).Double(5).Double(6)
                         .Double(7).Double(8).Double(9).Double(10).Double(11).Double(12)
                         .Int32(22).Scrambled("Repairs", Key).Bool(true).Int32(5).Int16(0)
                         .Int32(0));
}
// clang-format on

} // namespace

class tst_Category : public QObject
{
    Q_OBJECT

private slots:
    void aNewCategoryIsAnIncomeCategoryWithoutBudget()
    {
        const CCategory c;
        QCOMPARE(c.GetType(), 0);
        QVERIFY(c.IsIncome() && !c.IsExpense());
        QCOMPARE(c.m_nOrderInList, 0);
        QVERIFY(c.m_bShown);
        QVERIFY(!c.m_pParent);
        QVERIFY(c.m_subcategories.empty());
        QCOMPARE(c.m_nBudgetMode, qint16(0));
        QVERIFY(c.m_budgets.empty());
    }

    void settingTheTypeReachesEverySubcategory()
    {
        // The subcategories start as income, like their parent, so the expense type they end with
        // comes from SetType.
        CCategory parent = ParentWithThree();
        parent.SetType(1);
        QVERIFY(parent.IsExpense());
        for (const CCategory& sub : parent.m_subcategories)
            QVERIFY(sub.IsExpense());
    }

    void attachingGivesParentAndKind()
    {
        CCategory parent = Named(1, "Car");
        parent.SetType(1);
        CCategory fuel = Named(2, "Fuel");
        parent.AttachSubcategory(&fuel);
        QCOMPARE(fuel.m_pParent, &parent);
        QCOMPARE(fuel.GetType(), 1);
        QVERIFY(parent.m_subcategories.empty()); // the caller appends it
        // The display name is built through the parent pointer, so it works before the subcategory
        // is in the parent's list.
        QCOMPARE(fuel.GetDisplayName(), QString("Car : Fuel"));
    }

    void movingSubcategories_data()
    {
        QTest::addColumn<QString>("move"); // "up" or "down"
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("order");

        // A subcategory trades places with its neighbour, so moving B up gives BAC. A move past
        // either end and an unknown id change nothing.
        QTest::newRow("second up") << "up" << 2 << "BAC";
        QTest::newRow("first up") << "up" << 1 << "ABC";
        QTest::newRow("last down") << "down" << 3 << "ABC";
        QTest::newRow("second down") << "down" << 2 << "ACB";
        QTest::newRow("first down") << "down" << 1 << "BAC";
        QTest::newRow("last up") << "up" << 3 << "ACB";
        QTest::newRow("unknown id") << "up" << 9 << "ABC";
    }
    void movingSubcategories()
    {
        QFETCH(QString, move);
        QFETCH(int, id);
        QFETCH(QString, order);
        CCategory parent = ParentWithThree();
        // Remembered to show that a move relinks the list instead of swapping contents, so
        // pointers to a subcategory survive it. For the unknown id both lookups give null, and the
        // comparison below still holds.
        const CCategory* moved = parent.FindSubcategory(id);
        if (move == "up")
            parent.MoveSubcategoryUp(id);
        else
            parent.MoveSubcategoryDown(id);
        QCOMPARE(Order(parent), order);
        // The element itself stays where it is in memory.
        QCOMPARE(parent.FindSubcategory(id), moved);
    }

    void findingAndRemovingSubcategories()
    {
        CCategory parent = ParentWithThree();
        QCOMPARE(parent.FindSubcategoryByName("B")->m_nId, 2);
        // Names are matched with their case, and the search by id does not include the parent
        // itself, whose id is 10.
        QVERIFY(!parent.FindSubcategoryByName("b"));
        QVERIFY(!parent.FindSubcategory(10));
        parent.RemoveSubcategory(2);
        QCOMPARE(Order(parent), QString("AC"));
        // Removing an id that is already gone does nothing.
        parent.RemoveSubcategory(2);
        QCOMPARE(Order(parent), QString("AC"));
    }

    void duplicateNamesAreFoundExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("other");
        QTest::addColumn<bool>("any");

        // The id is that of the subcategory being named, so its own entry is no clash: Fuel is
        // free for 5, which has it already, but taken for 6. Id 6 is not in the list, as with a
        // subcategory not yet added.
        QTest::newRow("its own name") << "Fuel" << 5 << false << true;
        QTest::newRow("another's name") << "Fuel" << 6 << true << true;
        QTest::newRow("other case") << "fuel" << 6 << false << false;
        QTest::newRow("no such name") << "Tyres" << 6 << false << false;
    }
    void duplicateNamesAreFoundExactly()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(bool, other);
        QFETCH(bool, any);
        CCategory parent = Named(1, "Car");
        parent.m_subcategories.push_back(Named(5, "Fuel"));
        parent.m_subcategories.push_back(Named(7, "Parking"));
        QCOMPARE(parent.HasOtherSubcategoryNamed(name, id), other);
        QCOMPARE(parent.HasSubcategoryNamed(name), any);
    }

    // A copy's subcategories belong to the copy, so they stay valid when
    // the original goes.
    void copiesPointTheirSubcategoriesAtThemselves()
    {
        // Held by pointer so that the original can be destroyed before its copies are examined.
        auto original = std::make_unique<CCategory>(ParentWithThree());
        for (const CCategory& sub : original->m_subcategories)
            QCOMPARE(sub.m_pParent, original.get());
        CCategory copy(*original);
        CCategory assigned;
        assigned = *original;
        original.reset();
        for (const CCategory& sub : copy.m_subcategories) {
            QCOMPARE(sub.m_pParent, &copy);
            // The name is read through the parent pointer, which would lead to the destroyed
            // original if the copy had kept it.
            QCOMPARE(sub.GetDisplayName(), "Parent : " + sub.m_strName);
        }
        for (const CCategory& sub : assigned.m_subcategories)
            QCOMPARE(sub.m_pParent, &assigned);
        // Moving into a list gives the category a new address once more, so a move has to point
        // the subcategories anew just as a copy does.
        CCategoryList list;
        list.push_back(std::move(copy));
        for (const CCategory& sub : list.front().m_subcategories)
            QCOMPARE(sub.m_pParent, &list.front());
    }

    void monthBudgetsFollowTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("month");
        QTest::addColumn<double>("budget");

        // The values are 100, 101, 102 and so on, so a result shows which element was read: March
        // is index 2 and gives 102, December is index 11 and gives 111. In mode 1 July still gets
        // the first value, and a missing value counts as 0.
        QTest::newRow("no budget") << 0 << 12 << 3 << 0.0;
        QTest::newRow("same every month") << 1 << 1 << 7 << 100.0;
        QTest::newRow("per month, March") << 2 << 12 << 3 << 102.0;
        QTest::newRow("per month, December") << 2 << 12 << 12 << 111.0;
        QTest::newRow("per month, array too short") << 2 << 2 << 5 << 0.0;
        QTest::newRow("same every month, no values") << 1 << 0 << 1 << 0.0;
    }
    void monthBudgetsFollowTheMode()
    {
        QFETCH(int, mode);
        QFETCH(int, count);
        QFETCH(int, month);
        QFETCH(double, budget);
        CCategory c;
        c.m_nBudgetMode = qint16(mode);
        for (int i = 0; i < count; ++i)
            c.m_budgets.push_back(100.0 + i);
        QCOMPARE(c.GetMonthBudget(month), budget);
    }

    void loadingReadsTheCategoryWithItsSubcategories()
    {
        // The extra number after the record shows that Load stops exactly at its end: one byte too
        // many or too few and it would not read back.
        CArchiveReader ar(ArchiveBytes(CategoryRecord()).Int32(0x5A5A5A5A));
        CCategory c;
        // Has to be gone after loading, which replaces the subcategories instead of adding to
        // them.
        c.m_subcategories.push_back(Named(99, "old"));
        c.Load(ar, 3, 2, Key);
        QCOMPARE(ar.ReadInt32(), 0x5A5A5A5A);
        QCOMPARE(c.m_nId, 20);
        QCOMPARE(c.m_strName, QString("Car"));
        QVERIFY(c.m_bShown);
        QCOMPARE(c.GetType(), 1);
        QCOMPARE(c.m_nBudgetMode, qint16(1));
        QCOMPARE(c.m_budgets, std::vector<double>{310.0});
        QCOMPARE(int(c.m_subcategories.size()), 2);
        const CCategory& fuel = c.m_subcategories.front();
        const CCategory& repairs = c.m_subcategories.back();
        QCOMPARE(fuel.m_nId, 21);
        QCOMPARE(fuel.m_strName, QString("Fuel"));
        QVERIFY(!fuel.m_bShown);
        QCOMPARE(fuel.m_nBudgetMode, qint16(2));
        QCOMPARE(int(fuel.m_budgets.size()), 12);
        QCOMPARE(fuel.m_budgets[11], 12.0);
        QCOMPARE(repairs.m_nId, 22);
        QVERIFY(repairs.m_budgets.empty());
        for (const CCategory& sub : c.m_subcategories) {
            QCOMPARE(sub.GetType(), 1); // the parent's, whatever was stored
            QCOMPARE(sub.m_pParent, &c);
            QVERIFY(sub.m_subcategories.empty());
        }
    }

    // A mode no budget choice stands for (a damaged older file) is none.
    void aBudgetModeOutsideTheThreeIsReadAsNone_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("3") << 3 << 0;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("300") << 300 << 0;
        QTest::newRow("2 stays") << 2 << 2;
    }
    void aBudgetModeOutsideTheThreeIsReadAsNone()
    {
        QFETCH(int, stored);
        QFETCH(int, mode);
        // Both counts after the mode are 0, so the record is otherwise sound and the mode is the
        // one odd value in it.
        CArchiveReader ar(ArchiveBytes().Int32(7).Scrambled("Odd", Key).Bool(true).Int32(1).Int16(qint16(stored))
                              .Int32(0).Int32(0));
        CCategory c;
        c.Load(ar, 3, 2, Key);
        QCOMPARE(c.m_strName, QString("Odd"));
        QCOMPARE(int(c.m_nBudgetMode), mode);
    }

    void loadingAnOlderVersionOnlyEmptiesTheCategory()
    {
        CArchiveReader ar(CategoryRecord());
        CCategory c = ParentWithThree();
        c.m_budgets = {1.0, 2.0};
        // With 2 instead of 3 as the first number nothing is read, so the position stays at 0.
        // Subcategories and budgets are emptied all the same, while the name is kept.
        c.Load(ar, 2, 4, Key);
        QCOMPARE(ar.GetPosition(), 0);
        QVERIFY(c.m_subcategories.empty());
        QVERIFY(c.m_budgets.empty());
        QCOMPARE(c.m_strName, QString("Parent"));
    }

    void badCategoryStreamsFailCleanly_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        const QByteArray whole = CategoryRecord();
        QTest::newRow("cut in the budgets") << whole.left(25);
        // The record ends with the four-byte budget count of Repairs; three bytes less leave just
        // one of them.
        QTest::newRow("cut in a subcategory") << whole.left(whole.size() - 3);
        // The count promises 268435456 doubles, or 2 GiB, but one follows. It has to be held
        // against the bytes that are left before memory is reserved for it.
        QTest::newRow("budget count beyond the stream")
            << QByteArray(ArchiveBytes().Int32(1).Text("x").Bool(true).Int32(0).Int16(2).Int32(1 << 28).Double(1.0));
        QTest::newRow("negative budget count")
            << QByteArray(ArchiveBytes().Int32(1).Text("x").Bool(true).Int32(0).Int16(2).Int32(-4));
        // Here 64 bytes follow for 100000 subcategories, so reading must end with the exception
        // and not run past the data.
        QTest::newRow("subcategory count beyond the stream")
            << QByteArray(ArchiveBytes().Int32(1).Text("x").Bool(true).Int32(0).Int16(0).Int32(0).Int32(100000).Bytes(
                   QByteArray(64, '\0')));
    }
    void badCategoryStreamsFailCleanly()
    {
        QFETCH(QByteArray, bytes);
        CArchiveReader ar(bytes);
        // Load may not touch the id and name before the reading has succeeded, or the values
        // compared below would come from the broken record.
        CCategory c = Named(3, "kept");
        QVERIFY_THROWS_EXCEPTION(CArchiveException, c.Load(ar, 3, 3, Key));
        QCOMPARE(c.m_nId, 3);
        QCOMPARE(c.m_strName, QString("kept"));
        QVERIFY(c.m_subcategories.empty());
    }
};

// These tests need no application object, so none is created.
QTEST_APPLESS_MAIN(tst_Category)
#include "tst_Category.moc"
