#include "platform/CTime.h"

#include "platform/CClock.h"

#include <atomic>
#include <ctime>

namespace {

// Days from 1 January 1970 to the given date of the proleptic Gregorian
// calendar; the month must lie in 1..12, the day may lie anywhere.
qint64 DaysFromCivil(qint64 year, int month, qint64 day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The fields read as if they were UTC: seconds since 1970 of the wall clock.
qint64 WallSeconds(qint64 year, int monthIndex, qint64 day, qint64 hour, qint64 minute, qint64 second)
{
    // A month outside the year carries into the year, as the C library does.
    year += monthIndex / 12 - (monthIndex % 12 < 0);
    const int month = (monthIndex % 12 + 12) % 12 + 1;
    return ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60 + second;
}

qint64 WallSeconds(const std::tm& tm)
{
    return WallSeconds(qint64(tm.tm_year) + 1900, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// The offset the last conversion found (seconds since 1970 minus the wall
// clock's), the first guess of the next one: the C library's own conversion
// starts from its last offset in the same way, so an hour that a change to
// winter time repeats resolves as there.
std::atomic<qint64> s_nLastOffset{0};

// The moment whose local wall clock shows the given fields, found as the C
// library's mktime finds it (daylight-saving flag -1): guess, read the guess
// back in local time, correct by the difference, and in a gap that a change
// to summer time leaves, settle where the probes start to oscillate. It reads
// back through localtime_r, which keeps the zone the C library loaded once;
// mktime itself reloads the zone on every call, and with TZ unset that costs
// a look at /etc/localtime each time.
qint64 LocalMoment(int year, int month, int day, int hour, int minute, int second)
{
    // Seconds beyond the minute count after the search, as in the C library.
    const int clamped = second < 0 ? 0 : (second > 59 ? 59 : second);
    const qint64 wall = WallSeconds(year, month - 1, day, hour, minute, clamped);
    const qint64 offset = s_nLastOffset.load(std::memory_order_relaxed);
    const qint64 t0 = wall + offset;
    qint64 t = t0, t1 = t0, t2 = t0;
    bool previousDst = false;
    std::tm tm{};
    for (int probes = 6;;) {
        const std::time_t probe = static_cast<std::time_t>(t);
        if (!localtime_r(&probe, &tm))
            return -1;
        const qint64 dt = wall - WallSeconds(tm);
        if (dt == 0)
            break;
        if (t == t1 && t != t2 && (tm.tm_isdst < 0 || previousDst <= (tm.tm_isdst != 0)))
            break;
        if (--probes == 0)
            return -1;
        t1 = t2;
        t2 = t;
        t += dt;
        previousDst = tm.tm_isdst != 0;
    }
    s_nLastOffset.store(t - t0 + offset, std::memory_order_relaxed);
    if (second != tm.tm_sec)
        t += qint64(clamped == 0 && tm.tm_sec == 60) - clamped + second;
    return t;
}

} // namespace

CTimeSpan::CTimeSpan(qint64 days, int hours, int minutes, int seconds)
    : m_nSeconds(days * 86400 + qint64(hours) * 3600 + qint64(minutes) * 60 + seconds)
{
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
    : m_nTime(LocalMoment(year, month, day, hour, minute, second))
{
}

CTime CTime::GetCurrentTime()
{
    return CTime(CClock::NowSeconds());
}

CTime::Fields CTime::GetLocalFields() const
{
    const std::time_t t = static_cast<std::time_t>(m_nTime);
    std::tm tm {};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday + 1};
}

int CTime::GetYear() const { return GetLocalFields().year; }
int CTime::GetMonth() const { return GetLocalFields().month; }
int CTime::GetDay() const { return GetLocalFields().day; }
int CTime::GetHour() const { return GetLocalFields().hour; }
int CTime::GetMinute() const { return GetLocalFields().minute; }
int CTime::GetSecond() const { return GetLocalFields().second; }
int CTime::GetDayOfWeek() const { return GetLocalFields().dayOfWeek; }
