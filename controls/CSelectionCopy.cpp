/*
 * Builds the plain and rich text of a selection on a pool thread, then hands the result to the
 * clipboard on the application's thread. Two shared counters, one of copies started and one of
 * clipboard changes, decide whether a copy is still wanted; they are checked between the building
 * steps and once more just before the clipboard is set. Start queues the work, Run builds and
 * publishes both texts under the mutex, and a queued call then sets the clipboard and marks the
 * copy done. Text and Html block until Run has published.
 */
#include "controls/CSelectionCopy.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QThreadPool>

#include <algorithm>

namespace {

// The copy started last: only it takes the clipboard, and the ones before
// it stop building.
std::atomic<quint64> s_latest{0};
// The changes of the clipboard seen since the first ClipboardStamp.
std::atomic<quint64> s_clipboardChanges{0};

// The copy was started after another one, or the clipboard changed since
// it was asked for: it is no longer the one the reader wants pasted.
bool Superseded(quint64 id, quint64 stamp)
{
    return s_latest.load() != id || s_clipboardChanges.load() != stamp;
}

} // namespace

quint64 CSelectionCopy::ClipboardStamp()
{
    // The static's initialiser connects the counter on the first call only. Changes before that
    // call are not counted, so a stamp has meaning only against later values.
    static const bool watching = [] {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] { ++s_clipboardChanges; });
        return true;
    }();
    Q_UNUSED(watching);
    return s_clipboardChanges.load();
}

std::shared_ptr<CSelectionCopy> CSelectionCopy::Start(CSource source, std::function<void()> done)
{
    std::shared_ptr<CSelectionCopy> copy(new CSelectionCopy);
    // Raising the counter here makes every earlier unfinished copy superseded at once, even before
    // this one has built anything.
    const quint64 id = ++s_latest;
    const quint64 stamp = source.clipboardStamp == kNow ? ClipboardStamp() : source.clipboardStamp;
    // The application waits for the pool's work before it ends. The copy
    // holds all it reads, so it outlives the viewer that started it.
    QThreadPool::globalInstance()->start(
        [copy, source = std::move(source), done = std::move(done), id, stamp]() mutable {
            copy->Run(source, id, stamp);
            // The whole content's text goes at once, not with the task.
            source = CSource();
            QCoreApplication* app = QCoreApplication::instance();
            // With no application object there is no event loop to post to: the texts are built,
            // but done is not called and IsDone stays false.
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [copy, done = std::move(done), id, stamp] {
                    // Asked again here, because another copy or a clipboard change may have come
                    // between the end of Run and this queued call.
                    if (!Superseded(id, stamp)) {
                        // The bytes themselves: answering a paste builds nothing.
                        auto* data = new QMimeData;
                        data->setText(copy->Text());
                        if (const QString html = copy->Html(); !html.isEmpty())
                            data->setHtml(html);
                        // The clipboard takes ownership of the data.
                        QGuiApplication::clipboard()->setMimeData(data);
                    }
                    {
                        // Set for a superseded copy too. The lock's scope ends before done runs,
                        // so done may call IsDone without blocking on the same mutex.
                        std::lock_guard<std::mutex> lock(copy->m_mutex);
                        copy->m_bDone = true;
                    }
                    if (done)
                        done();
                },
                Qt::QueuedConnection);
        });
    return copy;
}

void CSelectionCopy::Run(const CSource& source, quint64 id, quint64 stamp)
{
    const auto superseded = [id, stamp] { return Superseded(id, stamp); };
    QString text;
    QString html;
    const long length = long(source.text.size());
    // Out-of-range selections are cut to the text: with 10 characters, 8 to 20 becomes 8 to 10. An
    // end before the start gives an empty selection.
    const long start = std::clamp<long>(source.start, 0, length);
    const long end = std::clamp<long>(source.end, start, length);
    if (!superseded())
        text = PlainText(QStringView(source.text).mid(start, end - start));
    if (source.makeDocument && !superseded()) {
        long offset = 0;
        const std::unique_ptr<QTextDocument> doc = source.makeDocument(&offset);
        if (doc && !superseded()) {
            // The last valid cursor position is one less than the character count. Positions of
            // the whole become positions of this document by taking off the offset: 1200 to 1260
            // with offset 1000 is 200 to 260.
            const int last = std::max(0, doc->characterCount() - 1);
            html = RichText(*doc, int(std::clamp<long>(start - offset, 0, last)),
                            int(std::clamp<long>(end - offset, 0, last)));
        }
    }
    {
        // Reached by a superseded copy as well, with whatever was built, so that nobody stays
        // blocked in Wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text = std::move(text);
        m_html = std::move(html);
        m_bBuilt = true;
    }
    m_changed.notify_all();
}

bool CSelectionCopy::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bDone;
}

void CSelectionCopy::Wait() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition covers a build that finished before the wait began, and wake-ups without
    // cause.
    m_changed.wait(lock, [this] { return m_bBuilt; });
}

QString CSelectionCopy::Text() const
{
    Wait();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

QString CSelectionCopy::Html() const
{
    Wait();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_html;
}

// Each character is replaced by exactly one other, so the length and positions stay the same.
QString CSelectionCopy::PlainText(QStringView raw)
{
    QString text = raw.toString();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0xFDD0: // a frame's beginning
        case 0xFDD1: // a frame's end
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = u'\n';
            break;
        case QChar::Nbsp:
            c = u' ';
            break;
        default:
            break;
        }
    }
    return text;
}

QString CSelectionCopy::RichText(QTextDocument& doc, int from, int to)
{
    if (to <= from)
        return {};
    // Within one cell, or outside any table: the text as it is.
    QTextCursor first(&doc);
    first.setPosition(from);
    QTextCursor last(&doc);
    // The end is exclusive, so the last selected character, at to - 1, decides which cell the
    // selection ends in.
    last.setPosition(to - 1);
    const QTextTable* table = first.currentTable();
    if (table == last.currentTable() && (!table || table->cellAt(from) == table->cellAt(to - 1))) {
        QTextCursor selection(&doc);
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        return QTextDocumentFragment(selection).toHtml();
    }

    QTextDocument out;
    QTextCursor end(&out);
    const auto append = [&](const QTextCursor& piece) {
        end.movePosition(QTextCursor::End);
        end.insertFragment(QTextDocumentFragment(piece));
    };
    // The paragraphs outside tables are taken in runs, from where the
    // selection reaches into them.
    int runFrom = -1;
    int runTo = -1;
    // Copies the pending run, if there is one, and empties it; -1 in runFrom means no run.
    const auto flush = [&] {
        if (runFrom < 0)
            return;
        QTextCursor run(&doc);
        run.setPosition(runFrom);
        run.setPosition(runTo, QTextCursor::KeepAnchor);
        append(run);
        runFrom = -1;
    };
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            // The run before a frame must go out first, or its paragraphs would land after the
            // frame.
            flush();
            if (frame->lastPosition() < from || frame->firstPosition() > to - 1)
                continue;
            auto* piece = qobject_cast<QTextTable*>(frame);
            if (!piece) {
                QTextCursor whole(&doc);
                // One position further on each side takes in the frame's own boundary marks, so it
                // is copied as a frame and whole, even when only partly selected.
                whole.setPosition(frame->firstPosition() - 1);
                whole.setPosition(frame->lastPosition() + 1, QTextCursor::KeepAnchor);
                append(whole);
                continue;
            }
            // Every row it reaches into, whole.
            const QTextTableCell top = piece->cellAt(std::max(from, piece->firstPosition()));
            const QTextTableCell bottom = piece->cellAt(std::min(to - 1, piece->lastPosition()));
            if (!top.isValid() || !bottom.isValid())
                continue;
            QTextCursor rows(&doc);
            // A selection from row 2, column 3 to row 4, column 1 becomes rows 2 to 4 from first
            // column to last.
            rows.setPosition(piece->cellAt(top.row(), 0).firstPosition());
            rows.setPosition(piece->cellAt(bottom.row(), piece->columns() - 1).lastPosition(), QTextCursor::KeepAnchor);
            append(rows);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const int blockFrom = std::max(from, block.position());
        // A block's length counts its paragraph end, which is left out here: a block at 10 with
        // length 6 ends at 15. The next block extends the run across that paragraph end, even when
        // it begins exactly at to.
        const int blockTo = std::min(to, block.position() + block.length() - 1);
        if (blockFrom > blockTo || block.position() + block.length() <= from)
            continue;
        if (runFrom < 0)
            runFrom = blockFrom;
        runTo = blockTo;
    }
    // Paragraphs after the last frame have no frame following them to send them out.
    flush();
    return out.toHtml();
}
