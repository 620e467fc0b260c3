/*
 * Turns opening balances and transactions into day, month, account and category totals, and checks
 * category budgets. Recalculate walks every month, keeps each month's contribution as a share and
 * records the inputs the shares depend on; RecalculateMonthsFrom and TakeTotalsFromMonths reuse
 * the shares only while those inputs are unchanged. During a month's walk m_dCurrentBalance holds
 * just the change since the month began, and the start balances are added afterwards. Months whose
 * start balances merely shifted are flagged, and CompletePending fills in their day totals later.
 * RunBudgetCheck is a separate pass over the transactions.
 */
#include "model/CProjectCalculator.h"

#include "model/CDayBalances.h"
#include "model/CProject.h"
#include "model/CRateManager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace {

// Used when no filter is attached, because CDay::Recalculate is handed a filter by reference.
const CAccountFilter s_noFilter;

void ZeroCategory(CCategory& category)
{
    category.m_dIncomeAmount = 0.0;
    category.m_dExpenseAmount = 0.0;
    category.m_dTransactionCount = 0.0;
}

// The budget check's view of one budgeted category during one run.
struct BudgetRecord
{
    CCategory* pCategory = nullptr;
    qint16 mode = CCategory::NoBudget;
    // The budgets of the budgeted subcategories, per calendar month; only a
    // top-level category has them.
    bool hasSubSums = false;
    // Index 0 is January. The sum is added to the top-level category's own budget, since what is
    // spent in a subcategory counts against its parent as well.
    std::array<double, 12> subSums{};
    // Spent so far in the month being walked, in the base currency; it goes back to 0 at the start
    // of each month.
    double amount = 0.0;
    double limit = 0.0;
};

} // namespace

// Where each account of a list finds its balances in a month's list: one
// place per distinct account id, in list order.
class CProjectCalculator::CAccountSlots
{
public:
    explicit CAccountSlots(const CAccountList& accounts)
    {
        // The map's size before the insertion is the next free slot, and try_emplace keeps the
        // slot of an id it already has. Accounts with the ids 7, 9, 7 get the slots 0, 1, 0, and
        // Count answers 2.
        m_slotOfPosition.reserve(accounts.size());
        for (const CAccount& account : accounts)
            m_slotOfPosition.push_back(m_slotOfId.try_emplace(account.m_nId, m_slotOfId.size()).first->second);
    }
    // Null for an id that is not in the account list. The pointer leads into the map, so it holds
    // as long as this object does.
    const size_t* SlotOfId(int accountId) const
    {
        const auto it = m_slotOfId.find(accountId);
        return it == m_slotOfId.end() ? nullptr : &it->second;
    }
    size_t SlotOfPosition(size_t position) const { return m_slotOfPosition[position]; }
    size_t Count() const { return m_slotOfId.size(); }

private:
    std::unordered_map<int, size_t> m_slotOfId;
    std::vector<size_t> m_slotOfPosition;
};

// A month's balances by kind and account, for the walks that visit every
// account of a month: the month's list is walked once, and every look-up
// after that is O(1), where a walk of the list for each account costs
// accounts squared a month. Like CProjectCalculator::FindOrAddSaldo it
// finds the first balance of the kind and account in the list's order and
// appends a balance of 0 when there is none.
class CProjectCalculator::CSaldoIndex
{
public:
    // The index keeps pointers into the month's balances and a reference to the slots, so both
    // must outlive it and no balance may be removed meanwhile. Balances of accounts outside the
    // list are passed over here; FindOrAdd still reaches them.
    CSaldoIndex(CMonth& month, const CAccountSlots& places)
        : m_month(month), m_slots(places), m_saldos(2 * places.Count(), nullptr)
    {
        for (CSaldo& saldo : month.m_balances) {
            if (const size_t* slot = places.SlotOfId(saldo.m_nAccountId)) {
                CSaldo*& entry = m_saldos[Index(saldo.m_bKind, *slot)];
                if (!entry)
                    entry = &saldo;
            }
        }
    }
    // The balance of the account at that position of the list.
    CSaldo* At(bool kind, size_t position, int accountId)
    {
        return Entry(kind, m_slots.SlotOfPosition(position), accountId);
    }
    CSaldo* FindOrAdd(bool kind, int accountId)
    {
        // An id without a slot is looked for in the list itself, which costs a walk on every call
        // but gives the same answer as FindOrAddSaldo.
        if (const size_t* slot = m_slots.SlotOfId(accountId))
            return Entry(kind, *slot, accountId);
        for (CSaldo& saldo : m_month.m_balances)
            if (saldo.m_nAccountId == accountId && saldo.m_bKind == kind)
                return &saldo;
        return &m_month.m_balances.emplace_back(kind, accountId, 0.0);
    }

private:
    // Start balances (kind true) take the even places and end balances the odd ones: slot 3 has
    // its start at 6 and its end at 7.
    static size_t Index(bool kind, size_t slot) { return slot * 2 + (kind ? 0 : 1); }
    CSaldo* Entry(bool kind, size_t slot, int accountId)
    {
        // A reference into the index, so a balance made here is remembered and the next request
        // finds it instead of appending a second one.
        CSaldo*& entry = m_saldos[Index(kind, slot)];
        if (!entry)
            entry = &m_month.m_balances.emplace_back(kind, accountId, 0.0);
        return entry;
    }

    CMonth& m_month;
    const CAccountSlots& m_slots;
    std::vector<CSaldo*> m_saldos;
};

CProjectCalculator::~CProjectCalculator()
{
    m_newOverruns.clear();
    m_acknowledgedOverruns.clear();
}

// Hands back the list attached so far, so a caller can put it back later. The shares need no reset
// here: their inputs hold the addresses of the accounts, and those of another list do not match.
CAccountList* CProjectCalculator::SetAccounts(CAccountList* pAccounts)
{
    CountCalculation();
    CAccountList* previous = m_pAccounts;
    m_pAccounts = pAccounts;
    return previous;
}

void CProjectCalculator::Attach(CMonthList* pMonths, CAccountList* pAccounts, CCategoryList* pCategories,
                                CProject* pProject, CAccountFilter* pFilter)
{
    CountCalculation();
    m_pMonths = pMonths;
    m_pAccounts = pAccounts;
    m_pCategories = pCategories;
    m_pProject = pProject;
    m_pAccountFilter = pFilter;
}

// An account without a currency has code -1, which the project converts as
// the amount itself: its balance counts as if it were in the base currency.
double CProjectCalculator::ToBase(double amount, int currencyCode, const CSimpleDate& date) const
{
    if (!m_pProject)
        return amount;
    return m_pProject->Convert(amount, currencyCode, m_pProject->GetBaseCurrencyCode(), date.GetYear(), date.GetMonth(),
                               date.GetDay());
}

void CProjectCalculator::ZeroCategoryTotals()
{
    if (!m_pCategories)
        return;
    for (CCategory& category : *m_pCategories) {
        ZeroCategory(category);
        for (CCategory& sub : category.m_subcategories)
            ZeroCategory(sub);
    }
}

// Gives one mark for each position of the account list. An account counts only when an entry shows
// it, so one without an entry, or any account when no filter is attached, gets 0; IsAccountShown
// answers true in both cases.
std::vector<char> CProjectCalculator::ShownByFilter() const
{
    std::vector<char> shown;
    if (!m_pAccounts)
        return shown;
    std::unordered_set<int> shownIds;
    if (m_pAccountFilter) {
        for (const CAccountFilterEntry& entry : *m_pAccountFilter)
            if (entry.m_pAccount && entry.m_bShown)
                shownIds.insert(entry.m_pAccount->m_nId);
    }
    shown.reserve(m_pAccounts->size());
    for (const CAccount& account : *m_pAccounts)
        shown.push_back(shownIds.count(account.m_nId) ? 1 : 0);
    return shown;
}

// Adds up the running balances as they stand at the moment of the call, at the day's rates, so it
// has to be called before the day's transactions are booked. A null pShown counts every account.
double CProjectCalculator::OpeningTotal(const CSimpleDate& date, const std::vector<char>* pShown) const
{
    double total = 0.0;
    size_t index = 0;
    for (const CAccount& account : *m_pAccounts) {
        if (!pShown || (*pShown)[index])
            total += ToBase(account.m_dCurrentBalance, account.GetCurrencyCode(), date);
        ++index;
    }
    return total;
}

bool CProjectCalculator::IsAccountShown(int accountId) const
{
    if (!m_pAccountFilter)
        return true;
    for (const CAccountFilterEntry& entry : *m_pAccountFilter)
        if (entry.m_pAccount && entry.m_pAccount->m_nId == accountId && !entry.m_bShown)
            return false;
    return true;
}

CSaldo* CProjectCalculator::FindOrAddSaldo(CMonth& month, bool kind, int accountId)
{
    for (CSaldo& saldo : month.m_balances)
        if (saldo.m_nAccountId == accountId && saldo.m_bKind == kind)
            return &saldo;
    month.m_balances.emplace_back(kind, accountId, 0.0);
    return &month.m_balances.back();
}

// The full pass. It needs no earlier result: it starts from the opening balances, carries them
// from month to month and leaves the period's totals on accounts and categories and the end
// balances in the months.
void CProjectCalculator::Recalculate(bool onlyShown)
{
    CountCalculation();
    // Dropped before the first return, so that a pass that stops early leaves no shares that could
    // be taken for current ones.
    m_shareInputs.reset();
    m_monthShares.clear();
    if (!m_pMonths || !m_pAccounts || !m_pCategories)
        return;
    // Done before the test for an empty month list, so without months the accounts still show
    // their opening balances.
    for (CAccount& account : *m_pAccounts) {
        account.m_dCurrentBalance = account.m_dOpeningBalance;
        account.m_dTransactionCount = 0.0;
    }
    ZeroCategoryTotals();
    if (m_pMonths->empty())
        return;

    // The accounts the filter hides, as IsAccountShown answers for each.
    std::unordered_set<int> hidden;
    if (onlyShown && m_pAccountFilter)
        for (const CAccountFilterEntry& entry : *m_pAccountFilter)
            if (entry.m_pAccount && !entry.m_bShown)
                hidden.insert(entry.m_pAccount->m_nId);
    const CAccountSlots places(*m_pAccounts);
    {
        // The first month has no predecessor to take its start from. Accounts the filter hides are
        // left out, so their start entries keep what they held.
        CSaldoIndex first(m_pMonths->front(), places);
        for (CAccount& account : *m_pAccounts)
            if (!onlyShown || !hidden.count(account.m_nId))
                first.FindOrAdd(true, account.m_nId)->m_dAmount = account.m_dOpeningBalance;
    }

    const CWalk walk = WalkOf(onlyShown);
    // Each account's balance at the start of the month being walked, by position in the account
    // list. With an opening balance of 100 and changes of +20 and -5, the entry goes from 100 to
    // 120 to 115, and the two months' end entries receive 120 and 115.
    std::vector<double> starts = OpeningBalances();
    std::unique_ptr<CSaldoIndex> previous;
    std::unique_ptr<CSaldoIndex> current;
    m_monthShares.reserve(m_pMonths->size());
    for (CMonth& month : *m_pMonths) {
        previous = std::move(current);
        current = std::make_unique<CSaldoIndex>(month, places);
        month.m_bDayTotalsPending = false;
        // Category totals and counts start at 0 for each month, so that the share taken after the
        // walk holds this month alone.
        ZeroMonthTotals();
        // From its first day on the month's start entries hold the end of
        // the month before; the first month's hold the opening balances.
        if (std::any_of(month.m_days.begin(), month.m_days.end(),
                        [](const CDay& day) { return day.GetDate().GetDay() == 1; })) {
            for (const CAccount& account : *m_pAccounts) {
                CSaldo* start = current->FindOrAdd(true, account.m_nId);
                // In the first month there is nothing to carry: an entry that exists keeps its
                // amount, and a missing one has just been made with 0.
                if (previous)
                    start->m_dAmount = previous->FindOrAdd(false, account.m_nId)->m_dAmount;
            }
        }
        WalkMonth(month, starts, walk, 31, true);
        // Has to come before the start balances are added, while m_dCurrentBalance is still the
        // month's own change.
        TakeMonthShare(m_monthShares.emplace_back());
        size_t i = 0;
        for (const CAccount& account : *m_pAccounts) {
            starts[i] += account.m_dCurrentBalance;
            current->At(false, i, account.m_nId)->m_dAmount = starts[i];
            ++i;
        }
    }
    // The accounts and categories hold only the last month's totals at this point; adding up the
    // shares gives those of the period.
    SumMonthShares();
    size_t i = 0;
    for (CAccount& account : *m_pAccounts)
        account.m_dCurrentBalance = starts[i++];
    // Recorded last, because the shares may be relied on only once every month has delivered its
    // own.
    m_shareInputs = CurrentShareInputs(onlyShown);
}

// Prepares what a month's walk needs to know about the filter. The empty vectors of a walk over
// all accounts mean that every account counts, which is how TotalAt reads them. For shown accounts
// the two totals follow different rules: the opening total counts accounts with an entry that
// shows them, the closing total those without an entry that hides them.
CProjectCalculator::CWalk CProjectCalculator::WalkOf(bool onlyShown) const
{
    CWalk walk;
    walk.bOnlyShown = onlyShown;
    if (!onlyShown)
        return walk;
    walk.opening = ShownByFilter();
    if (m_pAccountFilter)
        walk.shownIds = CDay::ShownAccountIds(*m_pAccountFilter);
    std::unordered_set<int> hidden;
    if (m_pAccountFilter)
        for (const CAccountFilterEntry& entry : *m_pAccountFilter)
            if (entry.m_pAccount && !entry.m_bShown)
                hidden.insert(entry.m_pAccount->m_nId);
    for (const CAccount& account : *m_pAccounts)
        walk.closing.push_back(hidden.count(account.m_nId) ? 0 : 1);
    return walk;
}

std::vector<double> CProjectCalculator::OpeningBalances() const
{
    std::vector<double> balances;
    balances.reserve(m_pAccounts->size());
    for (const CAccount& account : *m_pAccounts)
        balances.push_back(account.m_dOpeningBalance);
    return balances;
}

// Start plus running change gives each account's balance at this point of the walk. It is
// converted at the rate of the given day, so the total can differ between two days without a
// transaction when an account is in another currency.
double CProjectCalculator::TotalAt(const CSimpleDate& date, const std::vector<double>& starts,
                                   const std::vector<char>& counted) const
{
    double total = 0.0;
    size_t i = 0;
    for (const CAccount& account : *m_pAccounts) {
        if (counted.empty() || counted[i])
            total += ToBase(starts[i] + account.m_dCurrentBalance, account.GetCurrencyCode(), date);
        ++i;
    }
    return total;
}

// Leaves the month's change in each account's m_dCurrentBalance and the totals in its days. With
// sum set the days also sum their lines; without it they only book the accounts, and walk must
// then come from WalkOf(true), because its shownIds are used directly.
void CProjectCalculator::WalkMonth(CMonth& month, const std::vector<double>& starts, const CWalk& walk, int lastDay,
                                   bool sum)
{
    for (CAccount& account : *m_pAccounts)
        account.m_dCurrentBalance = 0.0;
    // A null pointer stands for no restriction; an empty set would mean that no account is shown.
    const std::unordered_set<int>* pShownIds = walk.bOnlyShown ? &walk.shownIds : nullptr;
    for (CDay& day : month.m_days) {
        day.m_dOpeningBalance = TotalAt(day.GetDate(), starts, walk.opening);
        if (sum) {
            ++s_nDaysSummed;
            day.SumLines(*m_pAccounts, pShownIds, m_pProject);
        } else {
            day.BookAccounts(*m_pAccounts, walk.shownIds, m_pProject);
        }
        day.m_dClosingBalance = TotalAt(day.GetDate(), starts, walk.closing);
        // Tested after the day has been booked, so lastDay itself is included. A number the month
        // does not have, such as 31 in April, never matches, and the whole month is walked.
        if (day.GetDate().GetDay() == lastDay)
            break;
    }
}

// Each category is followed directly by its subcategories. The shares store their figures by
// position in this order, so writing and reading them must both go through here.
std::vector<CCategory*> CProjectCalculator::FlatCategories() const
{
    std::vector<CCategory*> flat;
    for (CCategory& category : *m_pCategories) {
        flat.push_back(&category);
        for (CCategory& sub : category.m_subcategories)
            flat.push_back(&sub);
    }
    return flat;
}

// Collects what the shares depend on besides the transactions and opening balances. Ids are kept
// next to addresses, because a new object may lie where a deleted one was. Edited transactions do
// not show up here, so the caller of RecalculateMonthsFrom has to name the months they lie in.
CProjectCalculator::CShareInputs CProjectCalculator::CurrentShareInputs(bool onlyShown) const
{
    CShareInputs inputs;
    inputs.bOnlyShown = onlyShown;
    inputs.pMonths = m_pMonths;
    inputs.nMonths = m_pMonths->size();
    for (const CCategory* pCategory : FlatCategories())
        inputs.categories.emplace_back(pCategory, pCategory->m_nId, pCategory->m_nType, pCategory->m_pParent);
    const std::vector<char> shown = ShownByFilter();
    size_t index = 0;
    for (const CAccount& account : *m_pAccounts) {
        const bool counted = !onlyShown || shown[index] != 0;
        inputs.accounts.emplace_back(&account, account.m_nId, account.GetCurrencyCode(), counted);
        ++index;
    }
    if (m_pProject) {
        const CRateManager* pRates = m_pProject->GetRateManager();
        inputs.pRates = pRates;
        inputs.nRateVersion = pRates ? pRates->GetVersion() : 0;
        inputs.nBaseCurrency = m_pProject->GetBaseCurrencyCode();
    }
    return inputs;
}

void CProjectCalculator::ZeroMonthTotals()
{
    ZeroCategoryTotals();
    for (CAccount& account : *m_pAccounts)
        account.m_dTransactionCount = 0.0;
}

// Stores three figures for each category, so category k has its income at 3k, its expense at 3k +
// 1 and its count at 3k + 2. It must run between WalkMonth and EndWalkAt, as changes is meant to
// hold the month's change and not a balance.
void CProjectCalculator::TakeMonthShare(CMonthShare& share) const
{
    share.categories.clear();
    for (const CCategory* pCategory : FlatCategories())
        share.categories.insert(share.categories.end(), {pCategory->m_dIncomeAmount, pCategory->m_dExpenseAmount,
                                                         pCategory->m_dTransactionCount});
    share.counts.clear();
    share.changes.clear();
    for (const CAccount& account : *m_pAccounts) {
        share.counts.push_back(account.m_dTransactionCount);
        share.changes.push_back(account.m_dCurrentBalance);
    }
}

// Adds the shares from 0 in month order. The full pass ends with the same sum, so totals put
// together after a partial calculation are rounded in the same way. A share whose size does not
// fit the present categories or accounts is passed over.
void CProjectCalculator::SumMonthShares()
{
    ZeroMonthTotals();
    const std::vector<CCategory*> categories = FlatCategories();
    for (const CMonthShare& share : m_monthShares) {
        if (share.categories.size() == categories.size() * 3) {
            for (size_t i = 0; i < categories.size(); ++i) {
                categories[i]->m_dIncomeAmount += share.categories[i * 3];
                categories[i]->m_dExpenseAmount += share.categories[i * 3 + 1];
                categories[i]->m_dTransactionCount += share.categories[i * 3 + 2];
            }
        }
        if (share.counts.size() == m_pAccounts->size()) {
            size_t i = 0;
            for (CAccount& account : *m_pAccounts)
                account.m_dTransactionCount += share.counts[i++];
        }
    }
}

// The month before is the previous one in the list, whatever its date. It is null both for the
// first month and when nothing is found, so only the return value tells these cases apart.
CMonth* CProjectCalculator::FindMonth(int year, int month, CMonth** ppBefore)
{
    CMonth* before = nullptr;
    for (CMonth& m : *m_pMonths) {
        if (m.m_nYear == year && m.m_nMonth == month) {
            *ppBefore = before;
            return &m;
        }
        before = &m;
    }
    *ppBefore = nullptr;
    return nullptr;
}

// Brings the month's start entries into line with the end of the month before and returns them by
// account position. Without a month before, the entries are taken as they stand, and a missing one
// is made with 0. The transaction counts are set to 0 for the walk that follows.
std::vector<double> CProjectCalculator::StartMonthFromSaldos(CMonth& month, CMonth* pBefore)
{
    const CAccountSlots places(*m_pAccounts);
    CSaldoIndex saldos(month, places);
    std::unique_ptr<CSaldoIndex> before = pBefore ? std::make_unique<CSaldoIndex>(*pBefore, places) : nullptr;
    std::vector<double> starts;
    starts.reserve(m_pAccounts->size());
    size_t i = 0;
    for (CAccount& account : *m_pAccounts) {
        CSaldo* start = saldos.At(true, i, account.m_nId);
        if (before) {
            const CSaldo* end = before->At(false, i, account.m_nId);
            if (!start->EqualsAmount(*end))
                start->m_dAmount = end->m_dAmount;
        }
        starts.push_back(start->m_dAmount);
        account.m_dTransactionCount = 0.0;
        ++i;
    }
    return starts;
}

// The period's first month as the full pass (onlyShown) starts it: every
// account from its opening balance, which the month's start entries of the
// accounts the filter does not hide hold.
std::vector<double> CProjectCalculator::StartFirstMonth(CMonth& month)
{
    const CAccountSlots places(*m_pAccounts);
    CSaldoIndex saldos(month, places);
    size_t i = 0;
    for (CAccount& account : *m_pAccounts) {
        CSaldo* start = saldos.At(true, i++, account.m_nId);
        // A hidden account keeps its start entry, but its opening balance is still in the returned
        // vector, because the walk runs over all accounts.
        if (IsAccountShown(account.m_nId))
            start->m_dAmount = account.m_dOpeningBalance;
        account.m_dTransactionCount = 0.0;
    }
    return OpeningBalances();
}

// Turns the month's change in each account into its balance: a start of 100 and a change of -30
// give 70. Calling it twice would add the start twice.
void CProjectCalculator::EndWalkAt(const std::vector<double>& starts)
{
    size_t i = 0;
    for (CAccount& account : *m_pAccounts)
        account.m_dCurrentBalance += starts[i++];
}

void CProjectCalculator::RecalculateMonthToDay(int year, int month, int day)
{
    CountCalculation();
    if (!m_pMonths || !m_pAccounts || !m_pCategories)
        return;
    CMonth* before = nullptr;
    CMonth* found = FindMonth(year, month, &before);
    // The days after the given one keep their totals: those of the month's
    // balances.
    if (found)
        CompletePending({found});
    ZeroCategoryTotals();
    // Comes after CompletePending, which puts back the balances and counts it found. It comes
    // before the test for a missing month, so a month that does not exist gives zeros.
    for (CAccount& account : *m_pAccounts) {
        account.m_dCurrentBalance = 0.0;
        account.m_dTransactionCount = 0.0;
    }
    if (!found)
        return;
    const std::vector<double> starts = StartMonthFromSaldos(*found, before);
    WalkMonth(*found, starts, WalkOf(true), day, true);
    // The accounts now hold their balances at the end of the given day. The month's end entries
    // are not written, because the walk may have stopped before the month was over.
    EndWalkAt(starts);
}

void CProjectCalculator::RecalculateMonth(int year, int month)
{
    CountCalculation();
    if (!m_pMonths || !m_pAccounts || !m_pCategories)
        return;
    CMonth* before = nullptr;
    CMonth* found = FindMonth(year, month, &before);
    ZeroCategoryTotals();
    if (!found)
        return;
    const std::vector<double> starts = StartMonthFromSaldos(*found, before);
    WalkMonth(*found, starts, WalkOf(true), 31, true);
    EndWalkAt(starts);
    // The walk has just set the totals of all days of the month, so nothing is left to complete.
    found->m_bDayTotalsPending = false;
    const CAccountSlots places(*m_pAccounts);
    CSaldoIndex saldos(*found, places);
    size_t i = 0;
    for (const CAccount& account : *m_pAccounts) {
        saldos.At(false, i, account.m_nId)->m_dAmount = account.m_dCurrentBalance;
        ++i;
    }
}

// Calculates the months from the first to the last changed one again and carries the new balances
// into those after them. False means that nothing has been calculated and the caller needs the
// full pass instead.
bool CProjectCalculator::RecalculateMonthsFrom(int year, int month, int lastYear, int lastMonth)
{
    CountCalculation();
    if (!m_pMonths || !m_pAccounts || !m_pCategories)
        return false;
    CMonth* before = nullptr;
    if (!FindMonth(year, month, &before))
        return false;
    // The months not calculated again give their totals from their shares.
    if (!SharesAreCurrent())
        return false;
    // Numbers the months without gaps across a year's end: December 2024 is 24300 and January 2025
    // is 24301.
    const int first = year * 12 + month;
    const int last = lastYear * 12 + lastMonth;
    const CAccountSlots places(*m_pAccounts);
    const CWalk walk = WalkOf(true);
    before = nullptr;
    size_t position = 0;
    for (CMonth& current : *m_pMonths) {
        const int index = current.m_nYear * 12 + current.m_nMonth;
        // With March and April changed, January and February meet neither condition and are only
        // stepped over, March and April are walked again, and from May on the balances are
        // carried.
        if (index > last && before) {
            // Past the changed months only the balances it starts from
            // changed: its days' own sums and its share stand. A month that
            // starts where it started when it was last calculated ends as it
            // ended then, and so does the rest of the period.
            if (!CarryIntoMonth(current, *before, m_monthShares[position], places))
                break;
        } else if (index >= first) {
            // The first month of the period starts from the opening balances, so a changed opening
            // balance is picked up when the range begins there.
            const std::vector<double> starts = before ? StartMonthFromSaldos(current, before) : StartFirstMonth(current);
            ZeroMonthTotals();
            WalkMonth(current, starts, walk, 31, true);
            current.m_bDayTotalsPending = false;
            // The new share replaces the old one at the month's position, before EndWalkAt turns
            // the changes into balances.
            TakeMonthShare(m_monthShares[position]);
            EndWalkAt(starts);
            CSaldoIndex saldos(current, places);
            size_t i = 0;
            for (const CAccount& account : *m_pAccounts) {
                saldos.At(false, i, account.m_nId)->m_dAmount = account.m_dCurrentBalance;
                ++i;
            }
        }
        before = &current;
        ++position;
    }
    // The accounts and categories hold whatever the last walked month left in them, so the
    // period's totals are put back from the shares and the last end balances.
    EndAsTheFullPass();
    return true;
}

// Every month's end balance is its start plus the month's own change, as
// the full pass adds them: a carried account takes one addition, and its
// days wait for their totals until they are read.
bool CProjectCalculator::CarryIntoMonth(CMonth& month, CMonth& before, const CMonthShare& share,
                                        const CAccountSlots& places)
{
    CSaldoIndex saldos(month, places);
    CSaldoIndex ends(before, places);
    bool moved = false;
    size_t i = 0;
    for (const CAccount& account : *m_pAccounts) {
        CSaldo* start = saldos.At(true, i, account.m_nId);
        const CSaldo* end = ends.At(false, i, account.m_nId);
        if (!start->EqualsAmount(*end)) {
            start->m_dAmount = end->m_dAmount;
            // A month that went from 100 to 130 has a change of 30; if it now starts at 90, it
            // ends at 120 without a look at its transactions.
            saldos.At(false, i, account.m_nId)->m_dAmount = start->m_dAmount + share.changes[i];
            moved = true;
        }
        ++i;
    }
    // The flag is only ever raised here. A month that is still waiting from an earlier carry keeps
    // it even when nothing moved this time.
    if (moved)
        month.m_bDayTotalsPending = true;
    return moved;
}

void CProjectCalculator::CompleteDayTotals()
{
    if (!m_pMonths)
        return;
    std::vector<CMonth*> pending;
    for (CMonth& month : *m_pMonths)
        if (month.m_bDayTotalsPending)
            pending.push_back(&month);
    CompletePending(pending);
}

void CProjectCalculator::CompleteDayTotals(CMonth& month)
{
    CompletePending({&month});
}

// Returns at once when none of the given months is waiting, so it costs little to call before days
// are read.
void CProjectCalculator::CompletePending(const std::vector<CMonth*>& months)
{
    if (!m_pAccounts || !m_pCategories ||
        std::none_of(months.begin(), months.end(), [](const CMonth* pMonth) { return pMonth->m_bDayTotalsPending; }))
        return;
    // A month's walk moves the accounts' running balances and counts, and
    // a categorised transfer counts on its category: what the last
    // calculation left in them stands for the period and is put back.
    std::vector<std::pair<double, double>> accounts;
    for (const CAccount& account : *m_pAccounts)
        accounts.emplace_back(account.m_dCurrentBalance, account.m_dTransactionCount);
    const std::vector<CCategory*> categories = FlatCategories();
    std::vector<double> counts;
    for (const CCategory* pCategory : categories)
        counts.push_back(pCategory->m_dTransactionCount);

    const CAccountSlots places(*m_pAccounts);
    // The flag is raised only on the way through RecalculateMonthsFrom, which walks with the
    // filter applied, so the same view is used here.
    const CWalk walk = WalkOf(true);
    for (CMonth* pMonth : months) {
        if (!pMonth->m_bDayTotalsPending)
            continue;
        pMonth->m_bDayTotalsPending = false;
        // Only a month after the first waits: it starts from its start
        // entries, which hold the end of the month before.
        std::vector<double> starts;
        CSaldoIndex saldos(*pMonth, places);
        size_t i = 0;
        for (const CAccount& account : *m_pAccounts)
            starts.push_back(saldos.At(true, i++, account.m_nId)->m_dAmount);
        // No summing of lines: a shifted start balance changes the days' opening and closing
        // totals, but not what was booked on them.
        WalkMonth(*pMonth, starts, walk, 31, false);
    }

    size_t i = 0;
    for (CAccount& account : *m_pAccounts) {
        std::tie(account.m_dCurrentBalance, account.m_dTransactionCount) = accounts[i];
        ++i;
    }
    for (size_t k = 0; k < categories.size(); ++k)
        categories[k]->m_dTransactionCount = counts[k];
}

bool CProjectCalculator::SharesAreCurrent() const
{
    // The order matters: the inputs are looked at only when they exist. Comparing with
    // CurrentShareInputs(true) also turns away shares made by a full pass over all accounts, whose
    // onlyShown flag differs.
    return m_shareInputs && m_monthShares.size() == m_pMonths->size() && *m_shareInputs == CurrentShareInputs(true) &&
           std::all_of(m_monthShares.begin(), m_monthShares.end(),
                       [this](const CMonthShare& share) { return share.changes.size() == m_pAccounts->size(); });
}

// Needs at least one month. An account's final balance is the end entry of the last month, which
// both a walk and a carry keep up to date.
void CProjectCalculator::EndAsTheFullPass()
{
    SumMonthShares();
    const CAccountSlots places(*m_pAccounts);
    CSaldoIndex ends(m_pMonths->back(), places);
    size_t i = 0;
    for (CAccount& account : *m_pAccounts) {
        account.m_dCurrentBalance = ends.At(false, i, account.m_nId)->m_dAmount;
        ++i;
    }
}

// Puts the period's totals back on accounts and categories after the calculation of a single month
// has overwritten them, without walking any transaction. False means that nothing was changed and
// only Recalculate can give the totals.
bool CProjectCalculator::TakeTotalsFromMonths()
{
    CountCalculation();
    if (!m_pMonths || !m_pAccounts || !m_pCategories || m_pMonths->empty() || !SharesAreCurrent())
        return false;
    EndAsTheFullPass();
    return true;
}

void CProjectCalculator::RecalculateRange(int fromYear, int fromMonth, int fromDay, int toYear, int toMonth, int toDay)
{
    CountCalculation();
    if (!m_pMonths || !m_pAccounts || !m_pCategories)
        return;
    // It writes every month's end balances: the pending months are brought
    // up to the balances they stand for first.
    CompleteDayTotals();
    // The running balances start at 0 and not at the opening balances, so what they gather is the
    // change within the range.
    for (CAccount& account : *m_pAccounts) {
        account.m_dCurrentBalance = 0.0;
        account.m_dTransactionCount = 0.0;
    }
    ZeroCategoryTotals();

    // A day at noon lies in [from 00:00:00, to 23:59:59] exactly when its
    // date lies between the two dates; out-of-range fields roll over as the
    // calendar does.
    const qint32 from = CSimpleDate(CTime(fromYear, fromMonth, fromDay, 12, 0, 0)).GetPacked();
    const qint32 to = CSimpleDate(CTime(toYear, toMonth, toDay, 12, 0, 0)).GetPacked();
    const CAccountSlots places(*m_pAccounts);
    const std::vector<char> shown = ShownByFilter();
    const CAccountFilter& filter = m_pAccountFilter ? *m_pAccountFilter : s_noFilter;
    for (CMonth& month : *m_pMonths) {
        for (CDay& day : month.m_days) {
            const qint32 date = day.GetDate().GetPacked();
            if (date < from || date > to)
                continue;
            // Read before the day is recalculated, so it is the total of the range's days up to
            // the one before.
            day.m_dOpeningBalance = OpeningTotal(day.GetDate(), &shown);
            day.Recalculate(*m_pAccounts, *m_pCategories, filter, m_pProject);
        }
        // Written for months outside the range too: those before it get 0, and those after it
        // repeat the balance reached at its end.
        CSaldoIndex saldos(month, places);
        size_t i = 0;
        for (const CAccount& account : *m_pAccounts) {
            saldos.At(false, i, account.m_nId)->m_dAmount = account.m_dCurrentBalance;
            ++i;
        }
    }
}

// One walk over each day's transactions books every account's change of the
// day, in the same order and with the same terms as CDay::GetAccountChange
// per account, so the stores receive the same values in O(transactions).
void CProjectCalculator::FillDayBalances()
{
    CountCalculation();
    if (!m_pMonths || !m_pAccounts)
        return;
    FillDayBalancesOf(nullptr, nullptr);
}

bool CProjectCalculator::RefillDayBalances(int year, int month, int lastYear, int lastMonth)
{
    CountCalculation();
    if (!m_pMonths || !m_pAccounts || lastYear * 12 + lastMonth < year * 12 + month)
        return false;
    CMonth* before = nullptr;
    CMonth* first = FindMonth(year, month, &before);
    CMonth* beforeLast = nullptr;
    // Both ends are looked up before a store is touched, so every return of false leaves the
    // stores as they were.
    CMonth* last = FindMonth(lastYear, lastMonth, &beforeLast);
    if (!first || !last)
        return false;
    // A change booked before a store's base lands on slot 0: when the
    // month's first slot is not after the base, the months before it must
    // have booked nothing there, which holds only for the period's first.
    const CSimpleDate start(year, month, 1);
    if (before)
        for (const CAccount& account : *m_pAccounts)
            if (const CDayBalances* store = account.GetDayBalances(); store && store->GetSlot(start) <= 0)
                return false;
    // Every month takes 32 slots from its first day's.
    const CSimpleDate lastStart(lastYear, lastMonth, 1);
    for (CAccount& account : *m_pAccounts)
        if (CDayBalances* store = account.GetDayBalances())
            store->ClearSlots(store->GetSlot(start), store->GetSlot(lastStart) + 32);
    FillDayBalancesOf(first, last);
    return true;
}

// A null pFirst starts at the first month and a null pLast goes on to the end, as no month has the
// address null. The days' changes are added to what the stores hold, so slots filled before must
// have been cleared first.
void CProjectCalculator::FillDayBalancesOf(const CMonth* pFirst, const CMonth* pLast)
{
    std::unordered_map<int, size_t> slotOfId;
    for (const CAccount& account : *m_pAccounts)
        slotOfId.emplace(account.m_nId, slotOfId.size());
    std::vector<size_t> slotOfAccount;
    for (const CAccount& account : *m_pAccounts)
        slotOfAccount.push_back(slotOfId.at(account.m_nId));
    std::vector<double> change(slotOfId.size(), 0.0);
    // Null for an account that is not in the list, whose side of the transaction is then left out.
    // The pointers stay valid because change is not resized after this.
    auto slot = [&](int id) -> double* {
        const auto it = slotOfId.find(id);
        return it == slotOfId.end() ? nullptr : &change[it->second];
    };

    bool reached = pFirst == nullptr;
    for (CMonth& month : *m_pMonths) {
        reached = reached || &month == pFirst;
        if (!reached)
            continue;
        for (CDay& day : month.m_days) {
            if (day.m_transactions.empty())
                continue;
            std::fill(change.begin(), change.end(), 0.0);
            const CSimpleDate& date = day.GetDate();
            for (const CTransaction& t : day.m_transactions) {
                if (!t.m_pAccount)
                    continue;
                const int accountId = t.m_pAccount->m_nId;
                // The transaction's own account is booked in the transaction's amount, without
                // conversion.
                if (double* own = slot(accountId)) {
                    if (t.IsIncome())
                        *own += t.m_dAmount;
                    if (t.IsExpense() || t.IsTransfer())
                        *own -= t.m_dAmount;
                }
                if (t.IsTransfer() && t.m_nTargetAccountId != accountId) {
                    if (double* target = slot(t.m_nTargetAccountId)) {
                        // The target receives the amount in its own currency at the day's rate:
                        // with a rate of 3, a transfer of 10 takes 10 from the source and gives
                        // the target 30. A missing target account has the code -1, which leaves
                        // the amount as it is.
                        const int targetCode = t.m_pTargetAccount ? t.m_pTargetAccount->GetCurrencyCode() : -1;
                        *target += m_pProject ? m_pProject->Convert(t.m_dAmount, t.GetCurrencyCode(), targetCode,
                                                                    date.GetYear(), date.GetMonth(), date.GetDay())
                                              : t.m_dAmount;
                    }
                }
            }
            size_t index = 0;
            for (CAccount& account : *m_pAccounts) {
                // Accounts that share an id also share a slot, so each of their stores gets the
                // same change. An account without a store is passed over.
                if (CDayBalances* store = account.GetDayBalances())
                    store->AddFrom(date, change[slotOfAccount[index]]);
                ++index;
            }
        }
        if (&month == pLast)
            break;
    }
}

double CProjectCalculator::ShownBalanceAt(const CSimpleDate& date, const CAccountFilter& filter) const
{
    double total = 0.0;
    for (const CAccountFilterEntry& entry : filter) {
        if (!entry.m_bShown || !entry.m_pAccount)
            continue;
        const CAccount& account = *entry.m_pAccount;
        const CDayBalances* store = account.GetDayBalances();
        // The stores are filled with changes only, so the opening balance is added here. An
        // account without a store counts with its opening balance alone.
        const double value = (store ? store->GetValue(date) : 0.0) + account.m_dOpeningBalance;
        total += ToBase(value, account.GetCurrencyCode(), date);
    }
    // Sums of doubles that ought to cancel out can leave a tiny rest of either sign; anything
    // closer to 0 than 0.001 is given as exactly 0.
    if ((total > 0.0 && total < 0.001) || (total < 0.0 && total > -0.001))
        return 0.0;
    return total;
}

double CProjectCalculator::GetShownBalance(const CTime& time, const CAccountFilter& filter) const
{
    return ShownBalanceAt(CSimpleDate(time), filter);
}

// The balances are read from the accounts' day stores, so those have to be filled before this is
// called.
void CProjectCalculator::FillDayClosingBalances(const CTime& from, const CTime& to, CMonthList& months,
                                                const CAccountFilter& filter)
{
    // Whole months before from's month or after to's month cannot hold a
    // day in the range; only the days of the months between are timed.
    const int fromMonth = from.GetYear() * 12 + from.GetMonth();
    const int toMonth = to.GetYear() * 12 + to.GetMonth();
    for (CMonth& month : months) {
        const int index = month.m_nYear * 12 + month.m_nMonth;
        if (index < fromMonth || index > toMonth)
            continue;
        // The month is about to be shown: its opening totals too.
        if (&months == m_pMonths)
            CompleteDayTotals(month);
        // Comes after CompleteDayTotals, whose walk writes closing balances too and would
        // otherwise overwrite these.
        for (CDay& day : month.m_days) {
            const CTime t = day.GetDateTime();
            if (from <= t && t <= to)
                day.m_dClosingBalance = ShownBalanceAt(CSimpleDate(t), filter);
        }
    }
}

double CProjectCalculator::GetShownOpeningTotal(const CAccountFilter& filter) const
{
    if (!m_pProject)
        return 0.0;
    // Every opening balance is converted at the rate of the period's first day, whatever day is
    // being shown.
    const CSimpleDate start(m_pProject->m_start);
    double total = 0.0;
    for (const CAccountFilterEntry& entry : filter)
        if (entry.m_bShown && entry.m_pAccount)
            total += ToBase(entry.m_pAccount->m_dOpeningBalance, entry.m_pAccount->GetCurrencyCode(), start);
    return total;
}

// Has to run before FillDayBalances, which passes over accounts that have no store.
void CProjectCalculator::CreateAccountDayBalances(const CProject& project, CAccountList& accounts)
{
    CountCalculation();
    for (CAccount& account : accounts)
        account.CreateDayBalances(project.m_start, project.m_finish);
}

void CProjectCalculator::ConvertAccountTransactions(int accountId, int fromCode, int toCode)
{
    CountCalculation();
    // The amounts behind the shares are about to change, which their inputs would not show. Until
    // the next full pass RecalculateMonthsFrom and TakeTotalsFromMonths therefore answer false.
    m_shareInputs.reset();
    if (!m_pMonths || !m_pProject)
        return;
    const int base = m_pProject->GetBaseCurrencyCode();
    for (CMonth& month : *m_pMonths) {
        for (CDay& day : month.m_days) {
            const CSimpleDate& d = day.GetDate();
            for (CTransaction& t : day.m_transactions) {
                if (t.m_nAccountId != accountId)
                    continue;
                const double inBase =
                    m_pProject->Convert(t.GetAmount(), fromCode, base, d.GetYear(), d.GetMonth(), d.GetDay());
                t.SetAmount(m_pProject->ConvertToPivot(d.GetYear(), d.GetMonth(), d.GetDay(), inBase, toCode));
            }
        }
    }
}

void CProjectCalculator::WaitWhileBusy() const
{
    while (m_busy != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The check runs on the calling thread, so the notice, when one is given, comes before Start
// returns.
int CProjectCalculator::Start(CFinishedNotice notice, CMonthList* pMonths, int)
{
    m_notifyFinished = std::move(notice);
    m_pMonths = pMonths;
    if (m_busy == 1)
        WaitWhileBusy();
    return CheckBudgets(this);
}

int CProjectCalculator::CheckBudgets(CProjectCalculator* pEngine)
{
    if (!pEngine)
        return 0;
    pEngine->RunBudgetCheck();
    return 0;
}

// Overruns point at days and transactions of the month list. After the list
// has been replaced (a new period) their days are no longer days of it:
// such an acknowledged overrun is pointed at the day that now holds its
// transaction, or at none, and a new overrun's stale day is not touched.
// The change record says when the list was replaced; a new list may hold a
// day where the old one had another, so an address alone cannot.
void CProjectCalculator::RepointAcknowledgedOverruns()
{
    // The count is compared and stored before the return for empty lists, so a replacement that
    // happened while there were no overruns is not taken for a new one later.
    const bool replaced = m_pChanges && m_pChanges->Count(CModelChanges::Months) != m_nRepointedMonths;
    if (m_pChanges)
        m_nRepointedMonths = m_pChanges->Count(CModelChanges::Months);
    if (m_newOverruns.empty() && m_acknowledgedOverruns.empty())
        return;
    // Only addresses are compared, so a day that no longer exists is not read.
    std::unordered_set<const CDay*> days;
    for (CMonth& month : *m_pMonths)
        for (CDay& day : month.m_days)
            days.insert(&day);
    for (CBudgetError& error : m_newOverruns)
        if (error.m_pDay && !days.count(error.m_pDay))
            error.m_pDay = nullptr;
    std::unordered_map<int, CDay*> dayOfTransaction;
    for (CBudgetError& error : m_acknowledgedOverruns) {
        if (!error.m_pDay || (!replaced && days.count(error.m_pDay)))
            continue;
        // Filled when the first overrun needs it, because it takes a walk over every transaction
        // of the project.
        if (dayOfTransaction.empty()) {
            for (CMonth& month : *m_pMonths)
                for (CDay& day : month.m_days)
                    for (const CTransaction& t : day.m_transactions)
                        dayOfTransaction.emplace(t.m_nId, &day);
        }
        const auto it = dayOfTransaction.find(error.m_nTransactionId);
        error.m_pDay = it == dayOfTransaction.end() ? nullptr : it->second;
        // The old pointer belongs to the replaced list; RunBudgetCheck looks the transaction up
        // again by its id in the new day.
        error.m_pTransaction = nullptr;
    }
}

std::optional<CProjectCalculator::CCheckInputs> CProjectCalculator::CurrentCheckInputs() const
{
    // Without a way to ask for stored changes an edit could go unnoticed, so no inputs are given
    // and each check runs in full.
    if (!m_storedChanges)
        return std::nullopt;
    CCheckInputs inputs;
    inputs.pMonths = m_pMonths;
    inputs.pProject = m_pProject;
    inputs.pAccounts = m_pAccounts;
    inputs.pCategories = m_pCategories;
    inputs.pFilter = m_pAccountFilter;
    const CRateManager* pRates = m_pProject ? m_pProject->GetRateManager() : nullptr;
    inputs.pRates = pRates;
    inputs.nRateVersion = pRates ? pRates->GetVersion() : 0;
    inputs.nCalculations = m_nCalculations;
    inputs.nStoredChanges = m_storedChanges();
    if (m_pAccountFilter)
        for (const CAccountFilterEntry& entry : *m_pAccountFilter)
            inputs.shown.emplace_back(entry.m_pAccount, entry.m_bShown);
    // The sizes of the two lists are part of the inputs, so an overrun added to or taken from
    // either of them between two checks leads to a new check.
    inputs.nNewOverruns = m_newOverruns.size();
    inputs.nAcknowledgedOverruns = m_acknowledgedOverruns.size();
    return inputs;
}

void CProjectCalculator::RunBudgetCheck()
{
    // Nothing the check reads has changed since the last one (a month or day
    // was only shown): its marks and lists stand, and the redraw is still
    // asked for. A walk over the whole project would cost a large project
    // more than a frame.
    std::optional<CCheckInputs> inputs = CurrentCheckInputs();
    if (inputs && m_lastCheck && *inputs == *m_lastCheck) {
        m_busy = 0;
        if (m_notifyFinished)
            m_notifyFinished();
        return;
    }
    // Forgotten before the work begins, so a check that returns early is not taken for a complete
    // one next time.
    m_lastCheck.reset();

    // The flag is cleared on every way out, so WaitWhileBusy never waits for
    // a check that has ended.
    m_busy = 1;
    struct BusyGuard
    {
        int& busy;
        ~BusyGuard() { busy = 0; }
    } guard{m_busy};

    // Must come first: the loop below writes through m_pDay, and after a new period those pointers
    // may lead to days that are gone.
    if (m_pMonths)
        RepointAcknowledgedOverruns();
    for (CBudgetErrorList* list : {&m_newOverruns, &m_acknowledgedOverruns})
        for (CBudgetError& error : *list)
            if (error.m_pDay)
                error.m_pDay->m_nOverBudget = 0;
    m_newOverruns.clear();
    if (!m_pMonths || !m_pProject || !m_pAccounts || !m_pCategories || !m_pAccountFilter)
        return;

    for (auto it = m_acknowledgedOverruns.begin(); it != m_acknowledgedOverruns.end();) {
        if (it->m_pDay)
            it->m_pTransaction = it->m_pDay->FindTransaction(it->m_nTransactionId);
        if (it->m_nTransactionId == -1)
            it = m_acknowledgedOverruns.erase(it);
        else
            ++it;
    }
    // The pointers lead into the acknowledged list, so nothing may be erased from it until the
    // walk is over; the entries no longer needed are removed at the end.
    std::unordered_map<int, CBudgetError*> acknowledgedOf;
    for (CBudgetError& error : m_acknowledgedOverruns)
        acknowledgedOf.emplace(error.m_nTransactionId, &error);

    std::vector<BudgetRecord> records;
    for (CCategory& category : *m_pCategories) {
        int parentRecord = -1;
        if (category.m_nBudgetMode != CCategory::NoBudget) {
            // Kept as an index, because a push_back for a subcategory can move the records and
            // would leave a pointer dangling.
            parentRecord = int(records.size());
            records.push_back({&category, category.m_nBudgetMode, true, {}, 0.0, 0.0});
        }
        for (CCategory& sub : category.m_subcategories) {
            if (sub.m_nBudgetMode == CCategory::NoBudget)
                continue;
            records.push_back({&sub, sub.m_nBudgetMode, false, {}, 0.0, 0.0});
            if (parentRecord >= 0) {
                BudgetRecord& parent = records[size_t(parentRecord)];
                for (int i = 0; i < 12; ++i)
                    parent.subSums[size_t(i)] += sub.GetMonthBudget(i + 1);
            }
        }
    }
    // Built when the records are complete, so the pointers findRecord gives out stay valid during
    // the walk.
    std::unordered_map<int, size_t> recordOf;
    for (size_t i = 0; i < records.size(); ++i)
        recordOf.emplace(records[i].pCategory->m_nId, i);
    auto findRecord = [&](int categoryId) -> BudgetRecord* {
        const auto it = recordOf.find(categoryId);
        return it == recordOf.end() ? nullptr : &records[it->second];
    };

    std::unordered_set<int> shownIds;
    for (const CAccountFilterEntry& entry : *m_pAccountFilter)
        if (entry.m_pAccount && entry.m_bShown)
            shownIds.insert(entry.m_pAccount->m_nId);
    const int base = m_pProject->GetBaseCurrencyCode();

    for (CMonth& month : *m_pMonths) {
        const int i = month.m_nMonth - 1;
        const bool validMonth = i >= 0 && i < 12;
        for (BudgetRecord& r : records) {
            // A monthly budget is read for the month itself, any other mode from month 1. A
            // top-level category with a budget of 200 and subcategories with 50 and 30 for the
            // month gets a limit of 280.
            r.limit = r.pCategory->GetMonthBudget(r.mode == CCategory::PerMonth ? month.m_nMonth : 1);
            if (r.hasSubSums && validMonth)
                r.limit += r.subSums[size_t(i)];
            r.amount = 0.0;
        }
        for (CDay& day : month.m_days) {
            // The marks are cleared even when no category has a budget, so none is left behind
            // after the last budget has been removed.
            day.m_nOverBudget = 0;
            day.m_nHasOverrun = 0;
            // Without a budgeted category no transaction is looked at.
            if (records.empty())
                continue;
            const CSimpleDate& d = day.GetDate();
            for (CTransaction& t : day.m_transactions) {
                const CCategory* category = t.m_pCategory;
                if (t.IsIncome() || t.GetAmount() == 0.0 || !category)
                    continue;
                const bool budgeted =
                    category->m_nBudgetMode != CCategory::NoBudget ||
                    (category->m_pParent && category->m_pParent->m_nBudgetMode != CCategory::NoBudget);
                // A transfer counts when either of its two accounts is shown; anything else counts
                // by its own account alone.
                const bool shown = (t.m_pAccount && shownIds.count(t.m_pAccount->m_nId)) ||
                                   (t.IsTransfer() && shownIds.count(t.m_nTargetAccountId));
                if (!budgeted || !shown)
                    continue;

                const double x = m_pProject->Convert(t.GetAmount(), t.GetCurrencyCode(), base, d.GetYear(),
                                                     d.GetMonth(), d.GetDay());
                BudgetRecord* own = findRecord(category->m_nId);
                BudgetRecord* parent = category->m_pParent ? findRecord(category->m_pParent->m_nId) : nullptr;
                // Both amounts are raised before either limit is tested. A parent without a budget
                // has no record and is passed over.
                for (BudgetRecord* r : {own, parent})
                    if (r)
                        r->amount += x;
                t.m_nOverBudget = 0;

                // The limit itself is still allowed. With a limit of 100 and spendings of 60, 50
                // and 10, the second brings 110 and is marked, and so is the third with 120. One
                // transaction can exceed the limits of its category and of the parent, which gives
                // two overruns.
                for (BudgetRecord* r : {own, parent}) {
                    if (!r || !(r->amount > r->limit))
                        continue;
                    day.m_nOverBudget = 1;
                    t.m_nOverBudget = 1;
                    const auto acknowledged = acknowledgedOf.find(t.m_nId);
                    if (acknowledged != acknowledgedOf.end()) {
                        // The category too: the transaction may have moved
                        // to another one since, and the one it names may be
                        // deleted.
                        acknowledged->second->m_pCategory = r->pCategory;
                        // An acknowledged overrun has its figures brought up to date instead of
                        // being reported again. When both limits are exceeded, the parent's
                        // figures are written last and stand.
                        acknowledged->second->m_dCategoryAmount = r->amount;
                        acknowledged->second->m_dCategoryLimit = r->limit;
                    } else {
                        m_newOverruns.emplace_back(&t, &day, r->pCategory, r->limit, r->amount, 0);
                        // Set only for new overruns, so a day whose overruns are all acknowledged
                        // has m_nOverBudget without this mark.
                        day.m_nHasOverrun = 1;
                    }
                }
            }
        }
    }

    // An acknowledgement ends with its cause: it goes when the transaction was not found again or
    // is no longer over a limit.
    m_acknowledgedOverruns.remove_if(
        [](const CBudgetError& error) { return !error.m_pTransaction || error.m_pTransaction->m_nOverBudget == 0; });

    if (inputs) {
        // The check has changed both lists itself. With the sizes from before it the next
        // comparison could fail although nothing else had changed.
        inputs->nNewOverruns = m_newOverruns.size();
        inputs->nAcknowledgedOverruns = m_acknowledgedOverruns.size();
        m_lastCheck = std::move(inputs);
    }
    // Cleared before the notice and not left to the guard, which acts only on return: a receiver
    // that calls Start again would otherwise wait for this very check without end.
    m_busy = 0;
    if (m_notifyFinished)
        m_notifyFinished();
}
