/*
 * Reduces each day's transactions and the account list to 64-bit numbers at construction, and
 * computes them again in Compare to find the span of dates that differ. Both walks take months and
 * days in the same order, so entries are paired by index and the packed date confirms each pair.
 * Different accounts or days end the comparison without a span.
 */
#include "model/CDayFingerprints.h"

#include "model/CTransaction.h"

#include <algorithm>
#include <cstring>

namespace {

// A 64-bit mix of the fields in order (the finaliser of SplitMix64 over a
// running sum), so a change of any field or of the order changes the day's
// number but for a chance of 2^-64.
class CMixer
{
public:
    void Add(quint64 value)
    {
        // Mix(0) is 0, so without the added constant leading zero values would leave no trace in
        // the state.
        m_nState = Mix(m_nState ^ value) + 0x9e3779b97f4a7c15ULL;
    }
    void Add(double value)
    {
        quint64 bits = 0;
        // The bits are taken as they are, so even 0.0 and -0.0 count as different.
        std::memcpy(&bits, &value, sizeof bits);
        Add(bits);
    }
    void Add(const void* pointer) { Add(quint64(reinterpret_cast<quintptr>(pointer))); }
    quint64 Result() const { return Mix(m_nState); }

private:
    static quint64 Mix(quint64 z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    quint64 m_nState = 0;
};

} // namespace

CDayFingerprints::CDayFingerprints(const CMonthList& months, const CAccountList& accounts)
    : m_nAccounts(OfAccounts(accounts))
{
    for (const CMonth& month : months)
        for (const CDay& day : month.m_days)
            m_days.push_back({day.GetDate().GetPacked(), OfDay(day)});
}

quint64 CDayFingerprints::OfDay(const CDay& day)
{
    CMixer mixer;
    mixer.Add(quint64(day.m_transactions.size()));
    for (const CTransaction& t : day.m_transactions) {
        mixer.Add(quint64(quint32(t.m_nId)));
        mixer.Add(t.m_dAmount);
        mixer.Add(quint64(quint32(t.m_nType)));
        mixer.Add(t.m_pAccount);
        mixer.Add(quint64(quint32(t.m_nTargetAccountId)));
        mixer.Add(t.m_pTargetAccount);
        mixer.Add(t.m_pCategory);
    }
    return mixer.Result();
}

quint64 CDayFingerprints::OfAccounts(const CAccountList& accounts)
{
    CMixer mixer;
    for (const CAccount& account : accounts) {
        // The address counts too: a rebuilt list with equal fields is still a different one,
        // because the days' numbers contain account pointers.
        mixer.Add(&account);
        mixer.Add(quint64(quint32(account.m_nId)));
        mixer.Add(account.m_dOpeningBalance);
        mixer.Add(quint64(quint32(account.GetCurrencyCode())));
    }
    return mixer.Result();
}

CDayFingerprints::CChange CDayFingerprints::Compare(const CMonthList& months, const CAccountList& accounts) const
{
    CChange change;
    if (OfAccounts(accounts) != m_nAccounts)
        return change;
    size_t index = 0;
    for (const CMonth& month : months) {
        for (const CDay& day : month.m_days) {
            // Returning a new object drops any span gathered so far.
            if (index >= m_days.size() || m_days[index].nDate != day.GetDate().GetPacked())
                return CChange();
            if (m_days[index].nPrint != OfDay(day)) {
                // Changes on the 3rd and the 9th give one span from 3 to 9, whether or not the
                // days between changed.
                change.nFirstDate = std::min(change.nFirstDate, m_days[index].nDate);
                change.nLastDate = std::max(change.nLastDate, m_days[index].nDate);
            }
            ++index;
        }
    }
    // Days missing at the end show up only here.
    if (index != m_days.size())
        return CChange();
    change.bComparable = true;
    return change;
}
