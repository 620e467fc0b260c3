#pragma once

#include "platform/CUrlOpener.h"

// Opens links and help files with the desktop's default programs.
class CDesktopUrlOpener : public CUrlOpener
{
public:
    bool Open(const QUrl& url) override;
};
