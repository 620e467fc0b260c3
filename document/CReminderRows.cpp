/*
 * Builds the text rows of the reminders list by walking the stamps from back to front. Date and
 * time come from the stamp itself, name and amount from the transaction the manager finds in the
 * months.
 */
#include "document/CReminderRows.h"

#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CTransaction.h"

std::vector<CReminderRow> ReminderRows(const CTransactionStampList& stamps, CMonthList& months, CManager& manager,
                                       const CUtilFuncs& utilFuncs)
{
    std::vector<CReminderRow> rows;
    rows.reserve(stamps.size());
    for (auto it = stamps.rbegin(); it != stamps.rend(); ++it) {
        const CTransactionStamp& stamp = *it;
        CReminderRow row;
        row.strId = QString::number(stamp.m_nTransactionId);
        row.strDate = utilFuncs.FormatShortDate(stamp.m_date.GetMonth(), stamp.m_date.GetDay(), stamp.m_date.GetYear());
        row.strTime = utilFuncs.FormatTime(stamp.m_time.GetHour(), stamp.m_time.GetMinute(), -1);
        // Looked up anew on each call, so the row shows the name and amount the transaction has
        // now, not those it had when stamped.
        if (const CTransaction* pTransaction = manager.FindTransactionById(months, stamp.m_nTransactionId)) {
            row.strName = pTransaction->m_strName;
            row.strAmount = utilFuncs.FormatCurrency(pTransaction->GetAmount(), pTransaction->GetCurrencySymbol(), -1);
        } else {
            row.strName = QStringLiteral("-");
            row.strAmount = QStringLiteral("-");
        }
        rows.push_back(row);
    }
    return rows;
}
