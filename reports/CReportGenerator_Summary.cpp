// The summary report: the period month by month (income, expense, their
// difference and the running total), every shown account's balance at the
// start and at the end of the period, and a bar chart of the running total
// after each month.
#include "reports/CReportGenerator.h"

#include "core/CUtilFuncs.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"
#include "model/CTransaction.h"
#include "reports/CReportColumns.h"

#include <cmath>

namespace {

// The chart: the scale runs from the lowest total at the base line (y 370)
// up to the highest at y 20.
constexpr int kBaseLine = 370;

// A month's name and year, "March, 2010".
QString MonthTitle(const CUtilFuncs* pUtil, int month, int year)
{
    // The month number itself is the index into m_monthNames. Without pUtil, or with a month
    // outside 1 to 12, the name stays empty and the title reads ", 2010".
    const QString name = pUtil && month >= 1 && month <= 12 ? pUtil->m_monthNames[month] : QString();
    return name + QStringLiteral(", ") + QString::number(year);
}

} // namespace

// BuildSummary hands over totals already converted to the base currency, so the labels carry that
// currency's symbol.
CBarChartLayout CReportGenerator::LayoutSummaryChart(const std::vector<double>& totals) const
{
    return LayoutTotalsChart(totals, BaseSymbol());
}

CBarChartLayout CReportGenerator::LayoutTotalsChart(const std::vector<double>& totals, const QString& symbol) const
{
    CBarChartLayout layout;
    double max = 0.0;
    double min = 0.0;
    for (double total : totals) {
        max = std::max(max, total);
        min = std::min(min, total);
    }
    // With no totals, or with nothing but zeros, the range is 0 and dividing by it below would
    // have no meaning.
    const double range = max - min;
    // Without a range there is no scale to place anything on.
    if (!(range > 0.0))
        return layout;
    const int zero = int(std::trunc(std::fabs(min) * CReportGenerator::kPlotHeight / range));
    layout.gridLines = {20.0, double(kBaseLine - zero), 270.0, 170.0, 70.0};
    // A label's box starts 10 pixels above the line it belongs to: the line at y 270 has its label
    // at 260.
    const auto label = [&](double top, double value) {
        const QString text =
            m_pUtilFuncs ? m_pUtilFuncs->FormatCurrency(value, symbol, 0) : QString::number(value, 'f', 0);
        layout.labels.push_back({QRectF(1, top, 65, 20), text, Qt::AlignRight | Qt::AlignTop});
    };
    label(360 - zero, 0.0);
    label(10, max);
    // The value is worked back from the position and counted from min, not from 0. With min -50, a
    // range of 700 and a height of 350 pixels, 100 pixels up stands for 150.
    label(260, min + 100 * range / CReportGenerator::kPlotHeight);
    label(160, min + 200 * range / CReportGenerator::kPlotHeight);
    label(60, min + 300 * range / CReportGenerator::kPlotHeight);
    label(360, min);
    PlaceValueLabels(layout);

    CBarChartBars bars;
    // Bar heights are signed and counted from this line, so a negative total gets a negative
    // height. Truncation goes toward zero: a total worth less than one pixel gets height 0.
    bars.zeroLine = kBaseLine - zero;
    for (double total : totals)
        bars.heights.push_back(int(std::trunc(total * CReportGenerator::kPlotHeight / range)));
    PlaceBars(layout, bars);
    return layout;
}

// The order of the steps matters. Sums and balances are gathered first, the column widths are set
// from them while the template is still whole, and only then are its sections cut and repeated.
// The pictures come last, because they are placed at tags in the text the viewer already shows.
void CReportGenerator::BuildSummary(QString& out)
{
    QString text = ReadReportTemplate(QStringLiteral("sr-default.rtf"));
    if (m_pCalculator)
        m_pCalculator->Recalculate(true);
    StopIfCancelled();
    text = ReplaceCommonTags(text);

    // Without a project the -1 reaches no conversion, because toBase then returns the amount
    // unchanged.
    const int baseCode = m_pProject ? m_pProject->GetBaseCurrencyCode() : -1;
    const auto toBase = [&](double amount, int code, const CSimpleDate& date) {
        return m_pProject ? m_pProject->Convert(amount, code, baseCode, date.GetYear(), date.GetMonth(), date.GetDay())
                          : amount;
    };

    // The months: their sums first, so that the columns are fitted to
    // their widest figures before any row is written.
    struct CMonthSums
    {
        int month;
        int year;
        double income;
        double expense;
        double total;
    };
    std::vector<CMonthSums> monthSums;
    // The months build on the shown accounts' opening total. With 1000 there and a first month of
    // 500 income and 300 expense, that month's total is 1200.
    double runningTotal =
        m_pCalculator && m_pAccountFilter ? m_pCalculator->GetShownOpeningTotal(*m_pAccountFilter) : 0.0;
    double periodIncome = 0.0;
    double periodExpense = 0.0;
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
                // Set before any filter is asked, so a month with a day in the period gets a row
                // even if none of its transactions count. Such a row repeats the running total of
                // the month before.
                inPeriod = true;
                for (const CTransaction& t : day.m_transactions) {
                    if (!IsCategorySelected(t.GetCategoryId()))
                        continue;
                    const CAccount* pAccount = t.GetAccount();
                    // A missing account counts as not shown, so accountShown also tells that
                    // pAccount may be dereferenced below.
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
                    // Money moved between two shown accounts, or between two hidden ones, leaves
                    // the shown sum as it was. A transfer of 100 from a shown account to a hidden
                    // one adds 100 to expense.
                    if (accountShown == targetShown)
                        continue;
                    // When only the target is shown, the source account may be null, so the
                    // currency is asked of the transaction and not of pAccount.
                    const double v = toBase(t.GetAmount(), t.GetCurrencyCode(), day.GetDate());
                    if (accountShown)
                        expense += v;
                    else
                        income += v;
                }
            }
            if (!inPeriod)
                continue;
            runningTotal += income - expense;
            periodIncome += income;
            periodExpense += expense;
            monthSums.push_back({month.m_nMonth, month.m_nYear, income, expense, runningTotal});
        }
    }

    // The accounts: their balances at the end of the period's first day and
    // at the end of its last.
    std::vector<_1P2Double> accountPoints;
    const CSimpleDate startDate(m_start);
    const CSimpleDate finishDate(m_finish);
    // Each account has a single m_dCurrentBalance, read once after each of the two recalculations.
    // The start balances must be copied into accountPoints before the second call, or both columns
    // would show the same figures.
    if (m_pCalculator)
        m_pCalculator->RecalculateMonthToDay(startDate.GetYear(), startDate.GetMonth(), startDate.GetDay());
    if (m_pAccounts) {
        // accountPoints keeps pointers to the elements of this list, so the list must not change
        // until the account rows are written.
        for (CAccount& account : *m_pAccounts)
            if (IsAccountSelected(account.m_nId))
                accountPoints.emplace_back(
                    &account, toBase(account.m_dCurrentBalance, account.GetCurrencyCode(), startDate), 0.0);
        if (m_pCalculator)
            m_pCalculator->RecalculateMonthToDay(finishDate.GetYear(), finishDate.GetMonth(), finishDate.GetDay());
        // Each balance is converted for its own date, so an account in a foreign currency may show
        // a difference although its own balance did not move.
        for (_1P2Double& point : accountPoints)
            point.m_d2 = toBase(point.m_p->m_dCurrentBalance, point.m_p->GetCurrencyCode(), finishDate);
    }
    double totalStart = 0.0;
    double totalFinish = 0.0;
    for (const _1P2Double& point : accountPoints) {
        totalStart += point.m_d1;
        totalFinish += point.m_d2;
    }

    // Every column as wide as its widest figure.
    CReportColumns columns(ReportFace());
    columns.ReadTables(text);
    {
        const QString symbol = BaseSymbol();
        CValueRange income;
        CValueRange expense;
        CValueRange difference;
        CValueRange totals;
        for (const CMonthSums& m : monthSums) {
            income.Add(m.income);
            expense.Add(m.expense);
            difference.Add(m.income - m.expense);
            totals.Add(m.total);
        }
        NeedMoney(columns, QStringLiteral("<MonthIncome>"), income, symbol);
        NeedMoney(columns, QStringLiteral("<MonthExpense>"), expense, symbol);
        NeedMoney(columns, QStringLiteral("<MonthDifference>"), difference, symbol);
        NeedMoney(columns, QStringLiteral("<MonthTotal>"), totals, symbol);
        // Rows are numbered from 1, so the count is also the last number written.
        columns.Need(QStringLiteral("<MonthNumber>"), QString::number(monthSums.size()));
        // All twelve names are measured, whichever months have rows, with the last row's year for
        // each. Without rows there is no last element to take the year from.
        if (!monthSums.empty())
            for (int month = 1; month <= 12; ++month)
                columns.Need(QStringLiteral("<MonthName>"), MonthTitle(m_pUtilFuncs, month, monthSums.back().year));
        columns.Need(QStringLiteral("<TotalMonthIncome>"), MoneyText(periodIncome));
        columns.Need(QStringLiteral("<TotalMonthExpense>"), MoneyText(periodExpense));
        columns.Need(QStringLiteral("<TotalMonthDifference>"), MoneyText(periodIncome - periodExpense));
        columns.Need(QStringLiteral("<TotalMonthTotal>"), MoneyText(runningTotal));
        CValueRange starts;
        CValueRange finishes;
        CValueRange changes;
        for (const _1P2Double& point : accountPoints) {
            starts.Add(point.m_d1);
            finishes.Add(point.m_d2);
            changes.Add(point.m_d2 - point.m_d1);
        }
        NeedMoney(columns, QStringLiteral("<AccountStartup>"), starts, symbol);
        NeedMoney(columns, QStringLiteral("<AccountTotal>"), finishes, symbol);
        NeedMoney(columns, QStringLiteral("<AccountDifference>"), changes, symbol);
        columns.Need(QStringLiteral("<TotalStartup>"), MoneyText(totalStart));
        columns.Need(QStringLiteral("<TotalFinish>"), MoneyText(totalFinish));
        columns.Need(QStringLiteral("<GrandTotal>"), MoneyText(totalFinish - totalStart));
    }
    // The widths go in before the sections are cut, so each row copied from a block already
    // carries them.
    text = columns.Apply(text);

    // If the template lacks this section, the block is empty and so are the rows built from it;
    // the whole text then comes back from the "before" part.
    const CSectionCut months = CutSection(text, QStringLiteral("<StartMonths>"), QStringLiteral("<EndMonths>"));
    QString rows;
    for (size_t n = 0; n < monthSums.size(); ++n) {
        const CMonthSums& m = monthSums[n];
        QString row = months.block;
        ReplaceTagByValue(row, QStringLiteral("<MonthName>"), MonthTitle(m_pUtilFuncs, m.month, m.year));
        ReplaceTagByValue(row, QStringLiteral("<MonthIncome>"), SpendingAmountText(m.income));
        ReplaceTagByValue(row, QStringLiteral("<MonthExpense>"), SpendingAmountText(m.expense));
        // The dash means that neither side had an amount. A month with 200 income and 200 expense
        // still shows a zero in money form.
        ReplaceTagByValue(row, QStringLiteral("<MonthDifference>"),
                          m.income == 0.0 && m.expense == 0.0 ? QStringLiteral("-") : MoneyText(m.income - m.expense));
        ReplaceTagByValue(row, QStringLiteral("<MonthTotal>"), MoneyText(m.total));
        // Each row gets a picture tag of its own, numbered from 0, for its coloured square. A
        // plain replace is used because ReplaceTagByValue would escape the "<" and the tag could
        // not be found later.
        row.replace(QStringLiteral("<MonthColor>"), QStringLiteral("<MonthColor") + QString::number(n) + u'>');
        row.replace(QStringLiteral("<MonthNumber>"), QString::number(n + 1));
        rows += row;
    }
    text = months.before + rows + months.after;
    ReplaceTagByValue(text, QStringLiteral("<TotalMonthIncome>"), MoneyText(periodIncome));
    ReplaceTagByValue(text, QStringLiteral("<TotalMonthExpense>"), MoneyText(periodExpense));
    ReplaceTagByValue(text, QStringLiteral("<TotalMonthDifference>"), MoneyText(periodIncome - periodExpense));
    // This is the total after the last month, or the opening total when there are no month rows.
    ReplaceTagByValue(text, QStringLiteral("<TotalMonthTotal>"), MoneyText(runningTotal));

    const CSectionCut accounts = CutSection(text, QStringLiteral("<StartAccounts>"), QStringLiteral("<EndAccounts>"));
    rows.clear();
    for (const _1P2Double& point : accountPoints) {
        QString row = accounts.block;
        // The name is escaped on the way in, so an account named like a tag is not filled by the
        // replacements that follow.
        ReplaceTagByValue(row, QStringLiteral("<AccountName>"), point.m_p->m_strName);
        ReplaceTagByValue(row, QStringLiteral("<AccountStartup>"), MoneyText(point.m_d1));
        ReplaceTagByValue(row, QStringLiteral("<AccountTotal>"), MoneyText(point.m_d2));
        ReplaceTagByValue(row, QStringLiteral("<AccountDifference>"), MoneyText(point.m_d2 - point.m_d1));
        rows += row;
    }
    text = accounts.before + rows + accounts.after;
    ReplaceTagByValue(text, QStringLiteral("<TotalStartup>"), MoneyText(totalStart));
    ReplaceTagByValue(text, QStringLiteral("<TotalFinish>"), MoneyText(totalFinish));
    ReplaceTagByValue(text, QStringLiteral("<GrandTotal>"), MoneyText(totalFinish - totalStart));

    // This comes after the values are in, so that currency signs in amounts and names are escaped
    // together with the template's own text.
    text = ApplyLanguageHeader(text);
    std::vector<double> totals;
    totals.reserve(monthSums.size());
    for (const CMonthSums& m : monthSums)
        totals.push_back(m.total);
    LoadCanvas();
    DrawBarChart(LayoutSummaryChart(totals));
    if (ShowInViewer(text)) {
        InsertBitmapAtTag(m_canvas, QStringLiteral("<SummaryBarChart>"));
        // The index is the one written into the row's tag, not the month number shown: row 1 has
        // tag number 0 and palette colour 0.
        for (int i = 0; i < int(monthSums.size()); ++i)
            InsertBitmapAtTag(MakeColorSquare(GetPaletteColor(i)),
                              QStringLiteral("<MonthColor") + QString::number(i) + u'>');
    }
    out = text;
}
