#pragma once

#include <QString>
#include <QtGlobal>

// The .NET Framework version that the external updater needs. This system
// has no .NET loader, so IsInstalled is always false: nothing is handed over
// to a downloaded updater and no update archive is fetched.
class CDotNetVersion
{
public:
    // Asks for 3.5.20404.0.
    CDotNetVersion();
    ~CDotNetVersion();

    bool IsInstalled();
    // The installed version that the machine's "Version" value names is not
    // below the one held here.
    bool IsVersionAtLeast() const;
    // The same for a version text: pieces split at "." (empty ones skipped),
    // the first four read as leading digits (0 when none), missing ones 0.
    bool IsVersionTextAtLeast(const QString& installed) const;

    qint32 m_major;
    qint32 m_minor;
    qint32 m_build;
    qint32 m_revision;
};
