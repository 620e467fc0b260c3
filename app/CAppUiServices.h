#pragma once

#include "platform/CUiServices.h"

#include <QTimer>

#include <functional>
#include <memory>

class CCvCalculatorCtrl;
class CTovrinApp;

// What the document asks of the running program, answered by the
// application object and its main window.
class CAppUiServices : public CUiServices
{
public:
    explicit CAppUiServices(CTovrinApp& app);
    ~CAppUiServices() override;

    void SetLanguage(int index) override;
    void HideSplash() override;
    void ShowCalculator(const QString& title) override;
    void DestroyCalculator() override;
    QString TakeCommandLineFile() override;
    QString GetRunFolder() override;
    void StopAutoSaveTimer() override;
    void StartAutoSaveTimer(int periodMs) override;

    // The month view's autosave tick; until it is set a tick does nothing.
    void SetAutoSaveHandler(std::function<void()> handler) { m_onAutoSave = std::move(handler); }
    // The one modeless calculator; null until first shown.
    CCvCalculatorCtrl* Calculator() const { return m_pCalculator.get(); }
    const QTimer& AutoSaveTimer() const { return m_autoSaveTimer; }

private:
    CTovrinApp& m_app;
    QTimer m_autoSaveTimer;
    std::function<void()> m_onAutoSave;
    std::unique_ptr<CCvCalculatorCtrl> m_pCalculator;
};
