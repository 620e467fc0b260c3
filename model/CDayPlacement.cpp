/*
 * Collects transactions by the address of their day, which must stay valid until PlaceAll merges
 * each list in.
 */
#include "model/CDayPlacement.h"

#include <utility>

void CDayPlacement::Add(CDay& day, CTransaction transaction)
{
    m_waiting[&day].push_back(std::move(transaction));
}

void CDayPlacement::PlaceAll()
{
    for (auto& [pDay, transactions] : m_waiting) {
        pDay->m_nTransactionCount += int(transactions.size());
        pDay->InsertInOrder(std::move(transactions));
    }
    m_waiting.clear();
}
