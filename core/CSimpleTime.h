#pragma once

#include "core/CSimpleDate.h"

// A time of day as three plain integers, packed as
// hour * 10000 + minute * 100 + second.
class CSimpleTime
{
public:
    // The time of day now, from the clock.
    CSimpleTime();
    CSimpleTime(int hour, int minute, int second);
    explicit CSimpleTime(const CTime& time);

    void SetNow();
    void Set(int hour, int minute, int second);

    void SetHour(int hour) { m_nHour = hour; }
    void SetMinute(int minute) { m_nMinute = minute; }
    void SetSecond(int second) { m_nSecond = second; }
    int GetHour() const { return m_nHour; }
    int GetMinute() const { return m_nMinute; }
    int GetSecond() const { return m_nSecond; }

    qint32 GetPacked() const;
    void SetPacked(qint32 packed);

    // The time of day on 1 January 2009, local time: only a carrier for the
    // hour, minute and second.
    CTime ToTime() const;

    bool operator==(const CSimpleTime& other) const = default;

    int m_nHour = 0;
    int m_nMinute = 0;
    int m_nSecond = 0;
};
