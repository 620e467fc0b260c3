/*
 * Gives callers one place to reach the application's services: Current hands out the registered
 * object, or a built-in one whose methods do nothing and return empty strings.
 */
#include "platform/CUiServices.h"

#include <atomic>

namespace {
CUiServices s_defaultServices;
std::atomic<CUiServices*> s_pRegisteredServices{nullptr};
} // namespace

CUiServices::~CUiServices() = default;

void CUiServices::SetLanguage(int) {}
void CUiServices::HideSplash() {}
void CUiServices::ShowCalculator(const QString&) {}
void CUiServices::DestroyCalculator() {}

QString CUiServices::TakeCommandLineFile()
{
    return QString();
}

QString CUiServices::GetRunFolder()
{
    return QString();
}

void CUiServices::StopAutoSaveTimer() {}
void CUiServices::StartAutoSaveTimer(int) {}

void CUiServices::Register(CUiServices* pServices)
{
    // Only the pointer changes hands, so an object must be replaced or unregistered with null
    // before its owner destroys it.
    s_pRegisteredServices.store(pServices);
}

CUiServices& CUiServices::Current()
{
    CUiServices* pRegistered = s_pRegisteredServices.load();
    return pRegistered ? *pRegistered : s_defaultServices;
}
