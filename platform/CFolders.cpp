/*
 * Answers where the install folder is, under one mutex: a folder set by hand wins, then the
 * executable's folder, and before an application object exists the path is empty.
 */
#include "platform/CFolders.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex s_installFolderMutex;
QString s_strInstall;
} // namespace

QString CFolders::InstallFolder()
{
    QMutexLocker lock(&s_installFolderMutex);
    if (!s_strInstall.isEmpty())
        return s_strInstall;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QString();
}

void CFolders::SetInstallFolder(const QString& folder)
{
    QMutexLocker lock(&s_installFolderMutex);
    s_strInstall = folder;
}
