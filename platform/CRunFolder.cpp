#include "platform/CRunFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <map>
#include <memory>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char s_runPrefix[] = "run-";
const char s_lockSuffix[] = ".lock";

QString HostPart()
{
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(host, QCryptographicHash::Md5).toHex().left(8));
}

// The locks this run holds, one per private folder it has used; released
// and their folders removed when the program ends.
class CHeldRuns
{
public:
    // The id is made first, so it outlives this object.
    CHeldRuns() : m_strId(CRunFolder::Id()) {}
    ~CHeldRuns()
    {
        for (auto& [privateFolder, pLock] : m_locks) {
            QDir(QDir(privateFolder).filePath(QLatin1String(s_runPrefix) + m_strId)).removeRecursively();
            pLock->unlock();
        }
    }
    static QString RunPath(const QString& privateFolder)
    {
        return QDir(privateFolder).filePath(QLatin1String(s_runPrefix) + CRunFolder::Id());
    }
    QString m_strId;
    std::mutex m_mutex;
    std::map<QString, std::unique_ptr<QLockFile>> m_locks;
};

CHeldRuns& HeldRuns()
{
    static CHeldRuns s_runs;
    return s_runs;
}

QString LockPath(const QString& privateFolder, const QString& id)
{
    return QDir(privateFolder).filePath(QLatin1String(s_runPrefix) + id + QLatin1String(s_lockSuffix));
}

// True when the run's lock was free: the lock is taken and released again,
// which removes its file. A lock file that is missing counts as free.
bool TakeStaleLock(const QString& lockPath)
{
    if (!QFile::exists(lockPath))
        return true;
    QLockFile lock(lockPath);
    // Staleness by the holder's process only: a run may hold its lock for
    // weeks.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return false;
    lock.unlock();
    return true;
}

bool IsOwnRun(const QString& id)
{
    return id == CRunFolder::Id();
}

} // namespace

QString CRunFolder::Id()
{
    static const QString s_id =
        HostPart() + QLatin1Char('-') +
        QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    return s_id;
}

QString CRunFolder::TempFileTag()
{
    return QStringLiteral(".~tovrin.") + Id() + QLatin1Char('.');
}

QString CRunFolder::PathIn(const QString& privateFolder)
{
    if (privateFolder.isEmpty())
        return QString();
    CHeldRuns& runs = HeldRuns();
    std::lock_guard<std::mutex> guard(runs.m_mutex);
    const QString path = CHeldRuns::RunPath(privateFolder);
    if (runs.m_locks.find(privateFolder) == runs.m_locks.end()) {
        // The lock comes first: a folder without a lock is taken for one a
        // killed run left.
        auto pLock = std::make_unique<QLockFile>(LockPath(privateFolder, Id()));
        pLock->setStaleLockTime(0);
        if (!pLock->tryLock(0))
            return QString();
        runs.m_locks.emplace(privateFolder, std::move(pLock));
    }
    if (!QDir().mkpath(path))
        return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

void CRunFolder::SweepStaleRuns(const QString& privateFolder)
{
    if (privateFolder.isEmpty())
        return;
    const QDir folder(privateFolder);
    const QString prefix = QLatin1String(s_runPrefix);
    const QString suffix = QLatin1String(s_lockSuffix);
    // Locks first, so that a run found gone loses its folder right after.
    const QStringList locks =
        folder.entryList({prefix + QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : locks) {
        const QString id = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (IsOwnRun(id))
            continue;
        QLockFile lock(folder.filePath(name));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        QDir(folder.filePath(prefix + id)).removeRecursively();
        lock.unlock();
    }
    const QStringList runFolders = folder.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    for (const QString& name : runFolders) {
        const QString id = name.mid(prefix.size());
        if (!IsOwnRun(id) && !QFile::exists(LockPath(privateFolder, id)))
            QDir(folder.filePath(name)).removeRecursively();
    }
}

void CRunFolder::SweepProjectFolder(const QString& folder, const QString& privateFolder)
{
    if (folder.isEmpty() || privateFolder.isEmpty())
        return;
    static const QRegularExpression s_tempName(
        QStringLiteral("\\.~tovrin\\.([0-9a-f]{8})-([0-9a-f]{16})\\.[0-9a-f]+$"));
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.~tovrin.*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = s_tempName.match(name);
        if (!match.hasMatch() || match.captured(1) != HostPart())
            continue;
        const QString id = match.captured(1) + QLatin1Char('-') + match.captured(2);
        if (IsOwnRun(id))
            continue;
        const QString path = dir.filePath(name);
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (TakeStaleLock(LockPath(privateFolder, id)))
            QFile::remove(path);
    }
}
