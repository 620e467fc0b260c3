#pragma once

// Every balance a document holds, one line per day, month, account and
// category, with every amount written exactly: what the main window shows
// and what the next recalculation of a month starts from. Two snapshots
// compare equal only when no balance changed.
#include "document/CTovrinDoc.h"

#include <QStringList>

#include <utility>

namespace DocumentTest {

inline QString Exact(double value)
{
    return QString::number(value, 'g', 17);
}

// The first income and the first expense category of the document, for
// the transactions a balance test books; null where there is none.
inline std::pair<CCategory*, CCategory*> FirstIncomeAndExpense(CTovrinDoc& doc)
{
    CCategory* pIncome = nullptr;
    CCategory* pExpense = nullptr;
    for (CCategory& c : doc.m_categories) {
        if (!pIncome && c.m_nType == CCategory::Income)
            pIncome = &c;
        if (!pExpense && c.m_nType == CCategory::Expense)
            pExpense = &c;
    }
    return {pIncome, pExpense};
}

// The day totals of months an edit left pending are brought up first, as
// every reader of another month's totals does.
inline QStringList BalanceSnapshot(CTovrinDoc& doc)
{
    doc.m_calculator.CompleteDayTotals();
    QStringList lines;
    for (const CMonth& month : *doc.m_pMonths) {
        QString balances = QStringLiteral("month %1-%2:").arg(month.m_nYear).arg(month.m_nMonth);
        for (const CSaldo& saldo : month.m_balances)
            balances += QStringLiteral(" %1/%2=%3")
                            .arg(saldo.m_bKind ? QStringLiteral("start") : QStringLiteral("end"))
                            .arg(saldo.m_nAccountId)
                            .arg(Exact(saldo.m_dAmount));
        lines << balances;
        for (const CDay& day : month.m_days)
            lines << QStringLiteral("day %1: opening %2 closing %3 change %4 expense %5 income %6 category %7/%8/%9 "
                                    "count %10 over %11")
                         .arg(day.GetDate().GetPacked())
                         .arg(Exact(day.m_dOpeningBalance), Exact(day.m_dClosingBalance), Exact(day.m_dChange),
                              Exact(day.m_dExpense), Exact(day.m_dIncome), Exact(day.m_dCategoryNet),
                              Exact(day.m_dCategoryIncome), Exact(day.m_dCategoryExpense))
                         .arg(day.m_nTransactionCount)
                         .arg(day.m_nOverBudget);
    }
    for (const CAccount& account : doc.m_accounts)
        lines << QStringLiteral("account %1: balance %2 count %3")
                     .arg(account.m_nId)
                     .arg(Exact(account.m_dCurrentBalance), Exact(account.m_dTransactionCount));
    const auto category = [&](const CCategory& c) {
        lines << QStringLiteral("category %1: income %2 expense %3 count %4")
                     .arg(c.m_nId)
                     .arg(Exact(c.m_dIncomeAmount), Exact(c.m_dExpenseAmount), Exact(c.m_dTransactionCount));
    };
    for (const CCategory& c : doc.m_categories) {
        category(c);
        for (const CCategory& sub : c.m_subcategories)
            category(sub);
    }
    return lines;
}

} // namespace DocumentTest
