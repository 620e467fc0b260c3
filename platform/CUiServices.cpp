#include "platform/CUiServices.h"

#include <atomic>

namespace {
CUiServices s_default;
std::atomic<CUiServices*> s_pRegistered{nullptr};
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
    s_pRegistered.store(pServices);
}

CUiServices& CUiServices::Current()
{
    CUiServices* pRegistered = s_pRegistered.load();
    return pRegistered ? *pRegistered : s_default;
}
