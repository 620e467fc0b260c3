#pragma once

#include "app/CCommandLine.h"
#include "app/CRecentFileList.h"
#include "core/CSettings.h"
#include "platform/CCommandTarget.h"
#include "platform/CRegistryStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CAppUiServices;
class CDialogFactory;
class CMessageBox;
class CUrlOpener;
class CMainFrame;
class CSplashWindow;
class CStartupRequest;
class CTovrinDoc;
class QMenu;
class QTranslator;
class QWidget;

// The application object: starts the program (settings, data folders,
// remembered defaults, the per-run folder, the document and its main
// window, the interface language, the window's placement) and ends it. It
// owns the settings, the command-line file, the per-run folder and the
// splash window, and answers the commands nobody else handles (About, the
// recent files, Print Setup).
//
// Start and end can run more than once in one process, one after the other
// (tests do), provided the QApplication outlives them.
class CTovrinApp : public CCommandTarget
{
public:
    // The program's version, as the About box and the start-up request show it.
    static constexpr const char* kVersion = "4.0.0.1";
    // The maker's web address the About box links to: the remembered value
    // "WebSite" when it holds an http or https address, else this default.
    static constexpr const char* kDefaultWebAddress = "https://www.corvane.example/tovrin";
    static QString WebAddress();

    CTovrinApp();
    ~CTovrinApp() override;
    // The running application object, or null.
    static CTovrinApp* Instance();

    // arguments: what follows the program's name on the command line. False
    // when the program must end at once.
    virtual bool InitInstance(const QStringList& arguments);
    virtual int ExitInstance();
    // The start-up request of the online services, on a worker thread of
    // its own; nothing is sent while "ServiceUrl" is empty. ExitInstance
    // aborts it and waits for it.
    virtual void StartUpdateThread();
    // Makes sure the five data folders exist and are remembered.
    virtual void InitFolders();

    // 0 English, 1 German, 2 Portuguese (Brazil), 3 Spanish, 4 Russian;
    // any other index changes nothing.
    void SetLanguage(int index);
    void LoadSettings();
    void OnAppAbout();
    // Adds the project to the recent files and refreshes the File menu.
    void AddToRecentFileList(const QString& path);

    // A pop-up menu from the language in use (menu 161 is the month grid's
    // day menu) whose entries route their commands; null when the language
    // has no such menu. The caller owns it.
    QMenu* CreatePopupMenu(int menuId, QWidget* pParent);
    // Places and shows the main window by the remembered size, position,
    // maximised state and restored rectangle.
    static void RestoreWindowPlacement(CMainFrame& frame);
    // Print Setup; nothing until printing provides it.
    void SetPrintSetupHandler(std::function<void()> handler) { m_onPrintSetup = std::move(handler); }

    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    CTovrinDoc* GetDocument() const { return m_pDocument.get(); }
    CAppUiServices* GetUiServices() const { return m_pUiServices.get(); }
    const CRecentFileList& GetRecentFileList() const { return m_recentFiles; }
    // The language file in use; empty when none was loaded.
    const QString& GetLanguageFile() const { return m_strLanguageFile; }

    // The application's state, read by the document and the views.
    QString m_strLanguageFile;
    QString m_strCmdLineFile;
    CCommandLine m_commandLine;
    QString m_strSessionFolder;
    CSettings m_settings;
    std::unique_ptr<CSplashWindow> m_pSplash;

protected:
    // A downloaded update waiting to be installed is handed over before
    // anything starts: never on this system, which has no outside updater.
    virtual bool HandOverPendingUpdate();
    // The seams the program registers before the document exists: the
    // desktop's message boxes, dialogs and link opener (tests put recorders
    // in their place).
    virtual std::unique_ptr<CMessageBox> CreateMessageBox();
    virtual std::unique_ptr<CDialogFactory> CreateDialogFactory();
    virtual std::unique_ptr<CUrlOpener> CreateUrlOpener();

private:
    void RegisterSeams();
    void UnregisterSeams();
    void CreateSessionFolder();
    void RemoveSessionFolder();
    bool LoadLanguageFile(int index);
    // The language file of the index in the program's folder; empty
    // without a program folder.
    QString LanguageFilePath(int index) const;
    bool ProcessShellCommand();
    void WarmUpFirstPaint();
    void ApplyStoredLanguage();
    // Qt's own translations for the locale ("de", "pt_BR"...); English
    // removes them.
    void InstallQtTranslations(const QString& locale);
    void MapAppCommands();
    void OpenRecentFile(int index);
    // Prints the command-line file's month without showing the window;
    // false when it did not open or could not be printed.
    bool PrintFromCommandLine();
    // Ends the start's batch of remembered values: they reach the file.
    void WriteStartValues();

    std::unique_ptr<CMessageBox> m_pMessageBox;
    std::unique_ptr<CUrlOpener> m_pUrlOpener;
    std::unique_ptr<CDialogFactory> m_pDialogFactory;
    std::unique_ptr<CAppUiServices> m_pUiServices;
    std::unique_ptr<CTovrinDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    CRecentFileList m_recentFiles{7};
    std::unique_ptr<CStartupRequest> m_pStartupRequest;
    // The remembered values the start wrote, held together until the
    // window's first paint, or until the start ends without one.
    std::unique_ptr<CRegistryStore::CBatch> m_pStartValues;
    std::function<void()> m_onPrintSetup;
    std::unique_ptr<QTranslator> m_pQtTranslator;
    // The index SetLanguage last switched to; -1 before the first switch.
    int m_nLanguageShown = -1;
    // What the program ends with: 1 after a command-line print that failed.
    int m_nExitCode = 0;
};
