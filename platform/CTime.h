#pragma once

#include <QtGlobal>

// A moment as seconds since 1970, read and built through the local time zone.
// Building from calendar fields leaves the daylight-saving choice to the C
// library (tm_isdst = -1), so midnight is local midnight in every season, and
// out-of-range fields roll over the way mktime normalises them (31 April is
// 1 May).
class CTimeSpan
{
public:
    CTimeSpan() = default;
    explicit CTimeSpan(qint64 seconds) : m_nSeconds(seconds) {}
    CTimeSpan(qint64 days, int hours, int minutes, int seconds);

    qint64 GetTotalSeconds() const { return m_nSeconds; }
    qint64 GetDays() const { return m_nSeconds / 86400; }

private:
    qint64 m_nSeconds = 0;
};

class CTime
{
public:
    CTime() = default;
    explicit CTime(qint64 secondsSinceEpoch) : m_nTime(secondsSinceEpoch) {}
    CTime(int year, int month, int day, int hour, int minute, int second);

    // The moment the clock calls now.
    static CTime GetCurrentTime();

    qint64 GetTime() const { return m_nTime; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday ... 7 = Saturday.
    int GetDayOfWeek() const;

    // All calendar fields of the moment from one local-time conversion.
    struct Fields
    {
        int year, month, day, hour, minute, second, dayOfWeek;
    };
    Fields GetLocalFields() const;

    CTime operator+(CTimeSpan span) const { return CTime(m_nTime + span.GetTotalSeconds()); }
    CTime operator-(CTimeSpan span) const { return CTime(m_nTime - span.GetTotalSeconds()); }
    CTimeSpan operator-(CTime other) const { return CTimeSpan(m_nTime - other.m_nTime); }
    auto operator<=>(const CTime&) const = default;

private:
    qint64 m_nTime = 0;
};
