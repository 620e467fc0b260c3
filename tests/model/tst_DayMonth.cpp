/*
 * Checks the sums a CDay makes of its transactions, the sorting of these, and how CMonth and CDay
 * build their calendar data or load it from an archive. Recalculating changes more than the day:
 * account balances and category totals move too, so each case starts from a fresh Book. Amounts
 * are converted through a project whose rates are set once in initTestCase, for the date that
 * Day15 gives. The loading tests put archive bytes together by hand and also check how far the
 * reader moved.
 */
#include "ArchiveBytes.h"
#include "core/CLanguage.h"
#include "model/CArchiveException.h"
#include "model/CArchiveReader.h"
#include "model/CMonth.h"
#include "model/CProject.h"
#include "model/CRateManager.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Accounts A (1, EUR), B (2, EUR) and C (3, RUB); categories Food (10,
// expense), Salary (20, income) with Bonus (21), Car (30, expense) with Fuel
// (31). On 15 March 2012 one dollar is 2 EUR and 8 RUB: 1 EUR = 4 RUB.
struct Book
{
    CCurrencyList currencies;
    CAccountList accounts;
    CCategoryList categories;
    CAccountFilter filter;
    // These point into the book's own accounts, so a Book must not be copied: the pointers in the
    // copy would still lead to the first one's accounts.
    CAccount* A = nullptr;
    CAccount* B = nullptr;
    CAccount* C = nullptr;

    Book()
    {
        // The last number is the code under which initTestCase sets the rate, 47 for euros and 120
        // for roubles.
        currencies.push_back(CCurrencyItem{"E", "EUR", "Euro", true, true, 47});
        currencies.push_back(CCurrencyItem{"R", "RUB", "Rouble", true, false, 120});
        for (int id : {1, 2, 3}) {
            CAccount account;
            account.m_nId = id;
            account.m_pCurrency = id == 3 ? &currencies.back() : &currencies.front();
            accounts.push_back(account);
        }
        A = &*accounts.begin();
        B = &*std::next(accounts.begin());
        C = &accounts.back();
        AddCategory(10, "Food", 1);
        AddCategory(20, "Salary", 0).m_subcategories.push_back(Sub(21, "Bonus"));
        AddCategory(30, "Car", 1).m_subcategories.push_back(Sub(31, "Fuel"));
        // Attaching comes last, when each object has its final address. Sub sets no type, so it is
        // this link that makes Bonus count as income and Fuel as an expense, and lets both add to
        // their parent's totals.
        for (CCategory& c : categories) {
            for (CCategory& sub : c.m_subcategories)
                c.AttachSubcategory(&sub);
        }
    }

    CCategory& AddCategory(int id, const QString& name, int type)
    {
        CCategory c;
        c.m_nId = id;
        c.m_strName = name;
        c.SetType(type);
        categories.push_back(c);
        return categories.back();
    }
    static CCategory Sub(int id, const QString& name)
    {
        CCategory c;
        c.m_nId = id;
        c.m_strName = name;
        return c;
    }
    CAccount* Account(int id)
    {
        for (CAccount& a : accounts) {
            if (a.m_nId == id)
                return &a;
        }
        return nullptr;
    }
    // Searches the subcategories too, so a row can name 31 directly. The 0 of the tables finds
    // nothing and gives null, meaning no category.
    CCategory* Category(int id)
    {
        for (CCategory& c : categories) {
            if (c.m_nId == id)
                return &c;
            if (CCategory* sub = c.FindSubcategory(id))
                return sub;
        }
        return nullptr;
    }
    // "id:income/expense/count" for every category with a total.
    QString Totals() const
    {
        QStringList totals;
        auto add = [&](const CCategory& c) {
            // The count is tested as well because a transfer with a category is counted without
            // adding an amount, as in 20:0/0/1.
            if (c.m_dIncomeAmount != 0 || c.m_dExpenseAmount != 0 || c.m_dTransactionCount != 0)
                totals << QString("%1:%2/%3/%4")
                              .arg(c.m_nId)
                              .arg(c.m_dIncomeAmount)
                              .arg(c.m_dExpenseAmount)
                              .arg(c.m_dTransactionCount);
        };
        for (const CCategory& c : categories) {
            add(c);
            for (const CCategory& sub : c.m_subcategories)
                add(sub);
        }
        return totals.join(' ');
    }
};

// The type is 0 for income, 1 for an expense and 2 for a transfer. The amount is in the currency
// of the source account.
CTransaction Make(int type, double amount, CAccount* account, CAccount* target, CCategory* category)
{
    CTransaction t;
    t.m_nType = type;
    t.SetAmount(amount);
    if (account)
        t.SetAccount(account);
    if (target)
        t.SetTargetAccount(target);
    t.m_pCategory = category;
    return t;
}

CDay Day15()
{
    CDay day;
    day.m_date = CSimpleDate(2012, 3, 15);
    return day;
}

} // namespace

class tst_DayMonth : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CLanguage m_language;
    // Declared after the directory that holds its file and before the project that points to it.
    // Members are destroyed in reverse order, so the project goes first and the directory last.
    CRateManager m_rates;
    std::unique_ptr<CProject> m_pProject;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_rates.Open(m_dir.filePath("rates.dat"));
        // Rates are units per dollar, so roubles become euros by 2 / 8: 100 RUB are 25 EUR, and 10
        // EUR are 40 RUB.
        m_rates.SetRate(2.0f, 15, 3, 2012, 47);
        m_rates.SetRate(8.0f, 15, 3, 2012, 120);
        m_pProject = std::make_unique<CProject>(&m_language);
        m_pProject->SetRateManager(&m_rates);
        m_pProject->m_currencies.push_back(CCurrencyItem{"E", "EUR", "Euro", true, true, 47});
        m_pProject->SetBaseCurrency("EUR");
    }

    void daySums_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("account");  // 0: none
        QTest::addColumn<int>("target");   // 0: none
        QTest::addColumn<int>("category"); // 0: none
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QList<int>>("hidden");
        // income, expense, change, categoryNet, categoryIncome, categoryExpense, closing
        QTest::addColumn<QList<double>>("sums");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("balances"); // A, B, C in their currencies
        QTest::addColumn<QString>("totals");
        QTest::addColumn<int>("typeAfter");

        using D = QList<double>;
        const QList<int> none;
        // The closing balance is the sum of the account balances in euros, here -50. It takes no
        // notice of the opening balance of 5 that daySums sets.
        QTest::newRow("expense of 50 in the base currency")
            << 1 << 50.0 << 1 << 0 << 10 << false << none << D{0, 50, -50, -50, 0, 50, -50} << 1 << D{-50, 0, 0}
            << "10:0/50/1" << 1;
        // The account moves by the 100 roubles as entered, while the day and the categories take
        // 25 euros. The amount counts in Fuel and again in its parent Car.
        QTest::newRow("expense in a subcategory from a rouble account")
            << 1 << 100.0 << 3 << 0 << 31 << false << none << D{0, 25, -25, -25, 0, 25, -25} << 1 << D{0, 0, -100}
            << "30:0/25/1 31:0/25/1" << 1;
        QTest::newRow("income in a subcategory")
            << 0 << 40.0 << 1 << 0 << 21 << false << none << D{40, 0, 40, 40, 40, 0, 40} << 1 << D{40, 0, 0}
            << "20:40/0/1 21:40/0/1" << 0;
        // The category wins over the type: Food is an expense category, so the income is booked as
        // an expense and the stored type changes from 0 to 1.
        QTest::newRow("an income with an expense category books an expense")
            << 0 << 50.0 << 2 << 0 << 10 << false << none << D{0, 50, -50, -50, 0, 50, -50} << 1 << D{0, -50, 0}
            << "10:0/50/1" << 1;
        // Without a category a transaction still moves its account's money;
        // no category total takes it.
        QTest::newRow("income without a category counts in its account")
            << 0 << 50.0 << 1 << 0 << 0 << false << none << D{50, 0, 50, 0, 0, 0, 50} << 1 << D{50, 0, 0} << "" << 0;
        QTest::newRow("expense without a category from a rouble account")
            << 1 << 100.0 << 3 << 0 << 0 << false << none << D{0, 25, -25, 0, 0, 0, -25} << 1 << D{0, 0, -100} << ""
            << 1;
        QTest::newRow("transfer between two currencies")
            << 2 << 10.0 << 1 << 3 << 0 << false << none << D{0, 0, 0, 0, 0, 0, 0} << 1 << D{-10, 0, 40} << "" << 2;
        QTest::newRow("transfer in roubles to euros")
            << 2 << 100.0 << 3 << 2 << 0 << false << none << D{0, 0, 0, 0, 0, 0, 0} << 1 << D{0, 25, -100} << "" << 2;
        // With an income category the 10 is taken off the day's income and added to the category
        // income. The expense category in the next row leaves the day's expense at 0 and adds only
        // to the category expense.
        QTest::newRow("transfer with an income category lowers income")
            << 2 << 10.0 << 1 << 2 << 20 << false << none << D{-10, 0, 0, 10, 10, 0, 0} << 1 << D{-10, 10, 0}
            << "20:0/0/1" << 2;
        QTest::newRow("transfer with an expense subcategory")
            << 2 << 10.0 << 1 << 2 << 31 << false << none << D{0, 0, 0, -10, 0, 10, 0} << 1 << D{-10, 10, 0}
            << "30:0/0/1 31:0/0/1" << 2;
        // No account has the id 99, so only the source moves: the closing balance drops by 10,
        // while the day's change stays 0.
        QTest::newRow("transfer to an unknown account books its source")
            << 2 << 10.0 << 1 << 99 << 0 << false << none << D{0, 0, 0, 0, 0, 0, -10} << 1 << D{-10, 0, 0} << "" << 2;
        QTest::newRow("a transaction without an account is left out")
            << 1 << 10.0 << 0 << 0 << 10 << false << none << D{0, 0, 0, 0, 0, 0, 0} << 0 << D{0, 0, 0} << "" << 1;

        QTest::newRow("filtered: expense on a shown account")
            << 1 << 50.0 << 1 << 0 << 10 << true << none << D{0, 50, -50, -50, 0, 50, -50} << 1 << D{-50, 0, 0}
            << "10:0/50/1" << 1;
        // Money sent to a hidden account leaves the view, so the change is -100 and the amount
        // counts as category expense. Both balances still move, but the closing balance takes only
        // the shown accounts. The next row is the mirror image, with category income.
        QTest::newRow("filtered: transfer from shown to hidden")
            << 2 << 100.0 << 1 << 2 << 0 << true << QList<int>{2} << D{0, 0, -100, 0, 0, 100, -100} << 1
            << D{-100, 100, 0} << "" << 2;
        QTest::newRow("filtered: transfer from hidden to shown")
            << 2 << 100.0 << 2 << 1 << 0 << true << QList<int>{2} << D{0, 0, 100, 0, 100, 0, 100} << 1
            << D{100, -100, 0} << "" << 2;
        QTest::newRow("filtered: transfer between two shown accounts")
            << 2 << 100.0 << 1 << 3 << 0 << true << none << D{0, 0, 0, 0, 0, 0, 0} << 1 << D{-100, 0, 400} << "" << 2;
        QTest::newRow("filtered: expense on a hidden account moves only the account")
            << 1 << 50.0 << 2 << 0 << 10 << true << QList<int>{2} << D{0, 0, 0, 0, 0, 0, 0} << 0 << D{0, -50, 0} << ""
            << 1;
        // The direction decides here, not the category: the 10 going out is category expense even
        // under Salary.
        QTest::newRow("filtered: income category on a transfer to a hidden account")
            << 2 << 10.0 << 1 << 2 << 20 << true << QList<int>{2} << D{0, 0, -10, 0, 0, 10, -10} << 1 << D{-10, 10, 0}
            << "20:0/0/1" << 2;
        QTest::newRow("filtered: expense without a category on a shown account")
            << 1 << 50.0 << 1 << 0 << 0 << true << none << D{0, 50, -50, 0, 0, 0, -50} << 1 << D{-50, 0, 0} << ""
            << 1;
        QTest::newRow("filtered: income without a category on a hidden account moves only the account")
            << 0 << 50.0 << 2 << 0 << 0 << true << QList<int>{2} << D{0, 0, 0, 0, 0, 0, 0} << 0 << D{0, 50, 0} << ""
            << 0;
        // The day's sums and count stay 0, yet Car and Fuel each count the transfer.
        QTest::newRow("filtered: transfer between hidden accounts")
            << 2 << 10.0 << 2 << 3 << 31 << true << QList<int>{2, 3} << D{0, 0, 0, 0, 0, 0, 0} << 0 << D{0, -10, 40}
            << "30:0/0/1 31:0/0/1" << 2;
    }
    void daySums()
    {
        QFETCH(int, type);
        QFETCH(double, amount);
        QFETCH(int, account);
        QFETCH(int, target);
        QFETCH(int, category);
        QFETCH(bool, filtered);
        QFETCH(QList<int>, hidden);
        QFETCH(QList<double>, sums);
        QFETCH(int, count);
        QFETCH(QList<double>, balances);
        QFETCH(QString, totals);
        QFETCH(int, typeAfter);

        Book book;
        for (CAccount& a : book.accounts)
            book.filter.emplace_back(&a, !hidden.contains(a.m_nId));
        CDay day = Day15();
        CTransaction t = Make(type, amount, book.Account(account), book.Account(target), book.Category(category));
        // The book has no account 99, so Make set no target; the bare id makes a transfer whose
        // target cannot be found. It must be set before push_back copies the transaction.
        if (target == 99)
            t.m_nTargetAccountId = 99;
        day.m_transactions.push_back(t);
        // Left-overs of an earlier sum are zeroed; the opening balance stays.
        day.m_dExpense = 999;
        day.m_dCategoryNet = 999;
        day.m_nTransactionCount = 9;
        day.m_dOpeningBalance = 5;

        if (filtered)
            day.Recalculate(book.accounts, book.categories, book.filter, m_pProject.get());
        else
            day.RecalculateAll(book.accounts, book.categories, m_pProject.get());

        QCOMPARE(day.m_dIncome, sums[0]);
        QCOMPARE(day.m_dExpense, sums[1]);
        QCOMPARE(day.m_dChange, sums[2]);
        QCOMPARE(day.m_dCategoryNet, sums[3]);
        QCOMPARE(day.m_dCategoryIncome, sums[4]);
        QCOMPARE(day.m_dCategoryExpense, sums[5]);
        QCOMPARE(day.m_dClosingBalance, sums[6]);
        QCOMPARE(day.m_nTransactionCount, count);
        QCOMPARE(day.m_dOpeningBalance, 5.0);
        QCOMPARE(book.A->m_dCurrentBalance, balances[0]);
        QCOMPARE(book.B->m_dCurrentBalance, balances[1]);
        QCOMPARE(book.C->m_dCurrentBalance, balances[2]);
        QCOMPARE(book.Totals(), totals);
        QCOMPARE(day.m_transactions.front().m_nType, typeAfter);
    }

    void theClosingBalanceSumsAllAccountsInTheBaseCurrency()
    {
        Book book;
        book.A->m_dCurrentBalance = 100;
        book.C->m_dCurrentBalance = 400;
        book.B->m_dCurrentBalance = 7;
        for (CAccount& a : book.accounts)
            book.filter.emplace_back(&a, a.m_nId != 2);
        CDay day = Day15();
        day.RecalculateAll(book.accounts, book.categories, m_pProject.get());
        // A's 100 euros, B's 7 and C's 400 roubles at 4 to the euro make 100 + 7 + 100 = 207;
        // without the hidden B it is 200.
        QCOMPARE(day.m_dClosingBalance, 207.0);
        day.Recalculate(book.accounts, book.categories, book.filter, m_pProject.get());
        QCOMPARE(day.m_dClosingBalance, 200.0);
        day.m_dOpeningBalance = 150;
        day.m_transactions.push_back(Make(1, 20, book.A, nullptr, book.Category(10)));
        // RecalculateBalance starts from the opening balance and not from the accounts: 150 - 20 =
        // 130, where the shown accounts would give 80 + 100 = 180.
        day.RecalculateBalance(book.accounts, book.categories, book.filter, m_pProject.get());
        QCOMPARE(day.m_dClosingBalance, 130.0);
    }

    void accountChangesAreInTheAccountsCurrency_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("account");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("category");
        QTest::addColumn<QList<double>>("changes"); // A, B, C

        using D = QList<double>;
        QTest::newRow("transfer from euros to roubles") << 2 << 1 << 3 << 0 << D{-10, 0, 40};
        QTest::newRow("income without a category counts by its type") << 0 << 1 << 0 << 0 << D{10, 0, 0};
        QTest::newRow("expense without a category counts by its type") << 1 << 2 << 0 << 0 << D{0, -10, 0};
        // The category overrides the type here as well, so C loses 10 roubles. In the last row 10
        // roubles arrive as 2.5 euros, and the category makes no difference to the transfer.
        QTest::newRow("income type with an expense category") << 0 << 3 << 0 << 10 << D{0, 0, -10};
        QTest::newRow("transfer with a category") << 2 << 3 << 2 << 20 << D{0, 2.5, -10};
    }
    void accountChangesAreInTheAccountsCurrency()
    {
        QFETCH(int, type);
        QFETCH(int, account);
        QFETCH(int, target);
        QFETCH(int, category);
        QFETCH(QList<double>, changes);
        Book book;
        CDay day = Day15();
        day.m_transactions.push_back(
            Make(type, 10, book.Account(account), book.Account(target), book.Category(category)));
        QCOMPARE(day.GetAccountChange(1, m_pProject.get()), changes[0]);
        QCOMPARE(day.GetAccountChange(2, m_pProject.get()), changes[1]);
        QCOMPARE(day.GetAccountChange(3, m_pProject.get()), changes[2]);
    }

    void sortingOrdersByTimeThenId()
    {
        CDay day = Day15();
        // 9 and 3 share the hour 9, so the lower id goes first; 7 at hour 14 comes last although
        // its id is below 9.
        const int ids[] = {7, 9, 3};
        const int hours[] = {14, 9, 9};
        for (int i = 0; i < 3; ++i) {
            CTransaction t(ids[i], QString::number(ids[i]));
            t.SetTime(hours[i], 0, 0);
            // The rate and the extra id stay with the position in the list and do not move with
            // the transaction: id 3 goes in last with 3 and 102 and comes out first with 1 and
            // 100. Sorting whole objects would give the rates 3, 2, 1.
            t.m_fRate = float(i + 1);
            t.m_nExtraId = 100 + i;
            day.m_transactions.push_back(t);
        }
        day.SortTransactions();
        QList<int> order;
        QList<float> rates;
        QList<int> extraIds;
        for (const CTransaction& t : day.m_transactions) {
            order << t.m_nId;
            rates << t.m_fRate;
            extraIds << t.m_nExtraId;
        }
        QCOMPARE(order, (QList<int>{3, 9, 7}));
        QCOMPARE(rates, (QList<float>{1, 2, 3}));
        QCOMPARE(extraIds, (QList<int>{100, 101, 102}));
        QCOMPARE(day.FindTransaction(9)->m_strName, QString("9"));
        QVERIFY(!day.FindTransaction(8));
    }

    void buildingDaysGivesEveryDayOfTheMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        // Runs from 1 for Sunday to 7 for Saturday.
        QTest::addColumn<int>("firstWeekday");

        QTest::newRow("February 2008") << 2008 << 2 << 29 << 6;
        QTest::newRow("February 2009") << 2009 << 2 << 28 << 1;
        // 2000 is a leap year because 400 divides it; 2100 is divisible by 100 only and has 28
        // days in February.
        QTest::newRow("February 2000") << 2000 << 2 << 29 << 3;
        QTest::newRow("February 2100") << 2100 << 2 << 28 << 2;
        QTest::newRow("April 2010") << 2010 << 4 << 30 << 5;
        QTest::newRow("August 2010 starts on a Sunday") << 2010 << 8 << 31 << 1;
        QTest::newRow("December 2009") << 2009 << 12 << 31 << 3;
        // Where the clocks change, a day can have 23 hours, so adding 24 hours to a local midnight
        // would miss the next one. Each day has to begin at midnight.
        QTest::newRow("March 2010, daylight saving begins") << 2010 << 3 << 31 << 2;
    }
    void buildingDaysGivesEveryDayOfTheMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QFETCH(int, firstWeekday);
        CMonth m;
        // 99 and -1 match no row, so the day count and weekday checked below can only come from
        // BuildDays working them out from year and month.
        m.Set("name", 99, month, year, -1);
        m.BuildDays();
        QCOMPARE(m.m_nDayCount, days);
        QCOMPARE(int(m.m_days.size()), days);
        QCOMPARE(m.GetFirstWeekday(), firstWeekday);
        // m_nWeekday counts from 0 for Sunday, one below GetFirstWeekday, and starts over after 6.
        int expected = firstWeekday - 1;
        int number = 1;
        for (const CDay& d : m.m_days) {
            QCOMPARE(d.m_date, CSimpleDate(year, month, number));
            QCOMPARE(d.m_nWeekday, expected);
            QCOMPARE(d.GetDateTime(), CTime(year, month, number, 0, 0, 0));
            expected = (expected + 1) % 7;
            ++number;
        }
        QCOMPARE(m.FindDay(days)->m_date.GetDay(), days);
        QVERIFY(!m.FindDay(days + 1));
    }

    void clearingAMonthEmptiesDaysAndBalances()
    {
        CMonth m;
        m.Set("March", 0, 3, 2012, 0);
        m.BuildDays();
        m.m_days.front().m_transactions.emplace_back();
        m.m_days.front().m_strNote = "note";
        m.m_balances.emplace_back(true, 1, 5.0);
        // The copy must own its days and balances, so that clearing m leaves them in place.
        CMonth copy = m;
        QCOMPARE(int(copy.m_days.size()), 31);
        QCOMPARE(copy.m_days.front().m_strNote, QString("note"));
        m.Clear();
        QVERIFY(m.m_days.empty() && m.m_balances.empty());
        QCOMPARE(int(copy.m_balances.size()), 1);
    }

    void loadingAMonthComputesItsFirstWeekday()
    {
        const QString key = "k";
        // March 2012 begins on a Thursday; the stored weekday says Sunday.
        CArchiveReader ar(
            ArchiveBytes().Int32(3).Int32(0).Int32(31).Int32(2012).Scrambled("March", key).Int32(0x5A5A5A5A));
        CMonth m;
        m.m_days.emplace_back();
        m.Load(ar, 3, 1, key);
        // This marker follows the month's data, so reading it back shows that Load took exactly
        // its own bytes.
        QCOMPARE(ar.ReadInt32(), 0x5A5A5A5A);
        QCOMPARE(m.m_nMonth, 3);
        QCOMPARE(m.m_nYear, 2012);
        QCOMPARE(m.m_nDayCount, 31);
        QCOMPARE(m.m_strName, QString("March"));
        QCOMPARE(m.GetFirstWeekday(), 5);
        QCOMPARE(int(m.m_days.size()), 1);

        CArchiveReader other(ArchiveBytes().Int32(3));
        // For version 2.1 Load reads nothing, and the reader stays at 0.
        m.Load(other, 2, 1, key);
        QCOMPARE(other.GetPosition(), 0);

        // A year no calendar knows is kept as read, without a weekday.
        CArchiveReader odd(ArchiveBytes().Int32(3).Int32(0).Int32(31).Int32(-2147483647 - 1).Text("x"));
        // The name is plain in version 3.3 but scrambled in 3.1 above, so the bytes must fit the
        // version passed.
        m.Load(odd, 3, 3, key);
        QCOMPARE(m.GetFirstWeekday(), -1);

        // The literal is split because a and b are hexadecimal digits and would otherwise become
        // part of the escape before them. The length 5 promises more than the two characters that
        // follow.
        CArchiveReader cut(ArchiveBytes().Int32(4).Int32(0).Int32(30).Int32(2013).Bytes("\x05"
                                                                                        "ab"));
        QVERIFY_THROWS_EXCEPTION(CArchiveException, m.Load(cut, 3, 2, key));
        // The cut archive gave 4 for the month, so Load may store its fields only after all of
        // them have been read.
        QCOMPARE(m.m_nMonth, 3);
    }

    void loadingADay_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<bool>("note");

        // The rows 1.1 and 3.4 lie just outside the versions that are read and leave both day and
        // reader untouched. The note is read from 2.4 on.
        QTest::newRow("1.2") << 1 << 2 << true << false;
        QTest::newRow("1.6") << 1 << 6 << true << false;
        QTest::newRow("2.1") << 2 << 1 << true << false;
        QTest::newRow("2.3") << 2 << 3 << true << false;
        QTest::newRow("2.4") << 2 << 4 << true << true;
        QTest::newRow("3.3") << 3 << 3 << true << true;
        QTest::newRow("1.1") << 1 << 1 << false << false;
        QTest::newRow("3.4") << 3 << 4 << false << false;
    }
    void loadingADay()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, reads);
        QFETCH(bool, note);
        CArchiveReader ar(ArchiveBytes().Int32(17).Int32(4).Text("Dentist"));
        CDay day = Day15();
        day.m_strNote = "old";
        day.Load(ar, major, minor, "key");
        // The archive holds only the day of the month, so the year and month remain those the day
        // already had.
        QCOMPARE(day.m_date, reads ? CSimpleDate(2012, 3, 17) : CSimpleDate(2012, 3, 15));
        QCOMPARE(day.m_nWeekday, reads ? 4 : -1);
        QCOMPARE(day.m_strNote, note ? QString("Dentist") : QString("old"));
        // Two integers take 8 bytes. The note adds a header of 4 and 7 characters of 2 bytes each,
        // 14, which makes 26; in versions that skip the note its bytes stay unread.
        QCOMPARE(ar.GetPosition(), reads ? (note ? 8 + 4 + 14 : 8) : 0);
    }

    void aCutDayChangesNothing()
    {
        CArchiveReader ar(ArchiveBytes().Int32(17).Int32(4).Bytes("\x09"
                                                                  "Den"));
        CDay day = Day15();
        // Both integers are read before the note fails, yet neither may reach the day.
        QVERIFY_THROWS_EXCEPTION(CArchiveException, day.Load(ar, 3, 0, "key"));
        QCOMPARE(day.m_date.GetDay(), 15);
        QCOMPARE(day.m_nWeekday, -1);
    }
};

// No application object is created, so nothing here may rely on an event loop.
QTEST_APPLESS_MAIN(tst_DayMonth)
#include "tst_DayMonth.moc"
