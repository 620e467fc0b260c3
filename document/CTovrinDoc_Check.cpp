// The check of due transactions and budget overruns, and the verification
// sheet it shows. The check itself changes no project data: the sheet's
// pages do, and leave their undo records in a list the sheet shares.

#include "document/CTovrinDoc.h"

#include "core/CLanguage.h"
#include "document/CDialogFactory.h"
#include "model/CChangedDays.h"
#include "model/CProject.h"
#include "platform/CMessageBox.h"

namespace {
constexpr int kScheduledTitleText = 125;
constexpr int kCheckCompleteText = 171;
constexpr int kVerifyPlanText = 298;
} // namespace

void CTovrinDoc::CheckScheduledTransactions(int startPage, const CTime& from, const CTime& to, const QString&,
                                            bool checkDue, bool checkNewOverruns, bool checkAcknowledgedOverruns,
                                            bool messageWhenNothingFound)
{
    m_bModalOpen = 1;
    const CTime rangeStart = from.GetTime() == 0 ? m_pProject->m_start : from;
    const CTime rangeEnd = to.GetTime() == 0 ? m_pProject->m_finish : to;
    CTime limit = CTime::GetCurrentTime();
    if (rangeEnd < limit)
        limit = rangeEnd;

    // Days keep their transactions in order of time, so the first one past
    // the limit ends the day.
    CScheduledItemList items;
    bool inRange = false;
    // A day before the range's first day or after the limit's day holds no
    // line in the range: such days are passed by their dates, without a
    // local time for each of their lines, so the check of a late month
    // costs what the check of an early one costs.
    const qint32 firstDate = CSimpleDate(rangeStart).GetPacked();
    const qint32 lastDate = CSimpleDate(limit).GetPacked();
    for (CMonth& month : *m_pMonths) {
        if (!month.m_days.empty() && (month.m_days.back().m_date.GetPacked() < firstDate ||
                                      month.m_days.front().m_date.GetPacked() > lastDate))
            continue;
        for (CDay& day : month.m_days) {
            const qint32 date = day.m_date.GetPacked();
            if (date < firstDate || date > lastDate)
                continue;
            for (CTransaction& transaction : day.m_transactions) {
                if (transaction.m_bChecked)
                    continue;
                if (int(items.size()) >= kMaxScheduledItems)
                    break;
                const CSimpleTime& time = transaction.GetTime();
                const CTime t(day.m_date.GetYear(), day.m_date.GetMonth(), day.m_date.GetDay(), time.GetHour(),
                              time.GetMinute(), time.GetSecond());
                if (!inRange && t >= rangeStart)
                    inRange = true;
                if (!inRange)
                    continue;
                if (t > limit) {
                    inRange = false;
                    break;
                }
                CScheduledItem item;
                item.m_pDay = &day;
                item.m_pTransaction = &transaction;
                item.m_bSelected = true;
                item.m_nPending = 1;
                item.m_nTransactionId = transaction.m_nId;
                items.push_back(item);
            }
        }
    }

    const bool due = checkDue && !items.empty();
    const bool newOverruns = checkNewOverruns && !m_calculator.m_newOverruns.empty();
    const bool acknowledged = checkAcknowledgedOverruns && !m_calculator.m_acknowledgedOverruns.empty();
    if (due || newOverruns || acknowledged) {
        // Acknowledged overruns alone are no reason to open the sheet.
        if (checkDue || checkNewOverruns) {
            if (startPage == -1)
                startPage = due ? 0 : 1;
            ShowVerificationSheet(startPage, rangeStart, rangeEnd, items);
            m_updateViews.SetAll();
            UpdateAllViews(nullptr, 0);
        }
    } else if (messageWhenNothingFound) {
        CMessageBox::Message(g_language.GetText(kCheckCompleteText), g_language.GetText(kScheduledTitleText),
                             CMessageBox::IconInformation);
    }

    items.clear();
    // The sheet's pages carry the two automatic-check settings.
    SaveConfig();
    m_bModalOpen = 0;
}

void CTovrinDoc::ShowVerificationSheet(int startPage, const CTime& from, const CTime& to, CScheduledItemList& items)
{
    CUndoList sharedUndo;
    CUndoList sharedRedo;

    CVerificationRequest request;
    request.strTitle = g_language.GetText(kVerifyPlanText);
    request.strDuePageTitle =
        g_language.GetText(kScheduledTitleText) + QStringLiteral(" (") + QString::number(items.size()) + u')';
    request.nStartPage = startPage;
    request.pItems = &items;
    request.pMonths = m_pMonths.get();
    request.pAccounts = &m_accounts;
    request.pCategories = &m_categories;
    request.pProject = m_pProject.get();
    request.pSettings = m_pSettings;
    request.pManager = &m_manager;
    request.pCalculator = &m_calculator;
    request.pShopingList = &m_shopingList;
    request.pAccountFilter = &m_accountFilter;
    request.from = from;
    request.to = to;
    request.nYear = m_nYear;
    request.nMonth = m_nMonth;
    request.nDay = m_nDay;
    request.pSharedUndo = &sharedUndo;
    request.pSharedRedo = &sharedRedo;

    const CChangedDays watch(m_manager, *m_pMonths, m_accounts);
    const CVerificationResult result = CDialogFactory::Current().RunVerification(request);

    // Due transactions moved to another day or deleted change the balances
    // from their days on; approvals change none.
    RecalculateChangedSince(watch);
    if (result.bDueChanged || result.bBudgetChanged)
        SaveProject(QString());
    TakeUndoRecords(sharedUndo);
}

void CTovrinDoc::OnVerifyTransactions()
{
    // The engine's run ends with the budget check, so the overrun lists are
    // fresh.
    m_calculator.Start(m_hMonthView, m_pMonths.get(), 0);
    CheckScheduledTransactions(-1, CTime(0), CTime(0), QString(), true, true, true, true);
    m_updateViews.SetAll();
    m_updateViews.m_nHint = CUpdateViews::HintDataChanged;
    UpdateAllViews(nullptr, 0);
}
