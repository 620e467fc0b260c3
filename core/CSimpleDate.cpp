/*
 * Moves a date between three fields, a packed integer and a CTime. Packing keeps even the empty
 * day: -1, -1, -1 becomes -10101 and unpacks to the same three values.
 */
#include "core/CSimpleDate.h"

CSimpleDate::CSimpleDate()
{
    SetToday();
}

CSimpleDate::CSimpleDate(int year, int month, int day) : m_nYear(year), m_nMonth(month), m_nDay(day) {}

CSimpleDate::CSimpleDate(const CTime& time)
{
    const CTime::Fields fields = time.GetLocalFields();
    Set(fields.year, fields.month, fields.day);
}

void CSimpleDate::SetToday()
{
    *this = CSimpleDate(CTime::GetCurrentTime());
}

void CSimpleDate::Set(int year, int month, int day)
{
    m_nYear = year;
    m_nMonth = month;
    m_nDay = day;
}

qint32 CSimpleDate::GetPacked() const
{
    return SimplePacking::Pack(m_nYear, m_nMonth, m_nDay);
}

void CSimpleDate::SetPacked(qint32 packed)
{
    // 20240229 gives 2024, then 229 / 100 = 2, then the remainder 29.
    SimplePacking::Unpack(packed, m_nYear, m_nMonth, m_nDay);
}

CTime CSimpleDate::ToTime() const
{
    return CTime(m_nYear, m_nMonth, m_nDay, 0, 0, 0);
}
