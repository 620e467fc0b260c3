#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// What the support report tells about the machine beyond the processor:
// the operating system, the memory and the display. Read from /proc and
// /etc/os-release; the display is known only to the windowing part of the
// program, which hands it over once it runs (SetDisplay). Safe on any thread.
class CSystemInfo
{
public:
    struct OsVersion
    {
        // "Debian GNU/Linux 12 (bookworm)"; the kernel's type when the
        // distribution does not say.
        QString name;
        // The kernel release, "6.1.0-18-amd64", and its first three numbers.
        QString kernelVersion;
        int major = 0;
        int minor = 0;
        int build = 0;
    };

    struct MemoryStatus
    {
        quint64 totalBytes = 0;
        quint64 availableBytes = 0;
        // Share of the memory in use, 0 to 100.
        int loadPercent = 0;
    };

    struct Display
    {
        // 0 while the windowing part has not said.
        int width = 0;
        int height = 0;
        // 0 when the mode is not known.
        int bitsPerPixel = 0;
        int refreshHz = 0;
        // One description per screen.
        QStringList devices;
    };

    static OsVersion GetOsVersion();
    // "6.1.0-18-amd64" -> 6, 1, 0; missing numbers are 0.
    static OsVersion MakeOsVersion(const QString& name, const QString& kernelVersion);

    // Zero totals when nothing can be read.
    static MemoryStatus GetMemoryStatus();
    // From the text of /proc/meminfo: MemTotal and MemAvailable (or, on old
    // kernels, MemFree + Buffers + Cached). Nothing without a total.
    static std::optional<MemoryStatus> ParseMemInfo(const QByteArray& text);

    static Display GetDisplay();
    static void SetDisplay(const Display& display);
};
