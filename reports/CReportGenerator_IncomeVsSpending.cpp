// The income-versus-spending report: the income categories and the expense
// categories of the period with their totals, optionally with their
// transactions, the two totals and their difference, and a pie of the
// expense's share.
#include "reports/CReportGenerator.h"

#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CTransaction.h"

#include <QPainter>

namespace {

const QString kCategoryName = QStringLiteral("<CategoryName>");
const QString kCategoryAmount = QStringLiteral("<CategoryAmount>");
const QString kTransactionDate = QStringLiteral("<TransactionDate>");
const QString kTransactionName = QStringLiteral("<TransactionName>");
const QString kTransactionAmount = QStringLiteral("<TransactionAmount>");

const QColor kNothingColor(220, 220, 220);
const QColor kIncomeColor(180, 200, 100);
const QColor kExpenseColor(220, 90, 80);
const QRectF kPieRect(150, 25, 350, 350);

} // namespace

CPieChartLayout CReportGenerator::LayoutIncomeVsSpendingPie(double totalIncome, double totalExpense)
{
    CPieChartLayout pie;
    pie.rect = kPieRect;
    pie.wedge = kExpenseColor;
    const double sum = totalIncome + totalExpense;
    pie.sweep = sum == 0.0 ? 0.0f : float(totalExpense * 360.0 / sum);
    // A wedge lies on the income circle, even when no income leaves any of
    // it to be seen.
    pie.circle = totalIncome == 0.0 && pie.sweep == 0.0f ? kNothingColor : kIncomeColor;
    return pie;
}

void CReportGenerator::DrawPieChart(const CPieChartLayout& layout)
{
    if (m_canvas.isNull())
        LoadCanvas();
    QPainter painter(&m_canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRect(0, 0, 650, 400), Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(layout.circle);
    painter.drawEllipse(layout.rect);
    if (layout.sweep != 0.0f) {
        // Qt counts angles anticlockwise from three o'clock in sixteenths
        // of a degree: twelve o'clock is 90, and a clockwise sweep negative.
        painter.setBrush(layout.wedge);
        painter.drawPie(layout.rect, 90 * 16, -qRound(layout.sweep * 16.0f));
    }
}

void CReportGenerator::BuildIncomeVsSpending(QString& out, CMonthList* pMonths, const CTime& start, const CTime& finish,
                                             bool includeTransactions)
{
    QString text = ReadReportTemplate(QStringLiteral("ivs-default.rtf"));
    RecalculatePeriod();
    double totalIncome = 0.0;
    double totalExpense = 0.0;

    const QString startRow = QStringLiteral("<StartShowTransactions>");
    const QString endRow = QStringLiteral("<EndShowTransactions>");
    const QString transactionBlock = ExtractSection(text, startRow, endRow, true);
    text.replace(startRow, QString());
    text.replace(endRow, QString());
    text = ReplaceCommonTags(text);
    const QString header = ExtractSection(text, QStringLiteral("<StartTransactionsHeader>"),
                                          QStringLiteral("<EndTransactionsHeader>"), true);

    // The transactions of exactly this category in the period as given,
    // whatever their account, behind the header; closed by "\par" unless
    // the caller's block ends its lists with their last row.
    const auto transactionList = [&](int categoryId, bool closeWithPar) {
        QString rows;
        if (!m_pManager || !pMonths)
            return rows;
        CCategoryTransactionList list;
        StopIfCancelled();
        m_pManager->CollectCategoryTransactions(list, start, finish, *pMonths, categoryId);
        StopIfCancelled();
        if (list.empty())
            return rows;
        rows += QLatin1Char('\n') + header + QLatin1Char('\n');
        for (const auto& [pTransaction, pDay] : list) {
            const CSimpleDate& date = pDay->GetDate();
            QString row = transactionBlock;
            const QString shortDate =
                m_pUtilFuncs ? m_pUtilFuncs->FormatShortDate(date.GetMonth(), date.GetDay(), date.GetYear())
                             : QString();
            const QString amount = m_pUtilFuncs ? m_pUtilFuncs->FormatCurrency(pTransaction->GetAmount(),
                                                                               pTransaction->GetCurrencySymbol(), -1)
                                                : QString();
            row.replace(kTransactionDate, QStringLiteral(" \\i ") + EscapeValue(shortDate) + QStringLiteral("\\i0 "));
            row.replace(kTransactionName,
                        QStringLiteral("\\i ") + EscapeValue(pTransaction->m_strName) + QStringLiteral("\\i0 "));
            row.replace(kTransactionAmount, QStringLiteral("\\i ") + EscapeValue(amount) + QStringLiteral("\\i0 "));
            rows += row;
        }
        if (closeWithPar)
            rows += QStringLiteral("\\par");
        return rows;
    };

    // One block: a row per shown top-level category of the type, each
    // followed by its subcategories, which follow their parent's filter
    // entry and type. Returns the block's total (top-level rows only: their
    // totals already hold their subcategories').
    const auto fillBlock = [&](const QString& startTag, const QString& endTag, int type) {
        const bool expense = type == CCategory::Expense;
        const auto amountOf = [expense](const CCategory& c) {
            return expense ? c.m_dExpenseAmount : c.m_dIncomeAmount;
        };
        const CSectionCut cut = CutSection(text, startTag, endTag);
        QString rows;
        double total = 0.0;
        if (m_pCategories) {
            for (const CCategory& category : *m_pCategories) {
                if (category.GetType() != type || !IsCategorySelected(category.m_nId))
                    continue;
                ++m_nShownCategories;
                const double amount = amountOf(category);
                QString row = cut.block;
                row.replace(kCategoryName,
                            QStringLiteral("\\b ") + EscapeValue(category.m_strName) + QStringLiteral("\\b0 "));
                row.replace(kCategoryAmount,
                            QStringLiteral("\\b ") + EscapeValue(SpendingAmountText(amount)) + QStringLiteral("\\b0 "));
                total += amount;
                rows += row;
                if (includeTransactions)
                    rows += transactionList(category.m_nId, true);

                for (const CCategory& sub : category.m_subcategories) {
                    QString subRow = cut.block;
                    if (includeTransactions)
                        subRow.prepend(QStringLiteral("\\b"));
                    subRow.replace(kCategoryName, QStringLiteral("     ::") + EscapeValue(sub.m_strName));
                    subRow.replace(kCategoryAmount, EscapeValue(SpendingAmountText(amountOf(sub))));
                    if (includeTransactions)
                        subRow += QStringLiteral("\\b0");
                    rows += subRow;
                    if (includeTransactions)
                        rows += transactionList(sub.m_nId, !expense);
                }
            }
        }
        text = cut.before + rows + cut.after;
        return total;
    };

    totalIncome = fillBlock(QStringLiteral("<StartIncomeCategories>"), QStringLiteral("<EndIncomeCategories>"),
                            CCategory::Income);
    totalExpense = fillBlock(QStringLiteral("<StartExpenseCategories>"), QStringLiteral("<EndExpenseCategories>"),
                             CCategory::Expense);
    ReplaceTagByValue(text, QStringLiteral("<TotalIncomeAmount>"), MoneyText(totalIncome));
    ReplaceTagByValue(text, QStringLiteral("<TotalExpenseAmount>"), MoneyText(totalExpense));
    ReplaceTagByValue(text, QStringLiteral("<GrandTotal>"), MoneyText(totalIncome - totalExpense));

    LoadCanvas();
    DrawPieChart(LayoutIncomeVsSpendingPie(totalIncome, totalExpense));

    text = ApplyLanguageHeader(text);
    if (ShowInViewer(text)) {
        InsertBitmapAtTag(m_canvas, QStringLiteral("<CategoryBarChart>"));
        InsertBitmapAtTag(MakeColorSquare(kIncomeColor), QStringLiteral("<IncomeColor>"));
        InsertBitmapAtTag(MakeColorSquare(kExpenseColor), QStringLiteral("<ExpenseColor>"));
    }
    out = text;
}
