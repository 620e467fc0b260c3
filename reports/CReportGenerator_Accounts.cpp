// The accounts report: a block per shown account with its month rows in the
// account's own currency (income, expense, difference, running total) and a
// bar chart of the month totals.
#include "reports/CReportGenerator.h"

#include "core/CCurrencyItem.h"
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"
#include "model/CTransaction.h"
#include "reports/CReportColumns.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace {

// Turns the accounts template into one block per shown account, with a row and a chart value for
// each month of the period. The calculator first sets each account's balance to where it stood
// just before the period. A single walk over the months then gathers income and expense per
// account, and the account loop turns those sums into running totals, so the recalculation has to
// come before the loop. Column widths are collected along the way and applied to the assembled
// text. Colour squares and charts go in last, through numbered tags left in the text.
const QString kMonthColor = QStringLiteral("<MonthColor");
// Both stems lack the closing bracket so that a number can follow: the third account's chart tag
// ends in AccountBarChart2.
const QString kAccountBarChart = QStringLiteral("<AccountBarChart");

// The texts of the account types 0 to 5.
constexpr int kAccountTypeTexts[] = {123, 100, 101, 120, 121, 122};

const QColor kAccountChartBackground(250, 250, 250);

// One month of the period: every shown account's income and expense in
// that account's currency, by the account's place among the shown ones.
struct CAccountMonth
{
    int year = 0;
    // Runs from 1 to 12; the language texts of the month names start at 0, hence the month - 1
    // further down.
    int month = 0;
    // Both vectors have one entry per shown account, in the same order, and stay empty until the
    // month proves to have a day in the period.
    std::vector<double> income;
    std::vector<double> expense;
};

QString CurrencySymbol(const CAccount& account)
{
    return account.m_pCurrency ? account.m_pCurrency->symbol : QString();
}

} // namespace

CBarChartLayout CReportGenerator::LayoutAccountChart(const std::vector<double>& totals, const QString& symbol) const
{
    return LayoutTotalsChart(totals, symbol);
}

void CReportGenerator::BuildAccounts(QString& out)
{
    QString text = ReadReportTemplate(QStringLiteral("acc-default.rtf"));
    StopIfCancelled();
    if (m_pCalculator)
        m_pCalculator->Recalculate(true);
    StopIfCancelled();
    text = ReplaceCommonTags(text);
    // Reads the tables while the template is still whole; the widths needed by the rows are
    // recorded later and applied once to the finished text.
    CReportColumns columns(ReportFace());
    columns.ReadTables(text);
    const CSectionCut accountsCut =
        CutSection(text, QStringLiteral("<StartAccounts>"), QStringLiteral("<EndAccounts>"));

    // Every account's balance at the end of the day before the period. When
    // that day lies in a month of the project it holds the opening balance
    // already; otherwise the engine leaves every balance at 0 and the
    // opening balance is added to each month total instead.
    const CTime dayBefore = m_pUtilFuncs ? m_pUtilFuncs->GetPreviousDay(m_start) : m_start;
    // Decides below whether the opening balance must be added by hand.
    bool dayBeforeInProject = false;
    if (m_pMonths)
        for (const CMonth& month : *m_pMonths)
            if (month.m_nYear == dayBefore.GetYear() && month.m_nMonth == dayBefore.GetMonth())
                dayBeforeInProject = true;
    // Leaves in m_dCurrentBalance the balance each account's rows start from. Another
    // recalculation before the account loop would shift all the totals.
    if (m_pCalculator)
        m_pCalculator->RecalculateMonthToDay(dayBefore.GetYear(), dayBefore.GetMonth(), dayBefore.GetDay());
    StopIfCancelled();

    // Points into m_pAccounts, so that list must not grow or shrink while the report is built.
    std::vector<CAccount*> shown;
    QHash<int, int> slotOfId;
    if (m_pAccounts)
        for (CAccount& account : *m_pAccounts)
            if (IsAccountSelected(account.m_nId) && !slotOfId.contains(account.m_nId)) {
                // The slot is the account's index in shown, taken before the push. A repeated id
                // keeps its first slot.
                slotOfId.insert(account.m_nId, int(shown.size()));
                shown.push_back(&account);
            }

    // One walk over the period sums every shown account at once: only the
    // account's own transactions and the transfers into it count, each by its
    // own type.
    std::vector<CAccountMonth> months;
    // Remembers the answer per category id, so that a long period asks IsCategorySelected once per
    // category and not once per transaction.
    QHash<int, bool> categoryShown;
    const auto isCategoryShown = [&](int id) {
        auto it = categoryShown.find(id);
        if (it == categoryShown.end())
            it = categoryShown.insert(id, IsCategorySelected(id));
        return *it;
    };
    // Packed dates compare as plain integers, and both ends of the period count.
    const qint32 from = CSimpleDate(m_start).GetPacked();
    const qint32 to = CSimpleDate(m_finish).GetPacked();
    if (m_pMonths) {
        for (CMonth& month : *m_pMonths) {
            StopIfCancelled();
            CAccountMonth sums{month.m_nYear, month.m_nMonth, {}, {}};
            bool inPeriod = false;
            for (CDay& day : month.m_days) {
                const qint32 date = day.GetDate().GetPacked();
                if (date < from || date > to)
                    continue;
                // The first day inside the period sizes the sums, before any transaction indexes
                // them. A month with such a day gets a row even if nothing was booked; a month
                // without one gets none.
                if (!inPeriod) {
                    inPeriod = true;
                    sums.income.assign(shown.size(), 0.0);
                    sums.expense.assign(shown.size(), 0.0);
                }
                for (const CTransaction& t : day.m_transactions) {
                    if (!isCategoryShown(t.GetCategoryId()))
                        continue;
                    // -1 marks a transaction without an account or with one that is not shown.
                    const int source = t.m_pAccount ? slotOfId.value(t.m_pAccount->m_nId, -1) : -1;
                    // A transfer can count twice, as expense of its source and as income of its
                    // target. If only one of the two is shown, only that side is added.
                    if (t.m_nType == CTransaction::Transfer) {
                        if (source >= 0)
                            sums.expense[size_t(source)] += t.GetAmount();
                        const int target = slotOfId.value(t.m_nTargetAccountId, -1);
                        if (target >= 0) {
                            const int fromCode = t.m_pAccount ? t.m_pAccount->GetCurrencyCode() : -1;
                            const int toCode = shown[size_t(target)]->GetCurrencyCode();
                            // The conversion takes the transaction's own day, so the income side
                            // is in the target's currency as of that date.
                            const CSimpleDate& d = day.GetDate();
                            sums.income[size_t(target)] +=
                                m_pProject ? m_pProject->Convert(t.GetAmount(), fromCode, toCode, d.GetYear(),
                                                                 d.GetMonth(), d.GetDay())
                                           : t.GetAmount();
                        }
                    } else if (source >= 0) {
                        if (t.m_nType == CTransaction::Income)
                            sums.income[size_t(source)] += t.GetAmount();
                        else if (t.m_nType == CTransaction::Expense)
                            sums.expense[size_t(source)] += t.GetAmount();
                    }
                }
            }
            // Months keep the order of the project's list, which the running total relies on.
            if (inPeriod)
                months.push_back(std::move(sums));
        }
    }

    QString accountTexts;
    std::vector<QImage> charts;
    // One blank canvas for every account's chart: drawing on a copy leaves
    // it blank for the next.
    LoadCanvas();
    const QImage blankCanvas = m_canvas;
    for (size_t k = 0; k < shown.size(); ++k) {
        const CAccount& account = *shown[k];
        const QString symbol = CurrencySymbol(account);
        const auto money = [&](double amount) {
            return m_pUtilFuncs ? m_pUtilFuncs->FormatCurrency(amount, symbol, -1) : QString::number(amount, 'f', 2);
        };
        const auto moneyOrDash = [&](double amount) { return amount == 0.0 ? QStringLiteral("-") : money(amount); };

        QString block = accountsCut.block;
        block.replace(QStringLiteral("<AccountBarChart>"), kAccountBarChart + QString::number(k) + QLatin1Char('>'));
        ReplaceTagByValue(block, QStringLiteral("<AccountName>"), account.m_strName);
        ReplaceTagByValue(block, QStringLiteral("<AccountStartup>"), money(account.m_dOpeningBalance));
        ReplaceTagByValue(block, QStringLiteral("<AccountCurrencyName>"),
                          account.m_pCurrency ? account.m_pCurrency->name : QString());
        // The range check keeps the index inside the table; type 1, for example, takes text 100.
        if (account.m_nType >= 0 && account.m_nType < int(std::size(kAccountTypeTexts)) && m_pLanguage)
            ReplaceTagByValue(block, QStringLiteral("<AccountType>"),
                              m_pLanguage->GetText(kAccountTypeTexts[account.m_nType]));
        // Cut only after the account's tags are filled, so every row copied from the block already
        // carries them.
        const CSectionCut monthsCut = CutSection(block, QStringLiteral("<StartMonths>"), QStringLiteral("<EndMonths>"));

        double running = account.m_dCurrentBalance;
        // With an opening balance of 100 and a first difference of 20, the total is 120 either
        // way: 100 + 20 + 0 when the balance already holds the opening, 0 + 20 + 100 when it does
        // not.
        const double added = dayBeforeInProject ? 0.0 : account.m_dOpeningBalance;
        QString rows;
        std::vector<double> totals;
        int n = 0;
        CValueRange incomes;
        CValueRange expenses;
        CValueRange differences;
        for (const CAccountMonth& m : months) {
            const double income = m.income[k];
            const double expense = m.expense[k];
            const double difference = income - expense;
            running += difference;
            // The addition stays out of running, or it would be counted again each month.
            const double total = running + added;
            totals.push_back(total);
            incomes.Add(income);
            expenses.Add(expense);
            differences.Add(difference);
            QString row = monthsCut.block;
            const QString monthName = m_pLanguage ? m_pLanguage->GetText(m.month - 1) : QString();
            ReplaceTagByValue(row, QStringLiteral("<MonthName>"),
                              monthName + QStringLiteral(", ") + QString::number(m.year));
            // An exact zero shows as a dash in these three columns, while the month total is
            // always written as money.
            ReplaceTagByValue(row, QStringLiteral("<MonthIncome>"), moneyOrDash(income));
            ReplaceTagByValue(row, QStringLiteral("<MonthExpense>"), moneyOrDash(expense));
            ReplaceTagByValue(row, QStringLiteral("<MonthDifference>"), moneyOrDash(difference));
            // Colour tags count from 0 and month numbers from 1, so n is raised between the two:
            // the first row gets colour 0 and number 1.
            row.replace(QStringLiteral("<MonthColor>"), kMonthColor + QString::number(n) + QLatin1Char('>'));
            ++n;
            row.replace(QStringLiteral("<MonthNumber>"), QString::number(n));
            ReplaceTagByValue(row, QStringLiteral("<MonthTotal>"), money(total));
            rows += row;
        }
        accountTexts += monthsCut.before + rows + monthsCut.after;
        columns.Need(QStringLiteral("<AccountStartup>"), money(account.m_dOpeningBalance));
        // The widest figures of the account, in its currency.
        CValueRange monthTotals;
        for (double total : totals)
            monthTotals.Add(total);
        // The columns object is shared by all accounts, so each adds its own extremes, formatted
        // with its own symbol.
        NeedMoney(columns, QStringLiteral("<MonthIncome>"), incomes, symbol);
        NeedMoney(columns, QStringLiteral("<MonthExpense>"), expenses, symbol);
        NeedMoney(columns, QStringLiteral("<MonthDifference>"), differences, symbol);
        NeedMoney(columns, QStringLiteral("<MonthTotal>"), monthTotals, symbol);

        m_canvas = blankCanvas;
        {
            // The inner scope ends this painter before DrawBarChart works on the same canvas, as
            // an image takes one active painter at a time.
            QPainter painter(&m_canvas);
            painter.fillRect(QRect(0, 0, 650, 400), kAccountChartBackground);
        }
        DrawBarChart(LayoutAccountChart(totals, symbol));
        // Pushed in account order, so chart k belongs to the block whose tag carries k.
        charts.push_back(m_canvas);
    }
    // The last row's number is the number of months, so it is the largest one to fit.
    columns.Need(QStringLiteral("<MonthNumber>"), QString::number(months.size()));
    if (m_pLanguage && !months.empty())
        for (int month = 1; month <= 12; ++month)
            columns.Need(QStringLiteral("<MonthName>"),
                         m_pLanguage->GetText(month - 1) + QStringLiteral(", ") + QString::number(months.back().year));
    // The rows' definitions get the fitted columns in one pass over the
    // text, a few thousand rows at most.
    text = columns.Apply(accountsCut.before + accountTexts + accountsCut.after);

    text = ApplyLanguageHeader(text);
    if (ShowInViewer(text)) {
        // Every account has the same months, so square j serves row j of
        // every block.
        const int rowsPerAccount = shown.empty() ? 0 : int(months.size());
        // Without a shown account there are no rows to colour, even if months has entries.
        for (int j = 0; j < rowsPerAccount; ++j) {
            const QImage square = MakeColorSquare(GetPaletteColor(j));
            // The closing bracket keeps tag 1 from matching the start of tag 10.
            const QString tag = kMonthColor + QString::number(j) + QLatin1Char('>');
            InsertBitmapAtEveryTag(square, tag);
        }
        for (size_t j = 0; j < charts.size(); ++j)
            InsertBitmapAtTag(charts[j], kAccountBarChart + QString::number(j) + QLatin1Char('>'));
    }
    out = text;
}
