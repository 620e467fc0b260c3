#pragma once

#include "model/CAccount.h"
#include "model/CAccountFilterEntry.h"
#include "model/CCategory.h"
#include "model/CMonth.h"

// A private copy of a project's months (days, transactions and month
// balances), accounts, categories and account filter, the copied
// transactions and filter entries pointing at the copied accounts and
// categories. A balance engine attached to it may compute totals over any
// range or with any accounts left out without touching the balances the
// main window shows, and may do so off the window's thread: the copy shares
// nothing that it writes with the original. The accounts' day stores and
// currencies are shared, only ever read.
class CProjectCopy
{
public:
    CProjectCopy(const CMonthList& months, const CAccountList& accounts, const CCategoryList& categories,
                 const CAccountFilter& filter);
    CProjectCopy(const CProjectCopy&) = delete;
    CProjectCopy& operator=(const CProjectCopy&) = delete;

    // The copy of an account or category of the original (a subcategory
    // included); null for one the original does not hold.
    CAccount* CopyOf(const CAccount* pAccount) const;
    CCategory* CopyOf(const CCategory* pCategory) const;

    CMonthList m_months;
    CAccountList m_accounts;
    CCategoryList m_categories;
    CAccountFilter m_filter;

private:
    std::vector<std::pair<const CAccount*, CAccount*>> m_accountCopies;
    std::vector<std::pair<const CCategory*, CCategory*>> m_categoryCopies;
};
