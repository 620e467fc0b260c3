#pragma once

#include "document/DialogTypes.h"

#include "dialogs/project/CProjectCommandDialog.h"

class CCvListCtrl;
class CLanguage;
class CUtilFuncs;
class QPushButton;

// File > Restore (dialog 293): the backup copies the document knows,
// newest first, from which the user chooses one; the document restores it.
// Restore stays disabled until a copy is selected.
class CDlgRestoreBackup : public CProjectCommandDialog
{
public:
    enum
    {
        kDialogId = 293,
        kList = 1029,
        kRestore = 1,
        kClose = 2,
    };

    CDlgRestoreBackup(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    static CRestoreBackupResult Run(const CRestoreBackupRequest& request);

    bool OnInitDialog() override;
    void FillList();
    void OnRestore();

    CCvListCtrl* List() const { return m_pList; }

    // Set by the document.
    CBackupList* m_pBackupList = nullptr;
    // The folder and the file name of the chosen copy.
    QString m_strChosenPath;

private:
    void UpdateButtons();

    CCvListCtrl* m_pList;
    QPushButton* m_pRestore;
};
