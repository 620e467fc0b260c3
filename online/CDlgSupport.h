#pragma once

#include "core/CSettings.h"
#include "document/DialogTypes.h"
#include "online/CHttpClient.h"

#include <QDialog>

#include <memory>

class CCvStatic;
class CLanguage;
class CServiceQuery;
class CUtilFuncs;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Support" (dialog 241): a message to the maker's support. As it opens, a
// worker tests the connection to the web service and colours the status
// line across the top (green when connected; red, and Send disabled, when
// not), and the read-only "System Information" box is filled with the
// system report. Send posts name, e-mail, subject, message, the report and,
// when the user agrees, the names of the project's categories, and closes
// the dialog; the service's answer is not looked at. The request goes out
// from a worker while "Please Wait…" offers Cancel, which keeps the dialog
// open with everything typed.
//
// The connection test is stopped and joined before the dialog ends.
class CDlgSupport : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 241;
    enum EControl
    {
        IdName = 1000,
        IdEmail = 1001,
        IdSubject = 1002,
        IdMessage = 1003,
        IdImprove = 1050,
        IdStatus = 1206,
        IdSystemInformation = 1208,
        IdSend = 1,
        IdClose = 2,
        // The labels of the boxes.
        IdNameLabel = 65001,
        IdEmailLabel = 65002,
        IdSubjectLabel = 65003,
        IdMessageLabel = 65004,
        IdSystemInformationLabel = 65005,
    };
    static constexpr int kNameLimit = 150;
    static constexpr int kEmailLimit = 80;
    static constexpr int kSubjectLimit = 255;
    static constexpr int kMessageLimit = 20000;

    CDlgSupport(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CDlgSupport() override;

    // The project's top-level categories (not owned), the program's version
    // and the proxy of the requests.
    void SetCategories(const CCategoryList* pCategories) { m_pCategories = pCategories; }
    void SetVersion(const QString& version) { m_strVersion = version; }
    void SetProxy(const CProxySettings& proxy) { m_proxy = proxy; }
    // The total limit of each request (milliseconds).
    void SetRequestLimit(int milliseconds) { m_nRequestLimitMs = milliseconds; }

    int DoModal();
    bool OnInitDialog();

    virtual void OnSend();
    virtual void FillSystemReport();
    virtual void StartConnectionTest();

    // "No", or "Yes" + "CTG:[" + each subcategory as "category::sub;" (a
    // category without subcategories as "category;") + "]", every "&"
    // written "{amp;}".
    static QString MakeCategoryReport(const CCategoryList* pCategories, bool bChecked);

    QString SystemInformation() const { return m_strSystemInformation; }
    CCvStatic* StatusLine() const { return m_pStatus; }

    static constexpr const char* kChecking = "\n     Checking Connection\u2026";
    static constexpr const char* kConnected = "\n     Internet Connection Detected";
    static constexpr const char* kNotConnected = "\n     Internet Connection Not Detected";

protected:
    // Close, Escape and the close box.
    void reject() override;
    void done(int nResult) override;

private:
    void BuildControls();
    void OnConnectionTested(const QString& answer);
    void StopConnectionTest();

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtil;
    const CCategoryList* m_pCategories = nullptr;
    QString m_strVersion;
    CProxySettings m_proxy;
    int m_nRequestLimitMs = CHttpClient::kDefaultTotalLimitMs;
    QString m_strSystemInformation;
    std::unique_ptr<CServiceQuery> m_pConnectionTest;

    CCvStatic* m_pStatus = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pEmail = nullptr;
    QLineEdit* m_pSubject = nullptr;
    QPlainTextEdit* m_pMessage = nullptr;
    QPlainTextEdit* m_pSystemInformation = nullptr;
    QCheckBox* m_pImprove = nullptr;
    QPushButton* m_pSend = nullptr;
    QPushButton* m_pClose = nullptr;
};

// The program's support dialog for the dialog factory.
CDialogResult RunSupportDialog(const CSupportRequest& request, const QString& version);
