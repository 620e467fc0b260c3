/*
 * Works out how far a project period has run and lays its closing balances out as chart points.
 * The day counts all come from one truncating division of seconds. The chart is filled in a single
 * pass over the months, after which the scale and the peak's slot are derived from what that pass
 * left.
 */
#include "document/CProjectStatistics.h"

#include "core/CUtilFuncs.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kSecondsPerDay = 86400;
constexpr int kLastSlot = CProjectStatistics::kSlots - 1;
// Slots of the chart with one day each, before days start to share one.
constexpr double kDaySlots = 500.0;
} // namespace

qint64 CProjectStatistics::WholeDays(const CTime& from, const CTime& to)
{
    return (to.GetTime() - from.GetTime()) / kSecondsPerDay;
}

qint64 CProjectStatistics::PeriodDays(const CTime& start, const CTime& finish)
{
    return std::max<qint64>(1, WholeDays(start, finish));
}

qint64 CProjectStatistics::CompletionPercent(const CTime& start, const CTime& finish, const CTime& now)
{
    // Multiplying first keeps the fraction: 45 of 90 days gives 4500 / 90 = 50, while 45 / 90
    // would already be 0.
    return WholeDays(start, now) * 100 / PeriodDays(start, finish);
}

CProjectStatistics::CChart CProjectStatistics::MakeChart(const CMonthList& months, qint64 periodDays,
                                                         const CUtilFuncs& util, const QString& symbol, int digits)
{
    CChart chart;
    const bool oneSlotPerDay = periodDays <= qint64(kDaySlots);
    const double daysPerSlot = double(std::max<qint64>(1, periodDays)) / kDaySlots;
    qint64 k = 0;
    for (const CMonth& month : months) {
        for (const CDay& day : month.m_days) {
            const double v = day.m_dClosingBalance;
            chart.dPeak = std::max(chart.dPeak, std::abs(v));
            // With 1000 days daysPerSlot is 2.0, so days 4 and 5 both land in slot 2 and day 5
            // overwrites day 4.
            const qint64 slot = oneSlotPerDay ? k : qint64(double(k) / daysPerSlot);
            ++k;
            // A month list longer than the period would reach past the chart.
            if (slot > kLastSlot)
                continue;
            const CSimpleDate& date = day.GetDate();
            chart.values[slot] = v;
            chart.dateLabels[slot] = util.FormatLongDate(date.GetMonth(), date.GetDay(), date.GetYear());
            chart.amountLabels[slot] = util.FormatCurrency(v, symbol, digits);
            ++chart.nDaysShown;
        }
    }
    // An empty or all-zero chart would divide by zero below; 10 gives it a scale of 7.
    if (!(chart.dPeak > 0.0))
        chart.dPeak = 10.0;
    chart.dScale = 70.0 / chart.dPeak;
    double best = std::abs(chart.values[0]);
    for (int slot = 1; slot < kLastSlot; ++slot) {
        if (std::abs(chart.values[slot]) > best) {
            best = std::abs(chart.values[slot]);
            chart.nPeakIndex = slot;
        }
    }
    return chart;
}
