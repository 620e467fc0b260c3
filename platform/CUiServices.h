#pragma once

#include <QString>

// What the document asks of the application and its main window: the
// interface language, the splash window, the pop-up calculator, the file
// named on the command line, the per-run folder and the month view's
// autosave timer. The application registers its implementation at start-up;
// tests register fakes. The default belongs to a program without windows:
// it does nothing and has no command-line file and no per-run folder.
class CUiServices
{
public:
    CUiServices() = default;
    virtual ~CUiServices();
    CUiServices(const CUiServices&) = delete;
    CUiServices& operator=(const CUiServices&) = delete;

    // 0 English, 1 German, 2 Portuguese (Brazil), 3 Spanish, 4 Russian.
    virtual void SetLanguage(int index);
    virtual void HideSplash();
    // Creates the calculator window on first use and shows it with the title.
    virtual void ShowCalculator(const QString& title);
    virtual void DestroyCalculator();
    // The project file named on the command line, emptied by taking it, so
    // that only the first new-document step of a run uses it.
    virtual QString TakeCommandLineFile();
    virtual QString GetRunFolder();
    // The month view's autosave timer: stopped, or armed with the period.
    virtual void StopAutoSaveTimer();
    virtual void StartAutoSaveTimer(int periodMs);

    // Not owned; null goes back to the default. User-interface thread only.
    static void Register(CUiServices* pServices);
    static CUiServices& Current();
};
