/*
 * Runs the calculator's budget check on small hand-built projects and compares the overruns it
 * lists and the marks it leaves on transactions and days. A test sets budgets on categories, puts
 * transactions into the month list, calls Check and reads the results back. New overruns land in
 * one list; acknowledged ones sit in another, which the tests fill by hand and the check brings up
 * to date. Several tests then change the data and check again, to see what one run carries over to
 * the next.
 */
#include "EngineFixture.h"

#include <QTest>

namespace {

// Mode 1 applies the first value to every month, while mode 2 takes one value per month and reads
// a missing one as 0.
void Budget(CCategory* category, int mode, std::vector<double> budgets)
{
    category->m_nBudgetMode = qint16(mode);
    category->m_budgets = std::move(budgets);
}

// In mode 1 just the January value counts, so the filler of -1 gives a wrong read away: if April
// took its own element, the limit would be -1 and a spending of 60 would be reported.
std::vector<double> Months(double january, double others = -1.0)
{
    std::vector<double> budgets(12, others);
    budgets[0] = january;
    return budgets;
}

// The overruns as "transaction id:category id:limit:amount".
QStringList Texts(const CBudgetErrorList& list)
{
    // The category id is read through the pointer, so a listed category must still exist here; an
    // entry without one prints -1. Whole amounts print without decimals: 110.0 appears as 110,
    // while 100.01 keeps its cents.
    QStringList out;
    for (const CBudgetError& e : list)
        out << QString("%1:%2:%3:%4")
                   .arg(e.m_nTransactionId)
                   .arg(e.m_pCategory ? e.m_pCategory->m_nId : -1)
                   .arg(e.m_dCategoryLimit)
                   .arg(e.m_dCategoryAmount);
    return out;
}

} // namespace

// Every test builds its own Project, so marks and overruns do not pass from one test to another.
// The fixture's rate store is shared, though, and a test that changes a rate has to put the old
// one back.
class tst_BudgetCheck : public QObject
{
    Q_OBJECT

    struct Project : CEngineFixture
    {
        // The nullptr initializer of m_pSnacks runs before this body, so it does not undo the
        // assignment.
        Project() : CEngineFixture(false) { m_pSnacks = AddSubcategory(*m_pFood, 12, "Snacks"); }

        // Type 0 is income, 1 an expense and 2 a transfer, which may have a target. The day keeps
        // a copy of the transaction, and the returned reference is to that copy. Calls for one day
        // append, so their order decides which transaction goes over first.
        CTransaction& Put(int year, int month, int day, int id, int type, CAccount* account, double amount,
                          CCategory* category, CAccount* target = nullptr)
        {
            CTransaction t(id, QString("t%1").arg(id));
            t.m_nType = type;
            t.SetAccount(account);
            t.SetTargetAccount(target);
            t.m_pCategory = category;
            t.SetAmount(amount);
            CDay* d = Day(year, month, day);
            d->m_transactions.push_back(t);
            return d->m_transactions.back();
        }
        // Searches m_months anew on each call, so it still finds a transaction that has moved to
        // another day.
        CTransaction* T(int id) { return m_manager.FindTransactionById(m_months, id); }
        // The callback has already run when Start returns, so m_nTold can be read right after
        // this.
        int Check()
        {
            ++m_nRuns;
            return m_calc.Start([this] { ++m_nTold; }, &m_months, 1);
        }
        CCategory* m_pSnacks = nullptr;
        int m_nRuns = 0;
        int m_nTold = 0;
    };

private slots:
    // March adds up to 60, 110 and 115 against a limit of 100. Transaction 2 crosses it, and 3 is
    // reported too, because what follows in a month that is over counts as over. April starts from
    // zero, so its 60 stays within the limit.
    void theTransactionThatGoesOverAndTheMonthAfter()
    {
        Project p;
        Budget(p.m_pFood, 1, Months(100.0));
        p.Put(2011, 3, 3, 1, 1, p.m_pEur, 60.0, p.m_pFood);
        p.Put(2011, 3, 9, 2, 1, p.m_pEur, 50.0, p.m_pFood);
        p.Put(2011, 3, 20, 3, 1, p.m_pEur, 5.0, p.m_pFood);
        p.Put(2011, 4, 2, 4, 1, p.m_pEur, 60.0, p.m_pFood);
        QCOMPARE(p.Check(), 0);
        QCOMPARE(p.T(1)->m_nOverBudget, 0);
        QCOMPARE(p.T(2)->m_nOverBudget, 1);
        QCOMPARE(p.T(3)->m_nOverBudget, 1);
        QCOMPARE(p.T(4)->m_nOverBudget, 0);
        QCOMPARE(p.Day(2011, 3, 3)->m_nOverBudget, 0);
        QCOMPARE(p.Day(2011, 3, 9)->m_nOverBudget, 1);
        QCOMPARE(p.Day(2011, 3, 9)->m_nHasOverrun, 1);
        // An entry holds the total reached with its own transaction, not the total of the whole
        // month.
        QCOMPARE(Texts(p.m_calc.m_newOverruns), (QStringList{"2:10:100:110", "3:10:100:115"}));
        const CBudgetError& first = p.m_calc.m_newOverruns.front();
        QCOMPARE(first.m_pTransaction, p.T(2));
        QCOMPARE(first.m_pDay, p.Day(2011, 3, 9));
        QCOMPARE(first.m_nAcknowledged, 0);
        QCOMPARE(p.m_nTold, 1);
        QCOMPARE(p.m_calc.m_busy, 0);

        // The next run starts from the data again.
        p.T(2)->SetAmount(10.0);
        p.T(3)->SetAmount(10.0);
        // 60 + 10 + 10 = 80 is within the limit, so the overruns and the day's marks of the first
        // run have to go.
        p.Check();
        QVERIFY(p.m_calc.m_newOverruns.empty());
        QCOMPARE(p.Day(2011, 3, 9)->m_nOverBudget, 0);
        QCOMPARE(p.Day(2011, 3, 9)->m_nHasOverrun, 0);
    }

    void limits_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QStringList>("overruns");
        // The numbers are the cases of the switch in limits(), so rows and cases have to be
        // changed together. The order of the expected texts counts as well.
        QTest::newRow("exactly the limit is not over") << 0 << QStringList();
        QTest::newRow("a cent more is") << 1 << QStringList{"2:10:100:100.01"};
        QTest::newRow("parent per month plus a budgeted subcategory") << 2 << QStringList{"1:11:50:60"};
        QTest::newRow("the parent's limit is its own plus the subcategory's")
            << 3 << QStringList{"1:11:50:60", "2:10:250:260"};
        QTest::newRow("an unbudgeted subcategory counts for the parent") << 4 << QStringList{"1:10:100:120"};
        QTest::newRow("income and 0.0 never count") << 5 << QStringList();
        QTest::newRow("a budget array without the month reads 0") << 6 << QStringList{"1:10:0:1"};
        QTest::newRow("years share the twelve budgets") << 7 << QStringList{"2:10:5:6"};
        QTest::newRow("over both: one overrun per category") << 8 << QStringList{"1:11:10:20", "1:10:15:20"};
    }
    void limits()
    {
        QFETCH(int, scenario);
        QFETCH(QStringList, overruns);
        Project p;
        switch (scenario) {
        case 0:
        case 1:
            // The comparison is strict: 60 + 40 = 100 passes, 60 + 40.01 is over.
            Budget(p.m_pFood, 1, Months(100.0));
            p.Put(2011, 3, 3, 1, 1, p.m_pEur, 60.0, p.m_pFood);
            p.Put(2011, 3, 9, 2, 1, p.m_pEur, scenario == 0 ? 40.0 : 40.01, p.m_pFood);
            break;
        case 2:
        case 3: {
            // Index 4 is May. Bread's 50 is added to Food's 200, so Food may reach 250: the 60 for
            // Bread breaks Bread's limit alone, and another 200 for Food takes Food to 260.
            std::vector<double> perMonth(12, 0.0);
            perMonth[4] = 200.0;
            Budget(p.m_pFood, 2, perMonth);
            Budget(p.m_pBread, 1, Months(50.0));
            p.Put(2011, 5, 3, 1, 1, p.m_pEur, 60.0, p.m_pBread);
            if (scenario == 3)
                p.Put(2011, 5, 4, 2, 1, p.m_pEur, 200.0, p.m_pFood);
            break;
        }
        case 4:
            Budget(p.m_pFood, 1, Months(100.0));
            p.Put(2011, 3, 3, 1, 1, p.m_pEur, 120.0, p.m_pSnacks);
            break;
        case 5:
            // Income of 50 against a budget of 10 is not reported. With a limit of -1 even 0.0
            // would be over, so the second transaction shows that zero amounts are left out, not
            // merely within the limit.
            Budget(p.m_pSalary, 1, Months(10.0));
            Budget(p.m_pTravel, 1, Months(-1.0));
            p.Put(2011, 3, 3, 1, 0, p.m_pEur, 50.0, p.m_pSalary);
            p.Put(2011, 3, 3, 2, 1, p.m_pEur, 0.0, p.m_pTravel);
            break;
        case 6:
            // May is past the end of the three values, so Food's limit is 0 and 1.0 goes over.
            // Bread's single value does not reach May either and adds nothing.
            Budget(p.m_pFood, 2, {5.0, 5.0, 5.0});
            p.Put(2011, 5, 3, 1, 1, p.m_pEur, 1.0, p.m_pFood);
            Budget(p.m_pBread, 2, {1.0});
            break;
        case 7:
            // Both Januaries use the first value, 5, but are totalled apart: the expected amount
            // is 6, not 5 + 6 = 11.
            Budget(p.m_pFood, 2, Months(5.0, 0.0));
            p.Put(2010, 1, 3, 1, 1, p.m_pEur, 5.0, p.m_pFood);
            p.Put(2011, 1, 3, 2, 1, p.m_pEur, 6.0, p.m_pFood);
            break;
        case 8:
            // The 20 breaks Bread's 10 and also Food's 5 + 10 = 15. The subcategory is listed
            // before its parent.
            Budget(p.m_pFood, 1, Months(5.0));
            Budget(p.m_pBread, 1, Months(10.0));
            p.Put(2011, 3, 3, 1, 1, p.m_pEur, 20.0, p.m_pBread);
            break;
        }
        p.Check();
        QCOMPARE(Texts(p.m_calc.m_newOverruns), overruns);
    }

    void whichAccountsCount_data()
    {
        // Account and target are ids, and a target of 0 means none. A transfer counts as soon as
        // one of its two ends is shown.
        QTest::addColumn<int>("account");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("over");
        // Account 1 is shown, 3 hidden.
        QTest::newRow("expense on a shown account") << 1 << 1 << 0 << true;
        QTest::newRow("expense on a hidden account") << 3 << 1 << 0 << false;
        QTest::newRow("transfer from a shown account") << 1 << 2 << 3 << true;
        QTest::newRow("transfer from hidden to shown") << 3 << 2 << 1 << true;
        QTest::newRow("transfer between hidden accounts") << 3 << 2 << 3 << false;
        QTest::newRow("transfer from hidden without a target") << 3 << 2 << 0 << false;
    }
    void whichAccountsCount()
    {
        QFETCH(int, account);
        QFETCH(int, type);
        QFETCH(int, target);
        QFETCH(bool, over);
        Project p;
        // The budget is on Food and the spending in Bread, so a transaction that counts gives
        // exactly one overrun, the parent's.
        Budget(p.m_pFood, 1, Months(10.0));
        p.Put(2011, 3, 3, 1, type, p.AccountById(account), 20.0, p.m_pBread, p.AccountById(target));
        p.Check();
        QCOMPARE(p.T(1)->m_nOverBudget, over ? 1 : 0);
        QCOMPARE(p.m_calc.m_newOverruns.size(), size_t(over ? 1 : 0));
    }

    void acknowledgedOverruns()
    {
        Project p;
        Budget(p.m_pFood, 1, Months(100.0));
        Budget(p.m_pTravel, 1, Months(100.0));
        CDay* day = p.Day(2011, 3, 9);
        p.Put(2011, 3, 3, 1, 1, p.m_pEur, 90.0, p.m_pFood);
        p.Put(2011, 3, 9, 2, 1, p.m_pEur, 20.0, p.m_pFood);    // stays over
        p.Put(2011, 3, 9, 3, 1, p.m_pEur, 150.0, p.m_pTravel); // its budget is raised
        p.Put(2011, 3, 9, 4, 1, p.m_pEur, 10.0, p.m_pFood);    // over, not acknowledged
        p.Check();
        QCOMPARE(Texts(p.m_calc.m_newOverruns), (QStringList{"2:10:100:110", "3:30:100:150", "4:10:100:120"}));

        // The user acknowledges 2 and 3; 99 and 98 were deleted since.
        CBudgetErrorList& acknowledged = p.m_calc.m_acknowledgedOverruns;
        // The limit 1.0 and amount 2.0 match nothing in the data; the check has to replace them
        // with the current figures.
        acknowledged.emplace_back(p.T(2), day, p.m_pFood, 1.0, 2.0, 1);
        acknowledged.emplace_back(p.T(3), day, p.m_pTravel, 1.0, 2.0, 1);
        CTransaction gone(99, "gone");
        acknowledged.emplace_back(&gone, day, p.m_pFood, 1.0, 2.0, 1);
        // One object stands for both deleted transactions, its id changed between the two entries.
        // It lives until the test ends, so its address stays valid through the checks.
        gone.m_nId = 98;
        acknowledged.emplace_back(&gone, day, p.m_pFood, 1.0, 2.0, 1);
        Budget(p.m_pTravel, 1, Months(500.0));
        p.T(2)->SetAmount(25.0);
        // Food now runs 90, 115, 125. Transaction 2 stays acknowledged with its new amount, 3 is
        // within the raised 500 and drops out, and the two deleted ids go as well. Transaction 4
        // was not acknowledged, so it is listed as new again.
        p.Check();
        QCOMPARE(Texts(acknowledged), QStringList{"2:10:100:115"});
        QCOMPARE(acknowledged.front().m_pTransaction, p.T(2));
        QCOMPARE(Texts(p.m_calc.m_newOverruns), QStringList{"4:10:100:125"});
        QCOMPARE(p.Day(2011, 3, 9)->m_nOverBudget, 1);

        // A transaction that no longer counts keeps its flag of the last run,
        // and its acknowledged overrun stays.
        p.m_filter.front().m_bShown = false;
        p.Check();
        QVERIFY(p.m_calc.m_newOverruns.empty());
        QCOMPARE(p.T(2)->m_nOverBudget, 1);
        QCOMPARE(Texts(acknowledged), QStringList{"2:10:100:115"});
    }

    // Moved to another budgeted category, an acknowledged overrun names the
    // category it is over now: the first may be deleted next.
    void anAcknowledgedOverrunNamesTheCategoryItIsOverNow()
    {
        Project p;
        Budget(p.m_pFood, 1, Months(10.0));
        Budget(p.m_pTravel, 1, Months(20.0));
        p.Put(2011, 3, 9, 1, 1, p.m_pEur, 500.0, p.m_pFood);
        p.Check();
        CBudgetErrorList& acknowledged = p.m_calc.m_acknowledgedOverruns;
        // The entry is copied and also remains in the new list; the next check rebuilds that list
        // and leaves out what is acknowledged.
        acknowledged.push_back(p.m_calc.m_newOverruns.front());
        acknowledged.front().m_nAcknowledged = 1;
        // 500 is over both limits, so the transaction is still an overrun after the move, now
        // against 20 instead of 10.
        p.T(1)->m_pCategory = p.m_pTravel;
        p.Check();
        QCOMPARE(Texts(acknowledged), QStringList{"1:30:20:500"});
        QVERIFY(p.m_calc.m_newOverruns.empty());
    }

    void withoutAProjectNothingIsTold()
    {
        Project p;
        Budget(p.m_pFood, 1, Months(1.0));
        p.Put(2011, 3, 3, 1, 1, p.m_pEur, 5.0, p.m_pFood);
        p.Check();
        QCOMPARE(p.m_calc.m_newOverruns.size(), size_t(1));
        QCOMPARE(p.m_nTold, 1);
        // The null fourth argument is what takes the project away. The next run must still end
        // with m_busy at 0, but it lists nothing and does not call back, so m_nTold keeps its 1.
        p.m_calc.Attach(&p.m_months, &p.m_accounts, &p.m_categories, nullptr, &p.m_filter);
        p.Check();
        QVERIFY(p.m_calc.m_newOverruns.empty());
        QCOMPARE(p.m_calc.m_busy, 0);
        QCOMPARE(p.m_nTold, 1);
        // The day flag of the previous run's overrun is cleared all the same.
        QCOMPARE(p.Day(2011, 3, 3)->m_nOverBudget, 0);
    }

    // After the month list has been replaced (a new period), the overruns'
    // days belong to a list that no longer exists: the check neither writes
    // into it nor reads it, and finds the acknowledged transaction anew.
    void overrunsOfAReplacedMonthList()
    {
        Project p;
        Budget(p.m_pFood, 1, Months(10.0));
        p.Put(2011, 3, 3, 1, 1, p.m_pEur, 20.0, p.m_pFood);
        p.Put(2011, 3, 4, 2, 1, p.m_pEur, 20.0, p.m_pFood);
        p.Check();
        // Transaction 1 becomes acknowledged and 2 stays new, so both lists hold pointers into the
        // month list that is emptied below.
        p.m_calc.m_acknowledgedOverruns.push_back(p.m_calc.m_newOverruns.front());
        p.m_calc.m_newOverruns.pop_front();

        auto replaced = std::make_unique<CMonthList>(p.m_months);
        p.m_months.clear();
        // Check() would pass m_months, so Start is called directly with the new list. The empty
        // callback must be accepted.
        p.m_calc.Start({}, replaced.get(), 1);
        QCOMPARE(Texts(p.m_calc.m_acknowledgedOverruns), QStringList{"1:10:10:20"});
        // The new list is walked by position: it begins with January 2010, so 14 months on is
        // March 2011, and two days on is the 3rd. The packed date confirms this before the
        // pointers are compared.
        CDay* day = &*std::next(std::next(replaced->begin(), 14)->m_days.begin(), 2);
        QCOMPARE(day->GetDate().GetPacked(), 20110303);
        QCOMPARE(p.m_calc.m_acknowledgedOverruns.front().m_pDay, day);
        QCOMPARE(p.m_calc.m_acknowledgedOverruns.front().m_pTransaction, &day->m_transactions.front());
        QCOMPARE(Texts(p.m_calc.m_newOverruns), QStringList{"2:10:10:40"});
        // The new list is declared after p and is destroyed before it, so the calculator must not
        // be left holding its address.
        p.m_calc.m_pMonths = nullptr;
    }

    // A new month list may hold its days where the old one had other days:
    // the data manager's change record, not the address, tells that the
    // acknowledged overrun's day is gone, and the check finds the day that
    // holds its transaction now.
    void aReplacedListWithDaysWhereTheOldOnesLay()
    {
        Project p;
        // Links the calculator to the manager's record, through which the NoteMonthsReplaced call
        // below tells it that remembered days no longer hold.
        p.m_calc.SetChangeRecord(&p.m_manager.Changes());
        Budget(p.m_pFood, 1, Months(10.0));
        p.Put(2011, 3, 3, 1, 1, p.m_pEur, 20.0, p.m_pFood);
        p.Check();
        QCOMPARE(Texts(p.m_calc.m_newOverruns), QStringList{"1:10:10:20"});
        p.m_calc.m_acknowledgedOverruns.push_back(p.m_calc.m_newOverruns.front());
        p.m_calc.m_newOverruns.pop_front();

        // The replacement: the same addresses, the line on another day.
        CDay* pOld = p.Day(2011, 3, 3);
        CDay* pNow = p.Day(2011, 3, 5);
        // splice moves the list node itself: the transaction keeps its address and changes only
        // its day. The old day still exists but is empty, so it must end without an overrun mark.
        pNow->m_transactions.splice(pNow->m_transactions.end(), pOld->m_transactions);
        p.m_manager.NoteMonthsReplaced();
        p.Check();
        QCOMPARE(Texts(p.m_calc.m_acknowledgedOverruns), QStringList{"1:10:10:20"});
        QCOMPARE(p.m_calc.m_acknowledgedOverruns.front().m_pDay, pNow);
        QCOMPARE(p.m_calc.m_acknowledgedOverruns.front().m_pTransaction, &pNow->m_transactions.front());
        QCOMPARE(pOld->m_nHasOverrun, 0);
    }

    // With the owner's stored-change counter a check whose inputs have not
    // changed leaves the marks as they stand (a month or day only shown); any
    // change of what it reads makes it walk again, so it answers as a check
    // without the counter does.
    void anUnchangedProjectIsNotWalkedAgain_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("a stored change") << 0;
        QTest::newRow("an engine calculation") << 1;
        QTest::newRow("an account hidden") << 2;
        QTest::newRow("a rate") << 3;
        QTest::newRow("an overrun acknowledged") << 4;
    }
    void anUnchangedProjectIsNotWalkedAgain()
    {
        QFETCH(int, change);
        // Both projects get the same data and changes, but just one has the counter; the other
        // supplies the expected answers.
        Project counted;
        Project plain;
        qint64 stored = 0;
        counted.m_calc.SetStoredChangeCounter([&stored] { return stored; });
        for (Project* p : {&counted, &plain}) {
            // The 60 alone is within 100; the dollar amount, once converted, takes the month over.
            // The result therefore depends on the amount, the rate and the dollar account, which
            // the changes below alter one at a time.
            Budget(p->m_pFood, 1, Months(100.0));
            p->Put(2011, 3, 3, 1, 1, p->m_pEur, 60.0, p->m_pFood);
            p->Put(2011, 3, 9, 2, 1, p->m_pUsd, 80.0, p->m_pFood);
            p->Check();
        }
        QCOMPARE(Texts(counted.m_calc.m_newOverruns), Texts(plain.m_calc.m_newOverruns));
        QCOMPARE(counted.m_calc.m_newOverruns.size(), size_t(1));

        // Nothing changed: the walk is skipped (a planted mark stays), the
        // redraw is still asked for.
        counted.Day(2011, 3, 20)->m_nOverBudget = 7;
        // 20 March has no transactions, so a walk would have reset its mark to 0.
        counted.Check();
        QCOMPARE(counted.Day(2011, 3, 20)->m_nOverBudget, 7);
        QCOMPARE(counted.m_nTold, 2);
        QCOMPARE(counted.m_calc.m_newOverruns.size(), size_t(1));
        counted.Day(2011, 3, 20)->m_nOverBudget = 0;

        const float eurRate = CEngineFixture::Rates().GetRate(2011, 3, 9, CEngineFixture::EurCode);
        for (Project* p : {&counted, &plain}) {
            switch (change) {
            case 0:
                p->T(2)->SetAmount(1.0);
                if (p == &counted)
                    ++stored;
                break;
            case 1:
                p->T(2)->SetAmount(1.0);
                // The counter is not raised here, so the recalculation itself has to make the next
                // check walk.
                p->m_calc.RecalculateMonth(2011, 3);
                break;
            case 2:
                for (CAccountFilterEntry& entry : p->m_filter)
                    if (entry.m_pAccount == p->m_pUsd)
                        entry.m_bShown = false;
                break;
            case 3:
                // Once for both: the rate store is shared.
                if (p == &counted)
                    CEngineFixture::Rates().SetRate(eurRate / 100.0f, 9, 3, 2011, CEngineFixture::EurCode);
                break;
            case 4:
                // No amount, rate or account changes here; the entry merely switches lists, and
                // that alone must bring a new walk.
                p->m_calc.m_acknowledgedOverruns.push_back(p->m_calc.m_newOverruns.front());
                p->m_calc.m_newOverruns.pop_front();
                break;
            }
        }
        counted.Check();
        plain.Check();
        // The rate goes back before the comparisons, because a failing QCOMPARE leaves the
        // function at once and later tests would then see the changed rate. SetRate takes the day
        // first, GetRate the year.
        CEngineFixture::Rates().SetRate(eurRate, 9, 3, 2011, CEngineFixture::EurCode);
        QCOMPARE(Texts(counted.m_calc.m_newOverruns), Texts(plain.m_calc.m_newOverruns));
        QCOMPARE(Texts(counted.m_calc.m_acknowledgedOverruns), Texts(plain.m_calc.m_acknowledgedOverruns));
        QCOMPARE(counted.T(2)->m_nOverBudget, plain.T(2)->m_nOverBudget);
        QCOMPARE(counted.Day(2011, 3, 9)->m_nOverBudget, plain.Day(2011, 3, 9)->m_nOverBudget);
        QCOMPARE(counted.Day(2011, 3, 9)->m_nHasOverrun, plain.Day(2011, 3, 9)->m_nHasOverrun);
        // Each change made a difference the skipped walk would have missed.
        if (change != 4)
            QVERIFY2(counted.m_calc.m_newOverruns.empty(), qPrintable(Texts(counted.m_calc.m_newOverruns).join(' ')));
    }

    // A project without a budgeted category has no overrun: every day's marks
    // are cleared without a look at its transactions.
    void withoutABudgetEveryDayIsCleared()
    {
        Project p;
        p.Put(2011, 3, 3, 1, 1, p.m_pEur, 60.0, p.m_pFood);
        // No earlier run could have set these marks, so they are planted by hand.
        p.Day(2011, 3, 3)->m_nOverBudget = 1;
        p.Day(2011, 3, 3)->m_nHasOverrun = 1;
        p.Check();
        QCOMPARE(p.Day(2011, 3, 3)->m_nOverBudget, 0);
        QCOMPARE(p.Day(2011, 3, 3)->m_nHasOverrun, 0);
        QVERIFY(p.m_calc.m_newOverruns.empty());
        QCOMPARE(p.m_nTold, 1);
    }
};

// Runs the tests with a core application object and no GUI. The moc output is included because the
// Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(tst_BudgetCheck)
#include "tst_BudgetCheck.moc"
