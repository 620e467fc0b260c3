/*
 * Passes the document's requests on to the application object, and itself owns the autosave timer
 * and the calculator window.
 */
#include "app/CAppUiServices.h"

#include "app/CSplashWindow.h"
#include "app/CTovrinApp.h"
#include "controls/CCvCalculatorCtrl.h"

CAppUiServices::CAppUiServices(CTovrinApp& app) : m_app(app)
{
    // The handler is looked up at each tick, so it may be set or replaced while the timer runs.
    QObject::connect(&m_autoSaveTimer, &QTimer::timeout, [this] {
        if (m_onAutoSave)
            m_onAutoSave();
    });
}

void CAppUiServices::SetLanguage(int index)
{
    m_app.SetLanguage(index);
}

void CAppUiServices::HideSplash()
{
    if (m_app.m_pSplash)
        m_app.m_pSplash->hide();
}

// Defined here because the unique_ptr needs the calculator's complete type to delete it.
CAppUiServices::~CAppUiServices() = default;

void CAppUiServices::ShowCalculator(const QString& title)
{
    // One window for the whole run, shown again with its registers.
    if (!m_pCalculator)
        m_pCalculator = std::make_unique<CCvCalculatorCtrl>();
    m_pCalculator->ShowModeless(title);
}

void CAppUiServices::DestroyCalculator()
{
    m_pCalculator.reset();
}

QString CAppUiServices::TakeCommandLineFile()
{
    QString file;
    // The swap empties the application's copy, so a second call returns an empty string.
    file.swap(m_app.m_strCmdLineFile);
    return file;
}

QString CAppUiServices::GetRunFolder()
{
    return m_app.m_strSessionFolder;
}

void CAppUiServices::StopAutoSaveTimer()
{
    m_autoSaveTimer.stop();
}

void CAppUiServices::StartAutoSaveTimer(int periodMs)
{
    m_autoSaveTimer.start(periodMs);
}
