// The income-versus-spending report: the income categories and the expense
// categories of the period with their totals, optionally with their
// transactions, the two totals and their difference, and a pie of the
// expense's share.
#include "reports/CReportGenerator.h"

#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CTransaction.h"
#include "reports/CReportColumns.h"
#include "reports/TemplateTags.h"

#include <QPainter>

namespace {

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
    const std::shared_ptr<const CListFigures> figures = ListFigures(pMonths, start, finish, includeTransactions);
    const CTransactionsByCategory& lists = figures->lists;
    m_nWholeRows = RowsWithLists(lists, [this](const CCategory& c) { return IsCategorySelected(c.m_nId); });
    const auto amountOf = [&figures](const CCategory& c, int type) {
        return type == CCategory::Expense ? figures->Expense(c) : figures->Income(c);
    };
    double totalIncome = 0.0;
    double totalExpense = 0.0;
    {
        // Every column as wide as its widest figure, measured once.
        CReportColumns columns(ReportFace());
        columns.ReadTables(text);
        CValueRange amounts;
        double sums[2] = {0.0, 0.0};
        if (m_pCategories)
            for (const CCategory& category : *m_pCategories) {
                const int type = category.GetType();
                if ((type != CCategory::Income && type != CCategory::Expense) || !IsCategorySelected(category.m_nId))
                    continue;
                amounts.Add(amountOf(category, type));
                sums[type == CCategory::Expense ? 1 : 0] += amountOf(category, type);
                for (const CCategory& sub : category.m_subcategories)
                    amounts.Add(amountOf(sub, type));
            }
        NeedMoney(columns, kCategoryAmount, amounts, BaseSymbol());
        NeedTransactionAmounts(columns, lists);
        columns.Need(QStringLiteral("<TotalIncomeAmount>"), MoneyText(sums[0]));
        columns.Need(QStringLiteral("<TotalExpenseAmount>"), MoneyText(sums[1]));
        columns.Need(QStringLiteral("<GrandTotal>"), MoneyText(sums[0] - sums[1]));
        text = columns.Apply(text);
    }

    const QString startRow = QStringLiteral("<StartShowTransactions>");
    const QString endRow = QStringLiteral("<EndShowTransactions>");
    const QString transactionBlock = ExtractSection(text, startRow, endRow, true);
    text.replace(startRow, QString());
    text.replace(endRow, QString());
    text = ReplaceCommonTags(text);
    const QString header = ExtractSection(text, QStringLiteral("<StartTransactionsHeader>"),
                                          QStringLiteral("<EndTransactionsHeader>"), true);

    // The totals first: they stand after the rows, and the rows are written
    // one after the other into the finished text.
    const auto totalOf = [&](int type) {
        double total = 0.0;
        if (m_pCategories)
            for (const CCategory& category : *m_pCategories)
                if (category.GetType() == type && IsCategorySelected(category.m_nId))
                    total += amountOf(category, type);
        return total;
    };
    totalIncome = totalOf(CCategory::Income);
    totalExpense = totalOf(CCategory::Expense);
    const auto replaceTotals = [&](QString& piece) {
        ReplaceTagByValue(piece, QStringLiteral("<TotalIncomeAmount>"), MoneyText(totalIncome));
        ReplaceTagByValue(piece, QStringLiteral("<TotalExpenseAmount>"), MoneyText(totalExpense));
        ReplaceTagByValue(piece, QStringLiteral("<GrandTotal>"), MoneyText(totalIncome - totalExpense));
    };

    // The text cut at the two blocks: pieces of text and, between them, the
    // place of the rows of each block. A block whose tags are missing gets
    // its rows after the text, as a cut of the whole text would.
    struct CPiece
    {
        QString text;
        int type = -1; // the block whose rows follow the text, or -1
        QString block;
    };
    std::vector<CPiece> pieces{{text, -1, QString()}};
    text.clear();
    const auto cutBlock = [&](const QString& startTag, const QString& endTag, int type) {
        for (size_t i = 0; i < pieces.size(); ++i) {
            const qsizetype s = pieces[i].text.indexOf(startTag);
            const qsizetype e = pieces[i].text.indexOf(endTag);
            if (s < 0 && e < 0)
                continue;
            if (s < 0 || e < s)
                break;
            CSectionCut cut = CutSection(pieces[i].text, startTag, endTag);
            CPiece after{std::move(cut.after), pieces[i].type, std::move(pieces[i].block)};
            pieces[i] = {std::move(cut.before), type, std::move(cut.block)};
            pieces.insert(pieces.begin() + qsizetype(i) + 1, std::move(after));
            return;
        }
        pieces.push_back({QString(), type, QString()});
    };
    cutBlock(QStringLiteral("<StartIncomeCategories>"), QStringLiteral("<EndIncomeCategories>"), CCategory::Income);
    cutBlock(QStringLiteral("<StartExpenseCategories>"), QStringLiteral("<EndExpenseCategories>"), CCategory::Expense);
    QString listHeader = QLatin1Char('\n') + header + QLatin1Char('\n');
    QString transactionRowBlock = transactionBlock;
    replaceTotals(listHeader);
    replaceTotals(transactionRowBlock);
    for (CPiece& piece : pieces) {
        replaceTotals(piece.text);
        replaceTotals(piece.block);
    }

    CReportText report = StartReportText();
    const CRowPieces transactionRow(transactionRowBlock, {kTransactionDate, kTransactionName, kTransactionAmount},
                                    report);
    const QString finishedHeader = report.Finish(listHeader);
    // The transactions of exactly this category in the period as given,
    // whatever their account, behind the header; closed by "\par" unless
    // the caller's block ends its lists with their last row.
    const auto transactionList = [&](int categoryId, bool closeWithPar) {
        if (!AppendTransactionRows(report, transactionRow, finishedHeader, lists, categoryId, QStringLiteral("\\i0 ")))
            return;
        if (closeWithPar)
            report.AppendFinished(QStringLiteral("\\par"));
    };

    // One block: a row per shown top-level category of the type, each
    // followed by its subcategories, which follow their parent's filter
    // entry and type.
    const auto fillBlock = [&](const QString& block, int type) {
        const bool expense = type == CCategory::Expense;
        if (!m_pCategories)
            return;
        for (const CCategory& category : *m_pCategories) {
            if (category.GetType() != type || !IsCategorySelected(category.m_nId))
                continue;
            ++m_nShownCategories;
            const double amount = amountOf(category, type);
            QString row = block;
            row.replace(kCategoryName,
                        QStringLiteral("\\b ") + EscapeValue(category.m_strName) + QStringLiteral("\\b0 "));
            row.replace(kCategoryAmount,
                        QStringLiteral("\\b ") + EscapeValue(SpendingAmountText(amount)) + QStringLiteral("\\b0 "));
            report.Append(row);
            if (includeTransactions)
                transactionList(category.m_nId, true);

            for (const CCategory& sub : category.m_subcategories) {
                QString subRow = block;
                if (includeTransactions)
                    subRow.prepend(QStringLiteral("\\b"));
                subRow.replace(kCategoryName, QStringLiteral("     ::") + EscapeValue(sub.m_strName));
                subRow.replace(kCategoryAmount, EscapeValue(SpendingAmountText(amountOf(sub, type))));
                if (includeTransactions)
                    subRow += QStringLiteral("\\b0");
                report.Append(subRow);
                if (includeTransactions)
                    transactionList(sub.m_nId, !expense);
            }
        }
    };
    // The chart and the colour squares before the rows: the first page,
    // handed on while the rest is made, shows them.
    LoadCanvas();
    DrawPieChart(LayoutIncomeVsSpendingPie(totalIncome, totalExpense));
    const CTagPictures pictures{{QStringLiteral("<CategoryBarChart>"), m_canvas},
                                {QStringLiteral("<IncomeColor>"), MakeColorSquare(kIncomeColor)},
                                {QStringLiteral("<ExpenseColor>"), MakeColorSquare(kExpenseColor)}};
    HandOnWithBeginning(pictures);
    for (const CPiece& piece : pieces) {
        report.Append(piece.text);
        if (piece.type >= 0)
            fillBlock(piece.block, piece.type);
    }
    pieces.clear();

    if (ShowInViewer(report, out))
        PlaceAtTags(pictures);
}
