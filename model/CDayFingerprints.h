#pragma once

#include "model/CAccount.h"
#include "model/CMonth.h"

#include <QtGlobal>

#include <limits>
#include <vector>

// What every day's lines give the balances, as one number a day: taken
// before a change that may touch lines anywhere in the period (a dialog
// that searches, lists or checks them) and compared after it, it names the
// first and the last day the change touched, so the balances are
// calculated again from there instead of over the whole period.
//
// A day's number follows every field the day sums, the account day stores
// and the balances read (the order of the lines, their ids, amounts, types,
// accounts, target accounts and categories); a name, a note or an approval
// leaves it. The accounts' opening balances and currencies are compared
// too: when they or the days themselves (a period change) differ, the two
// cannot be compared day by day.
class CDayFingerprints
{
public:
    CDayFingerprints(const CMonthList& months, const CAccountList& accounts);

    struct CChange
    {
        // False when the days or the accounts are not those of the
        // fingerprints: nothing can be said of single days.
        bool bComparable = false;
        // Packed dates; first > last when no day changed.
        qint32 nFirstDate = std::numeric_limits<qint32>::max();
        qint32 nLastDate = std::numeric_limits<qint32>::min();
        bool AnyDay() const { return nFirstDate <= nLastDate; }
    };
    CChange Compare(const CMonthList& months, const CAccountList& accounts) const;

    static quint64 OfDay(const CDay& day);
    static quint64 OfAccounts(const CAccountList& accounts);

private:
    struct CDayPrint
    {
        qint32 nDate = 0;
        quint64 nPrint = 0;
    };
    std::vector<CDayPrint> m_days;
    quint64 m_nAccounts = 0;
};
