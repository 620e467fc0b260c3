/*
 * Checks the helpers of CUtilFuncs against small models held in memory. Categories() and Months()
 * build a fresh model on each call, so a test can change its own without affecting the others. The
 * model is made to tell similar rules apart: names repeat at both levels, and transactions carry a
 * stored category id next to a category pointer, since some helpers follow the id and others the
 * pointer. Slots ending in _data fill the tables that Qt Test feeds row by row to the slot of the
 * same name.
 */
#include "core/CUtilFuncs.h"
#include "model/CAccount.h"
#include "model/CAccountFilterEntry.h"
#include "model/CCategory.h"
#include "model/CMonth.h"

#include <QTest>

Q_DECLARE_METATYPE(CTime)

namespace {

CCategory Named(int id, const QString& name)
{
    CCategory c;
    c.m_nId = id;
    c.m_strName = name;
    return c;
}

// Car (1) with Fuel (2); Boat (3) with Fuel (4) and Repairs (5); a second
// Car (6) without subcategories.
CCategoryList Categories()
{
    CCategoryList list;
    list.push_back(Named(1, "Car"));
    list.back().m_subcategories.push_back(Named(2, "Fuel"));
    list.push_back(Named(3, "Boat"));
    list.back().m_subcategories.push_back(Named(4, "Fuel"));
    list.back().m_subcategories.push_back(Named(5, "Repairs"));
    list.push_back(Named(6, "Car"));
    // Attaching runs over the finished list by reference. Looping by value would pass the
    // addresses of short-lived copies instead of the stored elements.
    for (CCategory& c : list) {
        for (CCategory& sub : c.m_subcategories)
            c.AttachSubcategory(&sub);
    }
    return list;
}

// January and February 2010 with transactions 100 on 5 January and 200 on
// 3 February.
CMonthList Months(CCategory* category)
{
    CMonthList months;
    for (int month : {1, 2}) {
        months.emplace_back();
        months.back().Set("m", 0, month, 2010, 0);
        months.back().BuildDays();
    }
    // Pointer and stored id are set separately: with a null category this transaction still
    // carries id 2. A category passed in stays owned by the caller's list, which has to outlive
    // the months.
    CTransaction t(100, "first");
    t.m_pCategory = category;
    t.m_nCategoryId = 2;
    months.front().FindDay(5)->m_transactions.push_back(t);
    CTransaction u(200, "second");
    // No category in Categories() has id 7, so this is the transaction that must not match.
    u.m_nCategoryId = 7;
    months.back().FindDay(3)->m_transactions.push_back(u);
    return months;
}

// The least that IsCategoryInList asks of an element. As this type is local to the test, the
// helper has to be a template reading m_pCategory.
struct Entry
{
    CCategory* m_pCategory = nullptr;
};

} // namespace

class tst_Lookups : public QObject
{
    Q_OBJECT

    CUtilFuncs m_util;

private slots:
    void accountsByIdAndName()
    {
        CAccountList accounts(3);
        int id = 1;
        for (CAccount& a : accounts) {
            a.m_nId = id;
            a.m_strName = QString("Account %1").arg(id++);
        }
        // The first and third account now share a name, and the first must win. Comparing
        // addresses shows that the result is the list's own element, not a copy.
        accounts.back().m_strName = "Account 1";
        QCOMPARE(m_util.FindAccountById(2, accounts), &*std::next(accounts.begin()));
        QVERIFY(!m_util.FindAccountById(4, accounts));
        QCOMPARE(m_util.FindAccountByName("Account 1", accounts), &accounts.front());
        QVERIFY(!m_util.FindAccountByName("account 1", accounts));
    }

    void categoriesById()
    {
        CCategoryList list = Categories();
        QCOMPARE(m_util.FindCategoryById(3, list)->m_strName, QString("Boat"));
        QCOMPARE(m_util.FindCategoryById(5, list)->m_strName, QString("Repairs"));
        QCOMPARE(m_util.FindCategoryById(4, list)->m_pParent->m_nId, 3);
        QVERIFY(!m_util.FindCategoryById(9, list));
        QCOMPARE(m_util.GetMaxCategoryIdInList(list), 6);
        QCOMPARE(m_util.GetMaxCategoryIdInList(CCategoryList()), 0);
    }

    void categoriesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<int>("id"); // 0: none

        QTest::newRow("the last of two with the name") << "Car"
                                                       << "" << 6;
        // The last Car (6) has no subcategories, yet Fuel is found under the first one. The search
        // must not settle on one Car before looking at the children of both.
        QTest::newRow("a subcategory under the named category") << "Car"
                                                                << "Fuel" << 2;
        QTest::newRow("the other category's subcategory of that name") << "Boat"
                                                                       << "Fuel" << 4;
        // Repairs exists under Boat alone, so the result falls back to the last category with the
        // given name, 6.
        QTest::newRow("no such subcategory under the name") << "Car"
                                                            << "Repairs" << 6;
        QTest::newRow("no such category") << "Plane"
                                          << "Fuel" << 0;
        QTest::newRow("names compare exactly") << "car"
                                               << "" << 0;
    }
    void categoriesByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, sub);
        QFETCH(int, id);
        CCategoryList list = Categories();
        const CCategory* found = m_util.FindCategoryByName(list, name, sub);
        QCOMPARE(found ? found->m_nId : 0, id);
    }

    void displayNames()
    {
        CCategoryList list = Categories();
        QCOMPARE(m_util.GetCategoryDisplayName(nullptr), QString("-"));
        QCOMPARE(m_util.GetCategoryDisplayName(m_util.FindCategoryById(2, list)), QString("Car : Fuel"));
        QCOMPARE(m_util.GetCategoryDisplayName(&list.front()), QString("Car"));
    }

    void findingATransactionsDate()
    {
        CCategoryList list = Categories();
        CMonthList months = Months(nullptr);
        int year = -1, month = -1, day = -1;
        m_util.GetTransactionDate(months, 200, year, month, day);
        QCOMPARE(QList<int>({year, month, day}), QList<int>({2010, 2, 3}));
        // Id 300 does not exist, and the outputs keep what the previous call wrote. A caller has
        // to preset them, as with -1 above, to recognise a miss.
        m_util.GetTransactionDate(months, 300, year, month, day);
        QCOMPARE(QList<int>({year, month, day}), QList<int>({2010, 2, 3}));
    }

    void accountFilter_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("bothEnabled");

        // Account 1 shown, account 2 hidden, account 3 not in the filter.
        QTest::newRow("shown") << 1 << 1 << true << true;
        QTest::newRow("hidden") << 2 << 2 << false << false;
        // An account without an entry counts as shown.
        QTest::newRow("not in the filter") << 3 << 3 << true << true;
        // One enabled account is enough for the pair, whatever the column name suggests: 2 with 2
        // gives false, 2 with 1 gives true.
        QTest::newRow("hidden with another id") << 2 << 1 << false << true;
    }
    void accountFilter()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, enabled);
        QFETCH(bool, bothEnabled);
        CAccountList accounts(3);
        int id = 1;
        for (CAccount& a : accounts)
            a.m_nId = id++;
        CAccountFilter filter;
        filter.emplace_back(&accounts.front(), true);
        filter.emplace_back(&*std::next(accounts.begin()), false);
        // An entry without an account has to be passed over, not dereferenced.
        filter.emplace_back(nullptr, false);
        QCOMPARE(m_util.IsListIdEnabled(first, filter), enabled);
        QCOMPARE(m_util.AreListIdsEnabled(first, second, filter), bothEnabled);
    }

    void categoryUse()
    {
        CCategoryList list = Categories();
        CCategory* fuel = m_util.FindCategoryById(2, list);
        CMonthList months = Months(fuel);
        QVERIFY(m_util.IsCategoryUsedByTransactions(2, months));
        QVERIFY(m_util.IsCategoryUsedByTransactions(1, months)); // through its subcategory
        QVERIFY(!m_util.IsCategoryUsedByTransactions(3, months));
        QVERIFY(!m_util.IsCategoryUsedByTransactions(4, months));
        // The null entry comes first, so the search must step over it. Id 1 is then found through
        // Fuel's parent.
        std::list<Entry> entries = {Entry{nullptr}, Entry{fuel}};
        QVERIFY(m_util.IsCategoryInList(1, entries));
        QVERIFY(m_util.IsCategoryInList(2, entries));
        QVERIFY(!m_util.IsCategoryInList(3, entries));
    }

    void typesByStoredCategoryId()
    {
        // The first transaction has a null category pointer here, so its type can be set through
        // the stored id 2 alone.
        CMonthList months = Months(nullptr);
        m_util.SetTypeByCategoryId(2, true, months);
        QCOMPARE(months.front().FindDay(5)->m_transactions.front().m_nType, 1);
        QCOMPARE(months.back().FindDay(3)->m_transactions.front().m_nType, 0);
        m_util.SetTypeByCategoryId(2, false, months);
        QCOMPARE(months.front().FindDay(5)->m_transactions.front().m_nType, 0);
    }

    void movingATransactionKeepsItInMemory()
    {
        CMonthList months = Months(nullptr);
        CDay* source = months.front().FindDay(5);
        CDay* target = months.back().FindDay(20);
        // Taken before the move: the same address in the target day shows that the transaction
        // itself moved, so pointers to it stay valid.
        const CTransaction* moved = &source->m_transactions.front();
        m_util.MoveTransactionToDay(months, 100, 2010, 1, 5, 2010, 2, 20);
        QVERIFY(source->m_transactions.empty());
        QCOMPARE(int(target->m_transactions.size()), 1);
        QCOMPARE(&target->m_transactions.front(), moved);
        // No target day: nothing moves.
        m_util.MoveTransactionToDay(months, 100, 2010, 2, 20, 2011, 1, 1);
        QCOMPARE(int(target->m_transactions.size()), 1);
    }

    void budgetShareOfAPeriod_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<double>>("budgets");
        QTest::addColumn<CTime>("from");
        QTest::addColumn<CTime>("to");
        QTest::addColumn<double>("share");

        // 310 over 31 days and 280 over the 28 days of February 2009 both make 10 a day.
        const QList<double> same = {310};
        QList<double> perMonth(12, 0.0);
        perMonth[0] = 310;
        perMonth[1] = 280;
        QTest::newRow("mode 1, all of January")
            << 1 << same << CTime(2009, 1, 1, 0, 0, 0) << CTime(2009, 1, 31, 0, 0, 0) << 310.0;
        // Both end days count: 310 / 31 * 15 = 150.
        QTest::newRow("mode 1, 1 to 15 January")
            << 1 << same << CTime(2009, 1, 1, 0, 0, 0) << CTime(2009, 1, 15, 0, 0, 0) << 150.0;
        // Mode 1 applies the one amount to each month, whatever its length: 2 * 310 = 620.
        QTest::newRow("mode 1, February and March")
            << 1 << same << CTime(2009, 2, 1, 0, 0, 0) << CTime(2009, 3, 31, 0, 0, 0) << 620.0;
        QTest::newRow("mode 2, January and February")
            << 2 << perMonth << CTime(2009, 1, 1, 0, 0, 0) << CTime(2009, 2, 28, 0, 0, 0) << 590.0;
        // Where the clocks change in March, one day has 23 hours. Counting full 24-hour blocks
        // would lose a day and give 30.
        QTest::newRow("mode 2, over summer time")
            << 2 << QList<double>(12, 31.0) << CTime(2010, 3, 1, 0, 0, 0) << CTime(2010, 3, 31, 0, 0, 0) << 31.0;
        QTest::newRow("no budget") << 0 << same << CTime(2009, 1, 1, 0, 0, 0) << CTime(2009, 1, 31, 0, 0, 0) << 0.0;
        QTest::newRow("start after the end")
            << 1 << same << CTime(2009, 1, 15, 0, 0, 0) << CTime(2009, 1, 14, 0, 0, 0) << 0.0;
        // A second day would begin at 12:00, an hour after the end, so one day counts: 310 / 31 =
        // 10. Dates alone would give 20.
        QTest::newRow("the end's time of day counts")
            << 1 << same << CTime(2009, 1, 1, 12, 0, 0) << CTime(2009, 1, 2, 11, 0, 0) << 10.0;
        // The list holds one budget, so February has none and adds 0.
        QTest::newRow("mode 2, budgets missing")
            << 2 << same << CTime(2009, 2, 1, 0, 0, 0) << CTime(2009, 2, 28, 0, 0, 0) << 0.0;
    }
    void budgetShareOfAPeriod()
    {
        QFETCH(int, mode);
        QFETCH(QList<double>, budgets);
        QFETCH(CTime, from);
        QFETCH(CTime, to);
        QFETCH(double, share);
        CCategory c;
        c.m_nBudgetMode = qint16(mode);
        c.m_budgets.assign(budgets.begin(), budgets.end());
        // The tolerance is absolute because QCOMPARE compares doubles relatively, which leaves no
        // slack around an expected 0.0.
        QVERIFY(qAbs(m_util.GetCategoryBudgetForPeriod(&c, from, to) - share) < 1e-9);
        QCOMPARE(m_util.GetCategoryBudgetForPeriod(nullptr, from, to), 0.0);
    }
};

// Runs without an application object. The moc output is included below because a Q_OBJECT class
// defined in a source file needs its generated code there.
QTEST_APPLESS_MAIN(tst_Lookups)
#include "tst_Lookups.moc"
