/*
 * Keeps the list of due transactions in step with the project, turns it into display rows and
 * carries out approving, deleting and moving. Everything hangs on each item's transaction link:
 * the rows and the actions follow it without checking that it is still alive, so DropLostLinks has
 * to run after outside changes and before them. RestoreLinks fills only empty links, so it too
 * relies on stale ones having been dropped first. Deleting and moving empty the link but leave the
 * item in the list.
 */
#include "document/CScheduledRows.h"

#include "core/CSettings.h"
#include "core/CSimpleDate.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CUndoRecord.h"
#include "platform/CTime.h"

#include <map>

namespace ScheduledRows {

namespace {

// The day that holds the item's transaction now: its own day when that
// still holds it, else the day the project finds it in.
CDay* CurrentDay(CScheduledItem& item, CMonthList& months, CManager& manager)
{
    if (item.m_pDay && item.m_pDay->FindTransaction(item.m_nTransactionId))
        return item.m_pDay;
    // Searches the whole project, so it is only the fallback; callers skip the item when this
    // gives null.
    return manager.FindDayOfTransaction(months, item.m_nTransactionId);
}

bool Actionable(const CScheduledItem& item)
{
    // The link is tested for null before the checked flag is read through it. An item already
    // deleted or moved has no link, so a repeated action passes it by.
    return item.m_bSelected && item.m_nPending != 0 && item.m_pTransaction && !item.m_pTransaction->m_bChecked;
}

} // namespace

qint32 PackedToday()
{
    // Packed dates compare in calendar order as plain integers: 29 February 2024 is 20240229,
    // below 20240301 for 1 March.
    return CSimpleDate().GetPacked();
}

void DropLostLinks(CScheduledItemList& items)
{
    // The item's day is followed here to search for the id, so the day objects must still exist
    // when this is called.
    for (CScheduledItem& item : items) {
        if (!item.m_pTransaction)
            continue;
        // Only the id is trusted: the transaction the link pointed to may be
        // gone, and a transaction put back has a new address.
        item.m_pTransaction = item.m_pDay ? item.m_pDay->FindTransaction(item.m_nTransactionId) : nullptr;
    }
}

void RestoreLinks(CScheduledItemList& items, CMonthList& months)
{
    // One walk over the project finds every item that is missing its link.
    std::map<int, std::vector<CScheduledItem*>> wanted;
    // Several items may carry the same id, so each id maps to a list and all of them are linked
    // together.
    for (CScheduledItem& item : items)
        if (!item.m_pTransaction)
            wanted[item.m_nTransactionId].push_back(&item);
    if (wanted.empty())
        return;
    for (CMonth& month : months)
        for (CDay& day : month.m_days)
            for (CTransaction& transaction : day.m_transactions) {
                const auto it = wanted.find(transaction.m_nId);
                if (it == wanted.end())
                    continue;
                for (CScheduledItem* pItem : it->second) {
                    pItem->m_pTransaction = &transaction;
                    pItem->m_pDay = &day;
                }
                // Erased only after its items are linked, since the loop above reads through the
                // iterator. Once nothing is wanted the rest of the project need not be walked.
                wanted.erase(it);
                if (wanted.empty())
                    return;
            }
}

std::vector<CRow> BuildRows(CScheduledItemList& items, const CSettings& settings, const CUtilFuncs& utilFuncs)
{
    const qint32 today = PackedToday();
    std::vector<CRow> rows;
    // Due transactions crowd on few days: each date is written once.
    std::map<qint32, QString> dates;
    for (CScheduledItem& item : items) {
        const CTransaction* pT = item.m_pTransaction;
        if (!pT || pT->m_bChecked || item.m_nPending == 0 || !item.m_pDay)
            continue;
        const CSimpleDate& date = item.m_pDay->GetDate();
        if (date.GetPacked() > today)
            continue;
        CRow row;
        // Points into the caller's list; a std::list element keeps its address until it is erased
        // itself, so the row must not outlive its item.
        row.pItem = &item;
        row.nId = pT->m_nId;
        row.bSelected = item.m_bSelected;
        row.strName = pT->m_strName;
        auto written = dates.find(date.GetPacked());
        if (written == dates.end())
            written =
                dates
                    .emplace(date.GetPacked(), utilFuncs.FormatLongDate(date.GetMonth(), date.GetDay(), date.GetYear()))
                    .first;
        row.strDate = written->second;
        double amount = pT->GetAmount();
        // An expense is shown with its sign turned, so an amount of 25 is written as -25. A
        // transaction that is neither expense nor income keeps its sign and takes the default
        // colour.
        if (pT->IsExpense()) {
            amount = -amount;
            row.crAmount = settings.negativeTextColor;
        } else if (pT->IsIncome()) {
            row.crAmount = settings.positiveTextColor;
        } else {
            row.crAmount = settings.defaultTextColor;
        }
        row.strAmount = utilFuncs.FormatCurrency(amount, pT->GetCurrencySymbol(), settings.decimals);
        rows.push_back(row);
    }
    return rows;
}

void ApproveSelected(CScheduledItemList& items, CManager& manager, CUndoRecord& record)
{
    manager.RunInTransaction([&] {
        for (CScheduledItem& item : items)
            if (item.m_bSelected && item.m_pTransaction)
                manager.SetChecked(item.m_pTransaction, true, record.m_strUndo, record.m_strRedo);
    });
}

void DeleteSelected(CScheduledItemList& items, CMonthList& months, CManager& manager, CUndoRecord& record)
{
    // Read once before the batch, so every item is measured against the same day even if midnight
    // passes meanwhile.
    const qint32 today = PackedToday();
    manager.RunInTransaction([&] {
        for (CScheduledItem& item : items) {
            if (!Actionable(item))
                continue;
            CDay* pDay = CurrentDay(item, months, manager);
            if (!pDay || pDay->GetDate().GetPacked() > today)
                continue;
            manager.DeleteTransaction(pDay, item.m_nTransactionId, record.m_strUndo, record.m_strRedo);
            // The pointer must not be used after the deletion. The id stays in the item, and
            // RestoreLinks finds the transaction by it once an undo has put it back.
            item.m_pTransaction = nullptr;
        }
    });
}

void MoveSelected(CScheduledItemList& items, CDay& target, CMonthList& months, CManager& manager,
                  CBudgetErrorList& found, CBudgetErrorList& acknowledged, CUndoRecord& record)
{
    const qint32 today = PackedToday();
    manager.RunInTransaction([&] {
        for (CScheduledItem& item : items) {
            if (!Actionable(item))
                continue;
            CDay* pDay = CurrentDay(item, months, manager);
            if (!pDay || pDay->GetDate().GetPacked() > today)
                continue;
            manager.MoveTransaction(item.m_pTransaction, months, pDay, &target, found, acknowledged, record.m_strUndo,
                                    record.m_strRedo);
            // The transaction now belongs to the target day, while the item still names the old
            // one. If RestoreLinks runs while the move stands, it links the item to the target
            // day, and BuildRows hides it when that day is later than today.
            item.m_pTransaction = nullptr;
        }
    });
    // The day lists its transactions by time of day.
    target.SortTransactions();
}

bool IsValidNewDate(const CSimpleDate& date, const CProject& project)
{
    // The clock is read once so that choosing today gives exactly this moment, which the >= below
    // accepts; a second, later reading could turn today down.
    const CTime now = CTime::GetCurrentTime();
    const CTime chosen(date.GetYear(), date.GetMonth(), date.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond());
    // The finish counts with its time of day: with a finish at 12:00, that same date is accepted
    // at 11:59 and refused from 12:00 on.
    return chosen >= now && chosen < project.m_finish;
}

} // namespace ScheduledRows
