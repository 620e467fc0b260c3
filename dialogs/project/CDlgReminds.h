#pragma once

#include "document/DialogTypes.h"

#include <QDialog>

class CCvListCtrl;
class CLanguage;
class CUtilFuncs;

// The transactions made with a reminder during this run of the program
// (dialog 295), the newest first. It only shows them.
class CDlgReminds : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 295;
    enum EControlId
    {
        IdClose = 2,
        IdList = 1029,
        IdX = 1032,
        // The column headings, which have no control id of their own.
        IdHeadingId = 60001,
        IdHeadingDate,
        IdHeadingTime,
        IdHeadingName,
        IdHeadingAmount,
    };

    // Neither is owned.
    CDlgReminds(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    // Fills the list from the stamps; run before the dialog is shown.
    void OnInitDialog();
    int DoModal();

    CCvListCtrl* List() const { return m_pList; }

    // Set by the owner; not owned. The transactions are found by their ids
    // in the month list.
    CTransactionStampList* m_pReminders = nullptr;
    CMonthList* m_pMonths = nullptr;
    CManager* m_pManager = nullptr;

private:
    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    CCvListCtrl* m_pList;
};

// The dialog factory's Reminders.
CDialogResult RunRemindersDialog(const CRemindersRequest& request);
