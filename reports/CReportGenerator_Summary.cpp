// The summary report: the period month by month (income, expense, their
// difference and the running total), every shown account's balance at the
// start and at the end of the period, and a bar chart of the running total
// after each month.
#include "reports/CReportGenerator.h"

#include "core/CUtilFuncs.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"
#include "model/CTransaction.h"

#include <cmath>

namespace {

// The chart: the scale runs from the lowest total at the base line (y 370)
// up to the highest at y 20; bars start at x 72 and share 560 pixels.
constexpr int kBarsWidth = 560;
constexpr int kPlotHeight = 350;
constexpr int kBaseLine = 370;

// A month's name and year, "March, 2010".
QString MonthTitle(const CUtilFuncs* pUtil, int month, int year)
{
    const QString name = pUtil && month >= 1 && month <= 12 ? pUtil->m_monthNames[month] : QString();
    return name + QStringLiteral(", ") + QString::number(year);
}

} // namespace

CBarChartLayout CReportGenerator::LayoutSummaryChart(const std::vector<double>& totals) const
{
    CBarChartLayout layout;
    double max = 0.0;
    double min = 0.0;
    for (double total : totals) {
        max = std::max(max, total);
        min = std::min(min, total);
    }
    const double range = max - min;
    // Without a range there is no scale to place anything on.
    if (!(range > 0.0))
        return layout;
    const int zero = int(std::trunc(std::fabs(min) * kPlotHeight / range));
    layout.gridLines = {20.0, double(kBaseLine - zero), 270.0, 170.0, 70.0};
    const auto label = [&](double top, double value) {
        layout.labels.push_back({QRectF(1, top, 65, 20), FormatChartValue(value), Qt::AlignRight | Qt::AlignTop});
    };
    label(360 - zero, 0.0);
    label(10, max);
    label(260, min + 100 * range / kPlotHeight);
    label(160, min + 200 * range / kPlotHeight);
    label(60, min + 300 * range / kPlotHeight);
    label(360, min);
    if (totals.empty())
        return layout;
    const int step = kBarsWidth / int(totals.size());
    for (int i = 0; i < int(totals.size()); ++i) {
        const int h = int(std::trunc(totals[i] * kPlotHeight / range));
        const int x = i * step + 72;
        const QRect bar =
            h >= 0 ? QRect(x, kBaseLine - zero - h, step - 2, h) : QRect(x, kBaseLine - zero, step - 2, -h);
        layout.bars.push_back({bar, GetPaletteColor(i)});
        layout.barLabels.push_back(
            {QRectF(x, kBaseLine, step, 20), QString::number(i + 1), Qt::AlignHCenter | Qt::AlignTop});
    }
    return layout;
}

void CReportGenerator::BuildSummary(QString& out)
{
    QString text = ReadReportTemplate(QStringLiteral("sr-default.rtf"));
    if (m_pCalculator)
        m_pCalculator->Recalculate(true);
    StopIfCancelled();
    text = ReplaceCommonTags(text);

    const int baseCode = m_pProject ? m_pProject->GetBaseCurrencyCode() : -1;
    const auto toBase = [&](double amount, int code, const CSimpleDate& date) {
        return m_pProject ? m_pProject->Convert(amount, code, baseCode, date.GetYear(), date.GetMonth(), date.GetDay())
                          : amount;
    };

    // The months.
    const CSectionCut months = CutSection(text, QStringLiteral("<StartMonths>"), QStringLiteral("<EndMonths>"));
    double runningTotal =
        m_pCalculator && m_pAccountFilter ? m_pCalculator->GetShownOpeningTotal(*m_pAccountFilter) : 0.0;
    double periodIncome = 0.0;
    double periodExpense = 0.0;
    std::vector<_2Int1Double> monthPoints;
    QString rows;
    const qint32 first = CSimpleDate(m_start).GetPacked();
    const qint32 last = CSimpleDate(m_finish).GetPacked();
    if (m_pMonths) {
        for (const CMonth& month : *m_pMonths) {
            StopIfCancelled();
            double income = 0.0;
            double expense = 0.0;
            bool inPeriod = false;
            for (const CDay& day : month.m_days) {
                // The period runs from midnight of its first day to the
                // last second of its last: a day's noon lies in it exactly
                // when its date does.
                const qint32 date = day.GetDate().GetPacked();
                if (date < first || date > last)
                    continue;
                inPeriod = true;
                for (const CTransaction& t : day.m_transactions) {
                    if (!IsCategorySelected(t.GetCategoryId()))
                        continue;
                    const CAccount* pAccount = t.GetAccount();
                    const bool accountShown = pAccount && IsAccountSelected(pAccount->m_nId);
                    if (!t.IsTransfer()) {
                        if (!accountShown)
                            continue;
                        const double v = toBase(t.GetAmount(), pAccount->GetCurrencyCode(), day.GetDate());
                        if (t.IsIncome())
                            income += v;
                        else if (t.IsExpense())
                            expense += v;
                        continue;
                    }
                    // A transfer counts only where it crosses the edge of
                    // the shown accounts: out of them as an expense, into
                    // them as an income.
                    const CAccount* pTarget = t.GetTargetAccount();
                    const bool targetShown = pTarget && IsAccountSelected(pTarget->m_nId);
                    if (accountShown == targetShown)
                        continue;
                    const double v = toBase(t.GetAmount(), t.GetCurrencyCode(), day.GetDate());
                    if (accountShown)
                        expense += v;
                    else
                        income += v;
                }
            }
            if (!inPeriod)
                continue;
            const double difference = income - expense;
            runningTotal += difference;
            periodIncome += income;
            periodExpense += expense;
            const int n = int(monthPoints.size());
            monthPoints.emplace_back(month.m_nMonth, month.m_nYear, runningTotal);
            QString row = months.block;
            ReplaceTagByValue(row, QStringLiteral("<MonthName>"),
                              MonthTitle(m_pUtilFuncs, month.m_nMonth, month.m_nYear));
            ReplaceTagByValue(row, QStringLiteral("<MonthIncome>"), SpendingAmountText(income));
            ReplaceTagByValue(row, QStringLiteral("<MonthExpense>"), SpendingAmountText(expense));
            ReplaceTagByValue(row, QStringLiteral("<MonthDifference>"),
                              income == 0.0 && expense == 0.0 ? QStringLiteral("-") : MoneyText(difference));
            ReplaceTagByValue(row, QStringLiteral("<MonthTotal>"), MoneyText(runningTotal));
            row.replace(QStringLiteral("<MonthColor>"), QStringLiteral("<MonthColor") + QString::number(n) + u'>');
            row.replace(QStringLiteral("<MonthNumber>"), QString::number(n + 1));
            rows += row;
        }
    }
    text = months.before + rows + months.after;
    ReplaceTagByValue(text, QStringLiteral("<TotalMonthIncome>"), MoneyText(periodIncome));
    ReplaceTagByValue(text, QStringLiteral("<TotalMonthExpense>"), MoneyText(periodExpense));
    ReplaceTagByValue(text, QStringLiteral("<TotalMonthDifference>"), MoneyText(periodIncome - periodExpense));
    ReplaceTagByValue(text, QStringLiteral("<TotalMonthTotal>"), MoneyText(runningTotal));

    // The accounts: their balances at the end of the period's first day and
    // at the end of its last.
    const CSectionCut accounts = CutSection(text, QStringLiteral("<StartAccounts>"), QStringLiteral("<EndAccounts>"));
    std::vector<_1P2Double> accountPoints;
    const CSimpleDate startDate(m_start);
    const CSimpleDate finishDate(m_finish);
    if (m_pCalculator)
        m_pCalculator->RecalculateMonthToDay(startDate.GetYear(), startDate.GetMonth(), startDate.GetDay());
    if (m_pAccounts) {
        for (CAccount& account : *m_pAccounts)
            if (IsAccountSelected(account.m_nId))
                accountPoints.emplace_back(
                    &account, toBase(account.m_dCurrentBalance, account.GetCurrencyCode(), startDate), 0.0);
        if (m_pCalculator)
            m_pCalculator->RecalculateMonthToDay(finishDate.GetYear(), finishDate.GetMonth(), finishDate.GetDay());
        for (_1P2Double& point : accountPoints)
            point.m_d2 = toBase(point.m_p->m_dCurrentBalance, point.m_p->GetCurrencyCode(), finishDate);
    }
    rows.clear();
    double totalStart = 0.0;
    double totalFinish = 0.0;
    for (const _1P2Double& point : accountPoints) {
        QString row = accounts.block;
        ReplaceTagByValue(row, QStringLiteral("<AccountName>"), point.m_p->m_strName);
        ReplaceTagByValue(row, QStringLiteral("<AccountStartup>"), MoneyText(point.m_d1));
        ReplaceTagByValue(row, QStringLiteral("<AccountTotal>"), MoneyText(point.m_d2));
        ReplaceTagByValue(row, QStringLiteral("<AccountDifference>"), MoneyText(point.m_d2 - point.m_d1));
        totalStart += point.m_d1;
        totalFinish += point.m_d2;
        rows += row;
    }
    text = accounts.before + rows + accounts.after;
    ReplaceTagByValue(text, QStringLiteral("<TotalStartup>"), MoneyText(totalStart));
    ReplaceTagByValue(text, QStringLiteral("<TotalFinish>"), MoneyText(totalFinish));
    ReplaceTagByValue(text, QStringLiteral("<GrandTotal>"), MoneyText(totalFinish - totalStart));

    text = ApplyLanguageHeader(text);
    std::vector<double> totals;
    totals.reserve(monthPoints.size());
    for (const _2Int1Double& point : monthPoints)
        totals.push_back(point.m_d);
    LoadCanvas();
    DrawBarChart(LayoutSummaryChart(totals));
    if (ShowInViewer(text)) {
        InsertBitmapAtTag(m_canvas, QStringLiteral("<SummaryBarChart>"));
        for (int i = 0; i < int(monthPoints.size()); ++i)
            InsertBitmapAtTag(MakeColorSquare(GetPaletteColor(i)),
                              QStringLiteral("<MonthColor") + QString::number(i) + u'>');
    }
    out = text;
}
