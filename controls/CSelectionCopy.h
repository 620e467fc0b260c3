#pragma once

#include <QMimeData>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QTextDocument;

// The copy of a selection of a long content: its plain text and rich text
// are built off the window's thread, from a document of the content made
// for the purpose, so that copying never stops the window however much is
// selected. The clipboard holds it at once (Data); whoever asks it for the
// text before it is built waits for it there, not the window that copied.
class CSelectionCopy : public std::enable_shared_from_this<CSelectionCopy>
{
public:
    // Makes the whole content as a document of its own; null when cancelled.
    using CDocumentMaker = std::function<std::unique_ptr<QTextDocument>(const std::atomic<bool>& cancel)>;

    // Starts the building of the selection from anchor to position, whole
    // content positions, of the document the maker makes.
    static std::shared_ptr<CSelectionCopy> Start(CDocumentMaker makeDocument, long anchor, long position);
    ~CSelectionCopy();
    CSelectionCopy(const CSelectionCopy&) = delete;
    CSelectionCopy& operator=(const CSelectionCopy&) = delete;

    // The clipboard's data: text/plain and text/html, built or waited for
    // when asked for. The clipboard owns it.
    QMimeData* Data();
    // Stops the making of the content if it has not ended and waits until
    // the maker has returned: the data its source reads may then go. The
    // copy is then empty.
    void StopMaking();
    // The text is built (or the building stopped).
    bool IsDone() const;
    // Waits until it is.
    void Wait() const;
    QString Text() const;
    QString Html() const;

private:
    class CMimeData;
    CSelectionCopy() = default;
    void Run(const CDocumentMaker& makeDocument, long anchor, long position);

    std::atomic<bool> m_cancel{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_bMade = false;
    bool m_bDone = false;
    QString m_text;
    QString m_html;
};
