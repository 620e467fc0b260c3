// The spending-by-category report: a row per shown expense category and its
// subcategories, optionally with their transactions, the grand total and a
// bar chart numbered like the rows.
#include "reports/CReportGenerator.h"

#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CTransaction.h"
#include "reports/CReportColumns.h"
#include "reports/TemplateTags.h"

#include <cmath>

namespace {

// The chart: the plot runs from y 20 (the largest amount) down to the base
// line at y 370.
constexpr double kGridLines[] = {20, 107.5, 195, 282.5};
constexpr double kLabelTops[] = {10, 97.5, 185, 272.5, 360};
constexpr double kLabelShares[] = {1.0, 0.75, 0.5, 0.25, 0.0};
// From 31 bars on there is no room for the numbers under them.
constexpr int kMaxNumberedBars = 30;

bool IsShownExpense(const CReportGenerator& g, const CCategory& c)
{
    return c.m_nType == CCategory::Expense && g.IsCategorySelected(c.m_nId);
}

} // namespace

QString CReportGenerator::SpendingAmountText(double amount) const
{
    if (amount == 0.0 || !m_pUtilFuncs)
        return QStringLiteral("-");
    return m_pUtilFuncs->FormatCurrency(amount, BaseSymbol(), -1);
}

CBarChartLayout CReportGenerator::LayoutSpendingChart(const std::vector<double>& amounts, double largest) const
{
    CBarChartLayout layout;
    layout.gridLines.assign(std::begin(kGridLines), std::end(kGridLines));
    for (size_t i = 0; i < std::size(kLabelTops); ++i)
        layout.labels.push_back({QRectF(1, kLabelTops[i], 65, 20), FormatChartValue(-largest * kLabelShares[i]),
                                 Qt::AlignRight | Qt::AlignTop});
    PlaceValueLabels(layout);
    CBarChartBars bars;
    bars.numbered = amounts.size() <= size_t(kMaxNumberedBars);
    for (double amount : amounts) {
        // A largest amount of 0 (nothing spent) gives flat bars, not a
        // division by zero.
        int h = 0;
        if (largest > 0.0)
            h = std::max(0, int(std::trunc(CReportGenerator::kPlotHeight * amount / largest)));
        bars.heights.push_back(h);
    }
    PlaceBars(layout, bars);
    return layout;
}

void CReportGenerator::BuildSpendingByCategory(QString& out, CMonthList* pMonths, const CTime& start,
                                               const CTime& finish, bool includeTransactions)
{
    QString text = ReadReportTemplate(QStringLiteral("sbc-default.rtf"));
    const std::shared_ptr<const CListFigures> figures = ListFigures(pMonths, start, finish, includeTransactions);
    const CTransactionsByCategory& lists = figures->lists;
    m_nWholeRows = RowsWithLists(lists, [this](const CCategory& c) { return IsShownExpense(*this, c); });
    const auto amountOf = [&figures](const CCategory& c) { return figures->Expense(c); };
    double total = 0.0;
    double largest = 0.0;
    text = ReplaceCommonTags(text);
    {
        // Every column as wide as its widest figure, measured once.
        CReportColumns columns(ReportFace());
        columns.ReadTables(text);
        const QString symbol = BaseSymbol();
        CValueRange categoryAmounts;
        int rows = 0;
        double sum = 0.0;
        if (m_pCategories)
            for (const CCategory& category : *m_pCategories)
                if (IsShownExpense(*this, category)) {
                    ++rows;
                    sum += amountOf(category);
                    categoryAmounts.Add(amountOf(category));
                    for (const CCategory& sub : category.m_subcategories)
                        categoryAmounts.Add(amountOf(sub));
                }
        NeedMoney(columns, kCategoryAmount, categoryAmounts, symbol);
        columns.Need(kCategoryNumber, QString::number(rows) + QLatin1Char('.'));
        NeedTransactionAmounts(columns, lists);
        columns.Need(QStringLiteral("<GrandTotal>"), MoneyText(sum));
        text = columns.Apply(text);
    }
    const QString header = ExtractSection(text, QStringLiteral("<StartTransactionsHeader>"),
                                          QStringLiteral("<EndTransactionsHeader>"), true);
    const CSectionCut cut =
        CutSection(text, QStringLiteral("<StartExpenseCategories>"), QStringLiteral("<EndExpenseCategories>"));
    QString categoryBlock = cut.block;
    const CSectionCut inner =
        CutSection(categoryBlock, QStringLiteral("<StartShowTransactions>"), QStringLiteral("<EndShowTransactions>"));
    // The whole stretch, tags included, leaves the category row wherever it
    // stands in it.
    const qsizetype stretchLength = categoryBlock.size() - inner.before.size() - inner.after.size();
    if (stretchLength > 0)
        categoryBlock.replace(categoryBlock.mid(inner.before.size(), stretchLength), QString());

    // The total first: it stands after the rows, and the rows are written
    // one after the other into the finished text.
    std::vector<double> amounts;
    if (m_pCategories)
        for (const CCategory& category : *m_pCategories)
            if (IsShownExpense(*this, category)) {
                const double amount = amountOf(category);
                amounts.push_back(amount);
                total += amount;
                if (amount > largest)
                    largest = amount;
            }
    QString before = cut.before;
    QString after = cut.after;
    QString listHeader = header;
    QString transactionBlock = inner.block;
    for (QString* piece : {&before, &after, &categoryBlock, &listHeader, &transactionBlock})
        ReplaceTagByValue(*piece, QStringLiteral("<GrandTotal>"),
                          m_pUtilFuncs ? m_pUtilFuncs->FormatCurrency(total, BaseSymbol(), -1) : QString());

    CReportText report = StartReportText();
    const CRowPieces transactionRow(transactionBlock, {kTransactionDate, kTransactionName, kTransactionAmount}, report);
    const QString finishedHeader = report.Finish(listHeader);
    // The transactions of one category (exactly its id) with the header in
    // front; closeItalic ends each of the three fields. False when it has
    // none.
    const auto transactionRows = [&](int categoryId, const QString& closeItalic) {
        return AppendTransactionRows(report, transactionRow, finishedHeader, lists, categoryId, closeItalic);
    };

    // The chart and the colour squares before the rows: the first page,
    // handed on while the rest is made, shows them.
    LoadCanvas();
    DrawBarChart(LayoutSpendingChart(amounts, largest));
    CTagPictures pictures{{QStringLiteral("<CategoryBarChart>"), m_canvas}};
    for (size_t N = 1; N <= amounts.size(); ++N)
        pictures.emplace_back(QStringLiteral("<CategoryColor-") + QString::number(N) + QLatin1Char('>'),
                              MakeColorSquare(GetPaletteColor(int(N) - 1)));
    HandOnWithBeginning(pictures);

    m_nShownCategories = 0;
    int n = 0;
    report.Append(before);
    if (m_pCategories) {
        for (const CCategory& category : *m_pCategories) {
            if (!IsShownExpense(*this, category))
                continue;
            ++m_nShownCategories;
            const double amount = amountOf(category);
            QString row = categoryBlock;
            row.replace(kCategoryName,
                        QStringLiteral("\\b ") + EscapeValue(category.m_strName) + QStringLiteral("\\b0 "));
            row.replace(kCategoryAmount,
                        QStringLiteral("\\b ") + EscapeValue(SpendingAmountText(amount)) + QStringLiteral("\\b0 "));
            const QString number = QString::number(n + 1);
            row.replace(kCategoryColor, QStringLiteral("<CategoryColor-") + number + QLatin1Char('>'));
            row.replace(kCategoryNumber, number);
            ++n;
            report.Append(row);
            if (includeTransactions)
                transactionRows(category.m_nId, QStringLiteral("\\i0 "));

            for (const CCategory& sub : category.m_subcategories) {
                QString subRow = categoryBlock;
                if (includeTransactions)
                    subRow.prepend(QStringLiteral("\\b"));
                subRow.replace(kCategoryColor, QString());
                subRow.replace(kCategoryNumber + QStringLiteral(". "), QString());
                subRow.replace(kCategoryName, QStringLiteral("     ::") + EscapeValue(sub.m_strName));
                subRow.replace(kCategoryAmount, EscapeValue(SpendingAmountText(amountOf(sub))));
                if (includeTransactions)
                    subRow += QStringLiteral("\\b0");
                report.Append(subRow);
                if (includeTransactions && transactionRows(sub.m_nId, QStringLiteral(" \\i0")))
                    report.AppendFinished(QStringLiteral("\\par"));
            }
        }
    }
    report.Append(after);

    if (ShowInViewer(report, out))
        PlaceAtTags(pictures);
}
