#pragma once

#include "model/CUndoRecord.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

// Packs the large texts of undo records off the user-interface thread, one
// record at a time, so that an action leaving a record of tens of millions
// of characters does not make the user wait for its packing too.
//
// Start takes shared copies of a record's texts (the record keeps its own
// and stays usable meanwhile) and returns the ticket that names the packing.
// When a packing ends, its result is kept for TakeFinished and the owner's
// callback is queued to the thread that made the packer; the owner swaps
// each result into the record that carries its ticket, if it still keeps
// one. The destructor forgets the packings not yet begun, joins the thread
// and drops the callbacks still queued.
class CUndoPacker
{
public:
    struct CPacked
    {
        quint64 nTicket = 0;
        QByteArray undo;
        QByteArray redo;
    };

    explicit CUndoPacker(std::function<void()> onFinished);
    ~CUndoPacker();
    CUndoPacker(const CUndoPacker&) = delete;
    CUndoPacker& operator=(const CUndoPacker&) = delete;

    // Returns the ticket, from 1 on.
    quint64 Start(const CUndoRecord& record);
    // The results ended since the last call, oldest first.
    std::vector<CPacked> TakeFinished();
    // Forgets the packings not yet begun (their records are gone).
    void DropWaiting();
    // Packings started and not yet ended.
    int GetRunning() const { return m_nRunning.load(); }
    // Blocks until every packing started has ended.
    void Wait() const;

private:
    struct CJob
    {
        quint64 nTicket = 0;
        QString undo;
        QString redo;
    };
    void ThreadLoop();
    void EndPackings(int count);

    std::function<void()> m_onFinished;
    // Lives on the owner's thread; the callback is queued to it.
    std::unique_ptr<QObject> m_pNotifier;
    std::atomic<int> m_nRunning{0};
    quint64 m_nNextTicket = 1;

    std::mutex m_mutex;
    std::condition_variable m_queueChanged;
    std::deque<CJob> m_waiting;
    std::vector<CPacked> m_finished;
    bool m_bStop = false;

    std::thread m_thread;
};
