#pragma once

#include <QUrl>

// The seam through which the program opens links and help files on the
// desktop. Only http, https and file addresses ever reach the opener; a
// program is never started through it. Until the program registers its
// desktop opener nothing is opened.
class CUrlOpener
{
public:
    CUrlOpener() = default;
    virtual ~CUrlOpener();
    CUrlOpener(const CUrlOpener&) = delete;
    CUrlOpener& operator=(const CUrlOpener&) = delete;

    // True when the desktop took the address.
    virtual bool Open(const QUrl& url) = 0;

    static bool IsAllowed(const QUrl& url);
    // Refuses (false) every address that is not allowed, without asking the
    // opener.
    static bool OpenUrl(const QUrl& url);
    // Not owned; null goes back to the default.
    static void Register(CUrlOpener* pOpener);
    static CUrlOpener& Current();
};
