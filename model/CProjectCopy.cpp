/*
 * Copies the lists by value, notes where each original account, category and subcategory has its
 * copy, then uses those notes to redirect the pointers in the copied transactions and build the
 * filter. Until that last step the copied transactions still point at the originals, so both
 * address tables must be filled and sorted first.
 */
#include "model/CProjectCopy.h"

#include <algorithm>

namespace {

template <typename T> T* Lookup(const std::vector<std::pair<const T*, T*>>& copies, const T* pOriginal)
{
    if (!pOriginal)
        return nullptr;
    // A binary search by address: the pairs must be sorted by original, and an address not among
    // them gives null.
    const auto it = std::lower_bound(copies.begin(), copies.end(), pOriginal, [](const auto& entry, const T* p) {
        return std::less<const T*>()(entry.first, p);
    });
    return it != copies.end() && it->first == pOriginal ? it->second : nullptr;
}

} // namespace

CProjectCopy::CProjectCopy(const CMonthList& months, const CAccountList& accounts, const CCategoryList& categories,
                           const CAccountFilter& filter)
    : m_months(months), m_accounts(accounts), m_categories(categories)
{
    auto account = m_accounts.begin();
    for (const CAccount& original : accounts)
        m_accountCopies.emplace_back(&original, &*account++);
    auto category = m_categories.begin();
    for (const CCategory& original : categories) {
        // Originals and copies are walked in step, so the category iterator may advance only after
        // its subcategories are paired.
        auto sub = category->m_subcategories.begin();
        for (const CCategory& originalSub : original.m_subcategories)
            m_categoryCopies.emplace_back(&originalSub, &*sub++);
        m_categoryCopies.emplace_back(&original, &*category++);
    }
    std::sort(m_accountCopies.begin(), m_accountCopies.end());
    std::sort(m_categoryCopies.begin(), m_categoryCopies.end());

    for (CMonth& month : m_months)
        for (CDay& day : month.m_days)
            for (CTransaction& t : day.m_transactions) {
                t.m_pAccount = CopyOf(t.m_pAccount);
                t.m_pTargetAccount = CopyOf(t.m_pTargetAccount);
                t.m_pCategory = CopyOf(t.m_pCategory);
            }
    // An entry whose account is not in the list stays, with a null account.
    for (const CAccountFilterEntry& entry : filter)
        m_filter.emplace_back(CopyOf(entry.m_pAccount), entry.m_bShown);
}

CAccount* CProjectCopy::CopyOf(const CAccount* pAccount) const
{
    return Lookup(m_accountCopies, pAccount);
}

CCategory* CProjectCopy::CopyOf(const CCategory* pCategory) const
{
    return Lookup(m_categoryCopies, pCategory);
}
