#pragma once

#include "core/CSimpleDate.h"
#include "model/CAccount.h"
#include "model/CDayBalances.h"
#include "model/CProject.h"

// The two steps every transaction edit books with: a change of an account's
// running balance from a day on, and a conversion at that day's rates.
namespace TransactionBooking {

// An account without a day store (not yet created, or none) books nothing.
inline void AddToStore(CAccount* pAccount, const CSimpleDate& date, double amount)
{
    if (!pAccount)
        return;
    if (CDayBalances* store = pAccount->GetDayBalances())
        store->AddFrom(date, amount);
}

// Without a project the amount stays as it is, as if in the base currency.
inline double ConvertOn(const CProject* pProject, double amount, int fromCode, int toCode, const CSimpleDate& date)
{
    if (!pProject)
        return amount;
    return pProject->Convert(amount, fromCode, toCode, date.GetYear(), date.GetMonth(), date.GetDay());
}

} // namespace TransactionBooking
