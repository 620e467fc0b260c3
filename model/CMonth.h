#pragma once

#include "model/CDay.h"
#include "model/CSaldo.h"

#include <QString>

#include <list>

class CArchiveReader;

// One month of the project period with its days in date order and the
// month-start and month-end balance of every account.
class CMonth
{
public:
    CMonth() = default;
    CMonth(const CMonth&) = default;
    CMonth& operator=(const CMonth&) = default;
    virtual ~CMonth();

    // 1 = Sunday ... 7 = Saturday.
    virtual int GetFirstWeekday() const;
    // Appends a day for every day of the month (month and year set before);
    // the list is not emptied first.
    virtual void BuildDays();
    virtual void Set(const QString& name, int dayCount, int month, int year, int firstWeekday);
    // Reads one month of an older archive (versions 2.2 to 3.3) and computes
    // the first weekday again; the day list is left alone. Throws
    // CArchiveException; the month then keeps its fields.
    virtual void Load(CArchiveReader& ar, int major, int minor, const QString& key);
    // Empties the balances and the days.
    virtual void Clear();

    // The weekday of the month's first day; -1 when year and month cannot be
    // a date.
    void ComputeFirstWeekday();
    CDay* FindDay(int day);

    QString m_strName;
    int m_nDayCount = -1;
    int m_nMonth = -1;
    int m_nYear = -1;
    CDayList m_days;
    CSaldoList m_balances;
    int m_nFirstWeekday = -1;
    // The days' opening and closing totals wait for the balances in
    // m_balances: a change of an earlier month moved them, and the engine
    // brings the days up to them when they are read
    // (CProjectCalculator::CompleteDayTotals), so that an edit early in a
    // long period does not rewrite every later day.
    bool m_bDayTotalsPending = false;
};

// The document's months; days and transactions are pointed at from elsewhere,
// so the elements must not move.
using CMonthList = std::list<CMonth>;
