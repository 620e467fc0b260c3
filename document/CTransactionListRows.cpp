/*
 * Turns one day's transactions into display rows and, apart from that, answers questions about the
 * project's period. BuildRows walks the day once and carries a running total from row to row, so a
 * row's total depends on the rows before it as well as on the account filter. Nothing is kept
 * between calls: colours come from the settings, number and time formats from the utility object.
 * The two period functions share the project's start and finish, one to test a date and the other
 * to word the refusal.
 */
#include "document/CTransactionListRows.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CSimpleDate.h"
#include "core/CUtilFuncs.h"
#include "model/CAccount.h"
#include "model/CDay.h"
#include "model/CProject.h"

namespace {

constexpr int kPeriodFromText = 86;
constexpr int kPeriodToText = 87;
// Month names sit in twelve consecutive texts from this number on, which NamedDate relies on.
constexpr int kFirstMonthText = 0;

QString AccountName(const CAccount* pAccount)
{
    // A null account, such as a missing target, is written as a dash.
    return pAccount ? pAccount->m_strName : QStringLiteral("-");
}

// "( March 1, 2024 )": the month by its name in the interface language.
QString NamedDate(const CTime& time, const CLanguage& language)
{
    // Months count from 1 and the texts from 0, so March, month 3, reads text 2.
    const QString month = language.GetText(kFirstMonthText + time.GetMonth() - 1);
    return QStringLiteral("( %1 %2, %3 )").arg(month).arg(time.GetDay()).arg(time.GetYear());
}

} // namespace

namespace TransactionListRows {

std::vector<CRow> BuildRows(const CDay& day, double dOpeningBalance, const CAccountFilter& filter,
                            const CProject* pProject, const CSettings& settings, const CUtilFuncs& utilFuncs)
{
    std::vector<CRow> rows;
    rows.reserve(day.m_transactions.size());
    const CSimpleDate& date = day.GetDate();
    // The -1 is never passed on: Convert is called only when there is a project.
    const int baseCode = pProject ? pProject->GetBaseCurrencyCode() : -1;
    const QString baseSymbol = pProject ? pProject->GetBaseCurrencySymbol() : QString();
    double total = dOpeningBalance;

    for (const CTransaction& t : day.m_transactions) {
        CRow row;
        row.nId = t.m_nId;
        row.bChecked = t.m_bChecked;
        const bool originShown = utilFuncs.IsListIdEnabled(t.m_nAccountId, filter);
        // A target id of -1 means no target, so it is ruled out before the filter is asked.
        const bool targetShown =
            t.IsTransfer() && t.m_nTargetAccountId != -1 && utilFuncs.IsListIdEnabled(t.m_nTargetAccountId, filter);
        row.bShown = originShown || targetShown;
        row.crRow = row.bShown ? settings.defaultTextColor : settings.extraTextColor;

        row.strName = t.m_strName;
        row.strOrigin = AccountName(t.GetAccount());
        row.strTarget = AccountName(t.GetTargetAccount());
        row.strCategory = t.GetCategoryName();
        row.strTime = utilFuncs.FormatTime(t.GetTime().GetHour(), t.GetTime().GetMinute(), -1);

        const double amount = t.GetAmount();
        const QString symbol = t.GetCurrencySymbol();
        if (t.IsIncome()) {
            row.strAmount = utilFuncs.FormatCurrency(amount, symbol, -1);
            row.crAmount = settings.positiveTextColor;
        } else if (t.IsExpense()) {
            // Only the written text is negated; the amount keeps its sign, because the total
            // subtracts it further down.
            row.strAmount = utilFuncs.FormatCurrency(-amount, symbol, -1);
            row.crAmount = settings.negativeTextColor;
        } else {
            row.strAmount = utilFuncs.FormatCurrency(amount, symbol, -1);
            row.crAmount = settings.defaultTextColor;
        }
        // This must follow the branches above, since it overrides the colour they chose by type.
        if (!row.bShown)
            row.crAmount = settings.extraTextColor;

        if (row.bShown) {
            const double inBase = pProject ? pProject->Convert(amount, t.GetCurrencyCode(), baseCode, date.GetYear(),
                                                               date.GetMonth(), date.GetDay())
                                           : amount;
            if (t.IsTransfer()) {
                // Money that leaves the shown accounts lowers the total,
                // money that arrives raises it; a transfer between two
                // shown accounts leaves it alone.
                if (originShown && !targetShown)
                    total -= inBase;
                else if (targetShown && !originShown)
                    total += inBase;
            } else if (t.IsIncome()) {
                total += inBase;
            } else if (t.IsExpense()) {
                total -= inBase;
            }
        }
        // A hidden row repeats the total unchanged. From an opening 100, a shown income of 50, a
        // hidden expense of 30 and a shown expense of 20 give 150, 150 and 130.
        row.dTotal = total;
        row.strTotal = utilFuncs.FormatCurrency(total, baseSymbol, -1);
        row.crTotal = settings.GetAmountColor(total);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool IsInPeriod(const CProject& project, const CSimpleDate& date)
{
    const qint32 day = date.GetPacked();
    // Both bounds become day dates before packing, so the comparison is between whole days and
    // includes either end.
    return day >= CSimpleDate(project.m_start).GetPacked() && day <= CSimpleDate(project.m_finish).GetPacked();
}

QString PeriodRefusalText(const CProject& project, const CLanguage& language, const CUtilFuncs& utilFuncs,
                          bool bLongDates)
{
    const auto write = [&](const CTime& time) {
        return bLongDates ? utilFuncs.FormatLongDate(time.GetMonth(), time.GetDay(), time.GetYear())
                          : NamedDate(time, language);
    };
    // The pieces are joined without separators, so the spaces around the dates must be part of the
    // language texts.
    return language.GetText(kPeriodFromText) + write(project.m_start) + language.GetText(kPeriodToText) +
           write(project.m_finish);
}

} // namespace TransactionListRows
