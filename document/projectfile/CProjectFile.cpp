#include "document/projectfile/CProjectFile.h"

#include "core/EngineTexts.h"
#include "document/CDatabaseSnapshot.h"
#include "document/projectfile/CEarlyUnpack.h"
#include "document/projectfile/CFileReplacement.h"
#include "document/projectfile/CProjectLock.h"
#include "document/projectfile/CSaveFileOps.h"
#include "document/projectfile/CSaveWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>
#include <utility>

namespace {

CFileOutcome Outcome(CFileOutcome::EKind kind, const QString& strText = QString())
{
    CFileOutcome outcome;
    outcome.kind = kind;
    outcome.strText = strText;
    return outcome;
}

// A holder that has not opened the file yet may still give it up (a
// password or a question it asks): the message says so rather than that
// the file is open there.
QString InUse(const QString& strPath, const CLockHolder& holder)
{
    return EngineTexts::Get(holder.bOpening ? EngineTexts::ProjectBeingOpened : EngineTexts::ProjectInUse)
        .arg(strPath, holder.strProgram, holder.strHost, holder.strUser);
}

} // namespace

// Lives on the thread that made the project file (the window's): the
// worker's reports are queued to it, and it lets a held save begin when the
// events waiting before it, the repaints included, have been handled.
class CSaveNotifier : public QObject
{
public:
    explicit CSaveNotifier(std::function<void()> onRelease) : m_onRelease(std::move(onRelease)) {}

    void PostRelease()
    {
        if (m_bPosted)
            return;
        m_bPosted = true;
        // Below every other priority: the repaints are posted at a low
        // one, and a later event is queued before this one by its priority.
        QCoreApplication::postEvent(this, new QEvent(ReleaseEvent()), std::numeric_limits<int>::min());
    }

protected:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != ReleaseEvent())
            return QObject::event(pEvent);
        m_bPosted = false;
        m_onRelease();
        return true;
    }

private:
    static QEvent::Type ReleaseEvent()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    std::function<void()> m_onRelease;
    bool m_bPosted = false;
};

namespace {

// The longest a save waits for the window: where no event loop runs, or
// the window is busy for long after the edit, the save begins all the same.
constexpr std::chrono::milliseconds kMostSaveHold(100);

} // namespace

CProjectFile::CProjectFile()
    : m_pNotifier(std::make_unique<CSaveNotifier>([this] {
          if (m_pWorker)
              m_pWorker->Release();
      }))
{
}

CProjectFile::~CProjectFile()
{
    WaitForSaves();
    m_pWorker.reset();
}

CFileOutcome CProjectFile::TakeLock(const QString& strPath, bool bTakeOver, bool bOpening,
                                    std::shared_ptr<CLockHandle>& pHandle)
{
    pHandle.reset();
    const QString resolved = CProjectLock::ResolvedPath(strPath);
    auto pLock = std::make_shared<CProjectLock>();
    CLockHolder holder;
    const CProjectLock::EResult result = pLock->Take(strPath, &holder, bTakeOver, bOpening);
    const auto taken = [&] {
        pHandle = std::make_shared<CLockHandle>();
        pHandle->pLock = std::move(pLock);
        // A lock that another program meeting the file by another name
        // shares is said once, when the file is taken.
        CFileOutcome done;
        if (pHandle->pLock->FileLockShared())
            done.strNote =
                EngineTexts::Get(EngineTexts::LockSharedOnly).arg(strPath, CProjectLock::LockPathFor(strPath));
        return done;
    };
    switch (result) {
    case CProjectLock::Taken:
        return taken();
    case CProjectLock::NotPossible:
        // No lock file can be made (read-only media, another user's stale
        // one in a shared folder): the file itself is locked, which not
        // every program meets, so the user decides; where it is not locked
        // either, the question says that nothing keeps another program out.
        // A folder that is not there holds no file yet; the save there
        // reports it.
        if (bTakeOver || !QFileInfo(QFileInfo(resolved).absolutePath()).isDir())
            return taken();
        return Outcome(CFileOutcome::Question,
                       EngineTexts::Get(pLock->FileLocked() || !QFileInfo::exists(resolved)
                                            ? EngineTexts::ProjectLockFileNotMade
                                            : EngineTexts::ProjectUnguarded)
                           .arg(strPath, CProjectLock::LockPathFor(strPath), pLock->Reason()));
    case CProjectLock::Unguarded:
    case CProjectLock::HolderUnknown:
        // Only the user can tell whether that program still runs: a lock
        // left by a program on another machine, or in a folder without file
        // locks, would otherwise keep the file closed for ever. After the
        // user's Yes, a lock file the user may not replace leaves the
        // file's own lock, which is all there is then.
        if (bTakeOver)
            break;
        if (holder.bUnreadable)
            return Outcome(CFileOutcome::Question, EngineTexts::Get(EngineTexts::LockFileUnreadable)
                                                       .arg(strPath, holder.strLockPath, holder.strUser));
        if (result == CProjectLock::Unguarded)
            return Outcome(CFileOutcome::Question, EngineTexts::Get(EngineTexts::StaleLockUnguarded)
                                                       .arg(strPath, holder.strLockPath, holder.strUser));
        return Outcome(CFileOutcome::Question,
                       EngineTexts::Get(EngineTexts::ProjectHolderUnknown)
                           .arg(strPath, holder.strProgram, holder.strHost, holder.strUser, holder.strSince));
    case CProjectLock::HeldByOther:
        break;
    }
    return Outcome(CFileOutcome::Refused, InUse(strPath, holder));
}

CFileOutcome CProjectFile::LockInto(const QString& strPath, bool bTakeOver, std::shared_ptr<CLockHandle>& pSlot)
{
    if (strPath.isEmpty())
        return CFileOutcome();
    const QString resolved = CProjectLock::ResolvedPath(strPath);
    if (m_pClaim && m_pClaim->pLock->HeldPath() == resolved)
        return CFileOutcome();
    if (m_pHeld && m_pHeld->pLock->HeldPath() == resolved) {
        // A save since the lock was taken has put a new file in place: the
        // lock of the file itself follows it.
        m_pHeld->pLock->Take(strPath);
        return CFileOutcome();
    }
    std::shared_ptr<CLockHandle> pHandle;
    // A claim marks the file as being opened until it is kept.
    CFileOutcome outcome = TakeLock(strPath, bTakeOver, &pSlot == &m_pClaim, pHandle);
    if (pHandle)
        pSlot = std::move(pHandle);
    return outcome;
}

CFileOutcome CProjectFile::Claim(const QString& strPath, bool bTakeOver)
{
    return LockInto(strPath, bTakeOver, m_pClaim);
}

CFileOutcome CProjectFile::Hold(const QString& strPath, bool bTakeOver)
{
    return LockInto(strPath, bTakeOver, m_pHeld);
}

bool CProjectFile::KeepClaim(const QString& strPath)
{
    if (!m_pClaim || m_pClaim->pLock->HeldPath() != CProjectLock::ResolvedPath(strPath))
        return false;
    m_pHeld = std::move(m_pClaim);
    m_pHeld->pLock->MarkOpen();
    return true;
}

void CProjectFile::DropClaim()
{
    m_pClaim.reset();
    m_opening = CFileIdentity();
}

namespace {

// What StartUnpackingEarly began, until a project file object takes it.
std::shared_ptr<CEarlyUnpack>& StartedUnpack()
{
    static std::shared_ptr<CEarlyUnpack> s_pStarted;
    return s_pStarted;
}

} // namespace

void CProjectFile::StartUnpackingEarly(const QString& strPath, const QString& strWorkFolder)
{
    StartedUnpack().reset();
    StartedUnpack() = CEarlyUnpack::Start(strPath, strWorkFolder);
}

void CProjectFile::StartUnpacking(const QString& strPath, const QString& strWorkFolder)
{
    m_pEarlyUnpack.reset();
    // What the start began for this same file is taken over; any other
    // file's is dropped with its staging folder.
    if (std::shared_ptr<CEarlyUnpack> pStarted = std::exchange(StartedUnpack(), nullptr)) {
        if (pStarted->Path() == strPath) {
            m_pEarlyUnpack = std::move(pStarted);
            return;
        }
    }
    m_pEarlyUnpack = CEarlyUnpack::Start(strPath, strWorkFolder);
}

bool CProjectFile::IsUnpacking() const
{
    return m_pEarlyUnpack && m_pEarlyUnpack->IsRunning();
}

CFileOutcome CProjectFile::ReadContainer(const QString& strPath, const QString& strWorkFolder,
                                         const QString& strWorkName, const CPasswordPrompt& prompt,
                                         const COpenCheck& check, COpenedFiles& files)
{
    // A running save reads the working files.
    WaitForSaves();
    const std::shared_ptr<CEarlyUnpack> pUnpack = std::move(m_pEarlyUnpack);
    if (strWorkFolder.isEmpty())
        return Outcome(CFileOutcome::Failed, EngineTexts::Get(EngineTexts::NoWorkFolder));
    // Before a byte is read: a file another program puts there afterwards
    // is another than the one this open read.
    m_opening = CFileIdentity::Of(CProjectLock::ResolvedPath(strPath), true);
    CReadResult read;
    QString staging;
    if (!pUnpack || !pUnpack->Take(strPath, read, staging)) {
        staging = CEarlyUnpack::NewStagingFolder(strWorkFolder);
        if (staging.isEmpty())
            return Outcome(CFileOutcome::Failed, EngineTexts::Get(EngineTexts::NoWorkFolder));
        read = CProjectContainer::Read(strPath, staging, prompt);
    }
    const auto failed = [&staging](CFileOutcome::EKind kind, const QString& strText) {
        QDir(staging).removeRecursively();
        return Outcome(kind, strText);
    };
    if (read.status == CReadResult::Cancelled)
        return failed(CFileOutcome::Cancelled, QString());
    if (read.status != CReadResult::Ok)
        return failed(CFileOutcome::Failed, EngineTexts::Get(EngineTexts::OpenDamaged).arg(strPath, read.strError));
    const QString damage =
        check ? check(read.strDatabasePath, read.strRateStorePath, &files.bRatesReplaced) : QString();
    if (!damage.isEmpty())
        return failed(CFileOutcome::Failed, EngineTexts::Get(EngineTexts::OpenDamaged).arg(strPath, damage));

    // Working names of the caller's: the stored names are outside input.
    files.strRateStorePath = QDir(strWorkFolder).filePath(strWorkName);
    files.strDatabasePath = QDir(strWorkFolder).filePath(strWorkName + QLatin1Char('d'));
    const bool bPlaced = std::rename(QFile::encodeName(read.strRateStorePath).constData(),
                                     QFile::encodeName(files.strRateStorePath).constData()) == 0 &&
                         std::rename(QFile::encodeName(read.strDatabasePath).constData(),
                                     QFile::encodeName(files.strDatabasePath).constData()) == 0;
    QDir(staging).removeRecursively();
    if (!bPlaced) {
        QFile::remove(files.strRateStorePath);
        return Outcome(CFileOutcome::Failed, EngineTexts::Get(EngineTexts::OpenFilesFailed).arg(strPath));
    }
    files.strPasswordDigest = read.strPasswordDigest;
    files.strHint = read.strHint;
    return CFileOutcome();
}

bool CProjectFile::KeepOpened(const QString& strPath)
{
    CFileIdentity identity = std::exchange(m_opening, CFileIdentity());
    if (!KeepClaim(strPath))
        return false;
    // A file that was not read as a container (an empty one made a new
    // project) is noted as it is now.
    const QString resolved = CProjectLock::ResolvedPath(strPath);
    if (!identity.IsNoted() || identity.Path() != resolved)
        identity = CFileIdentity::Of(resolved, true);
    std::lock_guard<std::mutex> lock(m_identityMutex);
    m_identity = std::move(identity);
    return true;
}

std::shared_ptr<CLockHandle> CProjectFile::HandleFor(const QString& strResolvedPath) const
{
    for (const std::shared_ptr<CLockHandle>& pHandle : {m_pHeld, m_pClaim})
        if (pHandle && pHandle->pLock->HeldPath() == strResolvedPath)
            return pHandle;
    return nullptr;
}

void CProjectFile::ForgetIdentity()
{
    std::lock_guard<std::mutex> lock(m_identityMutex);
    m_identity = CFileIdentity();
}

void CProjectFile::NoteSaved(const CSaveResult& result)
{
    if (!result.bOk || result.strTargetPath.isEmpty())
        return;
    // The file as the save wrote it: whatever the path holds by now may be
    // another program's, which the next save must not take for its own.
    CFileIdentity identity = CFileIdentity::Written(result.strTargetPath, result.written, result.digest);
    std::lock_guard<std::mutex> lock(m_identityMutex);
    m_identity = std::move(identity);
}

void CProjectFile::Prepare(CSaveRequest& request)
{
    request.pLockHandle = HandleFor(CProjectLock::ResolvedPath(request.strProjectPath));
    if (request.bWriteOver)
        request.replacedBehind = nullptr;
    else
        request.replacedBehind = [this](const QString& strTarget, QString* pstrWhen) {
            return ReplacedBehind(strTarget, pstrWhen);
        };
}

bool CProjectFile::ReplacedBehind(const QString& strPath, QString* pstrWhen) const
{
    const QString resolved = CProjectLock::ResolvedPath(strPath);
    std::lock_guard<std::mutex> lock(m_identityMutex);
    return m_identity.IsNoted() && m_identity.Path() == resolved && m_identity.ReplacedAt(resolved, pstrWhen);
}

quint64 CProjectFile::StartSave(CSaveRequest request)
{
    Prepare(request);
    if (!m_pWorker) {
        QObject* pNotifier = m_pNotifier.get();
        m_pWorker = std::make_unique<CSaveWorker>(
            [this, pNotifier, onReport = m_onReport](const CSaveResult& result) {
                {
                    std::lock_guard<std::mutex> lock(m_failedMutex);
                    // Saves run one after the other, so the last one that
                    // ran says what the file holds.
                    m_failed = result.bOk ? CFailedSave()
                                          : CFailedSave{result.nTicket, result.strProjectPath, result.strError,
                                                        result.bReplacedBehind, result.strReplacedWhen};
                }
                NoteSaved(result);
                if (onReport)
                    QMetaObject::invokeMethod(
                        pNotifier, [onReport, result] { onReport(result); }, Qt::QueuedConnection);
            },
            m_pFileOps);
    }
    m_nNewestSave = m_pWorker->StartSave(std::move(request), kMostSaveHold);
    m_pNotifier->PostRelease();
    return m_nNewestSave;
}

CSaveResult CProjectFile::SaveDirect(CSaveRequest request, bool& bSnapshotTaken)
{
    WaitForSaves();
    // A background report still queued is older than this save.
    m_nNewestSave = 0;
    bSnapshotTaken = false;
    Prepare(request);
    ++m_nDirectSaves;
    CSaveResult result;
    QString error;
    if (request.pDatabase && !request.pDatabase->CopyTo(request.strDatabaseSnapshot, error)) {
        result.strError = error;
        QFile::remove(request.strDatabaseSnapshot);
    } else {
        bSnapshotTaken = true;
        result = CProjectContainer::Write(request, FileOps());
        QFile::remove(request.strDatabaseSnapshot);
        NoteSaved(result);
    }
    --m_nDirectSaves;
    return result;
}

int CProjectFile::RunningSaves() const
{
    return m_nDirectSaves.load() + (m_pWorker ? m_pWorker->GetRunningSaves() : 0);
}

void CProjectFile::WaitForSaves() const
{
    if (m_pWorker)
        m_pWorker->WaitForSaves();
    while (m_nDirectSaves.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CFileOutcome CProjectFile::SaveAs(const QString& strPath, CSaveRequest request)
{
    request.strProjectPath = strPath;
    request.bWriteOver = true;
    bool bSnapshotTaken = false;
    const CSaveResult result = SaveDirect(std::move(request), bSnapshotTaken);
    if (!result.bOk) {
        DropClaim();
        return Outcome(CFileOutcome::Failed, EngineTexts::Get(EngineTexts::SnapshotFailed).arg(result.strError));
    }
    KeepClaim(strPath);
    DropClaim();
    CFileOutcome done;
    done.strNote = result.strNote;
    done.strPath = strPath;
    return done;
}

void CProjectFile::Close()
{
    WaitForSaves();
    m_pWorker.reset();
    m_pEarlyUnpack.reset();
    DropClaim();
    m_pHeld.reset();
    ForgetIdentity();
}

void CProjectFile::SetFileOps(std::shared_ptr<CSaveFileOps> pOps)
{
    WaitForSaves();
    m_pWorker.reset();
    m_pFileOps = std::move(pOps);
}

CSaveFileOps& CProjectFile::FileOps()
{
    static CSaveFileOps s_systemOps;
    return m_pFileOps ? *m_pFileOps : s_systemOps;
}

CProjectFile::CFailedSave CProjectFile::TakeFailedSave()
{
    std::lock_guard<std::mutex> lock(m_failedMutex);
    return std::exchange(m_failed, CFailedSave());
}

void CProjectFile::ClearFailedSave(quint64 nTicket)
{
    std::lock_guard<std::mutex> lock(m_failedMutex);
    if (m_failed.nTicket == nTicket)
        m_failed = CFailedSave();
}

void CProjectFile::DeferReport(const CSaveResult& result)
{
    m_pDeferredReport = std::make_unique<CSaveResult>(result);
}

std::unique_ptr<CSaveResult> CProjectFile::TakeDeferredReport()
{
    return std::move(m_pDeferredReport);
}

CFileOutcome CProjectFile::Rename(const QString& strFrom, const QString& strTarget, bool bReplace,
                                  const QString& strCannotDeleteText)
{
    WaitForSaves();
    const auto fail = [](const QString& strError) { return Outcome(CFileOutcome::Failed, strError); };
    const bool bTargetExists = QFileInfo::exists(strTarget);
    if (bTargetExists && !bReplace)
        return fail(EngineTexts::Get(EngineTexts::RenameTargetExists).arg(QFileInfo(strTarget).fileName()));
    // A file another running program has open is not replaced: that
    // program would save over it again. The new name's lock is kept from
    // here on, so no other program takes the file between the rename and
    // the document's taking the new path.
    auto pTargetLock = std::make_shared<CProjectLock>();
    CLockHolder holder;
    switch (pTargetLock->Take(strTarget, &holder)) {
    case CProjectLock::Taken:
        break;
    case CProjectLock::HeldByOther:
    case CProjectLock::HolderUnknown:
    case CProjectLock::Unguarded:
        return fail(InUse(strTarget, holder));
    case CProjectLock::NotPossible:
        return fail(EngineTexts::Get(EngineTexts::ProjectLockNotTaken).arg(strTarget, pTargetLock->Reason()));
    }
    m_pClaim.reset();
    const auto claimed = [&](const CFileOutcome& outcome) {
        if (outcome.IsDone()) {
            // The file under its new name: the lock of the project file
            // itself goes with it, and so does what is known of it.
            pTargetLock->Take(outcome.strPath);
            m_pClaim = std::make_shared<CLockHandle>();
            m_pClaim->pLock = std::move(pTargetLock);
            std::lock_guard<std::mutex> lock(m_identityMutex);
            if (m_identity.IsNoted() && QFileInfo::exists(outcome.strPath))
                m_identity = CFileIdentity::Of(CProjectLock::ResolvedPath(outcome.strPath), true);
        }
        return outcome;
    };
    const auto done = [&strTarget] {
        CFileOutcome outcome;
        outcome.strPath = strTarget;
        return outcome;
    };
    CSaveFileOps& ops = FileOps();
    // The new name counts once the folder that holds it is on the disk;
    // until then a power cut brings the old name back, so the file goes
    // back to it and the rename is reported.
    const auto flushed = [&]() -> CFileOutcome {
        const int nError = ops.SyncFolder(QFileInfo(strTarget).absolutePath());
        if (nError == 0)
            return done();
        ops.Rename(strTarget, strFrom);
        return fail(EngineTexts::Get(EngineTexts::RenameFailedBecause).arg(qt_error_string(nError)));
    };
    if (!bTargetExists || !bReplace) {
        // A project not saved yet has no file: the next save writes the new one.
        if (!QFileInfo::exists(strFrom))
            return claimed(done());
        if (!QFile::rename(strFrom, strTarget))
            return fail(EngineTexts::Get(EngineTexts::RenameFailed));
        return claimed(flushed());
    }
    // The move replaces the other file in one step, so a move that fails
    // leaves both files as they were.
    const auto move = [&] {
        if (QFileInfo::exists(strFrom))
            return ops.Rename(strFrom, strTarget) == 0;
        return QFileInfo(strTarget).isFile() && ops.Remove(strTarget) == 0;
    };
    const bool bMoved = QFileInfo::exists(strFrom);
    if (!move()) {
        QThread::sleep(1);
        if (!move())
            return fail(QString(strCannotDeleteText).replace(QLatin1String("%s"), strTarget));
    }
    return claimed(bMoved ? flushed() : done());
}
