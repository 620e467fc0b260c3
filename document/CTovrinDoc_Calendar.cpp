// The calendar position: the shown month and the selected day, the month
// and day records behind them, and the balances of the shown month.

#include "document/CTovrinDoc.h"

#include "core/CUtilFuncs.h"
#include "model/CChangedDays.h"
#include "model/CProject.h"

#include <utility>

// Moves the document's position and keeps the calculated balances in step with it. A new month
// goes through SetCurrentMonth, which sorts the days, refills the closing balances and then
// updates the views; a new day only needs UpdateSelection. The movement methods leave their flags
// and hint in the shared m_updateViews before the views are told. After an edit,
// RecalculateChangedSince picks the narrowest pass that will do, and RecalculateAfterChange is the
// full rebuild the narrower ones fall back on.
void CTovrinDoc::GoToday()
{
    const CTime now = CTime::GetCurrentTime();
    SetCurrentMonth(now.GetMonth(), now.GetYear());
    SetCurrentDay(now.GetDay());
}

// Accepts a month one step outside the year, so callers can pass the shown month plus or minus
// one: 13 of 2023 becomes January 2024, and 0 of 2024 becomes December 2023.
void CTovrinDoc::SetCurrentMonth(int month, int year)
{
    if (month > 12) {
        month = 1;
        ++year;
    }
    if (month == 0) {
        month = 12;
        --year;
    }
    m_nYear = year;
    m_nMonth = month;
    // The selected day falls back to the first, so a caller that wants another day must call
    // SetCurrentDay after this method, not before.
    m_nDay = 1;

    m_updateViews.Clear();
    m_updateViews.m_bMainView = 1;
    m_updateViews.m_bCalendarView = 1;
    m_updateViews.m_bPanelAccounts = 1;
    m_updateViews.m_bPanelTopView = 1;
    m_updateViews.m_bSummaryView = 1;
    m_updateViews.m_nHint = CUpdateViews::HintMonthChanged;

    // Sorting and balances come before the update, because the views are told last and should find
    // the month finished.
    SortCurrentMonth();
    RecalculateVisibleRange();
    UpdateAllViews(nullptr, 0);
}

// Stores the day as given, without checking it against the length of the month; the caller
// supplies a day that fits.
void CTovrinDoc::SetCurrentDay(int day)
{
    m_nDay = day;
    m_updateViews.Clear();
    m_updateViews.SetAll();
    m_updateViews.m_nHint = CUpdateViews::HintDayChanged;
    UpdateSelection();
}

CDay* CTovrinDoc::GetCurrentDay()
{
    return GetDay(m_nYear, m_nMonth, m_nDay);
}

CDay* CTovrinDoc::GetDay(int year, int month, int day)
{
    // By the date's fields: a day number beyond the month must not roll over
    // into the next month.
    return m_manager.FindDay(CSimpleDate(year, month, day), *m_pMonths);
}

void CTovrinDoc::UpdateSelection()
{
    // The earlier value is kept and put back, also when a view throws, so a nested call does not
    // clear the flag for the outer one.
    const bool outer = std::exchange(m_bSelectionUpdate, true);
    try {
        UpdateAllViews(nullptr, 0);
    } catch (...) {
        m_bSelectionUpdate = outer;
        throw;
    }
    m_bSelectionUpdate = outer;
}

void CTovrinDoc::Recalculate()
{
    m_calculator.m_pMonths = m_pMonths.get();
    m_calculator.Recalculate(true);
    m_calculator.Start(m_hMonthView, m_pMonths.get(), 1);
}

void CTovrinDoc::RecalculateUnlessCurrent()
{
    // Every edit calculates the months it changed and keeps their shares;
    // while those stand for the months as they are, the totals a full pass
    // would give come from them, without summing every day of the project
    // again.
    m_calculator.m_pMonths = m_pMonths.get();
    if (!m_calculator.TakeTotalsFromMonths())
        m_calculator.Recalculate(true);
    m_calculator.Start(m_hMonthView, m_pMonths.get(), 1);
}

bool CTovrinDoc::SortCurrentMonth()
{
    CMonth* pMonth = GetCurrentMonth();
    if (!pMonth)
        return false;
    for (CDay& day : pMonth->m_days)
        day.SortTransactions();
    return true;
}

// Returns a pointer into the document's own list, or null when the project has no record of the
// shown month.
CMonth* CTovrinDoc::GetCurrentMonth()
{
    for (CMonth& month : *m_pMonths) {
        if (month.m_nMonth == m_nMonth && month.m_nYear == m_nYear)
            return &month;
    }
    return nullptr;
}

// Takes the month first, while the manager's search takes the year first.
CMonth* CTovrinDoc::HasPreviousMonth(int month, int year)
{
    return m_manager.FindPreviousMonth(*m_pMonths, year, month);
}

CMonth* CTovrinDoc::HasNextMonth(int month, int year)
{
    return m_manager.FindNextMonth(*m_pMonths, year, month);
}

void CTovrinDoc::RecalculateVisibleRange()
{
    const int lastDay = m_pUtilFuncs->GetDaysInMonth(m_nYear, m_nMonth);
    m_calculator.FillDayClosingBalances(CTime(m_nYear, m_nMonth, 1, 0, 0, 0),
                                        CTime(m_nYear, m_nMonth, lastDay, 0, 0, 0), *m_pMonths, m_accountFilter);
    m_calculator.Start(m_hMonthView, m_pMonths.get(), 0);
}

// Only the year and month of both dates count, so a change on 10 March refreshes the whole of
// March. The second step runs only if the first succeeded; if either returns false, everything is
// rebuilt.
void CTovrinDoc::RecalculateChangedDays(const CSimpleDate& first, const CSimpleDate& last)
{
    m_calculator.m_pMonths = m_pMonths.get();
    const int year = first.GetYear();
    const int month = first.GetMonth();
    if (m_calculator.RefillDayBalances(year, month, last.GetYear(), last.GetMonth()) &&
        m_calculator.RecalculateMonthsFrom(year, month, last.GetYear(), last.GetMonth())) {
        RecalculateVisibleRange();
        return;
    }
    RecalculateAfterChange();
}

void CTovrinDoc::RecalculateChangedSince(const CChangedDays& watch)
{
    const CChangedDays::CChange change = watch.Result(*m_pMonths, m_accounts);
    // Without a usable comparison the changed days are unknown, so only the full rebuild will do.
    if (!change.bComparable) {
        RecalculateAfterChange();
        return;
    }
    if (change.AnyDay()) {
        CSimpleDate first;
        CSimpleDate last;
        first.SetPacked(change.nFirstDate);
        last.SetPacked(change.nLastDate);
        RecalculateChangedDays(first, last);
        return;
    }
    // Names, notes and approvals: every day sums as it summed.
    m_calculator.m_pMonths = m_pMonths.get();
    if (m_calculator.TakeTotalsFromMonths())
        RecalculateVisibleRange();
    else
        RecalculateAfterChange();
}

void CTovrinDoc::RecalculateAfterChange()
{
    m_calculator.m_pMonths = m_pMonths.get();
    m_calculator.CreateAccountDayBalances(*m_pProject, m_accounts);
    m_calculator.FillDayBalances();
    m_calculator.Recalculate(true);
    RecalculateVisibleRange();
}

void CTovrinDoc::OnNextMonth()
{
    if (!HasNextMonth(m_nMonth, m_nYear))
        return;
    // SetCurrentMonth has updated every pane for the new month; a second
    // round with the same flags would fill them all again.
    SetCurrentMonth(m_nMonth + 1, m_nYear);
}

void CTovrinDoc::OnPreviousMonth()
{
    if (!HasPreviousMonth(m_nMonth, m_nYear))
        return;
    // From January this passes 0, which SetCurrentMonth turns into December of the year before.
    SetCurrentMonth(m_nMonth - 1, m_nYear);
}

// The print request is acted on once: the panes that see it set the mode
// back to 0.
void CTovrinDoc::OnFilePrint()
{
    m_nPrintMode = 1;
    UpdateAllViews(nullptr, 0);
}

void CTovrinDoc::OnFilePrintPreview()
{
    m_nPrintMode = 2;
    UpdateAllViews(nullptr, 0);
}

void CTovrinDoc::OnFirstDayOfMonth()
{
    SetCurrentDay(1);
}

void CTovrinDoc::OnProjectStartMonth()
{
    SetCurrentMonth(m_pProject->m_start.GetMonth(), m_pProject->m_start.GetYear());
    SetCurrentDay(1);
    UpdateAllViews(nullptr, 0);
}

void CTovrinDoc::OnLastDayOfMonth()
{
    // The month's length is taken from the day's record; without one the selection stays where it
    // is.
    CDay* pDay = GetCurrentDay();
    if (!pDay)
        return;
    SetCurrentDay(m_pUtilFuncs->GetDaysInMonth(pDay->GetDate().GetYear(), pDay->GetDate().GetMonth()));
}

void CTovrinDoc::OnProjectEndMonth()
{
    const int year = m_pProject->m_finish.GetYear();
    const int month = m_pProject->m_finish.GetMonth();
    SetCurrentMonth(month, year);
    // Must follow SetCurrentMonth, which would otherwise put the selection back on day 1.
    SetCurrentDay(m_pUtilFuncs->GetDaysInMonth(year, month));
    UpdateAllViews(nullptr, 0);
}

void CTovrinDoc::OnPreviousWeek()
{
    m_updateViews.SetAll();
    // Day 8 moves to day 1, while day 7 stays, so the step never leaves the month.
    if (m_nDay < 8)
        return;
    m_nDay -= 7;
    m_updateViews.m_nHint = CUpdateViews::HintDayChanged;
    UpdateSelection();
}

void CTovrinDoc::OnNextWeek()
{
    m_updateViews.SetAll();
    const CMonth* pMonth = GetCurrentMonth();
    // In a month of 31 days the limit is 25: day 24 moves to 31, and day 25 stays.
    if (!pMonth || m_nDay >= pMonth->m_nDayCount - 6)
        return;
    m_nDay += 7;
    m_updateViews.m_nHint = CUpdateViews::HintDayChanged;
    UpdateSelection();
}

void CTovrinDoc::OnNextDay()
{
    m_updateViews.SetAll();
    const CMonth* pMonth = GetCurrentMonth();
    if (!pMonth || m_nDay >= pMonth->m_nDayCount)
        return;
    ++m_nDay;
    m_updateViews.m_nHint = CUpdateViews::HintDayChanged;
    UpdateSelection();
}

void CTovrinDoc::OnPreviousDay()
{
    m_updateViews.SetAll();
    if (m_nDay < 2)
        return;
    --m_nDay;
    m_updateViews.m_nHint = CUpdateViews::HintDayChanged;
    UpdateSelection();
}
