#include "document/CGroupEdit.h"

#include "core/CAmountText.h"

#include <cmath>
#include <optional>

#include "core/CUtilFuncs.h"
#include "model/CDay.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "model/CTransaction.h"

namespace GroupEdit {

namespace {

// The item's transaction, looked up again when the pointer no longer
// carries the item's id (an earlier step moved or replaced it).
CTransaction* ItemTransaction(const CGroupEditLists& lists, CFoundItem& item)
{
    if (!item.pTransaction || item.pTransaction->m_nId != item.nId)
        item.pTransaction = lists.pManager->FindTransactionById(*lists.pMonths, item.nId);
    return item.pTransaction;
}

// The day of the date found last: the items come day by day, and finding
// a day walks the month list (a whole month's items in the period's last
// month walked it a thousand times). Good while the month list stands.
struct CFoundDay
{
    CSimpleDate date;
    CDay* pDay = nullptr;
    CModelChanges::CMark mark{};
};

CDay* ItemDay(const CGroupEditLists& lists, const CFoundItem& item, const CTransaction* pTransaction, CFoundDay& found)
{
    CManager& manager = *lists.pManager;
    const CSimpleDate date(item.nYear, item.nMonth, item.nDay);
    if (!found.pDay || !(found.date == date) || manager.Changes().ChangedSince(found.mark, {CModelChanges::Months})) {
        found.pDay = manager.FindDay(date, *lists.pMonths);
        found.date = date;
        found.mark = manager.Changes().Mark();
    }
    CDay* pDay = found.pDay;
    if (pDay && pDay->FindTransaction(pTransaction->m_nId) == pTransaction)
        return pDay;
    return manager.FindDayOfTransaction(*lists.pMonths, pTransaction->m_nId);
}

CAccount* AccountOfName(const CGroupEditLists& lists, const QString& name)
{
    return name.isEmpty() ? nullptr : lists.pUtilFuncs->FindAccountByName(name, *lists.pAccounts);
}

void ApplyCategory(const CGroupEditLists& lists, const CGroupEditValues& values, CDay* pDay, CTransaction* pT,
                   QString& undo, QString& redo)
{
    CCategory* pCategory =
        lists.pUtilFuncs->FindCategoryByName(*lists.pCategories, values.strCategory, values.strSubcategory);
    if (!pCategory)
        return;
    const int oldType = pT->m_nType;
    lists.pManager->SetCategory(pCategory, pT, undo, redo);
    const int newType = oldType == CTransaction::Transfer ? CTransaction::Transfer
                        : pCategory->IsIncome()           ? CTransaction::Income
                                                          : CTransaction::Expense;
    if (newType != oldType)
        lists.pManager->SetType(pDay, pT, newType, *lists.pMonths, undo, redo, AccountOfName(lists, values.strTarget));
}

void ApplyAccounts(const CGroupEditLists& lists, const CGroupEditValues& values, CTransaction* pT, QString& undo,
                   QString& redo)
{
    CManager& manager = *lists.pManager;
    CAccount* pOrigin =
        values.strOrigin.isEmpty() ? nullptr : manager.FindAccountByName(values.strOrigin, *lists.pAccounts);
    CAccount* pTarget = AccountOfName(lists, values.strTarget);
    if (pOrigin) {
        bool set = true;
        if (pT->IsTransfer()) {
            if (values.strTarget.isEmpty())
                set = pOrigin != pT->m_pTargetAccount;
            else
                set = pTarget && pTarget != pOrigin;
        }
        if (set)
            manager.SetAccount(pT, pOrigin, *lists.pMonths, undo, redo);
    }
    // A transfer never goes into the account it comes from.
    if (pTarget && pT->IsTransfer() && pTarget != pT->m_pAccount)
        manager.SetTargetAccount(pT, pTarget, *lists.pMonths, undo, redo);
}

void ApplyMove(const CGroupEditLists& lists, const CGroupEditValues& values, CDay* pDay, CTransaction* pT,
               QString& undo, QString& redo)
{
    CManager& manager = *lists.pManager;
    CMonthList& months = *lists.pMonths;
    CBudgetErrorList spareFound;
    CBudgetErrorList spareAcknowledged;
    CBudgetErrorList& found = lists.pCalculator ? lists.pCalculator->m_newOverruns : spareFound;
    CBudgetErrorList& acknowledged = lists.pCalculator ? lists.pCalculator->m_acknowledgedOverruns : spareAcknowledged;
    switch (values.nMove) {
    case CGroupEditValues::ToWeekday:
        manager.MoveTransactionToWeekday(pT, months, values.nWeekday, found, acknowledged, undo, redo);
        break;
    case CGroupEditValues::ToWorkday:
        manager.MoveTransactionToWorkday(pT, months, values.bDayOff, found, acknowledged, undo, redo);
        break;
    case CGroupEditValues::ToDate:
        manager.MoveTransactionFromDay(pT, pDay, months, values.date, found, acknowledged, undo, redo);
        break;
    case CGroupEditValues::ByDays:
        manager.MoveTransactionByPeriod(pT, months, values.nDays, values.bForward, found, acknowledged, undo, redo);
        break;
    default:
        break;
    }
}

} // namespace

int ApprovedState(const CFoundItems& items)
{
    int approved = 0;
    int unapproved = 0;
    for (const CFoundItem& item : items)
        (item.pTransaction && item.pTransaction->m_bChecked ? approved : unapproved)++;
    if (approved > 0 && unapproved > 0)
        return CGroupEditValues::Mixed;
    if (approved == 0 && unapproved > 0)
        return CGroupEditValues::Unapproved;
    return CGroupEditValues::Approved;
}

void SplitCategoryText(const QString& text, QString& category, QString& subcategory)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        category = text.trimmed();
        subcategory.clear();
        return;
    }
    category = text.left(colon).trimmed();
    subcategory = text.mid(colon + 1).trimmed();
}

void Apply(const CGroupEditLists& lists, const CGroupEditValues& values, CFoundItems& items, QString& undo,
           QString& redo)
{
    if (!lists.pManager || !lists.pUtilFuncs || !lists.pMonths || !lists.pAccounts || !lists.pCategories)
        return;
    CManager& manager = *lists.pManager;
    // An Amount that is no amount changes no amount (the dialog refuses it
    // before it gets here).
    const std::optional<double> read =
        values.strAmount.isEmpty() ? std::nullopt
        : lists.pSettings          ? CAmountText::Read(values.strAmount, *lists.pSettings)
                                   : CAmountText::Read(values.strAmount);
    const bool setAmount = read.has_value();
    const double amount = read ? std::fabs(*read) : 0.0;
    // The amounts and approvals are written together; a move writes its
    // rows itself, and they are written one at a time then.
    std::optional<CManager::CLineFieldBatch> kept;
    if (values.nMove == CGroupEditValues::DoNotMove)
        kept.emplace(manager);
    CFoundDay found;
    for (CFoundItem& item : items) {
        CTransaction* pT = ItemTransaction(lists, item);
        if (!pT)
            continue;
        CDay* pDay = ItemDay(lists, item, pT, found);
        if (!pDay)
            continue;
        if (!values.strName.isEmpty())
            manager.SetName(pT, values.strName, undo, redo);
        if (values.nApproved == CGroupEditValues::Unapproved || values.nApproved == CGroupEditValues::Approved)
            manager.SetChecked(pT, values.nApproved == CGroupEditValues::Approved, undo, redo);
        if (!values.strNotes.isEmpty())
            manager.SetDescription(pT, values.strNotes, undo, redo);
        if (values.bChangeTime)
            manager.SetTime(pT, CSimpleTime(values.nHour, values.nMinute, values.nSecond), undo, redo);
        // The day that holds the transaction is known: no walk through the
        // project to find it for every transaction.
        {
            // Nor for the edits of its type and accounts, which look the day
            // up themselves.
            const CManager::CKnownDay known(manager, *pDay, pT->m_nId);
            if (setAmount)
                manager.SetAmount(amount, pT, pDay, lists.pProject, undo, redo);
            if (!values.strCategory.isEmpty())
                ApplyCategory(lists, values, pDay, pT, undo, redo);
            ApplyAccounts(lists, values, pT, undo, redo);
        }
        // A move takes the transaction from its day.
        ApplyMove(lists, values, pDay, pT, undo, redo);
    }
    if (kept)
        kept->Finish();
}

} // namespace GroupEdit
