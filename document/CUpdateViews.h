#pragma once

#include <QtGlobal>

// What the panes are to redraw after a change: one flag per pane (the
// monthly chart has none and reads only the hint), the hint and whether the
// accounts panel must rebuild its list. A pane whose flag is 0 ignores an
// update.
class CUpdateViews
{
public:
    enum EHint
    {
        HintNothing = 0,
        HintDataChanged = 1,
        HintDayChanged = 2,
        HintMonthChanged = 3,
        HintProjectLoaded = 4,
        HintOptionsChanged = 5,
    };

    CUpdateViews() = default;
    virtual ~CUpdateViews();

    // Every flag, the hint and the accounts-changed value to 0.
    virtual void Clear();
    // Every flag to 1 and the hint to 0; the accounts-changed value stays.
    virtual void SetAll();

    quint8 m_bMainView = 0;
    quint8 m_bCalendarView = 0;
    quint8 m_bPanelAccounts = 0;
    quint8 m_bPanelTopView = 0;
    quint8 m_bSummaryView = 0;
    qint16 m_nHint = HintNothing;
    // The accounts panel rebuilds its list when it is 1 and sets it back.
    qint16 m_nAccountsChanged = 0;
};
