#pragma once

#include <list>

class CCategory;
class CDay;
class CTransaction;

// A transaction that takes a category over its budget. The budget check keeps
// the overruns it found and those the user acknowledged (rows of the table
// "errors") in two lists; the pointers refer into the document's lists, which
// own the records.
class CBudgetError
{
public:
    CBudgetError() = default;
    // The transaction id is copied from the transaction when one is given.
    CBudgetError(CTransaction* pTransaction, CDay* pDay, CCategory* pCategory, double limit, double amount,
                 int acknowledged);
    CBudgetError(const CBudgetError&) = default;
    CBudgetError& operator=(const CBudgetError&) = default;
    virtual ~CBudgetError() = default;

    int m_nTransactionId = -1;
    CTransaction* m_pTransaction = nullptr;
    CDay* m_pDay = nullptr;
    CCategory* m_pCategory = nullptr;
    int m_nAcknowledged = 0;
    double m_dCategoryLimit = 0.0;
    double m_dCategoryAmount = 0.0;
};

using CBudgetErrorList = std::list<CBudgetError>;
