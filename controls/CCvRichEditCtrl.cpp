#include "controls/CCvRichEditCtrl.h"

#include "controls/CRichPages.h"
#include "controls/CRtfTextBuilder.h"
#include "controls/CRtfWriter.h"
#include "controls/CSelectionCopy.h"
#include "core/CLanguageResources.h"
#include "platform/CRtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextTable>
#include <QThread>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

// The string that says, at the end of a report, that the rest of it is not
// shown.
constexpr int kContentCutString = 20341;

namespace {

int PlacePictures(QTextDocument* doc, const QString& text, const QImage& image, bool every,
                  const std::atomic<bool>* pCancel = nullptr)
{
    if (image.isNull() || text.isEmpty())
        return 0;
    // One change for all the pictures: the layout follows once.
    QTextCursor block(doc);
    block.beginEditBlock();
    int placed = 0;
    int from = 0;
    for (;;) {
        if (pCancel && pCancel->load(std::memory_order_relaxed))
            break;
        // Each search goes on where the last picture went in: everything
        // in front of it has been searched already.
        QTextCursor found = doc->find(text, from);
        if (found.isNull())
            break;
        CRtfTextBuilder::InsertImage(found, image);
        ++placed;
        from = found.position();
        if (!every)
            break;
    }
    block.endEditBlock();
    return placed;
}

// The beginning of a long content, up to its first rows of tables: what
// the first page shows, built in a fraction of the time of the whole. Null
// when the content is short enough to be built whole at once.
std::unique_ptr<CRtfDocument> FirstRows(const CRtfDocument& model, size_t rows)
{
    size_t total = 0;
    for (const CRtfBlock& block : model.blocks)
        if (const auto* table = std::get_if<CRtfTable>(&block))
            total += table->rows.size();
    if (total <= 2 * rows)
        return nullptr;
    auto head = std::make_unique<CRtfDocument>();
    head->pictures = model.pictures;
    for (const CRtfBlock& block : model.blocks) {
        if (rows == 0)
            break;
        const auto* table = std::get_if<CRtfTable>(&block);
        if (!table) {
            head->blocks.push_back(block);
            continue;
        }
        const size_t taken = std::min(rows, table->rows.size());
        CRtfTable part;
        part.rows.assign(table->rows.begin(), table->rows.begin() + qsizetype(taken));
        head->blocks.emplace_back(std::move(part));
        rows -= taken;
    }
    return head;
}

// The content of the model as a document of its own, with the pictures in
// place; false when it was cancelled.
bool BuildDocument(QTextDocument* doc, const CRtfDocument& model, const QFont& font, const QTextCharFormat& base,
                   const std::vector<CRichPlacing>& placings, const std::atomic<bool>* pCancel, qint64 bound,
                   bool* pCut)
{
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(font);
    const CRtfTextBuilder::Result result = CRtfTextBuilder::Build(model, doc, base, pCancel, bound);
    if (result == CRtfTextBuilder::Result::Cancelled)
        return false;
    for (const CRichPlacing& placing : placings)
        PlacePictures(doc, placing.text, placing.image, placing.every, pCancel);
    if (pCancel && pCancel->load())
        return false;
    *pCut = result == CRtfTextBuilder::Result::Cut;
    if (*pCut) {
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        QTextCharFormat notice = base;
        notice.setFontItalic(true);
        notice.setForeground(QColor(200, 0, 0));
        end.insertBlock(QTextBlockFormat(), notice);
        end.insertText(g_resources.GetString(kContentCutString), notice);
    }
    return true;
}

// The window shown of a long content: its pictures are the whole's.
class CWindowDocument : public QTextDocument
{
public:
    explicit CWindowDocument(const QTextDocument* whole) : m_pWhole(whole) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        return m_pWhole ? m_pWhole->resource(type, name) : QVariant();
    }

private:
    QPointer<const QTextDocument> m_pWhole;
};

// The positions where a window of the document may begin: 0, then the
// start of every table (part) at the top level; the last is its length.
std::vector<long> CutsOf(const QTextDocument* doc)
{
    std::vector<long> cuts{0};
    for (QTextFrame* frame : doc->rootFrame()->childFrames()) {
        const long start = long(frame->firstPosition() - 1);
        if (start > cuts.back())
            cuts.push_back(start);
    }
    const long length = std::max(0, doc->characterCount() - 1);
    if (length > cuts.back())
        cuts.push_back(length);
    return cuts;
}

} // namespace

// What the user-interface thread and a build share: the cancel flag, and
// the built document once it is done.
struct CCvRichEditCtrl::CBuild
{
    std::atomic<bool> cancel{false};
    // The worker has nothing more to do: joining it takes no time.
    std::atomic<bool> ended{false};
    std::mutex mutex;
    QTextDocument* pFirst = nullptr; // the first page, until it is shown
    QTextDocument* pResult = nullptr;
    bool bCut = false;
    std::thread worker;

    ~CBuild()
    {
        cancel = true;
        if (worker.joinable())
            worker.join();
        delete pFirst;
        delete pResult;
    }
};

CCvRichEditCtrl::CCvRichEditCtrl(QWidget* parent) : QTextEdit(parent), m_nMemoryBound(CRtfTextBuilder::kMemoryBound)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CCvRichEditCtrl::OnScrolled);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { SyncWholeBar(); });
    m_pWholeBar = new QScrollBar(Qt::Vertical, this);
    m_pWholeBar->hide();
    connect(m_pWholeBar, &QScrollBar::valueChanged, this, &CCvRichEditCtrl::OnWholeBarMoved);
    connect(this, &QTextEdit::cursorPositionChanged, this, &CCvRichEditCtrl::FollowCursor);
    connect(this, &QTextEdit::selectionChanged, this, &CCvRichEditCtrl::FollowCursor);
}

CCvRichEditCtrl::~CCvRichEditCtrl()
{
    ReleasePrint();
    StopBuilds();
    StopLayout();
    // The shown document of a long report goes the way every replaced one
    // does, so closing the window does not wait for it to be freed. A
    // window goes before the whole it takes its pictures from.
    QTextDocument* shown = document();
    if (shown && shown->parent() == this) {
        setDocument(new QTextDocument(this));
        Discard(shown);
    }
    DropWhole();
}

namespace {

// The thread that frees the documents the viewers let go of, and gives the
// memory back to the system after each: one for the process, ended with
// the application.
QThread* s_pDiscarding = nullptr;
// An object of that thread, to run the trimming there.
QObject* s_pTrimmer = nullptr;

QThread* DiscardingThread()
{
    if (!s_pDiscarding) {
        s_pDiscarding = new QThread;
        s_pDiscarding->setObjectName(QStringLiteral("discarding"));
        s_pTrimmer = new QObject;
        s_pTrimmer->moveToThread(s_pDiscarding);
        s_pDiscarding->start(QThread::LowPriority);
        qAddPostRoutine([] {
            s_pDiscarding->quit();
            s_pDiscarding->wait();
            delete s_pTrimmer;
            s_pTrimmer = nullptr;
            delete s_pDiscarding;
            s_pDiscarding = nullptr;
        });
    }
    return s_pDiscarding;
}

} // namespace

void CCvRichEditCtrl::Discard(QTextDocument* doc)
{
    // A window, or a first page, is small: it goes at once. Handing the
    // memory of a small one back to the system is not worth it either:
    // trimming holds the allocator, and the window with it, while it runs.
    constexpr int kSmall = 1 << 16;
    if (dynamic_cast<CWindowDocument*>(doc) || doc->characterCount() < kSmall) {
        delete doc;
        return;
    }
    // Freeing the document of a long report takes a good part of a second:
    // it is done on a thread of its own, which takes the document's timers
    // along. The window never waits for it.
    QThread* thread = DiscardingThread();
    doc->disconnect();
    doc->setParent(nullptr);
    doc->moveToThread(thread);
    doc->deleteLater();
    // Once it is freed, its text included (which goes after its destroyed
    // signal), the memory goes back to the system.
    QMetaObject::invokeMethod(
        s_pTrimmer, [] { malloc_trim(0); }, Qt::QueuedConnection);
}

void CCvRichEditCtrl::WaitForDiscards()
{
    // The freeing thread takes its work in order: once this has run there,
    // everything handed to it before has been done.
    if (s_pTrimmer)
        QMetaObject::invokeMethod(
            s_pTrimmer, [] {}, Qt::BlockingQueuedConnection);
}

bool CCvRichEditCtrl::Create(quint32 style, const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rect);
    setObjectName(QString::number(id));
    setVisible(style & kWindowVisible);
    return true;
}

void CCvRichEditCtrl::SetOptions(quint16 operation, quint32 options)
{
    // Operations 1 set, 2 add, 3 remove, 4 toggle the given options.
    switch (operation) {
    case 1:
        m_nOptions = options;
        break;
    case 2:
        m_nOptions |= options;
        break;
    case 3:
        m_nOptions &= ~options;
        break;
    case 4:
        m_nOptions ^= options;
        break;
    default:
        break;
    }
}

void CCvRichEditCtrl::LimitText(long count)
{
    m_nTextLimit = count;
}

void CCvRichEditCtrl::SetSel(long start, long end)
{
    const long length = GetTextLength();
    if (m_pWhole) {
        if (start < 0) {
            const long caret = std::clamp<long>(std::max(GlobalAnchor(), GlobalPosition()), 0, length);
            SelectGlobal(caret, caret);
            return;
        }
        if (end < 0 || end > length)
            end = length;
        SelectGlobal(std::min(start, length), end);
        return;
    }
    QTextCursor cursor(document());
    if (start < 0) {
        // No selection: the caret stays where the selection ended.
        cursor.setPosition(int(std::clamp<long>(textCursor().selectionEnd(), 0, length)));
        setTextCursor(cursor);
        return;
    }
    if (end < 0 || end > length)
        end = length;
    start = std::min(start, length);
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CCvRichEditCtrl::GetSel(CHARRANGE* range) const
{
    if (!range)
        return;
    if (m_pWhole) {
        // As the whole content would select it (a selection reaching into
        // a table takes whole cells).
        const QTextCursor selection = WholeSelection();
        range->cpMin = selection.selectionStart();
        range->cpMax = selection.selectionEnd();
        return;
    }
    const QTextCursor cursor = textCursor();
    range->cpMin = cursor.selectionStart();
    range->cpMax = cursor.selectionEnd();
}

void CCvRichEditCtrl::SetRtfText(const QString& text, quint32 flags, quint32 codePage)
{
    m_nTextFlags = flags;
    m_nCodePage = codePage;
    CancelBuild();
    if (!m_bRedraw) {
        m_bContentKept = true;
        m_keptText = text;
        m_keptPlacings.clear();
        return;
    }
    m_shownSource = [text](const std::atomic<bool>&) { return CRichContent{text, {}}; };
    m_endWanted = EndWanted::None;
    auto* doc = new QTextDocument;
    bool cut = false;
    BuildDocument(doc, CRtfReader::Read(text), document()->defaultFont(), m_defaultFormat, {}, nullptr, m_nMemoryBound,
                  &cut);
    ShowDocument(doc, cut);
}

void CCvRichEditCtrl::ShowDocument(QTextDocument* doc, bool cut, bool atEnd)
{
    ReleasePrint();
    StopLayout();
    QTextDocument* oldWhole = std::exchange(m_pWhole, nullptr);
    m_nAnchor = 0;
    m_nPosition = 0;
    m_nOffset = 0;
    std::vector<long> cuts = CutsOf(doc);
    if (cuts.size() > 3 * kWindowParts + 1) {
        // Kept whole but never laid out: the window shows its beginning.
        doc->setParent(nullptr);
        m_pWhole = doc;
        m_cuts = std::move(cuts);
        const size_t parts = m_cuts.size() - 1;
        m_partHeights.assign(parts, -1);
        m_fMeanHeight = 1.5 * fontMetrics().lineSpacing() * CRtfTextBuilder::kRowsPerPart;
        m_nWantPart = -1;
        m_bWantEnd = false;
        if (atEnd)
            SetWindow(parts - kWindowParts, parts);
        else
            SetWindow(0, kWindowParts);
    } else {
        m_cuts.clear();
        // The first document is the text control's, which deletes it
        // itself when another takes its place; the later ones are the
        // viewer's.
        QTextDocument* old = document();
        const bool ownOld = old && old->parent() == this;
        const QFont font = doc->defaultFont();
        doc->setParent(this);
        m_bMoving = true;
        setDocument(doc);
        m_bMoving = false;
        if (doc->defaultFont() != font)
            doc->setDefaultFont(font);
        setUndoRedoEnabled(false);
        if (ownOld)
            Discard(old);
        StartLayout();
    }
    if (oldWhole)
        Discard(oldWhole);
    m_bContentCut = cut;
    m_bShowsFirstPage = m_pBuild != nullptr;
    m_bMoving = true;
    setTextCursor(QTextCursor(document()));
    m_bMoving = false;
    UpdateBars();
}

void CCvRichEditCtrl::DropWhole()
{
    if (QTextDocument* whole = std::exchange(m_pWhole, nullptr))
        Discard(whole);
    m_cuts.clear();
    m_nOffset = 0;
    m_nAnchor = 0;
    m_nPosition = 0;
    UpdateBars();
}

const QTextDocument* CCvRichEditCtrl::Content() const
{
    return m_pWhole ? m_pWhole : document();
}

size_t CCvRichEditCtrl::PartOf(long position) const
{
    const auto after = std::upper_bound(m_cuts.begin(), m_cuts.end(), position);
    const size_t parts = m_cuts.size() - 1;
    const size_t part = after == m_cuts.begin() ? 0 : size_t(after - m_cuts.begin()) - 1;
    return std::min(part, parts - 1);
}

long CCvRichEditCtrl::ToGlobal(int local) const
{
    if (!m_pWhole)
        return local;
    return std::clamp<long>(local + m_nOffset, m_cuts[m_nWinFirst], m_cuts[m_nWinLast]);
}

int CCvRichEditCtrl::ToLocal(long global) const
{
    const int last = std::max(0, document()->characterCount() - 1);
    return int(std::clamp<long>(global - m_nOffset, 0, last));
}

long CCvRichEditCtrl::GlobalAnchor() const
{
    return m_pWhole ? m_nAnchor : textCursor().anchor();
}

QTextCursor CCvRichEditCtrl::WholeSelection() const
{
    QTextCursor selection(m_pWhole);
    selection.setPosition(int(GlobalAnchor()));
    selection.setPosition(int(GlobalPosition()), QTextCursor::KeepAnchor);
    return selection;
}

long CCvRichEditCtrl::GlobalPosition() const
{
    return m_pWhole ? m_nPosition : textCursor().position();
}

bool CCvRichEditCtrl::IsOutside(long position) const
{
    return m_pWhole && (position < m_cuts[m_nWinFirst] || position > m_cuts[m_nWinLast]);
}

void CCvRichEditCtrl::FollowCursor()
{
    if (!m_pWhole || m_bMoving)
        return;
    const QTextCursor local = textCursor();
    m_nPosition = ToGlobal(local.position());
    // An anchor outside the window stands at the window's edge; while the
    // window's anchor is still there, the selection goes on from it.
    const bool goesOn = IsOutside(m_nAnchor) && local.anchor() == ToLocal(m_nAnchor) && !m_bNewSelection;
    if (!goesOn)
        m_nAnchor = ToGlobal(local.anchor());
}

void CCvRichEditCtrl::FillGaps(QTextDocument* window, long from) const
{
    // The copy leaves out an empty paragraph that stands right before a
    // table; it goes back in, so that each position of the window is one of
    // the whole, moved by the window's start.
    const QList<QTextFrame*> wholeParts = m_pWhole->rootFrame()->childFrames();
    const QList<QTextFrame*> windowParts = window->rootFrame()->childFrames();
    const auto firstPart = std::lower_bound(wholeParts.begin(), wholeParts.end(), from,
                                            [](const QTextFrame* f, long at) { return f->firstPosition() - 1 < at; });
    const qsizetype k = firstPart - wholeParts.begin();
    long wholeEnd = from;
    long windowEnd = 0;
    for (qsizetype j = 0; j < windowParts.size() && k + j < wholeParts.size(); ++j) {
        const QTextFrame* whole = wholeParts[k + j];
        QTextFrame* local = windowParts[j];
        const long missing = (whole->firstPosition() - 1 - wholeEnd) - (local->firstPosition() - 1 - windowEnd);
        for (long m = 0; m < missing && m < 2; ++m) {
            const QTextBlock empty = m_pWhole->findBlock(whole->firstPosition() - 2 - int(m));
            QTextCursor at(window);
            at.setPosition(local->firstPosition() - 1);
            at.insertBlock(empty.blockFormat(), empty.charFormat());
        }
        wholeEnd = whole->lastPosition() + 1;
        windowEnd = local->lastPosition() + 1;
    }
}

bool CCvRichEditCtrl::SlideWindow(size_t first, size_t last)
{
    // Going down, the window keeps the parts it shares with the next one,
    // laid out as they are: the new parts go in at its end and the ones
    // left behind come out at its beginning.
    auto* window = dynamic_cast<CWindowDocument*>(document());
    if (!window || window->parent() != this || first <= m_nWinFirst || first >= m_nWinLast || last < m_nWinLast)
        return false;
    if (last > m_nWinLast) {
        QTextCursor part(m_pWhole);
        part.setPosition(int(m_cuts[m_nWinLast]));
        part.setPosition(int(m_cuts[last]), QTextCursor::KeepAnchor);
        QTextCursor end(window);
        end.movePosition(QTextCursor::End);
        end.insertFragment(QTextDocumentFragment(part));
    }
    const int kept = int(m_cuts[first] - m_nOffset);
    if (kept > 1) {
        QTextCursor front(window);
        front.setPosition(kept - 1, QTextCursor::KeepAnchor);
        front.removeSelectedText();
    }
    const long from = m_cuts[first];
    FillGaps(window, from);
    // Each part of the window must stand where it stands in the whole,
    // else a fresh copy is made.
    const QList<QTextFrame*> wholeParts = m_pWhole->rootFrame()->childFrames();
    const QList<QTextFrame*> windowParts = window->rootFrame()->childFrames();
    if (windowParts.isEmpty())
        return false;
    const long offset = from - long(windowParts.front()->firstPosition() - 1);
    const auto firstPart = std::lower_bound(wholeParts.begin(), wholeParts.end(), from,
                                            [](const QTextFrame* f, long at) { return f->firstPosition() - 1 < at; });
    const qsizetype k = firstPart - wholeParts.begin();
    if (k + windowParts.size() > wholeParts.size())
        return false;
    for (qsizetype j = 0; j < windowParts.size(); ++j)
        if (windowParts[j]->firstPosition() + offset != wholeParts[k + j]->firstPosition() ||
            windowParts[j]->lastPosition() + offset != wholeParts[k + j]->lastPosition())
            return false;
    if (long(window->characterCount()) - 1 + offset < m_cuts[last])
        return false;
    m_nOffset = offset;
    m_nWinFirst = first;
    m_nWinLast = last;
    StopLayout();
    StartLayout();
    return true;
}

void CCvRichEditCtrl::SetWindow(size_t first, size_t last)
{
    // The parts are copied out of the whole as they stand, so the window
    // shows them as the whole would, at a fraction of its layout.
    const long from = m_cuts[first];
    const long to = m_cuts[last];
    auto* window = new CWindowDocument(m_pWhole);
    window->setUndoRedoEnabled(false);
    window->setDefaultFont(m_pWhole->defaultFont());
    window->setDocumentMargin(m_pWhole->documentMargin());
    window->setDefaultTextOption(m_pWhole->defaultTextOption());
    QTextCursor part(m_pWhole);
    part.setPosition(int(from));
    part.setPosition(int(to), QTextCursor::KeepAnchor);
    QTextCursor(window).insertFragment(QTextDocumentFragment(part));
    FillGaps(window, from);
    const QList<QTextFrame*> windowParts = window->rootFrame()->childFrames();
    m_nOffset = first == 0 || windowParts.isEmpty() ? 0 : from - long(windowParts.front()->firstPosition() - 1);
    m_nWinFirst = first;
    m_nWinLast = last;

    StopLayout();
    QTextDocument* old = document();
    const bool ownOld = old && old->parent() == this;
    const QFont font = window->defaultFont();
    window->setParent(this);
    m_bMoving = true;
    setDocument(window);
    m_bMoving = false;
    if (window->defaultFont() != font)
        window->setDefaultFont(font);
    setUndoRedoEnabled(false);
    if (ownOld)
        Discard(old);
    StartLayout();
}

void CCvRichEditCtrl::MoveWindow(size_t part, bool keepView, size_t before)
{
    const size_t parts = m_cuts.size() - 1;
    size_t first = part > before ? part - before : 0;
    const size_t last = std::min(parts, first + kWindowParts);
    first = last > kWindowParts ? last - kWindowParts : 0;
    if (first == m_nWinFirst && last == m_nWinLast)
        return;
    const bool moving = std::exchange(m_bMoving, true);
    const long anchor = GlobalAnchor();
    const long position = GlobalPosition();
    long top = -1;
    int topY = 0;
    if (keepView) {
        const QTextCursor atTop = cursorForPosition(QPoint(0, 0));
        top = ToGlobal(atTop.position());
        topY = cursorRect(atTop).top();
    }
    const int across = horizontalScrollBar()->value();
    m_bMoving = true;
    if (!SlideWindow(first, last))
        SetWindow(first, last);
    m_bMoving = true;
    ApplySelection(anchor, position);
    if (keepView && top >= m_cuts[first] && top <= m_cuts[last]) {
        QTextCursor atTop(document());
        atTop.setPosition(ToLocal(top));
        m_pLaidOut->blockBoundingRect(atTop.block());
        QMetaObject::invokeMethod(m_pLaidOut, "documentSizeChanged", Qt::DirectConnection, Q_ARG(QSizeF, QSizeF()));
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(cursorRect(atTop).top() + bar->value() - topY);
    }
    horizontalScrollBar()->setValue(across);
    m_bMoving = moving;
}

void CCvRichEditCtrl::SelectGlobal(long anchor, long position)
{
    if (!m_pWhole)
        return;
    const bool moving = std::exchange(m_bMoving, true);
    const size_t part = PartOf(position);
    if (part < m_nWinFirst || part >= m_nWinLast)
        MoveWindow(part, false);
    ApplySelection(anchor, position);
    m_bMoving = moving;
}

void CCvRichEditCtrl::ApplySelection(long anchor, long position)
{
    const bool moving = std::exchange(m_bMoving, true);
    QTextCursor cursor(document());
    cursor.setPosition(ToLocal(anchor));
    cursor.setPosition(ToLocal(position), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    // What lies outside the window is kept as positions of the whole; the
    // window's cursor stands at its edge meanwhile.
    m_nAnchor = anchor;
    m_nPosition = position;
    m_bMoving = moving;
}

void CCvRichEditCtrl::OnScrolled()
{
    SyncWholeBar();
    // After the text control is done with the key or the wheel that
    // scrolled: it may still place the view in the window as it was.
    if (!m_pWhole || m_bMoving || m_bMovePending)
        return;
    m_bMovePending = true;
    QMetaObject::invokeMethod(this, &CCvRichEditCtrl::FollowView, Qt::QueuedConnection);
}

void CCvRichEditCtrl::FollowView()
{
    m_bMovePending = false;
    if (!m_pWhole || m_bMoving)
        return;
    // The window moves on before the reader reaches either of its ends.
    const size_t parts = m_cuts.size() - 1;
    const size_t top = PartOf(ToGlobal(cursorForPosition(QPoint(0, 0)).position()));
    const size_t bottom = PartOf(ToGlobal(cursorForPosition(QPoint(0, viewport()->height() - 1)).position()));
    // Going down, the window keeps two parts below the view and slides on
    // by a part or so at a time, so that each move lays out little; it
    // keeps a part above the view as well. Going up, it ends a part below.
    if (m_nWinFirst > 0 && top <= m_nWinFirst)
        MoveWindow(bottom, true, kWindowParts - 2);
    else if (m_nWinLast < parts && bottom + 2 >= m_nWinLast)
        MoveWindow(bottom, true, std::max<size_t>(kWindowParts / 2, bottom - top + 1));
}

// ------------------------------------------------------- the whole's scroll bar

void CCvRichEditCtrl::UpdateBars()
{
    const bool windowed = m_pWhole && m_barPolicy != Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(m_pWhole ? Qt::ScrollBarAlwaysOff : m_barPolicy);
    const int width = windowed ? m_pWholeBar->sizeHint().width() : 0;
    setViewportMargins(0, 0, width, 0);
    m_pWholeBar->setVisible(windowed);
    if (windowed) {
        const QRect area = viewport()->geometry();
        m_pWholeBar->setGeometry(area.right() + 1, area.top(), width, area.height());
        SyncWholeBar();
    }
}

void CCvRichEditCtrl::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    if (m_pWholeBar->isVisible()) {
        const QRect area = viewport()->geometry();
        m_pWholeBar->setGeometry(area.right() + 1, area.top(), m_pWholeBar->width(), area.height());
        SyncWholeBar();
    }
}

double CCvRichEditCtrl::PartHeight(size_t part) const
{
    return m_partHeights[part] >= 0 ? double(m_partHeights[part]) : m_fMeanHeight;
}

double CCvRichEditCtrl::HeightBefore(size_t part) const
{
    double height = 0;
    for (size_t i = 0; i < part; ++i)
        height += PartHeight(i);
    return height;
}

double CCvRichEditCtrl::WindowTop(size_t part) const
{
    // A part begins with its table (the first part of the whole at the
    // top); the first cell's top stands for the table's, alike in every
    // window.
    if (part <= m_nWinFirst && m_cuts[part] == 0)
        return 0;
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    if (part >= m_nWinLast) {
        layout->blockBoundingRect(document()->lastBlock());
        return layout->documentSize().height() - (part + 1 < m_cuts.size() ? document()->documentMargin() : 0);
    }
    const QTextBlock block = document()->findBlock(ToLocal(m_cuts[part]) + 1);
    return layout->blockBoundingRect(block).top();
}

void CCvRichEditCtrl::MeasureWindow()
{
    // The window is laid out: its parts' heights are known from now on,
    // and those not yet seen are guessed from the parts of the middle,
    // which are alike.
    for (size_t part = m_nWinFirst; part < m_nWinLast; ++part)
        m_partHeights[part] = std::max(0, int(std::lround(WindowTop(part + 1) - WindowTop(part))));
    double sum = 0;
    size_t count = 0;
    for (size_t part = 1; part + 1 < m_partHeights.size(); ++part)
        if (m_partHeights[part] >= 0) {
            sum += m_partHeights[part];
            ++count;
        }
    if (count > 0)
        m_fMeanHeight = sum / double(count);
}

void CCvRichEditCtrl::SyncWholeBar()
{
    if (!m_pWhole || !m_pWholeBar->isVisible())
        return;
    const int page = viewport()->height();
    const double total = HeightBefore(m_partHeights.size());
    const QSignalBlocker quiet(m_pWholeBar);
    m_pWholeBar->setRange(0, std::max(0, int(std::lround(total)) - page));
    m_pWholeBar->setPageStep(page);
    m_pWholeBar->setSingleStep(verticalScrollBar()->singleStep());
    // While the reader holds the thumb, or a place he asked for is not
    // shown yet, the thumb stays where he put it.
    if (m_pWholeBar->isSliderDown() || m_nWantPart >= 0)
        return;
    QScrollBar* own = verticalScrollBar();
    int value = int(std::lround(HeightBefore(m_nWinFirst))) + own->value();
    // At the ends of the whole, the thumb is at the ends of its bar.
    if (m_nWinLast + 1 >= m_cuts.size() && own->value() >= own->maximum())
        value = m_pWholeBar->maximum();
    if (m_nWinFirst == 0 && own->value() == 0)
        value = 0;
    m_pWholeBar->setValue(value);
}

void CCvRichEditCtrl::OnWholeBarMoved(int value)
{
    if (!m_pWhole)
        return;
    const size_t parts = m_partHeights.size();
    double top = 0;
    size_t part = 0;
    while (part + 1 < parts && top + PartHeight(part) <= value) {
        top += PartHeight(part);
        ++part;
    }
    m_nWantPart = long(part);
    m_fWantInto = std::clamp((value - top) / std::max(1.0, PartHeight(part)), 0.0, 1.0);
    m_bWantEnd = value >= m_pWholeBar->maximum() && value > 0;
    m_endWanted = EndWanted::None;
    ShowWanted();
    m_nWantPart = -1;
    m_bWantEnd = false;
}

void CCvRichEditCtrl::ShowWanted()
{
    if (!m_pWhole || m_nWantPart < 0)
        return;
    const size_t parts = m_partHeights.size();
    const size_t part = m_bWantEnd ? parts - 1 : size_t(m_nWantPart);
    // The window holds the part, one before it and the ones that fill the
    // view after it.
    const bool inside = (part > m_nWinFirst || m_nWinFirst == 0) && (part + 2 < m_nWinLast || m_nWinLast == parts);
    const bool moving = std::exchange(m_bMoving, true);
    if (!inside)
        MoveWindow(part, false, 1);
    QScrollBar* own = verticalScrollBar();
    // Laid out up to the part after the one asked for, so that the view
    // there is whole and the scroll range reaches it.
    const double top = WindowTop(part);
    WindowTop(std::min(part + 2, m_nWinLast));
    QMetaObject::invokeMethod(document()->documentLayout(), "documentSizeChanged", Qt::DirectConnection,
                              Q_ARG(QSizeF, QSizeF()));
    const double height = WindowTop(part + 1) - top;
    if (m_bWantEnd)
        own->setValue(own->maximum());
    else
        own->setValue(int(std::lround(top + m_fWantInto * height)));
    m_bMoving = moving;
}

QMimeData* CCvRichEditCtrl::createMimeDataFromSelection() const
{
    // Within the window, its own selection is the whole's, and small.
    if (!m_pWhole || (!IsOutside(m_nAnchor) && !IsOutside(m_nPosition)))
        return QTextEdit::createMimeDataFromSelection();
    // A selection of up to the whole report would stop the window for as
    // long as its text takes to build: it is built off the window's thread
    // from a document of its own, the clipboard holding it meanwhile.
    auto* self = const_cast<CCvRichEditCtrl*>(this);
    std::erase_if(self->m_copies, [](const std::shared_ptr<CSelectionCopy>& copy) { return copy->IsDone(); });
    const QTextCursor selection = WholeSelection();
    std::shared_ptr<CSelectionCopy> copy =
        CSelectionCopy::Start(self->WholeContent(), selection.anchor(), selection.position());
    self->m_copies.push_back(copy);
    return copy->Data();
}

void CCvRichEditCtrl::CopyWhole()
{
    if (GlobalAnchor() != GlobalPosition())
        QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void CCvRichEditCtrl::mousePressEvent(QMouseEvent* event)
{
    m_bNewSelection = !(event->modifiers() & Qt::ShiftModifier);
    QTextEdit::mousePressEvent(event);
    m_bNewSelection = false;
}

// The text layout goes through a document left to right after its first
// page, in steps that double up to a large part of a long report, each
// step stopping the window as long as it takes. The viewer takes the steps
// itself instead, a part of a table at a time between the window's events,
// and holds the layout's own steps back until it is done.
bool CCvRichEditCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Timer && m_pLaidOut && watched == m_pLaidOut)
        return true;
    return QTextEdit::eventFilter(watched, event);
}

void CCvRichEditCtrl::StartLayout()
{
    m_pLaidOut = document()->documentLayout();
    m_pLaidOut->installEventFilter(this);
    m_nLaidOutTo = 0;
    if (!m_pLayoutTimer) {
        m_pLayoutTimer = new QTimer(this);
        m_pLayoutTimer->setInterval(0);
        connect(m_pLayoutTimer, &QTimer::timeout, this, &CCvRichEditCtrl::LayOutSome);
    }
    m_pLayoutTimer->start();
}

void CCvRichEditCtrl::StopLayout()
{
    if (m_pLayoutTimer)
        m_pLayoutTimer->stop();
    if (m_pLaidOut)
        m_pLaidOut->removeEventFilter(this);
    m_pLaidOut = nullptr;
}

bool CCvRichEditCtrl::IsLaidOut() const
{
    return !m_pLaidOut && !IsBuilding();
}

void CCvRichEditCtrl::LayOutSome()
{
    QTextDocument* doc = document();
    if (!m_pLaidOut || doc->documentLayout() != m_pLaidOut) {
        StopLayout();
        return;
    }
    // A small part of the window's time each: the layout stops at the
    // next part of a table after the position asked for.
    constexpr qint64 kBudgetNs = 15'000'000;
    constexpr int kStep = 500;
    QElapsedTimer clock;
    clock.start();
    const int end = doc->characterCount();
    while (m_nLaidOutTo < end && clock.nsecsElapsed() < kBudgetNs) {
        const QTextBlock block = doc->findBlock(std::min(end - 1, m_nLaidOutTo + kStep));
        if (!block.isValid())
            break;
        m_pLaidOut->blockBoundingRect(block);
        m_nLaidOutTo = block.position() + block.length();
    }
    // The scroll bars follow the laid-out height (the text control reads
    // it from the layout itself).
    QMetaObject::invokeMethod(m_pLaidOut, "documentSizeChanged", Qt::DirectConnection, Q_ARG(QSizeF, QSizeF()));
    if (m_nLaidOutTo >= end) {
        StopLayout();
        if (m_pWhole) {
            MeasureWindow();
            SyncWholeBar();
        }
        GoToEndIfWanted();
        emit LaidOut();
    }
}

void CCvRichEditCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool move = event->matches(QKeySequence::MoveToEndOfDocument);
    const bool select = event->matches(QKeySequence::SelectEndOfDocument);
    const bool lastWindow = !m_pWhole || m_nWinLast + 1 >= m_cuts.size();
    if ((move || select) && (m_pLaidOut || m_pBuild || !lastWindow)) {
        m_endWanted = select ? EndWanted::Select : EndWanted::Move;
        event->accept();
        GoToEndIfWanted();
        return;
    }
    if (m_pWhole) {
        // The beginning and the whole are in the whole content, not in the
        // window.
        const bool home = event->matches(QKeySequence::MoveToStartOfDocument);
        const bool selectHome = event->matches(QKeySequence::SelectStartOfDocument);
        const bool all = event->matches(QKeySequence::SelectAll);
        if (all) {
            // Everything is selected where the reader is: the view stays.
            m_endWanted = EndWanted::None;
            const int scrolled = verticalScrollBar()->value();
            const int across = horizontalScrollBar()->value();
            ApplySelection(0, GetTextLength());
            verticalScrollBar()->setValue(scrolled);
            horizontalScrollBar()->setValue(across);
            event->accept();
            return;
        }
        if (home || selectHome) {
            m_endWanted = EndWanted::None;
            SelectGlobal(selectHome ? GlobalAnchor() : 0, 0);
            ensureCursorVisible();
            // The beginning is shown from the top of the report.
            verticalScrollBar()->setValue(0);
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Copy)) {
            CopyWhole();
            event->accept();
            return;
        }
        // A key moves the cursor from where it is, also when the window
        // moved away from it meanwhile: the window goes back there first.
        if (IsOutside(m_nPosition) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            SelectGlobal(m_nAnchor, m_nPosition);
    }
    // Any other key: the reader has gone on from the end he asked for.
    m_endWanted = EndWanted::None;
    m_bNewSelection = !(event->modifiers() & Qt::ShiftModifier);
    QTextEdit::keyPressEvent(event);
    m_bNewSelection = false;
}

void CCvRichEditCtrl::GoToEndIfWanted()
{
    if (m_endWanted == EndWanted::None || m_pBuild)
        return;
    if (m_pWhole && m_nWinLast + 1 < m_cuts.size()) {
        // The window goes to the end first; the cursor follows once it is
        // laid out.
        MoveWindow(m_cuts.size() - 2, false);
        return;
    }
    if (m_pLaidOut)
        return;
    const bool select = m_endWanted == EndWanted::Select;
    const long anchor = GlobalAnchor();
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    m_endWanted = EndWanted::None;
    m_bMoving = true;
    setTextCursor(cursor);
    m_bMoving = false;
    if (m_pWhole) {
        m_nPosition = ToGlobal(cursor.position());
        m_nAnchor = select ? anchor : m_nPosition;
    }
    ensureCursorVisible();
}

void CCvRichEditCtrl::CancelBuild()
{
    if (m_pBuild) {
        m_pBuild->cancel = true;
        m_stopped.push_back(std::move(m_pBuild));
    }
    ReapBuilds();
}

void CCvRichEditCtrl::ReapBuilds()
{
    std::erase_if(m_stopped, [](const std::shared_ptr<CBuild>& build) { return build->ended.load(); });
}

void CCvRichEditCtrl::StopBuilds()
{
    CancelBuild();
    for (const std::shared_ptr<CSelectionCopy>& copy : m_copies)
        copy->StopMaking();
    m_copies.clear();
    // Each joins its thread as it goes.
    m_stopped.clear();
}

void CCvRichEditCtrl::SetRedraw(bool redraw)
{
    m_bRedraw = redraw;
    setUpdatesEnabled(redraw);
    if (redraw && m_bContentKept)
        StartBuild();
}

bool CCvRichEditCtrl::IsBuilding() const
{
    return m_pBuild != nullptr;
}

bool CCvRichEditCtrl::IsCopying() const
{
    return std::any_of(m_copies.begin(), m_copies.end(),
                       [](const std::shared_ptr<CSelectionCopy>& copy) { return !copy->IsDone(); });
}

void CCvRichEditCtrl::SetRtfSource(CContentSource source)
{
    m_bContentKept = false;
    m_keptText.clear();
    m_keptPlacings.clear();
    StartBuild(std::move(source));
}

void CCvRichEditCtrl::StartBuild()
{
    m_bContentKept = false;
    CRichContent content{std::move(m_keptText), std::move(m_keptPlacings)};
    m_keptText.clear();
    m_keptPlacings.clear();
    StartBuild([content = std::move(content)](const std::atomic<bool>&) { return content; });
}

void CCvRichEditCtrl::StartBuild(CContentSource source)
{
    CancelBuild();
    m_shownSource = source;
    m_endWanted = EndWanted::None;
    auto build = std::make_shared<CBuild>();
    m_pBuild = build;
    QThread* target = thread();
    QPointer<CCvRichEditCtrl> self(this);
    CBuild* pBuild = build.get();
    std::weak_ptr<CBuild> weak = build;
    // The build holds its source and what it makes; it reaches the viewer
    // only through a queued call, which is dropped once the viewer or the
    // build is gone. The viewer joins every thread it started before it
    // goes, so none outlives it.
    build->worker = std::thread([pBuild, self, target, source = std::move(source), font = document()->defaultFont(),
                                 base = m_defaultFormat, weak, bound = m_nMemoryBound] {
        struct CEnd
        {
            CBuild* pBuild;
            QPointer<CCvRichEditCtrl> self;
            ~CEnd()
            {
                // The report's text and its reading, freed by now, go back
                // to the system: only the document stays.
                malloc_trim(0);
                pBuild->ended = true;
                QMetaObject::invokeMethod(
                    self.data(),
                    [self = self] {
                        if (self)
                            self->ReapBuilds();
                    },
                    Qt::QueuedConnection);
            }
        } end{pBuild, self};
        const CRichContent content = source(pBuild->cancel);
        if (pBuild->cancel.load())
            return;
        const CRtfDocument model = CRtfReader::Read(content.text, &pBuild->cancel);
        if (pBuild->cancel.load())
            return;
        // The first page first: it shows while the rest is built.
        if (const std::unique_ptr<CRtfDocument> head = FirstRows(model, kFirstRows)) {
            auto* first = new QTextDocument;
            bool cut = false;
            if (!BuildDocument(first, *head, font, base, content.placings, &pBuild->cancel, bound, &cut)) {
                delete first;
                return;
            }
            first->moveToThread(target);
            {
                std::lock_guard<std::mutex> lock(pBuild->mutex);
                pBuild->pFirst = first;
            }
            QMetaObject::invokeMethod(
                self.data(),
                [self, weak] {
                    if (std::shared_ptr<CBuild> running = weak.lock(); running && self)
                        self->TakeFirstPage(running);
                },
                Qt::QueuedConnection);
        }
        auto* doc = new QTextDocument;
        bool cut = false;
        if (!BuildDocument(doc, model, font, base, content.placings, &pBuild->cancel, bound, &cut)) {
            delete doc;
            return;
        }
        doc->moveToThread(target);
        {
            std::lock_guard<std::mutex> lock(pBuild->mutex);
            pBuild->pResult = doc;
            pBuild->bCut = cut;
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, weak] {
                if (std::shared_ptr<CBuild> done = weak.lock(); done && self)
                    self->TakeBuild(done);
            },
            Qt::QueuedConnection);
    });
}

void CCvRichEditCtrl::TakeBuild(const std::shared_ptr<CBuild>& build)
{
    if (build != m_pBuild)
        return;
    QTextDocument* doc = nullptr;
    {
        std::lock_guard<std::mutex> lock(build->mutex);
        doc = std::exchange(build->pResult, nullptr);
    }
    if (!doc)
        return;
    const bool cut = build->bCut;
    m_pBuild.reset();
    // The whole content begins as its first page did: the reader keeps
    // the place and the selection he has there.
    const QTextCursor cursor = textCursor();
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    const int scrolled = verticalScrollBar()->value();
    const int across = horizontalScrollBar()->value();
    const bool keep = m_bShowsFirstPage && m_endWanted == EndWanted::None;
    const int firstPage = document()->characterCount();
    ShowDocument(doc, cut, m_endWanted != EndWanted::None);
    if (keep) {
        // Beyond where the first page ended, so the scroll bar reaches the
        // place again.
        if (scrolled > 0) {
            QAbstractTextDocumentLayout* layout = document()->documentLayout();
            layout->blockBoundingRect(document()->findBlock(std::min(2 * firstPage, document()->characterCount() - 1)));
            QMetaObject::invokeMethod(layout, "documentSizeChanged", Qt::DirectConnection, Q_ARG(QSizeF, QSizeF()));
        }
        if (m_pWhole) {
            // The first page's positions are the whole's.
            const long length = GetTextLength();
            SelectGlobal(std::min<long>(anchor, length), std::min<long>(position, length));
        } else {
            QTextCursor kept(document());
            const int last = document()->characterCount() - 1;
            kept.setPosition(std::clamp(anchor, 0, last));
            kept.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
            setTextCursor(kept);
        }
        verticalScrollBar()->setValue(scrolled);
        horizontalScrollBar()->setValue(across);
    }
    // An end asked for while it was built: the window goes there at once.
    GoToEndIfWanted();
    emit ContentReady();
}

void CCvRichEditCtrl::TakeFirstPage(const std::shared_ptr<CBuild>& build)
{
    if (build != m_pBuild)
        return;
    QTextDocument* doc = nullptr;
    {
        std::lock_guard<std::mutex> lock(build->mutex);
        doc = std::exchange(build->pFirst, nullptr);
    }
    if (doc)
        ShowDocument(doc, false);
}

void CCvRichEditCtrl::WaitForContent()
{
    if (!m_pBuild)
        return;
    std::shared_ptr<CBuild> build = m_pBuild;
    if (build->worker.joinable())
        build->worker.join();
    TakeBuild(build);
}

void CCvRichEditCtrl::ContentChanged()
{
    // Positions after a change moved: the parts are found again, and the
    // window copied again where it was.
    if (!m_pWhole)
        return;
    const long anchor = GlobalAnchor();
    const long position = GlobalPosition();
    m_cuts = CutsOf(m_pWhole);
    const size_t parts = m_cuts.size() - 1;
    m_partHeights.assign(parts, -1);
    const size_t last = std::min(parts, m_nWinLast);
    const size_t first = last > kWindowParts ? std::min(m_nWinFirst, last - kWindowParts) : 0;
    const int scrolled = verticalScrollBar()->value();
    m_bMoving = true;
    SetWindow(first, std::min(parts, first + kWindowParts));
    SelectGlobal(std::min(anchor, GetTextLength()), std::min(position, GetTextLength()));
    verticalScrollBar()->setValue(scrolled);
    m_bMoving = false;
}

int CCvRichEditCtrl::InsertPictureAtText(const QString& text, const QImage& image, bool every)
{
    if (!m_bRedraw && m_bContentKept) {
        m_keptPlacings.push_back({text, image, every});
        return 1;
    }
    ReleasePrint();
    if (m_pWhole) {
        const int placed = PlacePictures(m_pWhole, text, image, every);
        if (placed > 0) {
            if (m_shownSource)
                m_shownSource = [source = std::move(m_shownSource),
                                 placing = CRichPlacing{text, image, every}](const std::atomic<bool>& cancel) {
                    CRichContent content = source(cancel);
                    content.placings.push_back(placing);
                    return content;
                };
            ContentChanged();
        }
        return placed;
    }
    if (m_shownSource && !image.isNull() && !text.isEmpty())
        m_shownSource = [source = std::move(m_shownSource),
                         placing = CRichPlacing{text, image, every}](const std::atomic<bool>& cancel) {
            CRichContent content = source(cancel);
            content.placings.push_back(placing);
            return content;
        };
    return PlacePictures(document(), text, image, every);
}

void CCvRichEditCtrl::SetDefaultCharFormat(quint32 mask, QRgb textColor, quint32 effects, const QString& faceName,
                                           long height, QRgb backColor)
{
    QTextCharFormat& f = m_defaultFormat;
    if (mask & kCharFace)
        f.setFontFamilies(QStringList{faceName});
    if ((mask & kCharSize) && height > 0)
        f.setFontPointSize(height / 20.0);
    if (mask & kCharColor)
        f.setForeground(QColor::fromRgb(textColor));
    if (mask & kCharBackColor)
        f.setBackground(QColor::fromRgb(backColor));
    if (mask & kCharBold)
        f.setFontWeight(effects & kCharBold ? QFont::Bold : QFont::Normal);
    if (mask & kCharItalic)
        f.setFontItalic(effects & kCharItalic);
    if (mask & kCharUnderline)
        f.setFontUnderline(effects & kCharUnderline);
    if (mask & kCharStrikeOut)
        f.setFontStrikeOut(effects & kCharStrikeOut);
    QFont font = document()->defaultFont();
    if (mask & kCharFace)
        font.setFamilies(QStringList{faceName});
    if ((mask & kCharSize) && height > 0)
        font.setPointSizeF(height / 20.0);
    document()->setDefaultFont(font);
    if (m_pWhole)
        m_pWhole->setDefaultFont(font);
}

void CCvRichEditCtrl::SetEventMask(quint32 mask)
{
    m_nEventMask = mask;
}

QString CCvRichEditCtrl::GetTextRange(long start, long end)
{
    const long length = GetTextLength();
    if (end < 0 || end > length)
        end = length;
    start = std::clamp<long>(start, 0, end);
    QString text = Content()->toRawText().mid(start, end - start);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1)
            c = u'\n';
    }
    m_strText = text;
    return m_strText;
}

void CCvRichEditCtrl::ShowScrollBars(bool show)
{
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    m_barPolicy = policy;
    UpdateBars();
}

long CCvRichEditCtrl::GetTextLength() const
{
    // The document's last paragraph mark is not part of the text.
    return std::max(0, Content()->characterCount() - 1);
}

void CCvRichEditCtrl::SetTargetDevice(QPaintDevice* device, long lineWidth)
{
    m_targetDevice = device;
    m_targetWidth = lineWidth;
    ReleasePrint();
}

long CCvRichEditCtrl::FindText(const QString& text) const
{
    return FindText(text, 0);
}

long CCvRichEditCtrl::FindText(const QString& text, long from) const
{
    if (text.isEmpty() || from < 0)
        return -1;
    const QTextCursor found = Content()->find(text, int(std::min<long>(from, GetTextLength())));
    return found.isNull() ? -1 : long(found.selectionStart());
}

int CCvRichEditCtrl::SaveRtfToFile(const QString& path)
{
    return SaveRtfToFile(Content(), path, nullptr);
}

int CCvRichEditCtrl::SaveRtfToFile(const QTextDocument* doc, const QString& path, const std::atomic<bool>* pCancel)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    if (file.write(CRtfWriter::Write(doc)) < 0)
        return -1;
    if (pCancel && pCancel->load()) {
        file.cancelWriting();
        return -1;
    }
    return file.commit() ? 0 : -1;
}

CCvRichEditCtrl::CDocumentMaker CCvRichEditCtrl::WholeContent()
{
    CContentSource source = m_shownSource;
    if (!source) {
        // A picture put in by hand has no source that makes it again: the
        // content as it stands, written out.
        source = [text = QString::fromLatin1(CRtfWriter::Write(Content()))](const std::atomic<bool>&) {
            return CRichContent{text, {}};
        };
    }
    return [source = std::move(source), font = document()->defaultFont(), base = m_defaultFormat,
            bound = m_nMemoryBound](const std::atomic<bool>& cancel) -> std::unique_ptr<QTextDocument> {
        const CRichContent content = source(cancel);
        if (cancel.load())
            return nullptr;
        const CRtfDocument model = CRtfReader::Read(content.text, &cancel);
        if (cancel.load())
            return nullptr;
        auto doc = std::make_unique<QTextDocument>();
        bool cut = false;
        if (!BuildDocument(doc.get(), model, font, base, content.placings, &cancel, bound, &cut))
            return nullptr;
        return doc;
    };
}

bool CCvRichEditCtrl::InsertPicture(const QImage& image)
{
    if (image.isNull())
        return false;
    ReleasePrint();
    m_shownSource = nullptr;
    if (m_pWhole) {
        QTextCursor cursor(m_pWhole);
        cursor.setPosition(int(GlobalAnchor()));
        cursor.setPosition(int(GlobalPosition()), QTextCursor::KeepAnchor);
        CRtfTextBuilder::InsertImage(cursor, image);
        const long after = cursor.position();
        ContentChanged();
        SelectGlobal(after, after);
        return true;
    }
    QTextCursor cursor = textCursor();
    CRtfTextBuilder::InsertImage(cursor, image);
    setTextCursor(cursor);
    return true;
}

// ------------------------------------------------------------- printing

void CCvRichEditCtrl::ReleasePrint()
{
    m_pPrint.reset();
}

void CCvRichEditCtrl::PreparePrint(QPaintDevice* device, qreal widthPx)
{
    if (m_pPrint && m_pPrint->IsFor(device, widthPx))
        return;
    m_pPrint.reset();
    m_pPrint = std::make_unique<CRichPages>(std::unique_ptr<QTextDocument>(Content()->clone()), device, widthPx);
}

long CCvRichEditCtrl::FormatRange(FORMATRANGE* range, bool render)
{
    if (!range) {
        ReleasePrint();
        return 0;
    }
    QPaintDevice* device = range->hdcTarget ? range->hdcTarget : (range->hdc ? range->hdc->device() : nullptr);
    if (!device)
        device = m_targetDevice;
    if (!device)
        return range->chrg.cpMin;
    const QRectF area = CRichPages::AreaOf(range->rc, device);
    if (area.width() <= 0 || area.height() <= 0)
        return range->chrg.cpMin;
    PreparePrint(device, area.width());
    return m_pPrint->Page(range->chrg.cpMin, area, render ? range->hdc : nullptr);
}
