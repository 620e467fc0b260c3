// The budget report: for the expense and then the income categories that
// have a budget in the period, what they actually spent or received beside
// the budget, as a percentage and as the difference, with a totals row per
// table. Built from the template's sections only, between its header and
// footer.
#include "reports/CReportGenerator.h"

#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CTransaction.h"
#include "reports/CReportColumns.h"
#include "reports/TemplateTags.h"

#include <algorithm>

namespace {

const QString kBudgetAmount = QStringLiteral("<CategoryBudgetAmount>");
const QString kActualPercent = QStringLiteral("<ActualPercent>");
const QString kAmountBudget = QStringLiteral("<CategoryAmountBudget>");
const QString kBold = QStringLiteral("\\b ");
const QString kBoldEnd = QStringLiteral("\\b0 ");

// The sections of the template a table is made of.
struct CBudgetTable
{
    int type;       // the categories' type: income or expense
    QString row;    // one category row
    QString head;   // the table's head
    QString totals; // the table's totals row
};

QString PercentText(double percent)
{
    if (percent == 0.0)
        return QStringLiteral("-");
    // Locale-independent, as every percentage of the reports.
    return QString::asprintf("%.2f %%", percent);
}

// The actual amount as a percentage of the budget; 0 when there is no
// budget to divide by.
double Percent(int type, double actual, double budget)
{
    if (type == CCategory::Expense ? budget == 0.0 : budget <= 0.0)
        return 0.0;
    return actual * 100 / budget;
}

// Under the budget is good for an expense and bad for an income, so each
// table's difference reads positive when the category did well.
double Difference(int type, double actual, double budget)
{
    return type == CCategory::Expense ? budget - actual : actual - budget;
}

bool HasNoBudget(double budget)
{
    return budget == -1.0 || budget == 0.0;
}

// A calendar month of the period: how many of its days the period holds.
struct CMonthSpan
{
    int month;
    int days;
    int daysInMonth;
};

// The months of the days from..to, both included.
std::vector<CMonthSpan> MonthSpans(const CUtilFuncs& util, const CSimpleDate& from, const CSimpleDate& to)
{
    std::vector<CMonthSpan> spans;
    int year = from.GetYear();
    int month = from.GetMonth();
    int day = from.GetDay();
    const qint32 last = to.GetPacked();
    while (CSimpleDate(year, month, day).GetPacked() <= last) {
        const int daysInMonth = util.GetDaysInMonth(year, month);
        const int lastDay = CSimpleDate(year, month, daysInMonth).GetPacked() <= last ? daysInMonth : to.GetDay();
        spans.push_back({month, std::max(0, lastDay - day + 1), daysInMonth});
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return spans;
}

// The category's budget over the period's whole days: each day adds its
// month's budget divided by the month's days, in day order, as
// CUtilFuncs::GetCategoryBudgetForPeriod sums it, without converting every
// day's time (which makes a long period slow).
double BudgetOverSpans(const CCategory& category, const std::vector<CMonthSpan>& spans)
{
    if (category.m_nBudgetMode == CCategory::NoBudget)
        return 0.0;
    double sum = 0.0;
    for (const CMonthSpan& span : spans) {
        const double share = category.GetMonthBudget(span.month) / span.daysInMonth;
        for (int d = 0; d < span.days; ++d)
            sum += share;
    }
    return sum;
}

} // namespace

void CReportGenerator::BuildBudget(QString& out, CMonthList* pMonths, const CTime& start, const CTime& finish,
                                   bool includeTransactions)
{
    QString text = ReadReportTemplate(QStringLiteral("budget.rtf"));
    m_nShownCategories = 0;
    const std::shared_ptr<const CListFigures> figures = ListFigures(pMonths, start, finish, includeTransactions);
    const CTransactionsByCategory& lists = figures->lists;
    text = ReplaceCommonTags(text);

    const QString symbol = BaseSymbol();
    const auto money = [&](double amount) {
        return m_pUtilFuncs ? m_pUtilFuncs->FormatCurrency(amount, symbol, -1) : QString::number(amount, 'f', 2);
    };
    const auto moneyOrDash = [&](double amount) { return amount == 0.0 ? QStringLiteral("-") : money(amount); };
    // The period runs over whole days (SetPeriod), so its budget is that of
    // its dates.
    const std::vector<CMonthSpan> spans = m_pUtilFuncs
                                              ? MonthSpans(*m_pUtilFuncs, CSimpleDate(m_start), CSimpleDate(m_finish))
                                              : std::vector<CMonthSpan>();
    const auto budgetOf = [&](const CCategory& category) { return BudgetOverSpans(category, spans); };

    // The rows of a table: each category of the type that has a budget (a
    // parent without a budget of its own still stands for the budgets of
    // its subcategories), followed by its subcategories with their own.
    struct CBudgetRow
    {
        const CCategory* category;
        bool top;
        double actual;
        double budget;
    };
    const auto rowsOf = [&](int type) {
        std::vector<CBudgetRow> rows;
        if (!m_pCategories)
            return rows;
        const bool expense = type == CCategory::Expense;
        const auto actualOf = [&](const CCategory& c) { return expense ? figures->Expense(c) : figures->Income(c); };
        for (const CCategory& category : *m_pCategories) {
            if (category.m_nType != type || !IsCategorySelected(category.m_nId))
                continue;
            double B = budgetOf(category);
            std::vector<double> subBudgets;
            for (const CCategory& sub : category.m_subcategories) {
                const double b = budgetOf(sub);
                subBudgets.push_back(b);
                if (b != -1.0) {
                    if (B == -1.0)
                        B = 0.0;
                    B += b;
                }
            }
            if (HasNoBudget(B))
                continue;
            rows.push_back({&category, true, actualOf(category), B});
            size_t subIndex = 0;
            for (const CCategory& sub : category.m_subcategories)
                rows.push_back({&sub, false, actualOf(sub), subBudgets[subIndex++]});
        }
        return rows;
    };
    const std::vector<CBudgetRow> expenseRows = rowsOf(CCategory::Expense);
    const std::vector<CBudgetRow> incomeRows = rowsOf(CCategory::Income);
    m_nWholeRows = RowsWithLists(lists, [&](const CCategory& c) {
        const auto top = [&c](const CBudgetRow& row) { return row.top && row.category == &c; };
        return std::any_of(expenseRows.begin(), expenseRows.end(), top) ||
               std::any_of(incomeRows.begin(), incomeRows.end(), top);
    });
    {
        // Every column as wide as its widest figure, measured once.
        CReportColumns columns(ReportFace());
        columns.ReadTables(text);
        CValueRange actuals;
        CValueRange budgets;
        CValueRange percents;
        CValueRange differences;
        size_t tops = 0;
        for (int type : {int(CCategory::Expense), int(CCategory::Income)}) {
            double actualTotal = 0.0;
            double budgetTotal = 0.0;
            for (const CBudgetRow& row : type == CCategory::Expense ? expenseRows : incomeRows) {
                const double budget = !row.top && HasNoBudget(row.budget) ? 0.0 : row.budget;
                actuals.Add(row.actual);
                budgets.Add(budget);
                percents.Add(Percent(type, row.actual, budget));
                differences.Add(Difference(type, row.actual, budget));
                if (row.top) {
                    ++tops;
                    actualTotal += row.actual;
                    budgetTotal += row.budget;
                }
            }
            columns.Need(QStringLiteral("<TotalActual>"), money(actualTotal));
            columns.Need(QStringLiteral("<TotalPlan>"), money(budgetTotal));
            if (budgetTotal > 0.0)
                columns.Need(QStringLiteral("<TotalPercent>"), PercentText(actualTotal * 100 / budgetTotal));
            columns.Need(QStringLiteral("<TotalDifference>"), money(Difference(type, actualTotal, budgetTotal)));
        }
        NeedMoney(columns, kCategoryAmount, actuals, symbol);
        NeedMoney(columns, kBudgetAmount, budgets, symbol);
        NeedMoney(columns, kAmountBudget, differences, symbol);
        if (!percents.empty)
            for (double percent : {percents.min, percents.max})
                columns.Need(kActualPercent, PercentText(percent));
        columns.Need(kCategoryNumber, QString::number(tops) + QLatin1Char('.'));
        NeedTransactionAmounts(columns, lists);
        text = columns.Apply(text);
    }

    const QString header = GetHeader(text);
    const QString footer = GetFooter(text);
    const QString transactionsHeader = ExtractSection(text, QStringLiteral("<StartTransactionsHeader>"),
                                                      QStringLiteral("<EndTransactionsHeader>"), true);
    QString expenseRow = ExtractSection(text, QStringLiteral("<StartExpenseCategories>"),
                                        QStringLiteral("<EndExpenseCategories>"), false);
    const QString incomeRow =
        ExtractSection(text, QStringLiteral("<StartIncomeCategories>"), QStringLiteral("<EndIncomeCategories>"), false);
    const QString incomeHead =
        ExtractSection(text, QStringLiteral("<IncomeTableHeader>"), QStringLiteral("</IncomeTableHeader>"), false);
    const QString expenseHead =
        ExtractSection(text, QStringLiteral("<ExpenseTableHeader>"), QStringLiteral("</ExpenseTableHeader>"), false);
    const QString incomeTotals =
        ExtractSection(text, QStringLiteral("<IncomeTotals>"), QStringLiteral("</IncomeTotals>"), false);
    const QString expenseTotals =
        ExtractSection(text, QStringLiteral("<ExpenseTotals>"), QStringLiteral("</ExpenseTotals>"), false);

    // The transaction row stands inside the expense row; the whole stretch,
    // tags included, leaves it.
    const CSectionCut inner =
        CutSection(expenseRow, QStringLiteral("<StartShowTransactions>"), QStringLiteral("<EndShowTransactions>"));
    const QString transactionRow = inner.block;
    const qsizetype stretchLength = expenseRow.size() - inner.before.size() - inner.after.size();
    if (stretchLength > 0)
        expenseRow.replace(expenseRow.mid(inner.before.size(), stretchLength), QString());

    CReportText report = StartReportText();
    const CRowPieces transactionPieces(transactionRow,
                                       {QStringLiteral("<TransactionDate>"), QStringLiteral("<TransactionName>"),
                                        QStringLiteral("<TransactionAmount>")},
                                       report);
    const QString finishedHeader = report.Finish(transactionsHeader);
    // The transactions of exactly this category over the period as given
    // (not clamped, not filtered by account), the header in front; false
    // when it has none.
    const auto transactionRows = [&](int categoryId) {
        return AppendTransactionRows(report, transactionPieces, finishedHeader, lists, categoryId,
                                     QStringLiteral("\\i0 "));
    };

    const auto buildTable = [&](const CBudgetTable& table, const std::vector<CBudgetRow>& rows) {
        double actualTotal = 0.0;
        double budgetTotal = 0.0;
        int N = 1;
        report.Append(table.head);
        for (const CBudgetRow& r : rows) {
            const CCategory& category = *r.category;
            if (r.top) {
                const double actual = r.actual;
                const double B = r.budget;
                QString row = table.row;
                row.replace(kCategoryName, kBold + EscapeValue(category.m_strName) + kBoldEnd);
                row.replace(kCategoryAmount,
                            actual == 0.0 ? QStringLiteral("-") : kBold + EscapeValue(money(actual)) + kBoldEnd);
                row.replace(kBudgetAmount, kBold + EscapeValue(money(B)) + kBoldEnd);
                row.replace(kActualPercent, kBold + PercentText(Percent(table.type, actual, B)) + kBoldEnd);
                row.replace(kAmountBudget,
                            kBold + EscapeValue(moneyOrDash(Difference(table.type, actual, B))) + kBoldEnd);
                actualTotal += actual;
                budgetTotal += B;
                // The budget report places no colour squares.
                row.replace(kCategoryColor, QString());
                row.replace(kCategoryNumber, QString::number(N));
                ++N;
                report.Append(row);
                if (includeTransactions)
                    transactionRows(category.m_nId);
                continue;
            }
            QString subRow = table.row;
            if (includeTransactions)
                subRow.prepend(QStringLiteral("\\b"));
            subRow.replace(kCategoryColor, QString());
            subRow.replace(kCategoryNumber + QStringLiteral(". "), QString());
            subRow.replace(kCategoryName, QStringLiteral("     ::") + EscapeValue(category.m_strName));
            const double subActual = r.actual;
            const double b = r.budget;
            double difference = 0.0;
            if (HasNoBudget(b)) {
                subRow.replace(kBudgetAmount, QStringLiteral("-"));
                subRow.replace(kActualPercent, QStringLiteral("-"));
                difference = Difference(table.type, subActual, 0.0);
            } else {
                subRow.replace(kBudgetAmount, EscapeValue(money(b)) + QLatin1Char(' '));
                subRow.replace(kActualPercent, PercentText(Percent(table.type, subActual, b)));
                difference = Difference(table.type, subActual, b);
            }
            subRow.replace(kAmountBudget,
                           difference == 0.0 ? QStringLiteral("-") : EscapeValue(money(difference)) + QLatin1Char(' '));
            subRow.replace(kCategoryAmount,
                           subActual == 0.0 ? QStringLiteral("-") : EscapeValue(money(subActual)) + QLatin1Char(' '));
            if (includeTransactions)
                subRow += QStringLiteral("\\b0");
            report.Append(subRow);
            if (includeTransactions && transactionRows(category.m_nId))
                report.AppendFinished(QStringLiteral("\\par"));
        }
        QString totals = table.totals;
        ReplaceTagByValue(totals, QStringLiteral("<TotalActual>"), money(actualTotal));
        ReplaceTagByValue(totals, QStringLiteral("<TotalPlan>"), money(budgetTotal));
        ReplaceTagByValue(totals, QStringLiteral("<TotalPercent>"),
                          budgetTotal <= 0.0 ? QStringLiteral("-") : PercentText(actualTotal * 100 / budgetTotal));
        ReplaceTagByValue(totals, QStringLiteral("<TotalDifference>"),
                          money(Difference(table.type, actualTotal, budgetTotal)));
        report.Append(totals);
    };

    report.Append(header);
    buildTable({CCategory::Expense, expenseRow, expenseHead, expenseTotals}, expenseRows);
    buildTable({CCategory::Income, incomeRow, incomeHead, incomeTotals}, incomeRows);
    report.Append(footer);
    ShowInViewer(report, out);
}
