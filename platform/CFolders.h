#pragma once

#include <QString>

// Where the program's own shipped files live. The install folder is the
// executable's folder (Resources/, Lang/ beside it); tests point it at a
// folder of their own.
class CFolders
{
public:
    static QString InstallFolder();
    static void SetInstallFolder(const QString& folder);
};
