/*
 * Gathers facts about the system on demand and keeps only the display, which is stored by one part
 * of the program and copied out to others under a mutex. Memory figures come from the text of
 * /proc/meminfo, with the sysinfo call as the fallback when that yields no usable total.
 */
#include "core/CSystemInfo.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSysInfo>

#include <sys/sysinfo.h>

namespace {

QMutex s_displayMutex;
CSystemInfo::Display s_display;

// A line "Name:   12345 kB" of /proc/meminfo, in bytes.
std::optional<quint64> MemInfoValue(const QByteArray& text, const QByteArray& name)
{
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed() != name)
            continue;
        // Collapsing the padding first leaves the number at index 0 and the unit at index 1;
        // value() gives an empty array where either is absent.
        const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const quint64 value = fields.value(0).toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        const QByteArray unit = fields.value(1).toLower();
        if (unit == "kb")
            return value * 1024;
        if (unit.isEmpty())
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

CSystemInfo::OsVersion CSystemInfo::MakeOsVersion(const QString& name, const QString& kernelVersion)
{
    OsVersion v;
    v.name = name;
    v.kernelVersion = kernelVersion;
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(kernelVersion);
    // A group that took no part is captured as empty text, which toInt() turns into 0: "6.1" gives
    // 6, 1, 0.
    if (m.hasMatch()) {
        v.major = m.captured(1).toInt();
        v.minor = m.captured(2).toInt();
        v.build = m.captured(3).toInt();
    }
    return v;
}

CSystemInfo::OsVersion CSystemInfo::GetOsVersion()
{
    // QSysInfo reads /etc/os-release (or /usr/lib/os-release).
    QString name = QSysInfo::prettyProductName();
    if (name.isEmpty())
        name = QSysInfo::kernelType();
    return MakeOsVersion(name, QSysInfo::kernelVersion());
}

std::optional<CSystemInfo::MemoryStatus> CSystemInfo::ParseMemInfo(const QByteArray& text)
{
    const std::optional<quint64> total = MemInfoValue(text, "MemTotal");
    if (!total || *total == 0)
        return std::nullopt;
    MemoryStatus status;
    status.totalBytes = *total;
    if (const std::optional<quint64> available = MemInfoValue(text, "MemAvailable")) {
        status.availableBytes = *available;
    } else {
        // A missing line counts as 0 here, so the sum may be low but never fails.
        for (const char* name : {"MemFree", "Buffers", "Cached"})
            status.availableBytes += MemInfoValue(text, name).value_or(0);
    }
    // The values are unsigned: more available than total would wrap the subtraction below to a
    // huge number.
    status.availableBytes = qMin(status.availableBytes, status.totalBytes);
    // With 16000 bytes in total and 4000 available, 12000 * 100 / 16000 gives 75. The total is
    // known not to be 0 here.
    status.loadPercent = int((status.totalBytes - status.availableBytes) * 100 / status.totalBytes);
    return status;
}

CSystemInfo::MemoryStatus CSystemInfo::GetMemoryStatus()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (file.open(QIODevice::ReadOnly)) {
        if (const std::optional<MemoryStatus> status = ParseMemInfo(file.readAll()))
            return *status;
    }
    MemoryStatus status;
    struct sysinfo info = {};
    if (sysinfo(&info) == 0 && info.totalram > 0) {
        // The kernel counts in blocks of mem_unit bytes; widening to 64 bits before multiplying
        // avoids overflow where long has 32 bits.
        status.totalBytes = quint64(info.totalram) * info.mem_unit;
        status.availableBytes = quint64(info.freeram + info.bufferram) * info.mem_unit;
        status.availableBytes = qMin(status.availableBytes, status.totalBytes);
        status.loadPercent = int((status.totalBytes - status.availableBytes) * 100 / status.totalBytes);
    }
    return status;
}

CSystemInfo::Display CSystemInfo::GetDisplay()
{
    // The copy is made while the lock is held, so width, height and devices come from the same
    // SetDisplay call.
    QMutexLocker lock(&s_displayMutex);
    return s_display;
}

void CSystemInfo::SetDisplay(const Display& display)
{
    QMutexLocker lock(&s_displayMutex);
    s_display = display;
}
