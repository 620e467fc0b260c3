/*
 * Turns the balance engine's overrun records into display rows and an explanatory sentence.
 * BuildRows walks the engine's two lists through AddRows, which resolves each record to its
 * present transaction before testing the range and formatting. Resolving writes the day and
 * transaction back into the engine's own records, so building rows also refreshes them.
 * FindOverrun looks a record up by transaction id without resolving it, so a caller passes the
 * result to Resolve to get the transaction that Description needs.
 */
#include "document/COverrunRows.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CCategory.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"

#include <initializer_list>

namespace OverrunRows {

namespace {

constexpr int kDescriptionText = 297;

// Fills the "%s" places of a text in order, in one pass, so that a name
// holding "%s" itself stays as it is.
QString FillPlaces(const QString& pattern, std::initializer_list<QString> values)
{
    QString out;
    auto value = values.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // With pattern "%s: %s" and values "a%s" and "b" the result is "a%s: b", because inserted
        // text is never scanned again. Once the values run out, further "%s" places are copied
        // literally; surplus values are ignored.
        if (pattern.at(i) == u'%' && i + 1 < pattern.size() && pattern.at(i + 1) == u's' && value != values.end()) {
            out += *value++;
            ++i;
            continue;
        }
        out += pattern.at(i);
    }
    return out;
}

void AddRows(CBudgetErrorList& overruns, bool bAcknowledged, CMonthList& months, CManager& manager, const CTime& from,
             const CTime& to, const CSettings& settings, const CUtilFuncs& utilFuncs, std::vector<CRow>& rows)
{
    // Taken by non-const reference because Resolve updates the record in the list.
    for (CBudgetError& overrun : overruns) {
        const CTransaction* pT = Resolve(overrun, months, manager);
        if (!pT || !overrun.m_pDay)
            continue;
        const CSimpleDate& date = overrun.m_pDay->GetDate();
        // Seconds are set to zero, so a transaction at 10:15 falls outside a range that starts at
        // 10:15:30.
        const CTime moment(date.GetYear(), date.GetMonth(), date.GetDay(), pT->GetTime().GetHour(),
                           pT->GetTime().GetMinute(), 0);
        if (moment < from || !(moment < to))
            continue;
        CRow row;
        row.nId = overrun.m_nTransactionId;
        row.bAcknowledged = bAcknowledged;
        row.strName = pT->m_strName;
        row.strDate = utilFuncs.FormatLongDate(date.GetMonth(), date.GetDay(), date.GetYear());
        // The sign comes from the transaction's kind: a non-income amount stored as 50 is shown as
        // -50.
        const bool income = pT->IsIncome();
        // In the line's own currency, as the description below the list
        // writes it.
        row.strAmount = utilFuncs.FormatCurrency(income ? pT->GetAmount() : -pT->GetAmount(), pT->GetCurrencySymbol(),
                                                 settings.decimals);
        if (bAcknowledged) {
            row.crText = kAcknowledgedColour;
            row.crAmount = kAcknowledgedColour;
        } else {
            row.crText = RGB(0, 0, 0);
            row.crAmount = income ? settings.positiveTextColor : settings.negativeTextColor;
        }
        rows.push_back(row);
    }
}

} // namespace

CTransaction* Resolve(CBudgetError& overrun, CMonthList& months, CManager& manager)
{
    const int id = overrun.m_nTransactionId;
    // The stored day is dereferenced here, so it must be null or still alive; only the transaction
    // pointer may be stale.
    if (overrun.m_pDay) {
        if (CTransaction* pT = overrun.m_pDay->FindTransaction(id)) {
            overrun.m_pTransaction = pT;
            return pT;
        }
    }
    // Cleared before the wider search, so a failed search returns null and leaves no old pointer
    // behind. The stored day is then left unchanged.
    overrun.m_pTransaction = nullptr;
    if (CDay* pDay = manager.FindDayOfTransaction(months, id)) {
        overrun.m_pDay = pDay;
        overrun.m_pTransaction = pDay->FindTransaction(id);
    }
    return overrun.m_pTransaction;
}

std::vector<CRow> BuildRows(CProjectCalculator& engine, CMonthList& months, CManager& manager, const CTime& from,
                            const CTime& to, const CSettings& settings, const CUtilFuncs& utilFuncs)
{
    std::vector<CRow> rows;
    AddRows(engine.m_newOverruns, false, months, manager, from, to, settings, utilFuncs, rows);
    AddRows(engine.m_acknowledgedOverruns, true, months, manager, from, to, settings, utilFuncs, rows);
    return rows;
}

CBudgetError* FindOverrun(CProjectCalculator& engine, int transactionId)
{
    for (CBudgetErrorList* pList : {&engine.m_newOverruns, &engine.m_acknowledgedOverruns})
        for (CBudgetError& overrun : *pList)
            if (overrun.m_nTransactionId == transactionId)
                return &overrun;
    return nullptr;
}

QString Description(const CBudgetError& overrun, const CTransaction& transaction, const CProject& project,
                    const CSettings& settings, const CUtilFuncs& utilFuncs, const CLanguage& language)
{
    const QString base = project.GetBaseCurrencySymbol();
    const int decimals = settings.decimals;
    // Values fill the places by position, so every translation must keep this order: category,
    // limit, transaction, amount, excess. A record without a category gives an empty name. A
    // category amount of 120 against a limit of 100 gives an excess of 20.
    return FillPlaces(language.GetText(kDescriptionText),
                      {overrun.m_pCategory ? overrun.m_pCategory->m_strName : QString(),
                       utilFuncs.FormatCurrency(overrun.m_dCategoryLimit, base, decimals), transaction.m_strName,
                       utilFuncs.FormatCurrency(transaction.GetAmount(), transaction.GetCurrencySymbol(), decimals),
                       utilFuncs.FormatCurrency(overrun.m_dCategoryAmount - overrun.m_dCategoryLimit, base, decimals)});
}

} // namespace OverrunRows
