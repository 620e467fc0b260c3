#include "app/CDesktopUrlOpener.h"

#include <QDesktopServices>

bool CDesktopUrlOpener::Open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
