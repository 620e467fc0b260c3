#pragma once

#include "document/DialogTypes.h"

#include "dialogs/project/CProjectCommandDialog.h"

class CCircleChart;
class CCvListCtrl;
class CLanguage;
class CUtilFuncs;
class QDateEdit;
class QLabel;
class QRadioButton;

// The category chart (dialog 178): how the income and the expenses of the
// shown day, or of the days from a chosen date up to it, divide among the
// top-level categories, as two pies beside a list of the totals. It only
// reads the project.
class CCategoriesStateDlg : public CProjectCommandDialog
{
public:
    enum
    {
        kDialogId = 178,
        kList = 1029,
        kChart = 1067,
        kSelectedDay = 1136,
        kFrom = 1137,
        kDatePicker = 1002,
        kToCurrentDay = 1138,
        kClose = 2,
        kRangeLabel = 65001,
    };

    CCategoriesStateDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    // Runs the dialog on what the document hands over.
    static CDialogResult Run(const CCategoryChartRequest& request);

    bool OnInitDialog() override;
    virtual void FillList();
    void FitAmountColumns();
    virtual void ShowSelection();
    virtual void Recompute();

    void OnSelectedDay();
    void OnFrom();
    void OnDateChanged();

    CCircleChart* Chart() const { return m_pChart; }
    CCvListCtrl* List() const { return m_pList; }

    // Set by the document before the dialog runs.
    CSettings* m_pSettings = nullptr;
    CCategoryList* m_pCategories = nullptr;
    CProject* m_pProject = nullptr;
    CProjectCalculator* m_pCalculator = nullptr;
    int m_nDay = 1;
    int m_nMonth = 1;
    int m_nYear = 1;
    QString m_strTitle;
    QString m_strDateText;
    // 1 from a date, anything else the shown day alone.
    int m_nRangeMode = 0;
    int m_nInitialMode = 0;

private:
    void SetRangeMode(int nMode);
    QString BaseSymbol() const;

    CCvListCtrl* m_pList;
    CCircleChart* m_pChart;
    QRadioButton* m_pSelectedDay;
    QRadioButton* m_pFrom;
    QDateEdit* m_pDatePicker;
    QLabel* m_pToCurrentDay;
};
