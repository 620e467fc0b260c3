#pragma once

#include "model/CAccountFilterEntry.h"
#include "model/CBudgetError.h"
#include "model/CModelChanges.h"
#include "model/CMonth.h"

#include <functional>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

class CProject;

// The balance engine of a project: every account's running balance through
// the period, the day opening and closing totals in the base currency, the
// month-start and month-end balance of every account, the category totals,
// and the budget check that ends every calculation. It owns no model data:
// it works in place on the lists it is attached to, and keeps only the two
// overrun lists and the busy flag.
//
// Everything runs on the caller's thread (the user-interface thread). The
// end of a calculation is told synchronously through the notice that the
// owner passes to Start (the month view redraws from it); an empty notice
// stands for a window that is gone, and then nothing is told.
class CProjectCalculator
{
public:
    // The number of the end-of-calculation notice, for owners that route it
    // by number.
    static constexpr int WM_CALC_FINISHED = 0x68;
    using CFinishedNotice = std::function<void()>;

    CProjectCalculator() = default;
    virtual ~CProjectCalculator();
    CProjectCalculator(const CProjectCalculator&) = delete;
    CProjectCalculator& operator=(const CProjectCalculator&) = delete;

    // Replaces the account list and returns the previous one.
    virtual CAccountList* SetAccounts(CAccountList* pAccounts);
    virtual void Attach(CMonthList* pMonths, CAccountList* pAccounts, CCategoryList* pCategories, CProject* pProject,
                        CAccountFilter* pFilter);
    // The full pass over the period. With onlyShown the day opening totals
    // and sums take the accounts the filter shows.
    virtual void Recalculate(bool onlyShown);
    // The first entry of the month's balance list with that kind (true: the
    // start of the month, false: its end) and account; appended with 0.0 when
    // there is none.
    virtual CSaldo* FindOrAddSaldo(CMonth& month, bool kind, int accountId);
    // One month from its start balances, up to and including the given day;
    // the end balances are left alone.
    virtual void RecalculateMonthToDay(int year, int month, int day);
    // One month from its start balances, with its end balances.
    virtual void RecalculateMonth(int year, int month);
    // Re-expresses the amounts of one account's transactions from one
    // currency in another.
    virtual void ConvertAccountTransactions(int accountId, int fromCode, int toCode);
    // False only when the filter holds the account with its flag clear.
    virtual bool IsAccountShown(int accountId) const;
    // Category totals and account changes of a date range (both ends
    // included); the accounts start from 0, not from their opening balances.
    virtual void RecalculateRange(int fromYear, int fromMonth, int fromDay, int toYear, int toMonth, int toDay);
    // Adds every day's change of every account to the account's day store.
    // The stores must be fresh (CreateAccountDayBalances): this only adds.
    virtual void FillDayBalances();
    // After a change of transactions only, on days of the months from the
    // first given to the last given: the day stores' slots of those months
    // rebuilt, each as FillDayBalances gives a fresh store. A store keeps
    // each day's change apart from the running values, so the slots of the
    // other months stand. False, with nothing changed, when either month is
    // not in the period, or the last comes before the first (the caller
    // then creates and fills the stores whole).
    virtual bool RefillDayBalances(int year, int month, int lastYear, int lastMonth);
    // After a change of transactions only, in the months from the first
    // given to the last given: those months calculated as the full pass
    // (onlyShown) calculates them, and each later month until one starts
    // from the end balances it was calculated from, which leaves it and the
    // rest of the period as they are. Of a later month only the start and
    // end balances of the accounts whose start moved are carried, one
    // addition each (its end is its start plus its own change, as the full
    // pass adds them), without a walk of its lines, and its days' opening
    // and closing totals are left pending (CompleteDayTotals); its days' own
    // sums do not depend on balances. So the cost of a change does not grow
    // with the lines after it. The
    // accounts' balances end as the full pass leaves them, at the period's
    // end; the category totals and transaction counts hold the months
    // calculated only. False, with nothing changed, when the first month is
    // not in the period, or the months' shares were counted over other
    // inputs than this pass's (the caller then runs the full pass).
    virtual bool RecalculateMonthsFrom(int year, int month, int lastYear, int lastMonth);
    // The opening and closing totals of the days of every month whose totals
    // are pending (CMonth::m_bDayTotalsPending), of the one month, as the
    // full pass (onlyShown) leaves them, from the month's start balances.
    // Whatever reads the day totals of a month other than the shown one
    // calls it first (FillDayClosingBalances does for its months). The
    // accounts' balances and counts and the categories' totals are left as
    // they were.
    void CompleteDayTotals();
    void CompleteDayTotals(CMonth& month);
    // After a change that left every day's transactions as they were: the
    // period's totals and the accounts' balances as the full pass (onlyShown)
    // leaves them, from the months' shares and the last month's end
    // balances, whatever a calculation of some months or days left in them
    // since. False, with nothing changed, when the shares were counted over
    // other inputs than that pass's (the caller then runs it).
    virtual bool TakeTotalsFromMonths();
    // The closing total of every day of the months whose midnight lies in
    // [from, to], from the day stores.
    virtual void FillDayClosingBalances(const CTime& from, const CTime& to, CMonthList& months,
                                        const CAccountFilter& filter);
    // The shown accounts' opening balances in the base currency at the
    // project's start date.
    virtual double GetShownOpeningTotal(const CAccountFilter& filter) const;
    // Takes the month list and the notice for this run, waits for a running
    // check and runs the budget check. The mode changes nothing. Returns 0.
    virtual int Start(CFinishedNotice notice, CMonthList* pMonths, int mode);

    // Lets the check skip a walk whose result cannot differ from the last
    // one: the counter must grow with every change the owner stores (the
    // project database's change count). Without it every check walks.
    void SetStoredChangeCounter(std::function<qint64()> counter) { m_storedChanges = std::move(counter); }
    // The change record of the data manager that replaces the month list
    // the engine is attached to: after it counted a replacement, no overrun
    // keeps its day, whatever address the new days have. Not owned; it must
    // outlive the engine's checks. Without one, a day is stale only when no
    // day of the list has its address.
    void SetChangeRecord(const CModelChanges* pChanges) { m_pChanges = pChanges; }

    // Marks every transaction that takes a budgeted category over its
    // monthly limit, rebuilds the new overruns, keeps the acknowledged ones up
    // to date, clears the busy flag and tells the notice. Returns 0.
    static int CheckBudgets(CProjectCalculator* pEngine);
    // The shown accounts' total at the end of the date, in the base
    // currency; totals nearer to 0 than 0.001 are 0.
    double GetShownBalance(const CTime& time, const CAccountFilter& filter) const;
    void WaitWhileBusy() const;
    // A fresh day store over the project period for every account.
    void CreateAccountDayBalances(const CProject& project, CAccountList& accounts);
    // The days whose sums any engine has calculated since the program
    // started: what a calculation after a change costs a long period,
    // counted rather than timed.
    static quint64 DaysSummed() { return s_nDaysSummed; }

    CMonthList* m_pMonths = nullptr;
    CProject* m_pProject = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CCategoryList* m_pCategories = nullptr;
    CAccountFilter* m_pAccountFilter = nullptr;
    CBudgetErrorList m_newOverruns;
    CBudgetErrorList m_acknowledgedOverruns;
    CFinishedNotice m_notifyFinished;
    int m_busy = 0;

private:
    // What a budget check reads, as far as it can change without the
    // stored-change counter growing or an engine calculation running.
    struct CCheckInputs
    {
        const void* pMonths = nullptr;
        const void* pProject = nullptr;
        const void* pAccounts = nullptr;
        const void* pCategories = nullptr;
        const void* pFilter = nullptr;
        const void* pRates = nullptr;
        quint64 nCalculations = 0;
        quint64 nRateVersion = 0;
        qint64 nStoredChanges = 0;
        std::vector<std::pair<const void*, bool>> shown;
        size_t nNewOverruns = 0;
        size_t nAcknowledgedOverruns = 0;
        bool operator==(const CCheckInputs&) const = default;
    };
    std::optional<CCheckInputs> CurrentCheckInputs() const;
    // Every calculation that may follow a change of the project counts, so
    // that the next check walks again.
    void CountCalculation() { ++m_nCalculations; }

    std::function<qint64()> m_storedChanges;
    const CModelChanges* m_pChanges = nullptr;
    // The replacements of the month list the record had counted at the last
    // repointing of the overruns.
    quint64 m_nRepointedMonths = 0;
    std::optional<CCheckInputs> m_lastCheck;
    quint64 m_nCalculations = 0;

    double ToBase(double amount, int currencyCode, const CSimpleDate& date) const;
    double ShownBalanceAt(const CSimpleDate& date, const CAccountFilter& filter) const;
    void ZeroCategoryTotals();
    // Per account in list order: whether a filter entry shows it.
    std::vector<char> ShownByFilter() const;
    double OpeningTotal(const CSimpleDate& date, const std::vector<char>* pShown) const;
    CMonth* FindMonth(int year, int month, CMonth** ppBefore);

    class CAccountSlots;
    class CSaldoIndex;
    // Which accounts a month's walk counts in its days' totals (empty: all
    // of them), and which the day sums take as shown.
    struct CWalk
    {
        bool bOnlyShown = false;
        std::vector<char> opening;
        std::vector<char> closing;
        std::unordered_set<int> shownIds;
    };
    // As the full pass (onlyShown) counts them.
    CWalk WalkOf(bool onlyShown) const;
    std::vector<double> OpeningBalances() const;
    // The accounts' balances at the start of the month (in list order),
    // its start entries brought up to the end entries of the month before;
    // the transaction counts 0.
    std::vector<double> StartMonthFromSaldos(CMonth& month, CMonth* pBefore);
    std::vector<double> StartFirstMonth(CMonth& month);
    // A month holds every account's balance as the balance it starts from
    // plus the month's own change: the walk runs the accounts' balances
    // from 0 through the days (up to and including the day numbered
    // lastDay), summing each day (sum) or only booking its lines on the
    // accounts, and gives each day's opening and closing totals from the
    // starts plus those balances. So the month's end is its start plus its
    // own change in one addition, whatever the month before ended with,
    // and a change of an earlier month is carried through a later one
    // without its lines.
    void WalkMonth(CMonth& month, const std::vector<double>& starts, const CWalk& walk, int lastDay, bool sum);
    // The total of the accounts counted (empty: all) at the date, each at
    // its start plus its running balance, in the base currency.
    double TotalAt(const CSimpleDate& date, const std::vector<double>& starts, const std::vector<char>& counted) const;
    // After a walk: every account's balance its start plus the walk's.
    void EndWalkAt(const std::vector<double>& starts);
    struct CMonthShare;
    // A month after the changed ones: the accounts whose start balance is
    // no longer the end balance of the month before take it, and their end
    // balance is that plus the month's own change; its days' totals are
    // left pending. False when no account's start moved.
    bool CarryIntoMonth(CMonth& month, CMonth& before, const CMonthShare& share, const CAccountSlots& places);
    // The given pending months' day totals brought up to their balances.
    void CompletePending(const std::vector<CMonth*>& months);
    // FillDayBalances over the months from pFirst to pLast (from the first
    // or to the last month for null).
    void FillDayBalancesOf(const CMonth* pFirst, const CMonth* pLast);
    void RunBudgetCheck();
    void RepointAcknowledgedOverruns();

    // What one month's days added to the category totals (income, expense
    // and count of each category, in FlatCategories order) and to the
    // accounts' transaction counts and balances (in list order). These
    // depend on the month's transactions, the filter and the rates only,
    // never on the balances the month starts from: a calculation of some
    // months takes the rest of the period's totals and balances from here.
    struct CMonthShare
    {
        std::vector<double> categories;
        std::vector<double> counts;
        // Each account's own change through the month, in list order: the
        // month's end balance is its start plus this.
        std::vector<double> changes;
    };
    // What the shares were counted over. The two day sums count a transfer
    // with a category differently (the filtered one never lowers the
    // income by it), so the pass's mode belongs here as much as the filter;
    // a category's kind decides whether its amounts count as income or
    // expense, and its parent which totals they add to.
    struct CShareInputs
    {
        bool bOnlyShown = false;
        const void* pMonths = nullptr;
        size_t nMonths = 0;
        // Each category with its id, kind and parent.
        std::vector<std::tuple<const void*, int, int, const void*>> categories;
        // Each account with its id, currency and whether its transactions
        // count as shown.
        std::vector<std::tuple<const void*, int, int, bool>> accounts;
        int nBaseCurrency = -1;
        const void* pRates = nullptr;
        quint64 nRateVersion = 0;
        bool operator==(const CShareInputs&) const = default;
    };
    std::vector<CCategory*> FlatCategories() const;
    CShareInputs CurrentShareInputs(bool onlyShown) const;
    // Whether the months' shares were counted as the full pass (onlyShown)
    // counts them now.
    bool SharesAreCurrent() const;
    // The totals from the shares and the accounts' balances from the last
    // month's end, as the full pass ends.
    void EndAsTheFullPass();
    // The category totals and transaction counts a month's walk starts
    // from: 0.
    void ZeroMonthTotals();
    void TakeMonthShare(CMonthShare& share) const;
    // The period's totals: the months' shares added in month order, which
    // the full pass and a calculation of some months both end with, so the
    // two give the same totals to the last bit.
    void SumMonthShares();

    std::vector<CMonthShare> m_monthShares;
    std::optional<CShareInputs> m_shareInputs;
    static inline quint64 s_nDaysSummed = 0;
};
