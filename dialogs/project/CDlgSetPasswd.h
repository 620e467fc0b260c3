#pragma once

#include "document/DialogTypes.h"

#include "dialogs/project/CProjectCommandDialog.h"

class CCvStatic;
class CLanguage;
class CUtilFuncs;
class QLineEdit;
class QPushButton;

// Project > Password > Set/Change Password (dialog 244): the old password
// when the project has one, the new one twice, and a hint. OK waits for
// every required field; a wrong old password or a differing confirmation
// keeps the dialog open.
class CDlgSetPasswd : public CProjectCommandDialog
{
public:
    enum
    {
        kDialogId = 244,
        kOldPassword = 1000,
        kNewPassword = 1001,
        kConfirm = 1002,
        kHint = 1003,
        kOldMark = 1164,
        kNewMark = 1165,
        kConfirmMark = 1166,
        kLegendMark = 1162,
        kOk = 1,
        kCancel = 2,
        kOldLabel = 65001,
        kNewLabel = 65002,
        kConfirmLabel = 65003,
        kHintLabel = 65004,
        kLegendLabel = 65005,
    };

    CDlgSetPasswd(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    static CSetPasswordResult Run(const CSetPasswordRequest& request);

    bool OnInitDialog() override;
    void UpdateRequired();
    void OnOK();

    // Set by the document: the project's password digest and hint.
    QString m_strStoredDigest;
    QString m_strHint;
    // After OK: the new password as typed.
    QString m_strNewPassword;

private:
    QLineEdit* m_pEdits[4];
    CCvStatic* m_pMarks[4];
    QPushButton* m_pOk;
};
