#pragma once

#include "model/CMonth.h"
#include "platform/CTime.h"

#include <QString>

#include <vector>

class CUtilFuncs;

// The figures of the project statistics: how far the period has gone, and
// the chart of every day's closing balance in at most 501 points.
class CProjectStatistics
{
public:
    static constexpr int kSlots = 501;

    // The seconds between the two moments divided by a day's, truncated
    // toward zero (negative when `to` lies before `from`).
    static qint64 WholeDays(const CTime& from, const CTime& to);
    // The period's whole days; a period shorter than a day counts as one,
    // so that nothing is divided by zero.
    static qint64 PeriodDays(const CTime& start, const CTime& finish);
    // Elapsed whole days * 100 / the period's days, truncated toward zero:
    // negative before the start, above 100 after the finish.
    static qint64 CompletionPercent(const CTime& start, const CTime& finish, const CTime& now);

    struct CChart
    {
        // -1.0 where a slot holds no day.
        std::vector<double> values = std::vector<double>(kSlots, -1.0);
        std::vector<QString> dateLabels = std::vector<QString>(kSlots);
        std::vector<QString> amountLabels = std::vector<QString>(kSlots);
        // The largest magnitude of any day, 10 when none is above 0.
        double dPeak = 0.0;
        // Pixels per currency unit: 70 / peak.
        double dScale = 0.0;
        // The first of slots 0 to 499 holding the largest magnitude.
        int nPeakIndex = 0;
        // Days given a slot; the days past the last slot are dropped.
        int nDaysShown = 0;
    };
    // Every day of the months in order: with a period of at most 500 days
    // one slot per day, otherwise day k goes to slot k / (days / 500.0),
    // the last day of a slot winning. Amounts in the symbol's currency with
    // the digits given.
    static CChart MakeChart(const CMonthList& months, qint64 periodDays, const CUtilFuncs& util,
                            const QString& symbol, int digits);
};
