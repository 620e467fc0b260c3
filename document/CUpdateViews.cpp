/*
 * Fills a redraw request in one step: Clear empties it, while SetAll asks every flagged pane to
 * redraw, with no hint.
 */
#include "document/CUpdateViews.h"

CUpdateViews::~CUpdateViews() = default;

void CUpdateViews::Clear()
{
    m_bMainView = 0;
    m_bCalendarView = 0;
    m_bPanelAccounts = 0;
    m_bPanelTopView = 0;
    m_bSummaryView = 0;
    m_nHint = HintNothing;
    m_nAccountsChanged = 0;
}

void CUpdateViews::SetAll()
{
    m_bMainView = 1;
    m_bCalendarView = 1;
    m_bPanelAccounts = 1;
    m_bPanelTopView = 1;
    m_bSummaryView = 1;
    m_nHint = HintNothing;
}
