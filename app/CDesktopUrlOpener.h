#pragma once

#include "platform/CUrlOpener.h"

#include <QString>

// Opens links and help files with the desktop's default programs.
class CDesktopUrlOpener : public CUrlOpener
{
public:
    bool Open(const QUrl& url) override;
    // A local file goes to the desktop's opener program, whose answer comes
    // when it ends: it says so when no program shows the file (it ends with
    // a failure), which the desktop services would not tell.
    void OpenOrTell(const QUrl& url, std::function<void()> whenRefused) override;

    // The program that opens files on this desktop; empty leaves them to the
    // desktop services.
    static QString FileOpener();
};
