#pragma once

#include <QByteArray>
#include <QString>

class CSettings;

// The settings file "config" in the settings folder (the remembered value
// "1011"): one JSON object with the sections general, international, network
// and backup, as UTF-16 little-endian text without a byte-order mark. Only
// when "config" holds text the JSON reader rejects are the older files
// "General.settings", "International.settings" and "Network.settings" read;
// they are never written.
//
// The file holds the proxy credentials (scrambled), so it is written for the
// owner only (0600), and atomically: a new file in the same folder, flushed
// to disk and renamed over the old one, so a failed or interrupted write
// leaves the old file whole and no temporary file behind.
class CSettingsFile
{
public:
    enum class ReadResult
    {
        NoFolder,  // the settings folder is not set: nothing was read
        Defaults,  // no "config", or an empty one: the defaults stay
        Json,      // read from "config"
        OlderFiles // "config" was no JSON: read from the older files
    };

    // The remembered settings folder; empty until the start-up has set it.
    static QString SettingsFolder();

    // Reads the settings at start-up and then rebuilds the number formats,
    // whatever was read.
    static ReadResult Read(CSettings& settings);
    static ReadResult Read(CSettings& settings, const QString& folder);

    // Writes "config"; false when nothing could be written (no folder set,
    // the folder missing, the disk refusing), the old file then unchanged.
    // Switching the interface language to the settings' language is the
    // caller's next step.
    static bool Write(const CSettings& settings);
    static bool Write(const CSettings& settings, const QString& folder);

    // The exact bytes "config" is written with.
    static QByteArray MakeFileBytes(const CSettings& settings);
};
