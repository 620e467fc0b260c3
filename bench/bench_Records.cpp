// Benchmarks of the project records on a large project: creating the
// accounts' day-balance stores, booking every transaction into them, reading
// an account's balance at a date, the day sums, and rate lookups.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working); without it the full project of 10 years, 20
// accounts in 3 currencies and 100,000 transactions is built.
#include "bench/CLargeProject.h"
#include "model/CDayBalances.h"

#include <QTest>

#include <cmath>
#include <memory>
#include <utility>

class bench_Records : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLargeProject> m_pBook;

    // What the balance engine does to fill the stores: every day, every
    // account, the account's net change of the day from that day on.
    void BookAll()
    {
        CLargeProject& b = *m_pBook;
        for (CAccount& a : b.m_accounts)
            a.CreateDayBalances(b.m_pProject->m_start, b.m_pProject->m_finish);
        for (const CMonth& m : b.m_months) {
            for (const CDay& d : m.m_days) {
                for (CAccount& a : b.m_accounts)
                    a.GetDayBalances()->AddFrom(d.GetDate(), d.GetAccountChange(a.m_nId, b.m_pProject.get()));
            }
        }
    }

private slots:
    void initTestCase()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        QVERIFY(m_pBook->m_rates.IsOpen());
        qInfo("project: %d years, %d accounts, %d transactions (%d transfers), %d days", m_pBook->m_size.years,
              int(m_pBook->m_accounts.size()), m_pBook->m_nTransactions, m_pBook->m_nTransfers,
              m_pBook->m_size.years * 365);
    }

    void createDayStores()
    {
        CLargeProject& b = *m_pBook;
        QBENCHMARK
        {
            for (CAccount& a : b.m_accounts)
                a.CreateDayBalances(b.m_pProject->m_start, b.m_pProject->m_finish);
        }
        QCOMPARE(b.m_accounts.front().GetDayBalances()->GetSlotCount(), (b.m_size.years - 1) * 384 + 11 * 32 + 31);
    }

    void bookAllTransactions()
    {
        QBENCHMARK
        {
            BookAll();
        }
    }

    // One account's balance on every day of the period: a slot read each.
    void balanceOfAnAccountAtADate()
    {
        BookAll();
        CLargeProject& b = *m_pBook;
        double total = 0.0;
        QBENCHMARK
        {
            total = 0.0;
            for (const CMonth& m : b.m_months) {
                for (const CDay& d : m.m_days) {
                    for (const CAccount& a : b.m_accounts)
                        total += a.m_dOpeningBalance + a.GetDayBalances()->GetValue(d.GetDate());
                }
            }
        }
        QVERIFY(std::isfinite(total));

        // The store's last value is the sum of every day's change.
        for (const CAccount& a : b.m_accounts) {
            double sum = 0.0;
            for (const CMonth& m : b.m_months) {
                for (const CDay& d : m.m_days)
                    sum += d.GetAccountChange(a.m_nId, b.m_pProject.get());
            }
            const CDayBalances* store = a.GetDayBalances();
            QVERIFY(std::abs(store->GetValueAtSlot(store->GetSlotCount() - 1) - sum) < 1e-6 * (1 + std::abs(sum)));
        }
    }

    // The same read after every booking, the worst order for the store.
    void balanceReadAfterEachBooking()
    {
        CLargeProject& b = *m_pBook;
        CAccount& account = b.m_accounts.front();
        QBENCHMARK
        {
            account.CreateDayBalances(b.m_pProject->m_start, b.m_pProject->m_finish);
            CDayBalances* store = account.GetDayBalances();
            for (const CMonth& m : b.m_months) {
                for (const CDay& d : m.m_days) {
                    store->AddFrom(d.GetDate(), 1.0);
                    store->GetValue(d.GetDate());
                }
            }
        }
    }

    // The day sums of every day over all accounts, as the full pass runs them.
    void daySumsOverThePeriod()
    {
        CLargeProject& b = *m_pBook;
        QBENCHMARK
        {
            for (CAccount& a : b.m_accounts)
                a.m_dCurrentBalance = a.m_dOpeningBalance;
            for (CMonth& m : b.m_months) {
                for (CDay& d : m.m_days)
                    d.RecalculateAll(b.m_accounts, b.m_categories, b.m_pProject.get());
            }
        }
    }

    void filteredDaySumsOverThePeriod()
    {
        CLargeProject& b = *m_pBook;
        QBENCHMARK
        {
            for (CAccount& a : b.m_accounts)
                a.m_dCurrentBalance = a.m_dOpeningBalance;
            for (CMonth& m : b.m_months) {
                for (CDay& d : m.m_days)
                    d.Recalculate(b.m_accounts, b.m_categories, b.m_filter, b.m_pProject.get());
            }
        }
    }

    // Conversions between the three currencies on every day of the period.
    void rateLookups()
    {
        CLargeProject& b = *m_pBook;
        const CProject& project = *b.m_pProject;
        double total = 0.0;
        int lookups = 0;
        QBENCHMARK
        {
            total = 0.0;
            lookups = 0;
            for (const CMonth& m : b.m_months) {
                for (int day = 1; day <= m.m_nDayCount; ++day) {
                    for (int from : CLargeProject::CurrencyCodes) {
                        for (int to : CLargeProject::CurrencyCodes) {
                            total += project.Convert(100.0, from, to, m.m_nYear, m.m_nMonth, day);
                            ++lookups;
                        }
                    }
                }
            }
        }
        QVERIFY(std::isfinite(total));
        static bool told = false;
        if (!std::exchange(told, true))
            qInfo("%d conversions per iteration", lookups);
    }

    void rateStoreReads()
    {
        CLargeProject& b = *m_pBook;
        float total = 0.0f;
        QBENCHMARK
        {
            total = 0.0f;
            for (const CMonth& m : b.m_months) {
                for (int day = 1; day <= 32; ++day) {
                    for (int currency = 1; currency <= 170; currency += 13)
                        total += b.m_rates.GetRate(m.m_nYear, m.m_nMonth, day, currency);
                }
            }
        }
        QVERIFY(total > 0.0f);
    }
};

QTEST_APPLESS_MAIN(bench_Records)
#include "bench_Records.moc"
