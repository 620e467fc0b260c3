#pragma once

#include "core/GdiTypes.h"
#include "document/CScheduledItem.h"
#include "model/CBudgetError.h"
#include "model/CMonth.h"

#include <QString>

#include <vector>

class CManager;
class CProject;
class CSettings;
class CSimpleDate;
class CUndoRecord;
class CUtilFuncs;

// What the page of due transactions shows and does, without any widget.
// The items are the document's; the page changes them in place. An item
// whose transaction was deleted or moved away keeps its id and loses its
// link, so that an undo can give it back.
namespace ScheduledRows {

struct CRow
{
    CScheduledItem* pItem = nullptr;
    int nId = 0;
    bool bSelected = false;
    QString strName;
    QString strDate;
    QString strAmount;
    COLORREF crAmount = 0;
};

// Today from the clock as year * 10000 + month * 100 + day.
qint32 PackedToday();

// Items whose day no longer holds their transaction lose the link: the
// transaction was deleted or moved by someone else (a redo, the transaction
// list), and the old pointer must never be followed.
void DropLostLinks(CScheduledItemList& items);
// Items without a link get their transaction back, with its day, when the
// project holds one of their id again (after an undo or redo).
void RestoreLinks(CScheduledItemList& items, CMonthList& months);

// The rows of the items that are offered, linked, not approved and not
// later than today, in the items' order.
std::vector<CRow> BuildRows(CScheduledItemList& items, const CSettings& settings, const CUtilFuncs& utilFuncs);

// Each action writes its changes in one database transaction and leaves
// its commands in the record. Approve checks every selected linked item;
// Delete and Move take the selected, offered, unapproved items whose day
// is not later than today, and clear their links.
void ApproveSelected(CScheduledItemList& items, CManager& manager, CUndoRecord& record);
void DeleteSelected(CScheduledItemList& items, CMonthList& months, CManager& manager, CUndoRecord& record);
void MoveSelected(CScheduledItemList& items, CDay& target, CMonthList& months, CManager& manager,
                  CBudgetErrorList& found, CBudgetErrorList& acknowledged, CUndoRecord& record);

// A new date is taken at the current time of day: it must not lie before
// now (today or later) and must lie before the project's finish.
bool IsValidNewDate(const CSimpleDate& date, const CProject& project);

} // namespace ScheduledRows
