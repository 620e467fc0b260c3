#pragma once

#include "dialogs/project/COptionsPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// The Backup page of the options (dialog 313): automatic backups on or
// off and how many copies of a project to keep.
class CDlgOptBackup : public COptionsPage
{
public:
    enum
    {
        kDialogId = 313,
        kEnable = 1050,
        kCount = 1000,
        kRestoreDefaults = 1155,
        kLimitLabel = 65001,
        kFilesLabel = 65002,
    };

    CDlgOptBackup(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    void OnInitDialog() override;
    void Apply() override;
    void OnRestoreDefaults();

private:
    void EnableControls();

    QCheckBox* m_pEnable;
    QLineEdit* m_pCount;
    QLabel* m_pLimitLabel;
    QLabel* m_pFilesLabel;
};
