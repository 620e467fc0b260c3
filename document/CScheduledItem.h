#pragma once

#include <list>

class CDay;
class CTransaction;

// One due transaction as the page of due transactions lists it. The check
// that collects the items owns the list while it runs.
class CScheduledItem
{
public:
    CDay* m_pDay = nullptr;
    CTransaction* m_pTransaction = nullptr;
    bool m_bSelected = false;
    // 1: the page may offer the item. The page keeps it set, so that an
    // undo brings back every row it took away.
    int m_nPending = 1;
    int m_nTransactionId = -1;
};

using CScheduledItemList = std::list<CScheduledItem>;
