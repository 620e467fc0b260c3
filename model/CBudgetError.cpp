/*
 * Fills an overrun record from the given pointers and figures, with -1 as the transaction id when
 * no transaction is given.
 */
#include "model/CBudgetError.h"

#include "model/CTransaction.h"

CBudgetError::CBudgetError(CTransaction* pTransaction, CDay* pDay, CCategory* pCategory, double limit, double amount,
                           int acknowledged)
    : m_nTransactionId(pTransaction ? pTransaction->m_nId : -1), m_pTransaction(pTransaction), m_pDay(pDay),
      m_pCategory(pCategory), m_nAcknowledged(acknowledged), m_dCategoryLimit(limit), m_dCategoryAmount(amount)
{
}
