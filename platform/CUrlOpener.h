#pragma once

#include <QUrl>

#include <functional>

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
    // Opens the address and calls whenRefused (on this thread) when the
    // desktop refused it or found no program to show it: at once, or once
    // the desktop has said so. This one calls it when Open is false.
    virtual void OpenOrTell(const QUrl& url, std::function<void()> whenRefused);

    static bool IsAllowed(const QUrl& url);
    // Refuses (false) every address that is not allowed, without asking the
    // opener.
    static bool OpenUrl(const QUrl& url);
    // Likewise through OpenOrTell; an address not allowed is refused at once.
    static void OpenUrl(const QUrl& url, std::function<void()> whenRefused);
    // Not owned; null goes back to the default.
    static void Register(CUrlOpener* pOpener);
    static CUrlOpener& Current();
};
