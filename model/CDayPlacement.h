#pragma once

#include "model/CDay.h"
#include "model/CTransaction.h"

#include <unordered_map>

// Transactions that wait for their days while a batch inserts many of them:
// each day then takes its own in one pass, where placing each at once would
// walk the whole day every time. The days end as placing the transactions
// one by one, in the order they were added, leaves them.
class CDayPlacement
{
public:
    void Add(CDay& day, CTransaction transaction);
    // Places every waiting transaction in its day and counts it there.
    void PlaceAll();
    bool IsEmpty() const { return m_waiting.empty(); }

private:
    std::unordered_map<CDay*, CTransactionList> m_waiting;
};
