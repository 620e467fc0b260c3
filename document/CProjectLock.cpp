#include "document/CProjectLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <map>
#include <mutex>

namespace {

// The project files this program holds, each once: documents of one
// program that name the same file share its lock (the program keeps one
// document; a second one lives only for a moment, to read a file back).
// The lock is between programs.
struct CHeldLocks
{
    struct CEntry
    {
        std::unique_ptr<QLockFile> pLock;
        int nUsers = 0;
    };
    std::mutex mutex;
    std::map<QString, CEntry> byPath;
};

CHeldLocks& HeldLocks()
{
    static CHeldLocks held;
    return held;
}

} // namespace

CProjectLock::CProjectLock() = default;

CProjectLock::~CProjectLock()
{
    Release();
}

QString CProjectLock::LockPathFor(const QString& strProjectPath)
{
    const QFileInfo project(strProjectPath);
    return QDir(project.absolutePath()).filePath(QStringLiteral(".~lock.") + project.fileName() + QLatin1Char('#'));
}

CProjectLock::EResult CProjectLock::Take(const QString& strProjectPath, CLockHolder* pHolder)
{
    const QString path = QFileInfo(strProjectPath).absoluteFilePath();
    if (!m_strPath.isEmpty() && m_strPath == path)
        return Taken;
    CHeldLocks& held = HeldLocks();
    {
        std::lock_guard<std::mutex> guard(held.mutex);
        auto found = held.byPath.find(path);
        if (found == held.byPath.end()) {
            auto pLock = std::make_unique<QLockFile>(LockPathFor(path));
            // Staleness by the holder's process only: a project stays open
            // for days.
            pLock->setStaleLockTime(0);
            if (!pLock->tryLock(0)) {
                if (pLock->error() != QLockFile::LockFailedError)
                    return NotPossible;
                if (pHolder) {
                    qint64 nPid = 0;
                    pLock->getLockInfo(&nPid, &pHolder->strHost, &pHolder->strProgram);
                    pHolder->strUser = QFileInfo(LockPathFor(path)).owner();
                }
                return HeldByOther;
            }
            found = held.byPath.emplace(path, CHeldLocks::CEntry{std::move(pLock), 0}).first;
        }
        ++found->second.nUsers;
    }
    Release();
    m_strPath = path;
    return Taken;
}

void CProjectLock::Release()
{
    if (m_strPath.isEmpty())
        return;
    CHeldLocks& held = HeldLocks();
    std::lock_guard<std::mutex> guard(held.mutex);
    const auto found = held.byPath.find(m_strPath);
    if (found != held.byPath.end() && --found->second.nUsers <= 0) {
        found->second.pLock->unlock();
        held.byPath.erase(found);
    }
    m_strPath.clear();
}
