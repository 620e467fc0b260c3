/*
 * Runs saves on one worker thread fed by a single waiting slot: StartSave fills the slot,
 * ThreadLoop empties it and SaveThreadProc does the writing. m_queueMutex guards the slot, the
 * hold and the stop flag; m_saveLock covers the writing, so a request can be queued while a save
 * runs. Every save counted in m_nRunningSaves needs one EndSave, or WaitForSaves would block
 * forever.
 */
#include "document/projectfile/CSaveWorker.h"

#include "core/EngineTexts.h"
#include "document/CDatabaseSnapshot.h"
#include "document/projectfile/CSaveFileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

CSaveWorker::CSaveWorker(FinishedCallback onFinished, std::shared_ptr<CSaveFileOps> pOps)
    : m_onFinished(std::move(onFinished)), m_pOps(pOps ? std::move(pOps) : std::make_shared<CSaveFileOps>())
{
    m_thread = std::thread(&CSaveWorker::ThreadLoop, this);
}

CSaveWorker::~CSaveWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        m_bStop = true;
    }
    m_queueChanged.notify_all();
    m_thread.join();
    if (!m_zipPartCache.strPath.isEmpty())
        QFile::remove(m_zipPartCache.strPath);
}

quint64 CSaveWorker::StartSave(CSaveRequest request, std::chrono::milliseconds hold)
{
    const quint64 nTicket = m_nNextTicket++;
    // Counted before the worker can see the request, so its EndSave cannot come first and a waiter
    // cannot read 0 too early.
    ++m_nRunningSaves;
    std::optional<std::pair<CSaveRequest, quint64>> superseded;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        superseded.swap(m_pending);
        m_pending.emplace(std::move(request), nTicket);
        // A hold of 500 ms asked for at 0 ends at 500, even when a second request at 300 brings
        // its own 500. A request without a hold that replaces a held one stays held too.
        if (hold.count() > 0 && !m_bHeld) {
            m_bHeld = true;
            m_holdEnd = std::chrono::steady_clock::now() + hold;
        }
    }
    m_queueChanged.notify_all();
    if (superseded) {
        // The worker never sees a replaced request, so its snapshot and its count are settled
        // here, outside the queue mutex.
        QFile::remove(superseded->first.strDatabaseSnapshot);
        EndSave();
    }
    return nTicket;
}

CSaveResult CSaveWorker::SaveDirect(CSaveRequest request)
{
    WaitForSaves();
    ++m_nRunningSaves;
    // Ticket 0 marks a direct save, as StartSave counts from 1.
    CSaveResult result = SaveThreadProc(request, 0);
    EndSave();
    return result;
}

void CSaveWorker::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_bHeld)
            return;
        m_bHeld = false;
    }
    m_queueChanged.notify_all();
}

void CSaveWorker::WaitForSaves()
{
    // Without the release, the wait would last until the hold's end.
    Release();
    // The atomic wait returns once the count differs from the value read, which may be 2 falling
    // to 1, so it is read again until it is 0.
    for (int nRunning = m_nRunningSaves.load(); nRunning != 0; nRunning = m_nRunningSaves.load())
        m_nRunningSaves.wait(nRunning);
}

void CSaveWorker::EndSave()
{
    --m_nRunningSaves;
    m_nRunningSaves.notify_all();
}

CSaveResult CSaveWorker::SaveThreadProc(const CSaveRequest& request, quint64 nTicket)
{
    CSaveResult result;
    {
        std::lock_guard<std::mutex> lock(m_saveLock);
        // No exception may leave the worker thread: whatever is thrown ends
        // this save as failed.
        try {
            QString strError;
            if (request.pDatabase && !request.pDatabase->CopyTo(request.strDatabaseSnapshot, strError)) {
                result.bOk = false;
                result.strError = EngineTexts::Get(EngineTexts::CannotCopyDatabase).arg(strError);
            } else {
                // The kept zip part lives in the folder the save works in.
                const QString strFolder = QFileInfo(m_zipPartCache.strPath).absolutePath();
                // A kept part from another work folder is deleted and the cache starts empty under
                // a new random name.
                if (m_zipPartCache.strPath.isEmpty() || strFolder != QDir(request.strWorkFolder).absolutePath()) {
                    if (!m_zipPartCache.strPath.isEmpty())
                        QFile::remove(m_zipPartCache.strPath);
                    m_zipPartCache = CZipPartCache();
                    m_zipPartCache.strPath = QDir(request.strWorkFolder)
                                                 .absoluteFilePath(QStringLiteral("kept-") +
                                                                   QString::number(QRandomGenerator::global()->generate64(), 16) +
                                                                   QStringLiteral(".~zip"));
                }
                result = CProjectContainer::Write(request, *m_pOps, &m_zipPartCache);
            }
        } catch (const std::exception& e) {
            result.bOk = false;
            result.strError = QString::fromLocal8Bit(e.what());
        } catch (...) {
            result.bOk = false;
            result.strError = EngineTexts::Get(EngineTexts::UnexpectedFailure);
        }
    }
    // Reached after a failed save as well, so a request cannot be run a second time from its
    // snapshot.
    QFile::remove(request.strDatabaseSnapshot);
    result.nTicket = nTicket;
    result.strProjectPath = request.strProjectPath;
    return result;
}

void CSaveWorker::ThreadLoop()
{
    for (;;) {
        std::pair<CSaveRequest, quint64> job;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            // A stop alone does not end the loop while a request waits: the thread returns only
            // with the slot empty.
            m_queueChanged.wait(lock, [this] { return m_pending.has_value() || m_bStop; });
            if (!m_pending)
                return;
            // Held: until the release, the hold's end or the worker's end; a
            // newer request may replace the held one meanwhile.
            m_queueChanged.wait_until(lock, m_holdEnd, [this] { return !m_bHeld || m_bStop; });
            // Also cleared when the time ran out; otherwise the next StartSave would take the old
            // hold as still running and not set its own end.
            m_bHeld = false;
            job = std::move(*m_pending);
            m_pending.reset();
        }
        const CSaveResult result = SaveThreadProc(job.first, job.second);
        if (m_onFinished) {
            // An exception from the callback would end the program if it left the thread, and
            // would skip EndSave.
            try {
                m_onFinished(result);
            } catch (...) {
            }
        }
        EndSave();
    }
}
