/*
 * Decides whether an update file may be accepted: callers get a checker from Current, which is the
 * registered one if there is any, otherwise the signature check in s_default.
 */
#include "document/CUpdateAuthenticity.h"

#include "core/CSignatureCheck.h"

#include <atomic>

namespace {
CUpdateAuthenticity s_default;
std::atomic<CUpdateAuthenticity*> s_pRegistered{nullptr};
} // namespace

CUpdateAuthenticity::~CUpdateAuthenticity() = default;

bool CUpdateAuthenticity::IsAuthentic(const QString& path)
{
    return CSignatureCheck::VerifyFileWithSignatureFile(path, CSignatureCheck::BuiltInKey());
}

void CUpdateAuthenticity::Register(CUpdateAuthenticity* pTest)
{
    // Only the pointer is kept, so the registered object must live until another or null replaces
    // it.
    s_pRegistered.store(pTest);
}

CUpdateAuthenticity& CUpdateAuthenticity::Current()
{
    CUpdateAuthenticity* pRegistered = s_pRegistered.load();
    return pRegistered ? *pRegistered : s_default;
}
