/*
 * Moves a CSettings object to and from the UTF-16 file "config" in the settings folder. Reading
 * turns the text into bytes, parses them as JSON and hands each section to the settings object;
 * text the parser rejects sends it to the three older files instead. Each return from Read comes
 * after ApplyNumberFormats, so the format records match the settings whatever was found. Writing
 * goes the other way: MakeFileBytes builds the complete contents in memory, and only then does
 * WriteFileAtomically touch the disk.
 */
#include "core/CSettingsFile.h"

#include "core/CRegEdit.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "platform/CRegistryStore.h"

#include <json/reader.h>
#include <json/writer.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t kFileName[] = u"config";
constexpr char16_t kGeneralFileName[] = u"General.settings";
constexpr char16_t kInternationalFileName[] = u"International.settings";
constexpr char16_t kNetworkFileName[] = u"Network.settings";

QString InFolder(const QDir& dir, const char16_t* name)
{
    return dir.filePath(QString::fromUtf16(name));
}

// The result refers into root or to the static null value, so root must outlive it. A null section
// is enough for the FromJson readers to fall back to their defaults.
const Json::Value& Section(const Json::Value& root, const char* name)
{
    static const Json::Value missing;
    if (!root.isObject())
        return missing;
    const Json::Value* section = root.find(name, name + qstrlen(name));
    return section ? *section : missing;
}

// One write may take only part of the bytes, so the loop goes on from where the last one stopped.
// A write of 0 bytes counts as a failure, as retrying it could loop for ever.
bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// A new file beside the target, flushed and renamed over it in one step:
// after a failure or a crash at any moment the target is the old file or
// the new one, whole.
bool WriteFileAtomically(const QString& folder, const QString& path, const QByteArray& bytes)
{
    // The temporary file lies in the target's folder because a rename is atomic only within one
    // file system. mkostemp replaces the X characters in this buffer, so temp then holds the real
    // name for rename and unlink.
    QByteArray temp = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".config.XXXXXX")));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // The rename itself lives in the folder.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

QString CSettingsFile::SettingsFolder()
{
    return CRegEdit().ReadString(true, CRegistryStore::ProductKey(), QStringLiteral("1011"));
}

CSettingsFile::ReadResult CSettingsFile::Read(CSettings& settings)
{
    return Read(settings, SettingsFolder());
}

CSettingsFile::ReadResult CSettingsFile::Read(CSettings& settings, const QString& folder)
{
    // Without a folder the path would be a file at the root of the disk.
    if (folder.isEmpty()) {
        settings.ApplyNumberFormats();
        return ReadResult::NoFolder;
    }
    const QDir dir(folder);
    CUtilFuncs toolbox;
    const QString text = toolbox.ReadUtf16File(InFolder(dir, kFileName), true);
    if (text.isEmpty()) {
        settings.ApplyNumberFormats();
        return ReadResult::Defaults;
    }

    const QByteArray bytes = toolbox.WideToAnsi(text);
    Json::Value root;
    Json::Reader reader;
    ReadResult result;
    bool parsed = false;
    try {
        parsed = reader.parse(bytes.constData(), bytes.constData() + bytes.size(), root, true);
    } catch (const std::exception&) {
        // The reader gives up on nesting deeper than its stack limit: a
        // damaged file, read like any other text that is no JSON.
        parsed = false;
    }
    if (parsed) {
        settings.BackupFromJson(Section(root, "backup"));
        settings.GeneralFromJson(Section(root, "general"));
        settings.NetworkFromJson(Section(root, "network"));
        settings.InternationalFromJson(Section(root, "international"));
        result = ReadResult::Json;
    } else {
        // Both the general and the international text carry the decimals; the international one is
        // read second, so its value wins if it is in range. The older form has no backup section,
        // so those members stay as they are.
        settings.GeneralFromString(toolbox.ReadUtf16File(InFolder(dir, kGeneralFileName), false));
        settings.InternationalFromString(toolbox.ReadUtf16File(InFolder(dir, kInternationalFileName), false));
        settings.NetworkFromString(toolbox.ReadUtf16File(InFolder(dir, kNetworkFileName), false));
        result = ReadResult::OlderFiles;
    }
    settings.ApplyNumberFormats();
    return result;
}

QByteArray CSettingsFile::MakeFileBytes(const CSettings& settings)
{
    Json::Value root(Json::objectValue);
    root["general"] = settings.GeneralToJson();
    root["international"] = settings.InternationalToJson();
    root["network"] = settings.NetworkToJson();
    root["backup"] = settings.BackupToJson();
    Json::StyledWriter writer;
    const std::string json = writer.write(root);

    CUtilFuncs toolbox;
    const QString text = toolbox.AnsiToWide(QByteArray(json.data(), qsizetype(json.size())));
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // Low byte first, whatever the byte order of the machine: "{" (U+007B) becomes 7B 00.
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

bool CSettingsFile::Write(const CSettings& settings)
{
    return Write(settings, SettingsFolder());
}

bool CSettingsFile::Write(const CSettings& settings, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    return WriteFileAtomically(folder, InFolder(QDir(folder), kFileName), MakeFileBytes(settings));
}
