#pragma once

#include <QTextDocument>
#include <QThread>

#include <mutex>
#include <utility>

// A document a worker thread makes for the window's thread, waiting there
// until the window takes it. Two workers may make the same one (the end of
// a long report is made alone and by the whole's build, whichever is first):
// the first offered waits, and one offered while another still waits is
// freed on its own thread, never lost.
class CWaitingDocument
{
public:
    CWaitingDocument() = default;
    CWaitingDocument(const CWaitingDocument&) = delete;
    CWaitingDocument& operator=(const CWaitingDocument&) = delete;
    ~CWaitingDocument() { delete m_pDoc; }

    // Takes the document over, made on the calling thread: it waits, moved to
    // the taker's thread, unless another already does (false: it is freed).
    bool Offer(QTextDocument* doc, QThread* taker)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_pDoc) {
                doc->moveToThread(taker);
                m_pDoc = doc;
                return true;
            }
        }
        delete doc;
        return false;
    }

    bool IsWaiting() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pDoc != nullptr;
    }

    // The waiting document, now the caller's; nullptr when none waits.
    QTextDocument* Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_pDoc, nullptr);
    }

private:
    mutable std::mutex m_mutex;
    QTextDocument* m_pDoc = nullptr;
};
