/*
 * Does for the time of day what CSimpleDate does for dates, with the same packing helpers. Morning
 * values are simply shorter numbers: 9:05:30 packs to 90530.
 */
#include "core/CSimpleTime.h"

CSimpleTime::CSimpleTime()
{
    SetNow();
}

CSimpleTime::CSimpleTime(int hour, int minute, int second) : m_nHour(hour), m_nMinute(minute), m_nSecond(second) {}

CSimpleTime::CSimpleTime(const CTime& time)
{
    const CTime::Fields fields = time.GetLocalFields();
    Set(fields.hour, fields.minute, fields.second);
}

void CSimpleTime::SetNow()
{
    *this = CSimpleTime(CTime::GetCurrentTime());
}

void CSimpleTime::Set(int hour, int minute, int second)
{
    m_nHour = hour;
    m_nMinute = minute;
    m_nSecond = second;
}

qint32 CSimpleTime::GetPacked() const
{
    return SimplePacking::Pack(m_nHour, m_nMinute, m_nSecond);
}

void CSimpleTime::SetPacked(qint32 packed)
{
    SimplePacking::Unpack(packed, m_nHour, m_nMinute, m_nSecond);
}

CTime CSimpleTime::ToTime() const
{
    // The day is fixed, so two results differ only by their time of day.
    return CTime(2009, 1, 1, m_nHour, m_nMinute, m_nSecond);
}
