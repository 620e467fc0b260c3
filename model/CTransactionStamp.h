#pragma once

#include "core/CSimpleDate.h"
#include "core/CSimpleTime.h"

#include <list>

class CTransaction;

// Which transaction a document command created, with the day it was created
// on and its hour and minute.
class CTransactionStamp
{
public:
    // Date today and time now; the data manager fills in the rest.
    CTransactionStamp() = default;

    int m_nTransactionId = -1;
    CTransaction* m_pTransaction = nullptr;
    CSimpleDate m_date;
    CSimpleTime m_time;
};

using CTransactionStampList = std::list<CTransactionStamp>;
