#pragma once

#include "document/projectfile/CProjectContainer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class CSaveFileOps;

// Writes the project file off the user-interface thread, one save at a time.
//
// StartSave raises the running-save count and returns at once. A save asked
// for while another runs waits for it; when several are asked for meanwhile,
// only the newest runs (the file always ends with the last requested state)
// and the others end unreported. Each save that ran is reported through the
// callback, on the worker thread (the owner turns it into a queued signal),
// before the count is lowered, so once the count is 0 every report has been
// made. A save may be handed over held: it begins when Release() is called
// or its hold has passed, so that the window answers the edit that asked
// for it before the file's writing takes the processor and the memory from
// it; waiting for the saves releases them. The worker owns each request's
// database snapshot and removes it when the save ran or was superseded; a
// request that carries a read of the database has the snapshot written from
// it on the worker first. The zip part of the last save is kept in the
// save's work folder, so that an unchanged rate store is not packed again.
// The destructor lets a waiting save run, held or not, joins the thread and
// removes the kept zip part.
class CSaveWorker
{
public:
    using FinishedCallback = std::function<void(const CSaveResult&)>;

    explicit CSaveWorker(FinishedCallback onFinished, std::shared_ptr<CSaveFileOps> pOps = nullptr);
    ~CSaveWorker();
    CSaveWorker(const CSaveWorker&) = delete;
    CSaveWorker& operator=(const CSaveWorker&) = delete;

    // Hands a save to the worker thread; returns its ticket (from 1 on). A
    // hold keeps it from beginning before Release() or the hold's end; a
    // save still held keeps the end it had, so saves asked for one after
    // the other wait no longer than the first one's hold.
    quint64 StartSave(CSaveRequest request, std::chrono::milliseconds hold = std::chrono::milliseconds(0));
    // Lets a held save begin.
    void Release();
    // Runs a save on the calling thread after the running ones ended (closing
    // the project). Not reported through the callback; never call it from
    // the callback, which runs while its own save still counts.
    CSaveResult SaveDirect(CSaveRequest request);

    // Saves started and not yet ended.
    int GetRunningSaves() const { return m_nRunningSaves.load(); }
    // Releases the held save and blocks until no save runs or waits.
    void WaitForSaves();

private:
    void ThreadLoop();
    CSaveResult SaveThreadProc(const CSaveRequest& request, quint64 nTicket);
    void EndSave();

    FinishedCallback m_onFinished;
    std::shared_ptr<CSaveFileOps> m_pOps;
    std::atomic<int> m_nRunningSaves{0};
    std::atomic<quint64> m_nNextTicket{1};

    // Held by every save from its first step to its last, so no two saves
    // share the temporary names at once.
    std::mutex m_saveLock;

    // The zip part of the last save, used by the worker thread only.
    CZipPartCache m_zipPartCache;

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::optional<std::pair<CSaveRequest, quint64>> m_pending;
    bool m_bStop = false;
    bool m_bHeld = false;
    std::chrono::steady_clock::time_point m_holdEnd;

    std::thread m_thread;
};
