#pragma once

#include "document/projectfile/CFileIdentity.h"
#include "document/projectfile/CProjectContainer.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CEarlyUnpack;
class CProjectLock;
class CSaveFileOps;
class CSaveNotifier;
class CSaveWorker;
struct CLockHandle;

// What an operation on the project file came to, for the document to put
// into words: done (with something to tell beside it, maybe), refused (a
// holder who is named), a question with its reason (the operation is
// asked again with the user's Yes), cancelled by the user at a prompt, or
// failed with the system's words.
struct CFileOutcome
{
    enum EKind
    {
        Done,
        Refused,
        Question,
        Cancelled,
        Failed
    };
    EKind kind = Done;
    // The message of Refused, Question and Failed.
    QString strText;
    // What to tell beside Done (empty: nothing).
    QString strNote;
    // What a rename made: the project's new path.
    QString strPath;

    bool IsDone() const { return kind == Done; }
};

// The project file of the open project, all that reaches it in one place:
// its lock, which follows the file from opening (a claim that may still be
// given up) to held, through each save's replacement of the file, to the
// next project; opening (the early unpack, the container's read, the open
// check's run, the claim kept, the identity noted); the file's identity;
// the save worker, the direct saves, Save As and what became of the saves
// (a failed one not yet dealt with, a report that waits for an import to
// end); renaming the file; closing. The document holds one and turns its
// outcomes into messages; loading the project's data stays the document's.
class CProjectFile
{
public:
    CProjectFile();
    ~CProjectFile();
    CProjectFile(const CProjectFile&) = delete;
    CProjectFile& operator=(const CProjectFile&) = delete;

    // ------------------------------------------------------------- the lock
    // Claims the lock of the file at the path for an open, a Save As or a
    // rename that may still fail; the lock held stays until the claim is
    // kept. bTakeOver is the user's Yes to the question an earlier call
    // gave. A file whose lock is held or claimed already is Done.
    CFileOutcome Claim(const QString& strPath, bool bTakeOver = false);
    // Holds the lock of the path before a save writes it: a claim of it
    // stays a claim (an open still runs), a new lock is held at once.
    CFileOutcome Hold(const QString& strPath, bool bTakeOver = false);
    // Makes the claim of the path the lock held (the lock held before goes),
    // no longer marked as being opened; false when no claim is of that path.
    bool KeepClaim(const QString& strPath);
    // Gives the claim up (and what an open noted of its file).
    void DropClaim();

    // ------------------------------------------------------------- opening
    // Starts unpacking the project file at the path on a thread of its own
    // for the open that follows; what StartUnpackingEarly began for that
    // same file is taken over, any other file's is dropped.
    void StartUnpacking(const QString& strPath, const QString& strWorkFolder);
    // Starts unpacking before any project file object is made (the start
    // of the program); the first StartUnpacking takes it.
    static void StartUnpackingEarly(const QString& strPath, const QString& strWorkFolder);
    // True while what StartUnpacking began is still being unpacked.
    bool IsUnpacking() const;

    // The working files an open read out of the project file, under the
    // names it was given, with the file's password digest and hint.
    struct COpenedFiles
    {
        QString strDatabasePath;
        QString strRateStorePath;
        QString strPasswordDigest;
        QString strHint;
        // The file's rate store was no store and was replaced.
        bool bRatesReplaced = false;
    };
    // The open check of the unpacked files (the rules of the project
    // database): the damage, empty when they may be loaded; a rate store
    // replaced by the shipped one is told in pbRatesReplaced.
    using COpenCheck =
        std::function<QString(const QString& strDatabasePath, const QString& strRateStorePath, bool* pbRatesReplaced)>;
    // Reads the project file at the path, claimed for this open, into the
    // work folder: the file as it is now is noted first (a file another
    // program puts there later is never taken for this one), the early
    // unpack is taken when it is of this file, unchanged, else the file is
    // read with the password prompt; the check runs on what was unpacked,
    // and the files get the working names strWorkName (the rate store) and
    // strWorkName + "d" (the database). The open project's files are not
    // touched. Done with the files, Cancelled at the prompt, or Failed with
    // the message.
    CFileOutcome ReadContainer(const QString& strPath, const QString& strWorkFolder, const QString& strWorkName,
                               const CPasswordPrompt& prompt, const COpenCheck& check, COpenedFiles& files);
    // The open of the claimed path has loaded the project: the claim is
    // kept (the file marked open) and the file noted by ReadContainer (or,
    // for a file read otherwise, as it is now) is the project's. False when
    // no claim is of that path.
    bool KeepOpened(const QString& strPath);

    // --------------------------------------------------------- the identity
    // A new project has no file yet.
    void ForgetIdentity();
    // Whether the file at the path was replaced or changed behind this
    // program's back since it was opened or last saved here; pstrWhen gets
    // its time of change. Each save asks it itself, just before its new
    // file takes the old one's place.
    bool ReplacedBehind(const QString& strPath, QString* pstrWhen = nullptr) const;

    // ------------------------------------------------------------- the saves
    using CReport = std::function<void(const CSaveResult&)>;
    // Where the results of background saves go: called on the thread that
    // made this object (queued), never once the object is gone. Set before
    // the first save.
    void SetReport(CReport onReport) { m_onReport = std::move(onReport); }
    // Hands the save to the worker; the request gets the lock of its file
    // and, unless it writes over whatever is there, the check that the file
    // it replaces is still the one this program knows.
    // Returns the save's ticket, the newest from now on. The save begins
    // once this thread has handled and painted what waits for it (a tenth of
    // a second at most): the edit that asked for it is on the screen before
    // the file's writing competes with the window for the processor.
    quint64 StartSave(CSaveRequest request);
    // Writes the request on this thread once the running saves ended.
    // bSnapshotTaken tells a database that could not be read from a write
    // that failed.
    CSaveResult SaveDirect(CSaveRequest request, bool& bSnapshotTaken);
    // Saves started and not yet ended, background and direct.
    int RunningSaves() const;
    void WaitForSaves() const;
    // Writes the request at the path, claimed for a Save As, over whatever
    // file is there (the save dialog asked before one is written over),
    // once the running saves ended: Done (the claim kept, the path's file
    // the project's, strNote what to tell of it) or Failed with the message
    // (the claim given up).
    CFileOutcome SaveAs(const QString& strPath, CSaveRequest request);
    // The project closes: waits for the running saves, ends the worker and
    // lets go of the file's lock and what is known of it.
    void Close();
    // The file operations of the saves (tests inject failures); null gives
    // back the system's. Waits for running saves.
    void SetFileOps(std::shared_ptr<CSaveFileOps> pOps);
    CSaveFileOps& FileOps();

    // The newest background save; older reports are superseded by it.
    quint64 NewestSave() const { return m_nNewestSave; }
    void ForgetNewestSave() { m_nNewestSave = 0; }
    // The last background save that ran, when it failed and no report has
    // dealt with it (taken away: it is dealt with now).
    struct CFailedSave
    {
        quint64 nTicket = 0;
        QString strPath;
        QString strError;
        // Stopped before another program's file (changed at strWhen).
        bool bReplacedBehind = false;
        QString strWhen;
    };
    CFailedSave TakeFailedSave();
    // A report dealt with: the failure it tells is no longer pending.
    void ClearFailedSave(quint64 nTicket);
    // A report kept back while an import runs, and taken when it ended.
    void DeferReport(const CSaveResult& result);
    std::unique_ptr<CSaveResult> TakeDeferredReport();

    // ------------------------------------------------------------ rename
    // Renames the project file strFrom to strTarget in its folder. A file
    // another program holds is never replaced; the new name's lock is
    // claimed first (kept by KeepClaim once the document takes the name). A
    // project not saved yet has no file to move. bReplace replaces an
    // existing file in one step (a failed move is tried once more after
    // strRetryText's second). Done with the new path, or Failed with words.
    CFileOutcome Rename(const QString& strFrom, const QString& strTarget, bool bReplace,
                        const QString& strCannotDeleteText);

private:
    CFileOutcome TakeLock(const QString& strPath, bool bTakeOver, bool bOpening, std::shared_ptr<CLockHandle>& pHandle);
    // Claim and Hold: a new lock goes to the slot.
    CFileOutcome LockInto(const QString& strPath, bool bTakeOver, std::shared_ptr<CLockHandle>& pSlot);
    std::shared_ptr<CLockHandle> HandleFor(const QString& strResolvedPath) const;
    void NoteSaved(const CSaveResult& result);
    // The request, given its lock and its check of the file it replaces.
    void Prepare(CSaveRequest& request);

    std::shared_ptr<CLockHandle> m_pHeld;
    std::shared_ptr<CLockHandle> m_pClaim;

    mutable std::mutex m_identityMutex;
    CFileIdentity m_identity;
    // The claimed file as it was before an open read it.
    CFileIdentity m_opening;

    std::shared_ptr<CEarlyUnpack> m_pEarlyUnpack;

    CReport m_onReport;
    std::shared_ptr<CSaveFileOps> m_pFileOps;
    std::atomic<int> m_nDirectSaves{0};
    quint64 m_nNewestSave = 0;
    std::unique_ptr<CSaveResult> m_pDeferredReport;
    std::mutex m_failedMutex;
    CFailedSave m_failed;
    // Receives the worker's queued reports and lets held saves begin; goes
    // after the worker.
    std::unique_ptr<CSaveNotifier> m_pNotifier;
    std::unique_ptr<CSaveWorker> m_pWorker;
};
