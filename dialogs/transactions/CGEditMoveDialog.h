#pragma once

#include "platform/CTime.h"

#include <QWidget>

class CLanguage;
class CProject;
class CUtilFuncs;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

// The "Date" page of the group edit (page 273): leave the transactions
// where they are, or move them to the next chosen weekday, to the next
// working day or day off, to one date, or by a number of days.
class CGEditMoveDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 273;
    enum EControlId
    {
        IdDays = 1000,
        IdDate = 1002,
        IdDoNotMove = 1003,
        IdMoveToDate = 1004,
        IdMoveByDays = 1005,
        IdMoveToWorkday = 1007,
        IdMoveToWeekday = 1008,
        IdDirection = 1028,
        IdWorkdayKind = 1030,
        IdWeekday = 1031,
        // The label after the number of days, named for the language files.
        IdDaysLabel = 60001,
    };

    // Neither is owned.
    CGEditMoveDialog(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    void OnInitDialog();
    void OnOK();
    // Enables the controls of the chosen option only.
    void EnableOptions();

    template <typename T> T* Control(int nId) const { return findChild<T*>(QString::number(nId)); }

    // Set by the search dialog; not owned.
    CProject* m_pProject = nullptr;

    // Results.
    int m_nOption = 0;
    int m_nWeekday = 1;
    bool m_bDayOff = false;
    CTime m_date;
    int m_nDays = 1;
    bool m_bForward = true;

private:
    void BuildLayout();
    QRadioButton* Option(int nOption) const;

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    QRadioButton* m_pOptions[5] = {};
    QComboBox* m_pWeekday = nullptr;
    QComboBox* m_pWorkdayKind = nullptr;
    QDateEdit* m_pDate = nullptr;
    QLineEdit* m_pDays = nullptr;
    QComboBox* m_pDirection = nullptr;
};
