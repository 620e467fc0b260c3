// The toolbox's searches through the document's lists. They work on model
// records, so they are built into the model library; see CUtilFuncs.h.
#include "core/CUtilFuncs.h"

#include "model/CAccount.h"
#include "model/CAccountFilterEntry.h"
#include "model/CCategory.h"
#include "model/CMonth.h"

#include <algorithm>
#include <iterator>

// The pointer leads into the caller's list, so it holds only until that account is erased.
CAccount* CUtilFuncs::FindAccountById(int id, std::list<CAccount>& accounts) const
{
    for (CAccount& account : accounts) {
        if (account.m_nId == id)
            return &account;
    }
    return nullptr;
}

// Of several accounts with the same name the first wins, whereas FindCategoryByName lets the last
// one win.
CAccount* CUtilFuncs::FindAccountByName(const QString& name, std::list<CAccount>& accounts) const
{
    for (CAccount& account : accounts) {
        if (account.m_strName == name)
            return &account;
    }
    return nullptr;
}

// Categories and subcategories are searched as one set of ids: each category is tested first, then
// its own subcategories, before the next category.
CCategory* CUtilFuncs::FindCategoryById(int id, std::list<CCategory>& categories) const
{
    for (CCategory& category : categories) {
        if (category.m_nId == id)
            return &category;
        if (CCategory* sub = category.FindSubcategory(id))
            return sub;
    }
    return nullptr;
}

// A later category of the same name replaces an earlier one. A subcategory
// is looked for only under categories of the given name, so "Boat : Fuel"
// never lands in "Car : Fuel".
CCategory* CUtilFuncs::FindCategoryByName(std::list<CCategory>& categories, const QString& name,
                                          const QString& subcategoryName) const
{
    CCategory* result = nullptr;
    for (CCategory& category : categories) {
        if (category.m_strName == name)
            result = &category;
    }
    // An empty subcategory name asks for the category itself.
    if (subcategoryName.isEmpty())
        return result;
    // This goes through all categories of the name again, not just the one in result, so a
    // subcategory under an earlier namesake is found too.
    for (CCategory& category : categories) {
        if (category.m_strName != name)
            continue;
        if (CCategory* sub = category.FindSubcategoryByName(subcategoryName))
            return sub;
    }
    // An unknown subcategory falls back to its category. A result that is not null therefore does
    // not prove that the subcategory exists; null means that no category has the name.
    return result;
}

// When no day holds the transaction, year, month and day keep the values the caller gave them, so
// they need a recognisable start value.
void CUtilFuncs::GetTransactionDate(std::list<CMonth>& months, int transactionId, int& year, int& month, int& day) const
{
    for (CMonth& m : months) {
        for (CDay& d : m.m_days) {
            if (!d.FindTransaction(transactionId))
                continue;
            year = m.m_nYear;
            month = m.m_nMonth;
            day = d.m_date.GetDay();
        }
    }
}

// An account counts as enabled unless an entry hides it: one that is missing from the filter is
// enabled, and entries without an account are passed over.
bool CUtilFuncs::IsListIdEnabled(int accountId, const std::list<CAccountFilterEntry>& filter) const
{
    for (const CAccountFilterEntry& entry : filter) {
        if (entry.m_pAccount && entry.m_pAccount->m_nId == accountId && !entry.m_bShown)
            return false;
    }
    return true;
}

bool CUtilFuncs::AreListIdsEnabled(int firstId, int secondId, const std::list<CAccountFilterEntry>& filter) const
{
    for (const CAccountFilterEntry& entry : filter) {
        if (!entry.m_pAccount || entry.m_bShown)
            continue;
        if (entry.m_pAccount->m_nId == firstId && entry.m_pAccount->m_nId == secondId)
            return false;
    }
    return true;
}

// Matches the category itself or its direct parent, so a subcategory also answers to the id of the
// category above it. A null category matches nothing.
bool CUtilFuncs::CategoryHasId(const CCategory* pCategory, int categoryId)
{
    if (!pCategory)
        return false;
    return pCategory->m_nId == categoryId || (pCategory->m_pParent && pCategory->m_pParent->m_nId == categoryId);
}

// Because CategoryHasId looks at the parent too, a category counts as used when only one of its
// subcategories has transactions.
bool CUtilFuncs::IsCategoryUsedByTransactions(int categoryId, std::list<CMonth>& months) const
{
    for (const CMonth& m : months) {
        for (const CDay& d : m.m_days) {
            for (const CTransaction& t : d.m_transactions) {
                if (CategoryHasId(t.m_pCategory, categoryId))
                    return true;
            }
        }
    }
    return false;
}

// Adds up a daily share of the month's budget for each day, both ends included, so periods that
// cut through months of different length come out in proportion. A budget of 310 in a 31-day month
// gives 10 a day, and five days of it give 50. If from lies after to, the sum is 0.
double CUtilFuncs::GetCategoryBudgetForPeriod(const CCategory* pCategory, const CTime& from, const CTime& to) const
{
    if (!pCategory || pCategory->m_nBudgetMode == CCategory::NoBudget)
        return 0.0;
    double sum = 0.0;
    for (CTime day = from; day <= to;) {
        const int year = day.GetYear();
        const int month = day.GetMonth();
        sum += pCategory->GetMonthBudget(month) / GetDaysInMonth(year, month);
        // The loop ends if the next day does not lie after this one; without that check a date
        // that cannot advance would keep it running forever.
        const CTime next = GetNextDay(day);
        if (next <= day)
            break;
        day = next;
    }
    return sum;
}

QString CUtilFuncs::GetCategoryDisplayName(const CCategory* pCategory) const
{
    return pCategory ? pCategory->GetDisplayName() : QStringLiteral("-");
}

// Looks at the categories and one level of subcategories, which share one range of ids. An empty
// list gives 0.
int CUtilFuncs::GetMaxCategoryIdInList(const std::list<CCategory>& categories) const
{
    int result = 0;
    for (const CCategory& category : categories) {
        result = std::max(result, category.m_nId);
        for (const CCategory& sub : category.m_subcategories)
            result = std::max(result, sub.m_nId);
    }
    return result;
}

// Compares the transaction's own category id only. Transactions filed under a subcategory keep
// their type, although IsCategoryUsedByTransactions would count them for the parent.
void CUtilFuncs::SetTypeByCategoryId(int categoryId, bool expense, std::list<CMonth>& months) const
{
    for (CMonth& m : months) {
        for (CDay& d : m.m_days) {
            for (CTransaction& t : d.m_transactions) {
                if (t.m_nCategoryId == categoryId)
                    t.m_nType = expense ? CTransaction::Expense : CTransaction::Income;
            }
        }
    }
}

// The transaction's node is moved, not copied, so pointers to it stay valid.
void CUtilFuncs::MoveTransactionToDay(std::list<CMonth>& months, int transactionId, int sourceYear, int sourceMonth,
                                      int sourceDay, int targetYear, int targetMonth, int targetDay) const
{
    // The target day is found before anything is touched, so if it does not exist the transaction
    // stays where it is.
    CDay* target = nullptr;
    for (CMonth& m : months) {
        if (m.m_nYear == targetYear && m.m_nMonth == targetMonth)
            target = m.FindDay(targetDay);
        if (target)
            break;
    }
    if (!target)
        return;
    for (CMonth& m : months) {
        if (m.m_nYear != sourceYear && m.m_nMonth != sourceMonth)
            continue;
        for (CDay& d : m.m_days) {
            if (d.m_date.GetDay() != sourceDay)
                continue;
            auto& list = d.m_transactions;
            const auto it =
                std::find_if(list.begin(), list.end(), [&](const CTransaction& t) { return t.m_nId == transactionId; });
            if (it != list.end()) {
                // Splicing relinks the node at the end of the target day's list. The iterator
                // belongs to that list from then on, so the search must stop here and not go on
                // through the source list.
                target->m_transactions.splice(target->m_transactions.end(), list, it);
                return;
            }
        }
    }
}
