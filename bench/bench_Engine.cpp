// Benchmarks of the balance engine and the transaction edits on a large
// project: the full pass (day stores, the pass over every day, closing
// totals), one month, the budget check, and a repeated series of 120
// transactions inserted into a real project database in one batch.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working); without it the full project of 10 years, 20
// accounts in 3 currencies and 100,000 transactions is built.
#include "bench/CLargeProject.h"
#include "core/CNumberText.h"
#include "model/CDayBalances.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"

#include <QElapsedTimer>
#include <QTest>

#include <cmath>
#include <memory>
#include <utility>

class bench_Engine : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLargeProject> m_pBook;
    CProjectCalculator m_calc;
    int m_nMiddleYear = 0;

    CMonth& MiddleMonth()
    {
        for (CMonth& m : m_pBook->m_months)
            if (m.m_nYear == m_nMiddleYear && m.m_nMonth == 6)
                return m;
        qFatal("no middle month");
    }

    // What the document runs after the period changes: fresh day stores,
    // every day's change booked into them, the pass over every day, and the
    // closing totals of the shown month.
    void FullPass()
    {
        CLargeProject& b = *m_pBook;
        const CMonth& shown = MiddleMonth();
        m_calc.CreateAccountDayBalances(*b.m_pProject, b.m_accounts);
        m_calc.FillDayBalances();
        m_calc.Recalculate(false);
        m_calc.FillDayClosingBalances(CTime(shown.m_nYear, shown.m_nMonth, 1, 0, 0, 0),
                                      CTime(shown.m_nYear, shown.m_nMonth, shown.m_nDayCount, 0, 0, 0), b.m_months,
                                      b.m_filter);
    }

private slots:
    void initTestCase()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        CLargeProject& b = *m_pBook;
        QVERIFY(b.m_rates.IsOpen());
        m_nMiddleYear = CLargeProject::FirstYear + (b.m_size.years - 1) / 2;

        // Budgets on every expense category: the same every month for the
        // parents, per month for the first subcategory of each.
        for (CCategory& c : b.m_categories) {
            if (!c.IsExpense())
                continue;
            c.m_nBudgetMode = CCategory::SameEveryMonth;
            c.m_budgets.assign(12, 1500.0);
            CCategory& sub = c.m_subcategories.front();
            sub.m_nBudgetMode = CCategory::PerMonth;
            sub.m_budgets.assign(12, 400.0);
        }
        m_calc.Attach(&b.m_months, &b.m_accounts, &b.m_categories, b.m_pProject.get(), &b.m_filter);
        qInfo("project: %d years, %d accounts, %d transactions (%d transfers)", b.m_size.years,
              int(b.m_accounts.size()), b.m_nTransactions, b.m_nTransfers);
    }

    void fullPass()
    {
        QBENCHMARK
        {
            FullPass();
        }
        // The closing totals from the stores agree with those of the pass
        // over the days of the shown accounts, which the stores were not
        // built from.
        const CDay& last = MiddleMonth().m_days.back();
        const double fromStores = last.m_dClosingBalance;
        m_calc.Recalculate(true);
        const double fromPass = last.m_dClosingBalance;
        QVERIFY(std::abs(fromStores - fromPass) < 1e-6 * (1.0 + std::abs(fromPass)));
    }

    void fillDayBalances()
    {
        CLargeProject& b = *m_pBook;
        QBENCHMARK
        {
            m_calc.CreateAccountDayBalances(*b.m_pProject, b.m_accounts);
            m_calc.FillDayBalances();
        }
    }

    void passOverEveryDay()
    {
        QBENCHMARK
        {
            m_calc.Recalculate(false);
        }
    }

    void passOverEveryDayShownOnly()
    {
        QBENCHMARK
        {
            m_calc.Recalculate(true);
        }
    }

    void closingTotalsOfTheWholePeriod()
    {
        CLargeProject& b = *m_pBook;
        m_calc.CreateAccountDayBalances(*b.m_pProject, b.m_accounts);
        m_calc.FillDayBalances();
        QBENCHMARK
        {
            m_calc.FillDayClosingBalances(b.m_pProject->m_start, b.m_pProject->m_finish, b.m_months, b.m_filter);
        }
    }

    void oneMonth()
    {
        m_calc.Recalculate(true);
        QBENCHMARK
        {
            m_calc.RecalculateMonth(m_nMiddleYear, 6);
        }
    }

    void oneMonthToADay()
    {
        m_calc.Recalculate(true);
        QBENCHMARK
        {
            m_calc.RecalculateMonthToDay(m_nMiddleYear, 6, 15);
        }
    }

    void budgetCheck()
    {
        int told = 0;
        QBENCHMARK
        {
            m_calc.Start([&] { ++told; }, &m_pBook->m_months, 1);
        }
        QVERIFY(told > 0);
        QVERIFY(!m_calc.m_newOverruns.empty());
        static bool said = false;
        if (!std::exchange(said, true))
            qInfo("%d overruns", int(m_calc.m_newOverruns.size()));
    }

    // A monthly series of 120 occurrences written in one database batch, as
    // the document does for a repeated transaction, on a database that
    // already holds every transaction of the project. (Qt Test runs a
    // benchmark function more than once: the database is made once.)
    void insertASeriesOf120()
    {
        CLargeProject& b = *m_pBook;
        if (!m_pManager) {
            m_calc.CreateAccountDayBalances(*b.m_pProject, b.m_accounts);
            m_calc.FillDayBalances();
            m_pManager = std::make_unique<CManager>();
            m_pManager->SetCalculator(&m_calc);
            m_pManager->CreateDatabase(b.m_folder.filePath("bench.db"));
            QElapsedTimer timer;
            timer.start();
            FillDatabase();
            qInfo("database filled with %d rows in %lld ms", b.m_nTransactions, qint64(timer.elapsed()));
        }
        CManager& manager = *m_pManager;

        // The 15th of the first 120 months (over again in the short project).
        std::vector<CDay*> days;
        for (CMonth& m : b.m_months)
            if (days.size() < 120)
                days.push_back(m.FindDay(15));
        CTransaction pattern(0, "Rent");
        pattern.m_nType = CTransaction::Transfer;
        pattern.SetAccount(&b.m_accounts.front());
        pattern.SetTargetAccount(&b.m_accounts.back());
        pattern.SetAmount(750.0);
        pattern.SetTime(8, 30, 0);
        const int before = manager.GetMaxTransactionId();
        int inserted = 0;
        QBENCHMARK
        {
            QString undo, redo;
            manager.RunInTransaction([&] {
                for (size_t i = 0; i < 120; ++i)
                    if (manager.AddTransactionToDay(days[i % days.size()], &pattern, &b.m_months, undo, redo, true) > 0)
                        ++inserted;
            });
        }
        QVERIFY(inserted >= 120);
        QCOMPARE(manager.GetMaxTransactionId(), before + inserted);
    }

private:
    void FillDatabase()
    {
        CManager& manager = *m_pManager;
        manager.RunInTransaction([&] {
            for (const CMonth& m : m_pBook->m_months)
                for (const CDay& d : m.m_days)
                    for (const CTransaction& t : d.m_transactions)
                        manager.GetDatabase().Execute(
                            "insert into transactions (id, name, amount, description, type, parentId, accountId, "
                            "targetAccountId, categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) "
                            "values (?, ?, ?, '', ?, -1, ?, ?, ?, -1, -1, ?, ?, '0')",
                            {CNumberText::Int(t.m_nId), t.m_strName.toUtf8(), CNumberText::Amount(t.GetAmount()),
                             CNumberText::Int(t.m_nType), CNumberText::Int(t.m_nAccountId),
                             CNumberText::Int(t.m_nTargetAccountId), CNumberText::Int(t.GetCategoryId()),
                             CNumberText::Int(d.GetDate().GetPacked()), CNumberText::Int(t.GetTime().GetPacked())});
        });
    }

    std::unique_ptr<CManager> m_pManager;
};

QTEST_APPLESS_MAIN(bench_Engine)
#include "bench_Engine.moc"
