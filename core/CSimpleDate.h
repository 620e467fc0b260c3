#pragma once

#include "platform/CTime.h"

// A calendar date as three plain integers. The packed form
// year * 10000 + month * 100 + day is how dates are compared and stored. The
// fields are not checked: callers give some values a meaning of their own
// (an empty day holds -1, -1, -1).
class CSimpleDate
{
public:
    // Today's date from the clock.
    CSimpleDate();
    CSimpleDate(int year, int month, int day);
    explicit CSimpleDate(const CTime& time);

    void SetToday();
    void Set(int year, int month, int day);

    void SetYear(int year) { m_nYear = year; }
    void SetMonth(int month) { m_nMonth = month; }
    void SetDay(int day) { m_nDay = day; }
    int GetYear() const { return m_nYear; }
    int GetMonth() const { return m_nMonth; }
    int GetDay() const { return m_nDay; }

    qint32 GetPacked() const;
    void SetPacked(qint32 packed);

    // Local midnight of the date.
    CTime ToTime() const;

    bool operator==(const CSimpleDate& other) const = default;

    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDay = 0;
};

namespace SimplePacking {
// Shared by dates and times: the three fields in decimal places of 10000 and 100.
inline qint32 Pack(int first, int second, int third)
{
    return qint32(quint32(first) * 10000u + quint32(second) * 100u + quint32(third));
}
inline void Unpack(qint32 v, int& first, int& second, int& third)
{
    first = v / 10000;
    second = (v - first * 10000) / 100;
    third = v % 100;
}
} // namespace SimplePacking
