#include "model/CDay.h"

#include "core/StoredText.h"
#include "model/CArchiveReader.h"
#include "model/CProject.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The ids of the accounts the filter has an entry of that kind for, so that
// a day asks the filter about each account or transaction in O(1) rather
// than walking it each time (which costs accounts squared a day).
std::unordered_set<int> FilterIds(const CAccountFilter& filter, bool shown)
{
    std::unordered_set<int> ids;
    for (const CAccountFilterEntry& entry : filter)
        if (entry.m_pAccount && entry.m_bShown == shown)
            ids.insert(entry.m_pAccount->m_nId);
    return ids;
}

// A booking counts for the category and, one level up, for its parent.
void CountOnCategory(CCategory* pCategory)
{
    pCategory->m_dTransactionCount += 1;
    if (CCategory* parent = pCategory->m_pParent)
        parent->m_dTransactionCount += 1;
}

void AddExpenseToCategory(CCategory* pCategory, double s)
{
    pCategory->m_dExpenseAmount += s;
    pCategory->m_dTransactionCount += 1;
    if (CCategory* parent = pCategory->m_pParent) {
        parent->m_dExpenseAmount += s;
        parent->m_dTransactionCount += 1;
    }
}

void AddIncomeToCategory(CCategory* pCategory, double s)
{
    pCategory->m_dIncomeAmount += s;
    pCategory->m_dTransactionCount += 1;
    if (CCategory* parent = pCategory->m_pParent) {
        parent->m_dIncomeAmount += s;
        parent->m_dTransactionCount += 1;
    }
}

qint64 SecondsOfDay(const CTransaction& t)
{
    const CSimpleTime& time = t.GetTime();
    return qint64(time.GetHour()) * 3600 + qint64(time.GetMinute()) * 60 + time.GetSecond();
}

} // namespace

CDay::~CDay()
{
    Clear();
}

void CDay::Clear()
{
    m_transactions.clear();
    m_strNote.clear();
}

CTime CDay::GetDateTime() const
{
    return CTime(m_date.GetYear(), m_date.GetMonth(), m_date.GetDay(), 0, 0, 0);
}

void CDay::SetValues(int weekday, int day, double opening, double closing, double change, double expense, double income)
{
    m_nWeekday = weekday;
    m_date.SetDay(day);
    m_dOpeningBalance = opening;
    m_dClosingBalance = closing;
    m_dChange = change;
    m_dExpense = expense;
    m_dIncome = income;
    m_strNote.clear();
}

CAccount* CDay::FindAccount(int accountId, CAccountList& accounts) const
{
    for (CAccount& account : accounts) {
        if (account.m_nId == accountId)
            return &account;
    }
    return nullptr;
}

CCategory* CDay::FindCategory(int categoryId, CCategoryList& categories) const
{
    for (CCategory& category : categories) {
        if (category.m_nId == categoryId)
            return &category;
    }
    return nullptr;
}

CTransaction* CDay::FindTransaction(int id)
{
    for (CTransaction& t : m_transactions) {
        if (t.m_nId == id)
            return &t;
    }
    return nullptr;
}

void CDay::SortTransactions()
{
    // A day is mostly in order already (the load and every insert keep it
    // so): then the walk below would swap nothing.
    const auto before = [](const CTransaction& a, const CTransaction& b) {
        const qint64 ta = SecondsOfDay(a);
        const qint64 tb = SecondsOfDay(b);
        return ta < tb || (ta == tb && a.m_nId < b.m_nId);
    };
    if (std::is_sorted(m_transactions.begin(), m_transactions.end(), before))
        return;
    for (auto p = m_transactions.begin(); p != m_transactions.end(); ++p) {
        for (auto q = std::prev(m_transactions.end()); q != p; --q) {
            const qint64 tp = SecondsOfDay(*p);
            const qint64 tq = SecondsOfDay(*q);
            if (tp > tq || (tp == tq && q->m_nId < p->m_nId))
                p->Swap(*q);
        }
    }
}

int CDay::CompareInDay(const CTransaction& a, const CTransaction& b)
{
    const qint64 ta = SecondsOfDay(a), tb = SecondsOfDay(b);
    if (ta != tb)
        return ta < tb ? -1 : 1;
    return a.m_nId == b.m_nId ? 0 : (a.m_nId < b.m_nId ? -1 : 1);
}

// A day that is in order and holds no transaction with the same time and id
// takes the new one at its place in one walk: re-sorting the whole day on
// every insert would make a day's inserts quadratic. Any other day is
// sorted as a whole.
void CDay::InsertInOrder(const CTransaction& t)
{
    CTransactionList& list = m_transactions;
    auto position = list.end();
    bool fast = true;
    const CTransaction* previous = nullptr;
    for (auto it = list.begin(); it != list.end() && fast; ++it) {
        if (previous && CompareInDay(*previous, *it) >= 0)
            fast = false;
        const int order = CompareInDay(t, *it);
        if (order == 0)
            fast = false;
        if (order < 0 && position == list.end())
            position = it;
        previous = &*it;
    }
    if (!fast) {
        list.push_back(t);
        SortTransactions();
        return;
    }
    // The positions from the new one to the end keep the rates and extra
    // ids they had: each takes the one of the position after it, and the
    // last the new transaction's own.
    const auto inserted = list.insert(position, t);
    float rate = inserted->m_fRate;
    int extraId = inserted->m_nExtraId;
    for (auto it = std::prev(list.end());; --it) {
        std::swap(rate, it->m_fRate);
        std::swap(extraId, it->m_nExtraId);
        if (it == inserted)
            break;
    }
}

namespace {

bool IsStrictlyInOrder(const CTransactionList& list)
{
    return std::adjacent_find(list.begin(), list.end(), [](const CTransaction& a, const CTransaction& b) {
               return CDay::CompareInDay(a, b) >= 0;
           }) == list.end();
}

} // namespace

// Inserting one by one leaves the day sorted, the new transactions at their
// places and every list position with the rate and extra id it had, the new
// positions at the end taking the new transactions' own in the order they
// came. With no two transactions of the same time and id that is the list
// sorted once, which a merge gives in one pass. A day out of order is sorted
// by the first insert as a whole; any tie is left to the inserts one by one.
void CDay::InsertInOrder(CTransactionList&& transactions)
{
    if (transactions.empty())
        return;
    if (!IsStrictlyInOrder(m_transactions)) {
        InsertInOrder(transactions.front());
        transactions.pop_front();
    }
    std::vector<CTransactionList::iterator> sorted;
    sorted.reserve(transactions.size());
    for (auto it = transactions.begin(); it != transactions.end(); ++it)
        sorted.push_back(it);
    std::sort(sorted.begin(), sorted.end(),
              [](CTransactionList::iterator a, CTransactionList::iterator b) { return CompareInDay(*a, *b) < 0; });
    bool ties = !IsStrictlyInOrder(m_transactions) ||
                std::adjacent_find(sorted.begin(), sorted.end(),
                                   [](CTransactionList::iterator a, CTransactionList::iterator b) {
                                       return CompareInDay(*a, *b) == 0;
                                   }) != sorted.end();
    // The places of the new ones in the day, each before the first that
    // follows it; a new one equal to one of the day is a tie too.
    std::vector<CTransactionList::iterator> places;
    places.reserve(sorted.size());
    auto place = m_transactions.begin();
    for (auto it = sorted.begin(); it != sorted.end() && !ties; ++it) {
        while (place != m_transactions.end() && CompareInDay(*place, **it) < 0)
            ++place;
        ties = place != m_transactions.end() && CompareInDay(*place, **it) == 0;
        places.push_back(place);
    }
    if (ties) {
        for (const CTransaction& t : transactions)
            InsertInOrder(t);
        transactions.clear();
        return;
    }

    std::vector<std::pair<float, int>> kept;
    kept.reserve(m_transactions.size() + transactions.size());
    for (const CTransactionList* list : {&m_transactions, &transactions})
        for (const CTransaction& t : *list)
            kept.emplace_back(t.m_fRate, t.m_nExtraId);
    for (size_t i = 0; i < sorted.size(); ++i)
        m_transactions.splice(places[i], transactions, sorted[i]);
    auto position = kept.begin();
    for (CTransaction& t : m_transactions) {
        t.m_fRate = position->first;
        t.m_nExtraId = position->second;
        ++position;
    }
}

void CDay::ZeroSums()
{
    m_nTransactionCount = 0;
    m_dClosingBalance = 0.0;
    m_dChange = 0.0;
    m_dExpense = 0.0;
    m_dIncome = 0.0;
    m_dCategoryNet = 0.0;
    m_dCategoryIncome = 0.0;
    m_dCategoryExpense = 0.0;
}

void CDay::Recalculate(CAccountList& accounts, CCategoryList& categories, const CAccountFilter& filter,
                       const CProject* pProject)
{
    ZeroSums();
    SumTransactionsFiltered(accounts, categories, filter, pProject);
}

void CDay::RecalculateBalance(CAccountList& accounts, CCategoryList& categories, const CAccountFilter& filter,
                              const CProject* pProject)
{
    ZeroSums();
    SumTransactionsFiltered(accounts, categories, filter, pProject);
    m_dClosingBalance = m_dOpeningBalance + m_dChange;
}

void CDay::RecalculateAll(CAccountList& accounts, CCategoryList& categories, const CProject* pProject)
{
    ZeroSums();
    SumTransactions(accounts, categories, pProject);
}

double CDay::Convert(const CProject* pProject, double amount, int fromCode, int toCode) const
{
    if (!pProject)
        return amount;
    return pProject->Convert(amount, fromCode, toCode, m_date.GetYear(), m_date.GetMonth(), m_date.GetDay());
}

double CDay::ToBase(const CProject* pProject, double amount, int currencyCode) const
{
    if (!pProject)
        return amount;
    return Convert(pProject, amount, currencyCode, pProject->GetBaseCurrencyCode());
}

// The source gives the amount in its currency; the target, when the list
// has it, receives it converted into its own.
void CDay::BookTransfer(const CTransaction& t, CAccountList& accounts, const CProject* pProject) const
{
    CAccount* source = t.m_pAccount;
    CAccount* target = FindAccount(t.m_nTargetAccountId, accounts);
    source->m_dCurrentBalance -= t.m_dAmount;
    source->m_dTransactionCount += 1;
    if (!target)
        return;
    target->m_dCurrentBalance += Convert(pProject, t.m_dAmount, source->GetCurrencyCode(), target->GetCurrencyCode());
    target->m_dTransactionCount += 1;
}

void CDay::AddCategoryNet(const CTransaction& t, double s)
{
    const CCategory* c = t.m_pCategory;
    if (!c)
        return;
    if (c->IsExpense()) {
        m_dCategoryNet -= s;
        m_dCategoryExpense += s;
    }
    if (c->IsIncome()) {
        m_dCategoryNet += s;
        m_dCategoryIncome += s;
    }
}

void CDay::BookCategorised(CTransaction& t, double s, bool lowerIncomeForTransfer, CAccountList& accounts,
                           const CProject* pProject)
{
    SumCategorised(t, s, lowerIncomeForTransfer);
    BookCategorisedAccounts(t, accounts, pProject);
}

// The day's sums and the categories' totals of a transaction that touches
// the summed accounts. An income or expense without a category (imports
// make them) counts for the day; category totals leave it to the "no
// category" row.
void CDay::SumCategorised(CTransaction& t, double s, bool lowerIncomeForTransfer)
{
    CCategory* c = t.m_pCategory;
    if (c && c->IsExpense()) {
        if (t.IsExpense()) {
            m_dExpense += s;
            t.m_nType = CTransaction::Expense;
            m_dChange -= s;
            AddExpenseToCategory(c, s);
        } else if (t.IsTransfer()) {
            CountOnCategory(c);
        }
    }
    if (c && c->IsIncome()) {
        if (t.IsIncome()) {
            m_dIncome += s;
            t.m_nType = CTransaction::Income;
            m_dChange += s;
            AddIncomeToCategory(c, s);
        } else if (t.IsTransfer()) {
            if (lowerIncomeForTransfer)
                m_dIncome -= s;
            CountOnCategory(c);
        }
    }
    if (!c && !t.IsTransfer()) {
        if (t.IsIncome()) {
            m_dIncome += s;
            m_dChange += s;
        } else if (t.IsExpense()) {
            m_dExpense += s;
            m_dChange -= s;
        }
    }
}

// What such a transaction moves on the accounts. The day's sums above never
// read a balance, so the two may run apart.
void CDay::BookCategorisedAccounts(const CTransaction& t, CAccountList& accounts, const CProject* pProject) const
{
    const CCategory* c = t.m_pCategory;
    CAccount* account = t.m_pAccount;
    if (t.IsTransfer()) {
        // With an expense or an income category, or none, alike.
        if (!c || c->IsExpense() || c->IsIncome())
            BookTransfer(t, accounts, pProject);
        return;
    }
    if ((c && c->IsExpense()) || (!c && t.IsExpense())) {
        if (t.IsExpense()) {
            account->m_dCurrentBalance -= t.m_dAmount;
            account->m_dTransactionCount += 1;
        }
    } else if ((c && c->IsIncome()) || (!c && t.IsIncome())) {
        if (t.IsIncome()) {
            account->m_dCurrentBalance += t.m_dAmount;
            account->m_dTransactionCount += 1;
        }
    }
}

// A transaction that touches none of the shown accounts: only the accounts
// move (and a categorised transfer counts on its category).
void CDay::BookUntouched(const CTransaction& t, CAccountList& accounts, const CProject* pProject) const
{
    if (t.m_pCategory && !t.IsTransfer()) {
        if (t.m_pCategory->IsExpense())
            t.m_pAccount->m_dCurrentBalance -= t.m_dAmount;
        if (t.m_pCategory->IsIncome())
            t.m_pAccount->m_dCurrentBalance += t.m_dAmount;
        t.m_pAccount->m_dTransactionCount += 1;
    } else if (!t.m_pCategory && (t.IsIncome() || t.IsExpense())) {
        t.m_pAccount->m_dCurrentBalance += t.IsIncome() ? t.m_dAmount : -t.m_dAmount;
        t.m_pAccount->m_dTransactionCount += 1;
    }
    if (t.IsTransfer()) {
        BookTransfer(t, accounts, pProject);
        if (t.m_pCategory)
            CountOnCategory(t.m_pCategory);
    }
}

void CDay::SumTransactions(CAccountList& accounts, CCategoryList&, const CProject* pProject)
{
    SumAllLines(accounts, pProject);
    m_dClosingBalance = TotalOfAccounts(accounts, nullptr, pProject);
}

void CDay::SumTransactionsFiltered(CAccountList& accounts, CCategoryList&, const CAccountFilter& filter,
                                   const CProject* pProject)
{
    const std::unordered_set<int> shownIds = m_transactions.empty() ? std::unordered_set<int>()
                                                                    : FilterIds(filter, true);
    SumShownLines(accounts, shownIds, pProject);
    m_dClosingBalance = TotalOfAccounts(accounts, &filter, pProject);
}

void CDay::SumLines(CAccountList& accounts, const std::unordered_set<int>* pShownIds, const CProject* pProject)
{
    ZeroSums();
    if (pShownIds)
        SumShownLines(accounts, *pShownIds, pProject);
    else
        SumAllLines(accounts, pProject);
}

void CDay::SumAllLines(CAccountList& accounts, const CProject* pProject)
{
    s_nLinesBooked += m_transactions.size();
    for (CTransaction& t : m_transactions) {
        if (!t.m_pAccount)
            continue;
        const double s = ToBase(pProject, t.m_dAmount, t.GetCurrencyCode());
        AddCategoryNet(t, s);
        m_nTransactionCount += 1;
        BookCategorised(t, s, true, accounts, pProject);
    }
}

void CDay::SumShownLines(CAccountList& accounts, const std::unordered_set<int>& shownIds, const CProject* pProject)
{
    s_nLinesBooked += m_transactions.size();
    for (CTransaction& t : m_transactions) {
        if (!t.m_pAccount)
            continue;
        const double s = ToBase(pProject, t.m_dAmount, t.GetCurrencyCode());
        const bool sourceShown = shownIds.count(t.m_pAccount->m_nId) != 0;
        const bool targetShown = t.IsTransfer() && shownIds.count(t.m_nTargetAccountId) != 0;
        const bool touching = sourceShown || targetShown;

        if (t.IsTransfer()) {
            if (sourceShown && !targetShown) {
                m_dChange -= s;
                m_dCategoryExpense += s;
            }
            if (targetShown && !sourceShown) {
                m_dChange += s;
                m_dCategoryIncome += s;
            }
        } else if (touching) {
            AddCategoryNet(t, s);
        }

        if (!touching) {
            // Only the accounts move; the day's totals are of the shown ones.
            BookUntouched(t, accounts, pProject);
            continue;
        }
        m_nTransactionCount += 1;
        BookCategorised(t, s, false, accounts, pProject);
    }
}

// The same branches as SumShownLines take for the accounts.
void CDay::BookAccounts(CAccountList& accounts, const std::unordered_set<int>& shownIds, const CProject* pProject)
{
    s_nLinesBooked += m_transactions.size();
    for (const CTransaction& t : m_transactions) {
        if (!t.m_pAccount)
            continue;
        const bool touching =
            shownIds.count(t.m_pAccount->m_nId) != 0 || (t.IsTransfer() && shownIds.count(t.m_nTargetAccountId) != 0);
        if (touching)
            BookCategorisedAccounts(t, accounts, pProject);
        else
            BookUntouched(t, accounts, pProject);
    }
}

std::unordered_set<int> CDay::ShownAccountIds(const CAccountFilter& filter)
{
    return FilterIds(filter, true);
}

double CDay::TotalOfAccounts(const CAccountList& accounts, const CAccountFilter* pFilter,
                             const CProject* pProject) const
{
    double total = 0.0;
    const std::unordered_set<int> hiddenIds = pFilter ? FilterIds(*pFilter, false) : std::unordered_set<int>();
    for (const CAccount& account : accounts) {
        if (hiddenIds.count(account.m_nId))
            continue;
        total += ToBase(pProject, account.m_dCurrentBalance, account.GetCurrencyCode());
    }
    return total;
}

double CDay::GetAccountChange(int accountId, const CProject* pProject) const
{
    double sum = 0.0;
    for (const CTransaction& t : m_transactions) {
        if (!t.m_pAccount)
            continue;
        if (t.m_pAccount->m_nId == accountId) {
            if (t.IsIncome())
                sum += t.m_dAmount;
            if (t.IsExpense() || t.IsTransfer())
                sum -= t.m_dAmount;
        } else if (t.IsTransfer() && t.m_nTargetAccountId == accountId) {
            const int targetCode = t.m_pTargetAccount ? t.m_pTargetAccount->GetCurrencyCode() : -1;
            sum += Convert(pProject, t.m_dAmount, t.GetCurrencyCode(), targetCode);
        }
    }
    return sum;
}

void CDay::Load(CArchiveReader& ar, int major, int minor, const QString&)
{
    bool withNote = false;
    switch (CArchiveReader::Version(major, minor)) {
    case 102:
    case 103:
    case 104:
    case 105:
    case 106:
    case 201:
    case 202:
    case 203:
        break;
    case 204:
    case 300:
    case 301:
    case 302:
    case 303:
        withNote = true;
        break;
    default:
        return;
    }
    const int day = ar.ReadInt32();
    const int weekday = ar.ReadInt32();
    QString note = withNote ? StoredText::Cleaned(ar.ReadString()) : m_strNote;
    m_date.SetDay(day);
    m_nWeekday = weekday;
    m_strNote = std::move(note);
}
