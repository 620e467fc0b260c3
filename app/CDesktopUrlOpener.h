#pragma once

#include "platform/CUrlOpener.h"

#include <QString>

#include <memory>

// Opens links and help files with the desktop's default programs.
class CDesktopUrlOpener : public CUrlOpener
{
public:
    CDesktopUrlOpener();
    ~CDesktopUrlOpener() override;

    bool Open(const QUrl& url) override;
    // A file or a web page goes to the desktop's opener program, whose
    // answer comes when it ends: it says so when no program shows the
    // address (it ends with a failure), which the desktop services would
    // not tell. Until the answer comes the pointer shows that the program is
    // at work, and the same address asked for again adds nothing. An opener
    // still running after a few seconds has handed the address over (the
    // generic opener runs the browser itself and ends only with it): the
    // pointer is itself again and the address may be asked for anew; an
    // opener that fails later still says so.
    void OpenOrTell(const QUrl& url, std::function<void()> whenRefused) override;
    // True while the address is on its way.
    bool IsPending(const QUrl& url) const;
    // How long an opener runs before its address counts as handed over.
    void SetHandOverAfter(int milliseconds) { m_nHandOverMs = milliseconds; }

    // The program that opens files on this desktop; empty leaves them to the
    // desktop services.
    static QString FileOpener();

private:
    struct CPending;
    // Shared with the answers still to come, which may outlive the opener.
    std::shared_ptr<CPending> m_pPending;
    int m_nHandOverMs = 4000;
};
