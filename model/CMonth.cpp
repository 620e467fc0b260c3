/*
 * Fills a month either by working out its days from year and month or by reading its header fields
 * from an older archive. Both ways derive the first weekday from the calendar, so year and month
 * must be set before it is computed.
 */
#include "model/CMonth.h"

#include "model/CArchiveReader.h"

namespace {

// Years the local calendar arithmetic is asked about; older files may hold
// any number here.
bool IsCalendarMonth(int year, int month)
{
    return year >= 1900 && year <= 9999 && month >= 1 && month <= 12;
}

} // namespace

CMonth::~CMonth()
{
    // In a destructor this runs CMonth's own Clear, even if a derived class overrides it.
    Clear();
}

int CMonth::GetFirstWeekday() const
{
    return m_nFirstWeekday;
}

void CMonth::Set(const QString& name, int dayCount, int month, int year, int firstWeekday)
{
    m_strName = name;
    m_nDayCount = dayCount;
    m_nMonth = month;
    m_nYear = year;
    m_nFirstWeekday = firstWeekday;
}

void CMonth::ComputeFirstWeekday()
{
    if (!IsCalendarMonth(m_nYear, m_nMonth)) {
        m_nFirstWeekday = -1;
        return;
    }
    m_nFirstWeekday = CTime(m_nYear, m_nMonth, 1, 0, 1, 0).GetDayOfWeek();
}

void CMonth::BuildDays()
{
    ComputeFirstWeekday();
    if (!IsCalendarMonth(m_nYear, m_nMonth))
        return;
    // The platform rolls an invalid day into the next month.
    for (int d = 28; d <= 31; ++d) {
        // The last day that stays in the month wins: for April, 31 rolls into May, so the count
        // ends at 30.
        if (CTime(m_nYear, m_nMonth, d, 0, 1, 0).GetMonth() == m_nMonth)
            m_nDayCount = d;
    }
    // Days count weekdays from 0 for Sunday, the month from 1. A month starting on Wednesday has
    // 4, so its day 1 gets 3 and day 5 wraps to 0.
    int weekday = m_nFirstWeekday - 1;
    for (int d = 1; d <= m_nDayCount; ++d) {
        CDay day;
        day.m_date = CSimpleDate(m_nYear, m_nMonth, d);
        day.m_nWeekday = weekday;
        m_days.push_back(day);
        weekday = (weekday + 1) % 7;
    }
}

// The pointer leads into m_days and dies with Clear; a day not in the list gives null.
CDay* CMonth::FindDay(int day)
{
    for (CDay& d : m_days) {
        if (d.m_date.GetDay() == day)
            return &d;
    }
    return nullptr;
}

void CMonth::Clear()
{
    m_balances.clear();
    for (CDay& day : m_days)
        day.Clear();
    m_days.clear();
}

void CMonth::Load(CArchiveReader& ar, int major, int minor, const QString& key)
{
    if (!CArchiveReader::IsVersion22To33(major, minor))
        return;
    // Everything is read into locals first, so a read that throws leaves the month unchanged.
    const int month = ar.ReadInt32();
    ar.ReadInt32(); // the stored first weekday is computed again below
    const int dayCount = ar.ReadInt32();
    const int year = ar.ReadInt32();
    QString name = ar.ReadScrambledString(key);
    m_nMonth = month;
    m_nDayCount = dayCount;
    m_nYear = year;
    m_strName = std::move(name);
    ComputeFirstWeekday();
}
