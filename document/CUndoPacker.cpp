#include "document/CUndoPacker.h"

#include <QMetaObject>
#include <QObject>

CUndoPacker::CUndoPacker(std::function<void()> onFinished)
    : m_onFinished(std::move(onFinished)), m_pNotifier(std::make_unique<QObject>())
{
    m_thread = std::thread(&CUndoPacker::ThreadLoop, this);
}

CUndoPacker::~CUndoPacker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_queueChanged.notify_all();
    m_thread.join();
    // The notifier goes after the thread: no callback is queued to it any
    // more, and those already queued go with it.
}

quint64 CUndoPacker::Start(const CUndoRecord& record)
{
    ++m_nRunning;
    quint64 nTicket = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        nTicket = m_nNextTicket++;
        m_waiting.push_back({nTicket, record.m_strUndo, record.m_strRedo});
    }
    m_queueChanged.notify_all();
    return nTicket;
}

std::vector<CUndoPacker::CPacked> CUndoPacker::TakeFinished()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_finished, {});
}

void CUndoPacker::DropWaiting()
{
    std::deque<CJob> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_waiting);
    }
    EndPackings(int(dropped.size()));
}

void CUndoPacker::Wait() const
{
    for (int nRunning = m_nRunning.load(); nRunning != 0; nRunning = m_nRunning.load())
        m_nRunning.wait(nRunning);
}

void CUndoPacker::EndPackings(int count)
{
    if (count == 0)
        return;
    m_nRunning -= count;
    m_nRunning.notify_all();
}

void CUndoPacker::ThreadLoop()
{
    for (;;) {
        CJob job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_queueChanged.wait(lock, [this] { return m_bStop || !m_waiting.empty(); });
            if (m_bStop) {
                EndPackings(int(m_waiting.size()));
                m_waiting.clear();
                return;
            }
            job = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        CPacked packed{job.nTicket, CUndoRecord::PackText(job.undo), CUndoRecord::PackText(job.redo)};
        // The worker's copies go before the owner swaps the packed forms in,
        // so the record's texts are freed as soon as it lets go of them.
        job = CJob();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished.push_back(std::move(packed));
        }
        QMetaObject::invokeMethod(m_pNotifier.get(), m_onFinished, Qt::QueuedConnection);
        EndPackings(1);
    }
}
