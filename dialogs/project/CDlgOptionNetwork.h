#pragma once

#include "dialogs/project/COptionsPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// The Network page of the options (dialog 291): the proxy server, its port
// and, when it asks for them, the user name and password.
class CDlgOptionNetwork : public COptionsPage
{
public:
    enum
    {
        kDialogId = 291,
        kUseProxy = 1050,
        kAuthentication = 1051,
        kAddress = 1000,
        kPort = 1001,
        kUserName = 1002,
        kPassword = 1003,
        kRestoreDefaults = 1158,
        kAddressLabel = 65001,
        kPortLabel = 65002,
        kUserNameLabel = 65003,
        kPasswordLabel = 65004,
        kPortRangeMessage = 65010,
    };

    CDlgOptionNetwork(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    void OnInitDialog() override;
    void Apply() override;
    void OnRestoreDefaults();
    // While the proxy is used its port must be one a server can have; else
    // the port edit gets the focus and the user is told why.
    bool CheckPort();
    bool PortIsValid() const;

private:
    void EnableControls();

    QCheckBox* m_pUseProxy;
    QCheckBox* m_pAuthentication;
    QLineEdit* m_pEdits[4];
    QLabel* m_pLabels[4];
};
