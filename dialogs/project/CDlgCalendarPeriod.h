#pragma once

#include "document/DialogTypes.h"

#include "dialogs/project/CProjectCommandDialog.h"

class CLanguage;
class CUtilFuncs;
class QDateEdit;

// Project > Set Calendar Period (dialog 298): the period's first and last
// month. The period runs from the first day of the one at 00:00:00 to the
// last day of the other at 23:59:59.
class CDlgCalendarPeriod : public CProjectCommandDialog
{
public:
    enum
    {
        kDialogId = 298,
        kStartPicker = 1114,
        kFinishPicker = 1237,
        kOk = 1,
        kCancel = 2,
        kStartLabel = 65001,
        kFinishLabel = 65002,
    };

    CDlgCalendarPeriod(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    static CCalendarPeriodResult Run(const CCalendarPeriodRequest& request);
    // A picker of months ("MMMM yyyy") from 1971 to 2030, with a drop-down
    // calendar or with up and down arrows.
    static QDateEdit* MakeMonthPicker(QWidget* pParent, int nId, bool bCalendar);

    bool OnInitDialog() override;
    void OnOK();

    // Handed over; not read.
    CSettings* m_pSettings = nullptr;
    CProject* m_pProject = nullptr;
    // The project's accounts, for the bound on accounts over days.
    qint64 m_nAccountCount = 0;
    // What the document takes on OK.
    CTime m_start;
    CTime m_finish;

private:
    QDateEdit* m_pStart;
    QDateEdit* m_pFinish;
};
