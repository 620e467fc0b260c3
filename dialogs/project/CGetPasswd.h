#pragma once

#include "document/DialogTypes.h"

#include "dialogs/project/CProjectCommandDialog.h"

class CCvStatic;
class QLabel;
class CLanguage;
class CUtilFuncs;
class QLineEdit;
class QPushButton;

// The password prompt of a protected project file (dialog 245): the file's
// name, the hint when there is one, and the password. It hands back the
// digest of what was typed; its caller decides whether it matches.
class CGetPasswd : public CProjectCommandDialog
{
public:
    enum
    {
        kDialogId = 245,
        kPassword = 1000,
        kFileName = 1171,
        kHintLabel = 1176,
        kHintText = 1165,
        kOk = 1,
        kCancel = 2,
        kFileLabel = 65001,
        kPasswordLabel = 65002,
        kPicture = 260,
    };

    CGetPasswd(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    static CGetPasswordResult Run(const CGetPasswordRequest& request);

    bool OnInitDialog() override;
    void OnPasswordChanged();
    void OnOK();

    // Set by the caller.
    QString m_strHint;
    QString m_strFilePath;
    // After OK: the digest of the typed password, and the password itself.
    QString m_strPassword;
    QString m_strTypedPassword;

private:
    QLineEdit* m_pPassword;
    CCvStatic* m_pFileName;
    CCvStatic* m_pHint;
    // "Hint:", shown beside the hint whenever there is one.
    QLabel* m_pHintLabel;
    QPushButton* m_pOk;
};
