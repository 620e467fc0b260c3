#pragma once

#include "core/CSettings.h"
#include "document/DialogTypes.h"

#include <QDialog>

#include <memory>

class CCvHyperLink;
class CCvStatic;
class CInstallerDownload;
class CLanguage;
class CServiceQuery;
class CUpdateAuthenticity;
class CUtilFuncs;
class QLabel;
class QProgressBar;
class QPushButton;

// "Software Update" (dialog 227): as it opens, a worker asks the web service
// whether a version other than the running one is offered; the dialog then
// says there is none, or shows the version with its size and the button
// "Download and start Install", whose worker downloads the installer into
// the "Software Update" folder (remembered value "1010") with the kilobytes
// received and a progress bar. A downloaded installer that passes the
// authenticity test ends the dialog with IDOK after "Starting Install";
// the document then shows its folder. Failures show "Error" with the
// message and the link to the download page.
//
// Cancel stops a running check or download at once and shows "User abort.";
// pressed again (labelled "Close" by then) it closes the dialog. Workers are
// stopped and joined before the dialog ends.
class CSoftwareUpdateDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 227;
    enum EControl
    {
        IdTitle = 1125,
        IdProgress = 1129,
        IdStatus = 1130,
        IdInfo = 1131,
        IdLink = 1132,
        IdLinkLabel = 1133,
        IdDownload = 1134,
        IdCancel = 2,
        // The message of an installer that failed the authenticity test.
        IdRefusedText = 2201,
    };
    // What the workers report (the first parameter of the status message).
    enum EStatusKind
    {
        KindError = 1,
        KindNewVersion = 2,
        KindNoUpdate = 3,
        KindInstallerComplete = 4,
    };

    struct CSetup
    {
        // The running program's version text.
        QString strVersion;
        // The product's download page that the link opens.
        QString strDownloadPage;
        CProxySettings proxy;
        // Not owned; null: the program's test (CUpdateAuthenticity::Current).
        CUpdateAuthenticity* pAuthenticity = nullptr;
        // How long "Starting Install" shows before the dialog ends.
        int nInstallDelayMs = 2000;
    };

    CSoftwareUpdateDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CSoftwareUpdateDlg() override;

    void SetSetup(const CSetup& setup) { m_setup = setup; }
    // IDOK only after a complete, authentic download; IDCANCEL otherwise.
    int DoModal();
    // Sets the dialog up and starts the check.
    bool OnInitDialog();

    virtual void OnCancel();
    virtual void ShowError(const QString& error);
    virtual long OnUpdateStatus(int nKind, const QString& text);
    virtual void ShowNewVersion(const QString& text);
    virtual void ShowNoUpdate();
    virtual void OnDownload();
    virtual void SetTitle(const QString& text);

    bool IsDownloaded() const { return m_bDownloaded; }
    QString InstallerPath() const { return m_strInstallerPath; }
    // True once the check or the download has reported (Cancel then closes).
    bool IsIdle() const { return m_bIdle; }
    QString Version() const { return m_strVersion; }
    QString Size() const { return m_strSize; }
    QString Link() const { return m_strLink; }

protected:
    // Escape and the close box act as Cancel.
    void reject() override;
    void done(int nResult) override;

private:
    void BuildControls();
    QString Text(int nId) const;
    void SetStatus(const QString& text);
    void OnCheckAnswered(const QString& answer);
    void OnDownloadFinished(int nResult, const QString& message);
    void StopWorkers();

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtil;
    CSetup m_setup;
    std::unique_ptr<CServiceQuery> m_pCheck;
    std::unique_ptr<CInstallerDownload> m_pDownload;

    QString m_strLink;
    QString m_strSize;
    QString m_strVersion;
    bool m_bDownloaded = false;
    bool m_bIdle = false;
    QString m_strInstallerPath;

    CCvStatic* m_pTitle = nullptr;
    QLabel* m_pStatus = nullptr;
    QProgressBar* m_pProgress = nullptr;
    CCvStatic* m_pInfo = nullptr;
    QLabel* m_pLinkLabel = nullptr;
    CCvHyperLink* m_pLink = nullptr;
    QPushButton* m_pDownloadButton = nullptr;
    QPushButton* m_pCancel = nullptr;
};

// The program's update dialog for the dialog factory.
CSoftwareUpdateResult RunSoftwareUpdateDialog(const CSoftwareUpdateRequest& request, const QString& version,
                                              const QString& downloadPage);
