/*
 * Answers registry-style reads and writes from Linux sources. The root flag and the key path
 * choose the source: machine keys go to AnswerMachine, the two user keys of the system to
 * AnswerUser, and other user keys to CRegistryStore. The two answer functions work out a fresh
 * SystemValue on each call from standard folders, environment variables, /proc/cpuinfo or
 * CFolders, so nothing is cached here. ReadString and ReadDword then turn a missing answer into an
 * empty text or kNoNumber.
 */
#include "core/CRegEdit.h"

#include "platform/CFolders.h"
#include "platform/CRegistryStore.h"

#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <optional>

QString CRegEdit::UserShellFoldersKey()
{
    return QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");
}

QString CRegEdit::InternetSettingsKey()
{
    return QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
}

QString CRegEdit::ProcessorKey()
{
    return QStringLiteral("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");
}

namespace {

// One value of a system key, answered from this machine. A missing answer
// reads like a missing value.
struct SystemValue
{
    // At most one of the two is set. ReadString looks at text alone and ReadDword at number alone,
    // so a value asked for with the wrong kind of read counts as missing.
    std::optional<QString> text;
    std::optional<quint32> number;
};

bool SameKey(const QString& a, const QString& b)
{
    // Registry key and value names ignore case, so "proxyenable" has to find "ProxyEnable".
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first line "name : value" of /proc/cpuinfo.
std::optional<QString> CpuInfo(const QByteArray& name)
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QByteArray all = file.readAll();
    for (const QByteArray& line : all.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // The names are padded with tabs before the colon, hence the trim before comparing. With
        // several processors the first one's line wins.
        if (colon > 0 && line.left(colon).trimmed() == name)
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return std::nullopt;
}

// The proxy the user's environment names, as "host:port"; never the user
// name or password a proxy URL may carry.
std::optional<QString> EnvironmentProxy()
{
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"}) {
        QString value = qEnvironmentVariable(name).trimmed();
        if (value.isEmpty())
            continue;
        // Without a scheme, QUrl would not see a host in "proxy.lan:3128", because it would take
        // the part before the colon for the scheme.
        if (!value.contains(QStringLiteral("://")))
            value.prepend(QStringLiteral("http://"));
        const QUrl url(value);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        return url.host() + u':' + QString::number(url.port(url.scheme() == u"https" ? 443 : 80));
    }
    return std::nullopt;
}

SystemValue AnswerUser(const QString& keyPath, const QString& valueName)
{
    SystemValue v;
    if (SameKey(keyPath, CRegEdit::UserShellFoldersKey())) {
        if (SameKey(valueName, QStringLiteral("Personal")))
            v.text = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        else if (SameKey(valueName, QStringLiteral("AppData")))
            v.text = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        else if (SameKey(valueName, QStringLiteral("Desktop")))
            v.text = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        else if (SameKey(valueName, QStringLiteral("Local AppData")))
            v.text = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        else if (SameKey(valueName, QStringLiteral("Local Settings")))
            v.text = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    } else if (SameKey(keyPath, CRegEdit::InternetSettingsKey())) {
        // One lookup serves both values, so ProxyEnable is 1 exactly when ProxyServer has a text.
        const std::optional<QString> proxy = EnvironmentProxy();
        if (SameKey(valueName, QStringLiteral("ProxyEnable")))
            v.number = proxy ? 1u : 0u;
        else if (SameKey(valueName, QStringLiteral("ProxyServer")))
            v.text = proxy;
    }
    return v;
}

SystemValue AnswerMachine(const QString& keyPath, const QString& valueName)
{
    SystemValue v;
    if (SameKey(keyPath, CRegistryStore::ProductKey())) {
        if (SameKey(valueName, QStringLiteral("Install"))) {
            // An empty folder leaves the value missing, which ReadString also reports as an empty
            // text.
            const QString folder = CFolders::InstallFolder();
            if (!folder.isEmpty())
                v.text = folder;
        }
    } else if (SameKey(keyPath, CRegEdit::ProcessorKey())) {
        if (SameKey(valueName, QStringLiteral("ProcessorNameString"))) {
            v.text = CpuInfo("model name");
        } else if (SameKey(valueName, QStringLiteral("~MHz"))) {
            if (const std::optional<QString> mhz = CpuInfo("cpu MHz")) {
                bool ok = false;
                const double value = mhz->toDouble(&ok);
                // The comparisons turn away NaN and keep the rounded number within 32 bits, so the
                // cast cannot wrap. "2399.998" becomes 2400.
                if (ok && value >= 0 && value < 4294967295.0)
                    v.number = quint32(std::lround(value));
            }
        }
    }
    return v;
}

bool IsSystemUserKey(const QString& keyPath)
{
    return SameKey(keyPath, CRegEdit::UserShellFoldersKey()) || SameKey(keyPath, CRegEdit::InternetSettingsKey());
}

} // namespace

CRegEdit::CRegEdit() = default;

CRegEdit::~CRegEdit() = default;

QString CRegEdit::ReadString(bool currentUser, const QString& keyPath, const QString& valueName) const
{
    std::optional<QString> text;
    if (!currentUser)
        text = AnswerMachine(keyPath, valueName).text;
    else if (IsSystemUserKey(keyPath))
        text = AnswerUser(keyPath, valueName).text;
    else
        text = CRegistryStore::Global().Read(keyPath, valueName);
    if (!text)
        return QString();
    // A stored text ends at its first zero, and one too long for the reading
    // buffer does not count.
    const qsizetype zero = text->indexOf(QChar(0));
    // Cutting comes before the length check: 2000 characters with a zero at index 10 read as the
    // first ten characters, not as an empty text.
    if (zero >= 0)
        text->truncate(zero);
    if (text->size() > kMaxValueLength)
        return QString();
    return *text;
}

void CRegEdit::WriteString(bool currentUser, const QString& keyPath, const QString& valueName,
                           const QString& text) const
{
    // The machine's values and the system's keys are not ours to change.
    if (!currentUser || IsSystemUserKey(keyPath))
        return;
    CRegistryStore::Global().Write(keyPath, valueName, text);
}

quint32 CRegEdit::ReadDword(bool currentUser, const QString& keyPath, const QString& valueName) const
{
    // The program stores only texts, so only the system's numbers answer.
    const SystemValue v = currentUser ? AnswerUser(keyPath, valueName) : AnswerMachine(keyPath, valueName);
    // A user key outside the two system keys gives kNoNumber even if the store holds a text of
    // digits for it.
    return v.number.value_or(kNoNumber);
}
