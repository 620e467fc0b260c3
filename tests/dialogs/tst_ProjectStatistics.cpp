// Project statistics: how much of the period has passed, the chart of the
// days' closing balances in at most 501 points, and the dialog's texts.
#include "ProjectCommandTestTools.h"

#include "controls/CGChart.h"
#include "dialogs/project/CSummaryIndoDlg.h"
#include "document/CProjectStatistics.h"
#include "model/CProject.h"

#include <QImage>
#include <QSet>

using namespace ProjectCommandTest;

namespace {

// Every day from the first date for the count of days, in month records of
// their own, each day's closing balance given by its position.
CMonthList Days(const QDate& first, int count, const std::function<double(int)>& balance)
{
    CMonthList months;
    for (int k = 0; k < count; ++k) {
        const QDate date = first.addDays(k);
        if (months.empty() || months.back().m_nMonth != date.month() || months.back().m_nYear != date.year()) {
            months.emplace_back();
            months.back().m_nMonth = date.month();
            months.back().m_nYear = date.year();
        }
        CDay day;
        day.m_date = CSimpleDate(date.year(), date.month(), date.day());
        day.m_dOpeningBalance = balance(k) - 1;
        day.m_dClosingBalance = balance(k);
        months.back().m_days.push_back(day);
    }
    return months;
}

double Position(int k)
{
    return k;
}

// The period from the first day at 00:00:00 to the last at 23:59:59.
qint64 PeriodDays(const QDate& first, int count)
{
    const QDate last = first.addDays(count - 1);
    return CProjectStatistics::PeriodDays(CTime(first.year(), first.month(), first.day(), 0, 0, 0),
                                          CTime(last.year(), last.month(), last.day(), 23, 59, 59));
}

CProjectStatistics::CChart Chart(const CMonthList& months, qint64 periodDays)
{
    return CProjectStatistics::MakeChart(months, periodDays, g_utilFuncs, QStringLiteral("$"), 2);
}

int UsedSlots(const CProjectStatistics::CChart& chart)
{
    return int(std::count_if(chart.values.begin(), chart.values.end(), [](double v) { return v != -1.0; }));
}

} // namespace

class tst_ProjectStatistics : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDialogEnvironment> m_pEnv;

private slots:
    void init() { m_pEnv = std::make_unique<CDialogEnvironment>(); }
    void cleanup() { m_pEnv.reset(); }

    void aPeriodOfUpTo500DaysHasAPointPerDay()
    {
        const QDate first(2023, 1, 1);
        // 401 days: 400 whole days from the first morning to the last night.
        const CMonthList months = Days(first, 401, Position);
        QCOMPARE(PeriodDays(first, 401), qint64(400));
        const auto chart = Chart(months, 400);
        QCOMPARE(UsedSlots(chart), 401);
        QCOMPARE(chart.nDaysShown, 401);
        QCOMPARE(chart.values[0], 0.0);
        QCOMPARE(chart.values[400], 400.0);
        QCOMPARE(chart.values[401], -1.0);
        QCOMPARE(chart.dateLabels[400], g_utilFuncs.FormatLongDate(2, 5, 2024));
        QCOMPARE(chart.amountLabels[400], g_utilFuncs.FormatCurrency(400, QStringLiteral("$"), 2));
        QCOMPARE(chart.dScale, 70.0 / 400.0);
        QCOMPARE(chart.nPeakIndex, 400);
    }

    // Day k goes to slot k / (999 / 500.0): two days share most slots and
    // the later one stays.
    void aPeriodOf1000DaysFillsSlots0To500WithTheLaterDayOfEachPair()
    {
        const QDate first(2020, 1, 1);
        const CMonthList months = Days(first, 1000, Position);
        const qint64 days = PeriodDays(first, 1000);
        QCOMPARE(days, qint64(999));
        const auto chart = Chart(months, days);
        QCOMPARE(UsedSlots(chart), 501);
        for (int slot = 0; slot <= 500; ++slot) {
            int last = -1;
            for (int k = 0; k < 1000; ++k)
                if (int(k / (999 / 500.0)) == slot)
                    last = k;
            QCOMPARE(chart.values[size_t(slot)], double(last));
        }
        QCOMPARE(chart.values[0], 1.0);
        QCOMPARE(chart.values[500], 999.0);
        // The scale comes from the largest day, which lies in slot 500; the
        // peak index searches slots 0 to 499 only.
        QCOMPARE(chart.dScale, 70.0 / 999.0);
        QCOMPARE(chart.nPeakIndex, 499);
    }

    // A month list longer than the period must not write past the chart.
    void daysBeyondTheLastSlotAreDropped_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<qint64>("periodDays");
        QTest::newRow("one slot per day") << 700 << qint64(400);
        QTest::newRow("shared slots") << 1500 << qint64(600);
    }
    void daysBeyondTheLastSlotAreDropped()
    {
        QFETCH(int, days);
        QFETCH(qint64, periodDays);
        const auto chart = Chart(Days(QDate(2020, 1, 1), days, Position), periodDays);
        QCOMPARE(chart.values.size(), size_t(501));
        QCOMPARE(UsedSlots(chart), 501);
        QVERIFY(chart.nDaysShown < days);
        QVERIFY(chart.values[500] < days - 1);
    }

    void zeroBalancesScaleBy70Over10()
    {
        const auto chart = Chart(Days(QDate(2024, 1, 1), 31, [](int) { return 0.0; }), 30);
        QCOMPARE(chart.dPeak, 10.0);
        QCOMPARE(chart.dScale, 7.0);
    }

    void negativeBalancesCountByTheirMagnitude()
    {
        const auto chart = Chart(Days(QDate(2024, 1, 1), 31, [](int k) { return k == 7 ? -500.0 : 20.0; }), 30);
        QCOMPARE(chart.dScale, 70.0 / 500.0);
        QCOMPARE(chart.nPeakIndex, 7);
    }

    void completionIsWholeDaysInPercentUnclamped_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("percent");
        // Period: 1 January 2024 00:00:00 to 31 December 2024 23:59:59, 365 whole days.
        QTest::newRow("before the start") << QDateTime(QDate(2023, 12, 20), QTime(12, 0)) << qint64(-3);
        QTest::newRow("at the start") << QDateTime(QDate(2024, 1, 1), QTime(8, 0)) << qint64(0);
        QTest::newRow("in the middle") << QDateTime(QDate(2024, 7, 1), QTime(12, 0)) << qint64(49);
        QTest::newRow("after the finish") << QDateTime(QDate(2025, 6, 1), QTime(12, 0)) << qint64(141);
    }
    void completionIsWholeDaysInPercentUnclamped()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, percent);
        const CTime time(now.date().year(), now.date().month(), now.date().day(), now.time().hour(), 0, 0);
        QCOMPARE(CProjectStatistics::CompletionPercent(CTime(2024, 1, 1, 0, 0, 0), CTime(2024, 12, 31, 23, 59, 59), time),
                 percent);
    }

    // A period shorter than a whole day counts as one day.
    void aPeriodShorterThanADayCountsAsOne()
    {
        const CTime start(2024, 3, 1, 0, 0, 0);
        QCOMPARE(CProjectStatistics::PeriodDays(start, CTime(2024, 3, 1, 23, 59, 59)), qint64(1));
        QCOMPARE(CProjectStatistics::CompletionPercent(start, start, CTime(2024, 3, 3, 12, 0, 0)), qint64(200));
        const auto chart = Chart(Days(QDate(2024, 3, 1), 1, Position), 0);
        QCOMPARE(UsedSlots(chart), 1);
    }

    void dialogShowsThePeriodTheCompletionAndTheChart()
    {
        // Today lies before the period.
        CClock::SetFixed(CTime(2023, 12, 20, 12, 0, 0).GetTime());
        CProject project(&g_language);
        project.m_strName = QStringLiteral("Household");
        project.m_start = CTime(2024, 1, 1, 0, 0, 0);
        project.m_finish = CTime(2024, 12, 31, 23, 59, 59);
        CMonthList months = Days(QDate(2024, 1, 1), 366, [](int k) { return 100.0 + k; });

        CSummaryIndoDlg dialog(&g_language, &g_utilFuncs);
        dialog.m_pSettings = &m_pEnv->settings;
        dialog.m_pProject = &project;
        dialog.m_pMonths = &months;
        dialog.OnInitDialog();
        auto text = [&](int id) { return dialog.findChild<QLabel*>(QString::number(id))->text(); };
        QCOMPARE(text(1039), QStringLiteral("Household"));
        QCOMPARE(text(1040), g_utilFuncs.FormatLongDateNoWeekday(1, 1, 2024));
        QCOMPARE(text(1041), g_utilFuncs.FormatLongDateNoWeekday(12, 31, 2024));
        QCOMPARE(text(1042), QStringLiteral("-3 %"));
        QCOMPARE(text(1060), g_utilFuncs.FormatLongDateNoWeekday(12, 31, 2024) + ": " +
                                 g_utilFuncs.FormatCurrency(465, QString(), 2));
        QVERIFY(text(1059).startsWith(g_utilFuncs.FormatLongDateNoWeekday(1, 1, 2024) + ": "));
        QCOMPARE(text(1159), QString());
        QCOMPARE(text(1160), QString());
        const CGChart* pChart = dialog.Chart();
        QCOMPARE(pChart->m_dValues[0], 100.0);
        QCOMPARE(pChart->m_dValues2[365], 465.0);
        QCOMPARE(pChart->m_dValues[366], -1.0);
        QCOMPARE(pChart->m_dScale, 70.0 / 465.0);
        QCOMPARE(pChart->m_nMaxIndex, 365);
        QCOMPARE(pChart->m_strLabels[0], g_utilFuncs.FormatLongDate(1, 1, 2024));
        QCOMPARE(pChart->m_nCursorLimit, 500);
    }

    // The value axis of a project that holds nothing yet, or little: each
    // label names another value, with as many decimals as the thirds need
    // to differ, never "$1, $1, $0, $0, $0, -$1, -$1".
    void axisLabelsNameEachValueOnce_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("largest");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QList<double>>("labelled");
        const QList<double> dollar{1, 2.0 / 3, 1.0 / 3, 0, -1.0 / 3, -2.0 / 3, -1};
        // Ten days of nothing: the chart's empty slots (-1) are the largest
        // magnitude.
        QTest::newRow("empty project") << 10 << 0.0 << 1 << dollar;
        QTest::newRow("a dollar") << 501 << 1.0 << 1 << dollar;
        // Two cents: the thirds show as one cent, labelled once each side.
        QTest::newRow("two cents") << 501 << 0.02 << 2 << QList<double>{0.02, 0.02 * 2 / 3, 0, -0.02 * 2 / 3, -0.02};
        QTest::newRow("hundreds") << 10 << 465.0 << 0 << QList<double>{465, 310, 155, 0, -155, -310, -465};
    }
    void axisLabelsNameEachValueOnce()
    {
        QFETCH(int, days);
        QFETCH(double, largest);
        QFETCH(int, digits);
        QFETCH(QList<double>, labelled);
        CProject project(&g_language);
        project.m_start = CTime(2024, 1, 1, 0, 0, 0);
        const QDate last = QDate(2024, 1, 1).addDays(days - 1);
        project.m_finish = CTime(last.year(), last.month(), last.day(), 23, 59, 59);
        // Up to the largest at slot 499, the last the peak is looked for in.
        const int top = std::min(days - 1, 499);
        CMonthList months = Days(QDate(2024, 1, 1), days, [&](int k) { return largest * std::min(k, top) / top; });
        CSummaryIndoDlg dialog(&g_language, &g_utilFuncs);
        dialog.m_pSettings = &m_pEnv->settings;
        dialog.m_pProject = &project;
        dialog.m_pMonths = &months;
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const CGChart* pChart = dialog.Chart();
        QStringList expected;
        for (double value : labelled)
            expected << g_utilFuncs.FormatCurrency(value, pChart->m_strCurrency, digits);
        QStringList shown;
        for (const CGChart::CAxisLabel& label : pChart->AxisLabels())
            shown << label.text;
        QCOMPARE(shown, expected);
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());
        // The chart as drawn has a label wherever one is listed and nowhere
        // else left of the value axis: dark pixels in the label band only
        // in the rows of the listed labels.
        QImage image(pChart->size(), QImage::Format_RGB32);
        const_cast<CGChart*>(pChart)->render(&image);
        if (qEnvironmentVariableIsSet("CT_SNAPSHOT_DIR"))
            dialog.grab().save(qEnvironmentVariable("CT_SNAPSHOT_DIR") + QStringLiteral("/statistics-%1.png")
                                                                       .arg(QString::number(largest)));
        const int midY = pChart->height() / 2;
        std::vector<bool> labelRow(size_t(image.height()), false);
        const int lineHeight = 20;
        for (const CGChart::CAxisLabel& label : pChart->AxisLabels())
            for (int y = midY + label.nOffset; y < midY + label.nOffset + lineHeight && y < image.height(); ++y)
                if (y >= 0)
                    labelRow[size_t(y)] = true;
        int inked = 0;
        // The band of the value axis, above the date band at the bottom.
        for (int y = std::max(0, midY - 90); y < std::min(image.height(), midY + 57 + lineHeight); ++y)
            for (int x = 0; x < 60; ++x)
                if (qGray(image.pixel(x, y)) < 100) {
                    QVERIFY2(labelRow[size_t(y)], qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
                    ++inked;
                }
        QVERIFY(inked > 0);
    }
};

CT_DIALOG_TEST_MAIN(tst_ProjectStatistics)
#include "tst_ProjectStatistics.moc"
