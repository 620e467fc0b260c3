#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QTextDocument;

// The copy of a selection: its plain text, and its rich text while it is
// short, built off the window's thread from what the viewer hands over by
// value, and put on the clipboard only once built, as plain bytes. Whoever
// pastes it (another program asking the window, a clipboard manager that
// asks at once) is answered at once, with nothing left to build on the
// window's thread, and a copy made just before the viewer goes is still
// put on the clipboard.
class CSelectionCopy
{
public:
    // Makes a document that holds the selection, on whatever thread calls
    // it; where it begins in the whole comes back in *pOffset.
    using CDocumentMaker = std::function<std::unique_ptr<QTextDocument>(long* pOffset)>;
    struct CSource
    {
        // The whole content's text, one character per position.
        QString text;
        // The selection, in its positions: start included, end not.
        long start = 0;
        long end = 0;
        // What the rich text is made of; none for a long selection.
        CDocumentMaker makeDocument;
        // The clipboard as it was when the copy was asked for
        // (ClipboardStamp); kNow takes it as the copy starts. A copy gives
        // up once the clipboard changed after it: it never takes back the
        // place of a later copy, the program's own or another program's.
        quint64 clipboardStamp = kNow;
    };
    static constexpr quint64 kNow = ~quint64(0);
    // Counts the changes of the clipboard seen by the program (its own
    // copies, and another program taking the clipboard), from the first
    // call on; on the application's thread.
    static quint64 ClipboardStamp();
    // The selections whose rich text is put on the clipboard too, in
    // positions (a table row of a transactions report is about 60): the
    // rich text of a row takes over 3 kB, so that of a long report would
    // take hundreds of megabytes for which no program that pastes it asks.
    static constexpr long kRichPositions = 50'000;

    // Starts the building; once built, the copy takes the clipboard when it
    // is still the last one started, then calls done, both on the
    // application's thread.
    static std::shared_ptr<CSelectionCopy> Start(CSource source, std::function<void()> done);
    CSelectionCopy(const CSelectionCopy&) = delete;
    CSelectionCopy& operator=(const CSelectionCopy&) = delete;

    // The copy is on the clipboard, or a later copy took its place.
    bool IsDone() const;
    // Waits until the text is built.
    void Wait() const;
    QString Text() const;
    QString Html() const;

    // The text the clipboard gives for the positions of a document's text:
    // paragraph ends and table marks as line ends, no-break spaces as
    // spaces, as a text control's own copy gives it.
    static QString PlainText(QStringView raw);
    // The rich text of the positions [from, to) of the document: the text
    // they hold, and the rows of a table they reach into whole, so that a
    // selection that goes on from row to row copies those rows.
    static QString RichText(QTextDocument& doc, int from, int to);

private:
    CSelectionCopy() = default;
    void Run(const CSource& source, quint64 id, quint64 stamp);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // The text is built; the clipboard has it (or a later copy took it).
    bool m_bBuilt = false;
    bool m_bDone = false;
    QString m_text;
    QString m_html;
};
