#include "app/CAppUiServices.h"

#include "app/CSplashWindow.h"
#include "app/CTovrinApp.h"

CAppUiServices::CAppUiServices(CTovrinApp& app) : m_app(app)
{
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

void CAppUiServices::ShowCalculator(const QString& title)
{
    if (m_showCalculator)
        m_showCalculator(title);
}

void CAppUiServices::DestroyCalculator()
{
    if (m_destroyCalculator)
        m_destroyCalculator();
}

void CAppUiServices::SetCalculatorHandlers(std::function<void(const QString&)> show, std::function<void()> destroy)
{
    m_showCalculator = std::move(show);
    m_destroyCalculator = std::move(destroy);
}

QString CAppUiServices::TakeCommandLineFile()
{
    QString file;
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
