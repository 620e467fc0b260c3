#pragma once

#include "core/CSimpleDate.h"
#include "platform/CTime.h"

#include <QtGlobal>

#include <vector>

// An account's running balance change for every day of the project period,
// one slot per day: slot = (year - base year) * 384 + (month - base month) * 32
// + (day - base day). Every month takes 32 slots, so the slots of days that
// do not exist (30 February, the 32nd of every month) lie in the store too
// and carry the value of the last real day before them. The opening balance
// is not in the store; readers add it.
//
// The store keeps the change booked on each slot and derives the running
// values from them when they are read: booking is O(1), and a read brings
// the values from the earliest booking since then up to the slot read, so
// reading every day after all bookings is O(1) a day, and so is booking and
// reading day by day in date order.
class CDayBalances
{
public:
    CDayBalances() = default;

    // Base date := from's local date; slots up to to's local date, all 0.0
    // (none when to lies before from).
    void Init(const CTime& from, const CTime& to);
    // Adds the amount to the date's slot and to every later slot; 0.0, and a
    // date after the last slot, change nothing. A date before the base date
    // counts for every slot.
    void AddFrom(const CTime& date, double amount);
    // The sum of the changes up to and including the date; 0.0 before the
    // base date and after the last slot.
    double GetValue(const CTime& date) const;
    // Writes the running value of one slot and leaves the others as they
    // were. Slots outside the store are not written.
    void SetValue(const CTime& date, double value);
    // Sets the change booked on the slots from first up to (not including)
    // end back to 0.0, as Init leaves them; the other slots keep theirs.
    void ClearSlots(qint64 first, qint64 end);
    // Releases the slots.
    void Close();

    qint64 GetSlot(const CTime& date) const;
    qint64 GetSlot(const CSimpleDate& date) const;
    qint64 GetSlotCount() const { return qint64(m_changes.size()); }
    int GetBaseYear() const { return m_nBaseYear; }
    int GetBaseMonth() const { return m_nBaseMonth; }
    int GetBaseDay() const { return m_nBaseDay; }

    // The same for a calendar date, without a trip through local time.
    void AddFrom(const CSimpleDate& date, double amount);
    double GetValue(const CSimpleDate& date) const;

    // The same, addressed by slot.
    void AddFromSlot(qint64 slot, double amount);
    double GetValueAtSlot(qint64 slot) const;

private:
    void Refresh(qint64 upTo) const;

    int m_nBaseYear = 0;
    int m_nBaseMonth = 0;
    int m_nBaseDay = 0;
    // The change booked on each slot.
    std::vector<double> m_changes;
    // Running values; those from m_nStaleFrom on must be recomputed.
    mutable std::vector<double> m_values;
    mutable qint64 m_nStaleFrom = 0;
};
