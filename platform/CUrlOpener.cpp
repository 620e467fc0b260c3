/*
 * Checks an address and passes it to the registered opener, or to a built-in one that refuses
 * everything. The check sits in the two static OpenUrl forms; Open and OpenOrTell make none in
 * this code.
 */
#include "platform/CUrlOpener.h"

#include <atomic>

namespace {

class CNoDesktopOpener : public CUrlOpener
{
public:
    bool Open(const QUrl&) override { return false; }
};

CNoDesktopOpener s_defaultOpener;
std::atomic<CUrlOpener*> s_pRegisteredOpener{nullptr};

} // namespace

CUrlOpener::~CUrlOpener() = default;

bool CUrlOpener::IsAllowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return url.isLocalFile() && !url.toLocalFile().isEmpty();
    // Any other scheme, such as mailto or ftp, ends here as false.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool CUrlOpener::OpenUrl(const QUrl& url)
{
    return IsAllowed(url) && Current().Open(url);
}

void CUrlOpener::OpenOrTell(const QUrl& url, std::function<void()> whenRefused)
{
    if (!Open(url) && whenRefused)
        whenRefused();
}

void CUrlOpener::OpenUrl(const QUrl& url, std::function<void()> whenRefused)
{
    // The callback moves to the opener, which then has to report a refusal; the other branch still
    // holds it and calls it itself.
    if (IsAllowed(url))
        Current().OpenOrTell(url, std::move(whenRefused));
    else if (whenRefused)
        whenRefused();
}

void CUrlOpener::Register(CUrlOpener* pOpener)
{
    s_pRegisteredOpener.store(pOpener);
}

CUrlOpener& CUrlOpener::Current()
{
    CUrlOpener* pRegistered = s_pRegisteredOpener.load();
    return pRegistered ? *pRegistered : s_defaultOpener;
}
