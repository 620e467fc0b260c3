/*
 * Maps dates to slot numbers and keeps two arrays over them: the change booked on each slot and
 * the running sum. Writes touch the changes and lower m_nStaleFrom to the earliest slot they
 * reach. A read at or past that mark lets Refresh extend the sums just as far as the slot asked
 * for. Init has to come first: without slots, bookings are dropped and reads give 0.0.
 */
#include "model/CDayBalances.h"

#include <algorithm>
#include <ctime>

namespace {

// The local calendar date of a moment, read in one conversion: the store is
// read once per account and day, so this is a hot path.
CSimpleDate LocalDate(const CTime& time)
{
    const std::time_t t = static_cast<std::time_t>(time.GetTime());
    std::tm tm{};
    localtime_r(&t, &tm);
    return CSimpleDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

} // namespace

void CDayBalances::Init(const CTime& from, const CTime& to)
{
    const CSimpleDate base = LocalDate(from);
    m_nBaseYear = base.GetYear();
    m_nBaseMonth = base.GetMonth();
    m_nBaseDay = base.GetDay();
    // GetSlot measures from the base fields, so they are set before this call.
    const qint64 last = GetSlot(to);
    const size_t count = last < 0 ? 0 : size_t(last + 1);
    m_changes.assign(count, 0.0);
    m_values.assign(count, 0.0);
    m_nStaleFrom = qint64(count);
}

qint64 CDayBalances::GetSlot(const CTime& date) const
{
    return GetSlot(LocalDate(date));
}

qint64 CDayBalances::GetSlot(const CSimpleDate& date) const
{
    // With a base of 15 January 2024, 1 March 2024 lies in slot 2 * 32 - 14 = 50. A year is 12 *
    // 32 = 384 slots, so December runs on into January.
    return (qint64(date.GetYear()) - m_nBaseYear) * 384 + (qint64(date.GetMonth()) - m_nBaseMonth) * 32 +
           (qint64(date.GetDay()) - m_nBaseDay);
}

void CDayBalances::AddFrom(const CTime& date, double amount)
{
    AddFromSlot(GetSlot(date), amount);
}

void CDayBalances::AddFrom(const CSimpleDate& date, double amount)
{
    AddFromSlot(GetSlot(date), amount);
}

double CDayBalances::GetValue(const CSimpleDate& date) const
{
    return GetValueAtSlot(GetSlot(date));
}

void CDayBalances::AddFromSlot(qint64 slot, double amount)
{
    if (amount == 0.0 || slot >= GetSlotCount() || m_changes.empty())
        return;
    slot = std::max<qint64>(slot, 0);
    m_changes[size_t(slot)] += amount;
    m_nStaleFrom = std::min(m_nStaleFrom, slot);
}

double CDayBalances::GetValue(const CTime& date) const
{
    return GetValueAtSlot(GetSlot(date));
}

double CDayBalances::GetValueAtSlot(qint64 slot) const
{
    if (slot < 0 || slot >= GetSlotCount())
        return 0.0;
    if (slot >= m_nStaleFrom)
        Refresh(slot);
    return m_values[size_t(slot)];
}

void CDayBalances::SetValue(const CTime& date, double value)
{
    const qint64 slot = GetSlot(date);
    if (slot < 0 || slot >= GetSlotCount())
        return;
    // Book the difference on this slot and take it back on the next one, so
    // only this slot's running value changes.
    const double difference = value - GetValueAtSlot(slot);
    // Changes of 5, 0, 0 read as 5, 5, 5; setting the middle slot to 8 books +3 there and -3 after
    // it, which reads as 5, 8, 5.
    m_changes[size_t(slot)] += difference;
    if (slot + 1 < GetSlotCount())
        m_changes[size_t(slot + 1)] -= difference;
    m_nStaleFrom = std::min(m_nStaleFrom, slot);
}

void CDayBalances::ClearSlots(qint64 first, qint64 end)
{
    first = std::max<qint64>(first, 0);
    end = std::min(end, GetSlotCount());
    if (first >= end)
        return;
    std::fill(m_changes.begin() + first, m_changes.begin() + end, 0.0);
    m_nStaleFrom = std::min(m_nStaleFrom, first);
}

void CDayBalances::Close()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<double>().swap(m_changes);
    std::vector<double>().swap(m_values);
    m_nStaleFrom = 0;
}

void CDayBalances::Refresh(qint64 upTo) const
{
    // Sums before the mark still hold, so adding resumes from the last of them.
    double running = m_nStaleFrom > 0 ? m_values[size_t(m_nStaleFrom - 1)] : 0.0;
    for (qint64 slot = m_nStaleFrom; slot <= upTo; ++slot) {
        running += m_changes[size_t(slot)];
        m_values[size_t(slot)] = running;
    }
    m_nStaleFrom = upTo + 1;
}
