#pragma once

#include "document/DialogTypes.h"

#include "dialogs/project/CProjectCommandDialog.h"

class CGChart;
class CLanguage;
class CUtilFuncs;
class QLabel;

// Project statistics (dialog 166): the project's name and period, how much
// of the period has passed, the balance at its start and end, and a line
// chart of every day's closing balance. It only reads the project.
class CSummaryIndoDlg : public CProjectCommandDialog
{
public:
    enum
    {
        kDialogId = 166,
        kChart = 1038,
        kName = 1039,
        kStart = 1040,
        kFinish = 1041,
        kComplete = 1042,
        kStartupLine = 1059,
        kEndLine = 1060,
        kSmall1 = 1159,
        kSmall2 = 1160,
        kClose = 1,
        kProjectGroup = 65001,
        kFinancesGroup = 65002,
        kProjectLabel = 65003,
        kStartLabel = 65004,
        kFinishLabel = 65005,
        kCompleteLabel = 65006,
    };

    // The chart belongs to the dialog.
    CSummaryIndoDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CSummaryIndoDlg() override;

    static CDialogResult Run(const CProjectStatisticsRequest& request);

    bool OnInitDialog() override;

    CGChart* Chart() const { return m_pChart; }

    // Set by the document before the dialog runs.
    CSettings* m_pSettings = nullptr;
    CProject* m_pProject = nullptr;
    CMonthList* m_pMonths = nullptr;

    QString m_strName;
    QString m_strStart;
    QString m_strFinish;
    QString m_strComplete;
    QString m_strStartupLine;
    QString m_strEndLine;
    double m_dStartupTotal = 0.0;
    double m_dClosingTotal = 0.0;

protected:
    void mouseMoveEvent(QMouseEvent* pEvent) override;

private:
    void UpdateData();

    CGChart* m_pChart;
    QLabel* m_pTexts[8];
};
