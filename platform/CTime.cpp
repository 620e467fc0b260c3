#include "platform/CTime.h"

#include "platform/CClock.h"

#include <ctime>

CTimeSpan::CTimeSpan(qint64 days, int hours, int minutes, int seconds)
    : m_nSeconds(days * 86400 + qint64(hours) * 3600 + qint64(minutes) * 60 + seconds)
{
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    m_nTime = static_cast<qint64>(std::mktime(&tm));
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
