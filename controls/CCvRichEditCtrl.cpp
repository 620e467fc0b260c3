#include "controls/CCvRichEditCtrl.h"

#include "controls/CCompactReport.h"
#include "controls/CDiscardedDocuments.h"
#include "controls/CReportPages.h"
#include "controls/CRichPages.h"
#include "controls/CRtfTextBuilder.h"
#include "controls/CRtfWriter.h"
#include "controls/CSelectionCopy.h"
#include "controls/CWaitingDocument.h"
#include "core/CLanguageResources.h"
#include "platform/CRtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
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
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

// The string that says, at the end of a report, that the rest of it is not
// shown.
constexpr int kContentCutString = 20341;
// The strings that say a copy is being built, and that it waits for the
// report to be built first.
constexpr int kCopyingString = 20355;
constexpr int kCopyWaitsString = 20356;
// The nice value of the thread that builds a content.
constexpr int kBuildNice = 5;

namespace {

int PlacePictures(QTextDocument* doc, const QString& text, const QImage& image, bool every,
                  const std::atomic<bool>* pCancel = nullptr)
{
    return CRtfTextBuilder::PlacePictures(doc, text, image, every, 0, pCancel);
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

// Where the given number of table rows of the RTF text have ended (after
// their \row); 0 when the text has fewer. Reading the text up to there
// gives its beginning in a fraction of the time of the whole.
qsizetype HeadOf(const QString& text, size_t rows)
{
    qsizetype at = 0;
    while (rows > 0) {
        at = text.indexOf(QLatin1String("\\row"), at);
        if (at < 0)
            return 0;
        at += 4;
        if (at < text.size() && text[at].isLetter())
            continue;
        --rows;
    }
    return at;
}

// The table rows of the RTF text (its \row control words).
size_t RowsOf(const QString& text)
{
    size_t rows = 0;
    for (qsizetype at = text.indexOf(QLatin1String("\\row")); at >= 0;
         at = text.indexOf(QLatin1String("\\row"), at + 4))
        if (at + 4 >= text.size() || !text[at + 4].isLetter())
            ++rows;
    return rows;
}

// The table rows a document holds.
size_t RowsOf(const QTextDocument* doc)
{
    size_t rows = 0;
    for (QTextFrame* frame : doc->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            rows += size_t(table->rows());
    return rows;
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

// The selection [from, to) of the document as pieces that a text control
// shows as they are: text within one cell or outside any table, and rows
// of a table that lie wholly inside, as a block of their cells. Never a
// piece from one cell into another, which the control would widen into a
// block of cells or into whole tables.
QList<QTextEdit::ExtraSelection> SelectionPieces(QTextDocument* doc, int from, int to, const QTextCharFormat& format)
{
    QList<QTextEdit::ExtraSelection> pieces;
    const auto add = [&](int anchor, int position) {
        if (position <= anchor)
            return;
        QTextEdit::ExtraSelection piece;
        piece.cursor = QTextCursor(doc);
        piece.cursor.setPosition(anchor);
        piece.cursor.setPosition(position, QTextCursor::KeepAnchor);
        piece.format = format;
        pieces.append(piece);
    };
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < to;) {
        if (QTextTable* table = QTextCursor(block).currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            const int lastColumn = table->columns() - 1;
            int lastRow = cell.row() - 1;
            if (cell.column() == 0 && from <= cell.firstPosition())
                while (lastRow + 1 < table->rows() && table->cellAt(lastRow + 1, lastColumn).lastPosition() <= to)
                    ++lastRow;
            if (lastRow >= cell.row()) {
                const int end = table->cellAt(lastRow, lastColumn).lastPosition();
                add(cell.firstPosition(), end);
                block = doc->findBlock(end).next();
                continue;
            }
        }
        add(std::max(from, block.position()), std::min(to, block.position() + block.length() - 1));
        block = block.next();
    }
    return pieces;
}

// The part of the compact report that holds the position.
size_t PartAt(const CCompactReport& report, long position)
{
    size_t low = 0;
    size_t high = report.Parts();
    while (high - low > 1) {
        const size_t middle = (low + high) / 2;
        if (report.Start(middle) <= position)
            low = middle;
        else
            high = middle;
    }
    return low;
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
    // A long content, kept compact, in place of a document, and the window
    // that shows its beginning.
    std::unique_ptr<CCompactReport> pReport;
    QTextDocument* pBeginning = nullptr;
    // The window of its end, with every picture, made as well when the
    // reader asked for the end while it was built.
    QTextDocument* pEnd = nullptr;
    bool bCut = false;
    // Ctrl+End while it is built: its last parts are shown as soon as they
    // are read (last, until shown).
    std::atomic<bool> endWanted{false};
    CWaitingDocument last;
    // The table rows of the whole, about, once known (from the source, or
    // counted in the whole text): 0 until then.
    std::atomic<size_t> rows{0};
    std::thread worker;
    // What makes the content's end alone, and the thread that makes it
    // once Ctrl+End asks for it (endEnded until then, and once done).
    CEndSource endSource;
    std::thread endWorker;
    std::atomic<bool> endEnded{true};
    // The font and format the content is built with.
    QFont font;
    QTextCharFormat base;

    ~CBuild()
    {
        cancel = true;
        if (worker.joinable())
            worker.join();
        if (endWorker.joinable())
            endWorker.join();
        delete pFirst;
        delete pResult;
        delete pBeginning;
        delete pEnd;
    }
};

CCvRichEditCtrl::CCvRichEditCtrl(QWidget* parent)
    : QTextEdit(parent), m_nMemoryBound(CRtfTextBuilder::kMemoryBound), m_nWholeBound(CRtfTextBuilder::kMemoryBound)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    CReportWindow::CHost& host = *this;
    m_pWindow = std::make_unique<CReportWindow>(*this, host);
    // A place asked for through the whole's bar: the reader has gone on
    // from an end he asked for.
    connect(m_pWindow->Bar(), &QScrollBar::valueChanged, this, [this] {
        m_endWanted = EndWanted::None;
        // The keys that waited for the end act where he is.
        if (!m_queuedKeys.empty())
            QMetaObject::invokeMethod(
                this, [this] { ReplayKeys(); }, Qt::QueuedConnection);
    });
    // A copy waiting for the whole gives up once the clipboard changed
    // after it was asked for: the later copy stays.
    CSelectionCopy::ClipboardStamp();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (m_bCopyWanted && CSelectionCopy::ClipboardStamp() != m_nCopyStamp) {
            m_bCopyWanted = false;
            UpdateNotice();
        }
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &CCvRichEditCtrl::FollowCaret);
    connect(this, &QTextEdit::selectionChanged, this, &CCvRichEditCtrl::FollowCaret);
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
        CDiscardedDocuments::Discard(shown, CReportWindow::IsWindowDocument(shown));
    }
    DropReport();
}

void CCvRichEditCtrl::WaitForDiscards()
{
    CDiscardedDocuments::WaitForAll();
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
    long anchor = 0;
    long position = 0;
    GetSelection(&anchor, &position);
    if (start < 0) {
        // No selection: the caret stays where the selection ended.
        const long caret = std::clamp<long>(std::max(anchor, position), 0, length);
        start = caret;
        end = caret;
    }
    if (end < 0 || end > length)
        end = length;
    start = std::min(start, length);
    m_nHeadAnchor = -1;
    if (m_pWindow->IsActive())
        m_pWindow->Select(start, end);
    else
        SetSelection(start, end);
}

void CCvRichEditCtrl::GetSel(CHARRANGE* range) const
{
    if (!range)
        return;
    long anchor = 0;
    long position = 0;
    GetSelection(&anchor, &position);
    range->cpMin = std::min(anchor, position);
    range->cpMax = std::max(anchor, position);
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
    m_queuedKeys.clear();
    std::unique_ptr<CCompactReport> report =
        CCompactReport::Read(CRichContent{text, {}}, document()->defaultFont(), m_defaultFormat, nullptr);
    if (report && CReportWindow::IsLong(*report) && report->Measure(nullptr)) {
        ShowReport(std::move(report), false);
        return;
    }
    report.reset();
    auto* doc = new QTextDocument;
    bool cut = false;
    BuildDocument(doc, CRtfReader::Read(text), document()->defaultFont(), m_defaultFormat, {}, nullptr, m_nMemoryBound,
                  &cut);
    ShowDocument(doc, cut);
}

void CCvRichEditCtrl::ShowDocument(QTextDocument* doc, bool cut)
{
    ReleasePrint();
    StopLayout();
    m_pWholeMade.reset();
    m_bContentCut = cut;
    m_bShowsFirstPage = m_pBuild != nullptr;
    m_bShowsLastPage = false;
    ShowPageBar(doc);
    SetShown(doc);
    m_pFirstPage.reset();
    DropReport();
    SetSelection(0, 0);
}

void CCvRichEditCtrl::ShowPageBar(const QTextDocument* page)
{
    // A page of a long content being built holds its first or its last
    // rows: once the whole's rows are known, the whole's bar shows where
    // they lie in it (set before the page is shown, so that it is laid
    // out beside the bar it keeps).
    const size_t rows = m_pBuild ? m_pBuild->rows.load() : 0;
    const size_t pageRows = RowsOf(page);
    if (!ShowsPage() || rows <= pageRows) {
        m_pWindow->EndPage();
        return;
    }
    const size_t outside = rows - pageRows;
    m_pWindow->ShowPage(m_bShowsLastPage ? outside : 0, m_bShowsLastPage ? 0 : outside, pageRows);
}

void CCvRichEditCtrl::ShowReport(std::unique_ptr<CCompactReport> report, bool atEnd, QTextDocument* beginning)
{
    ReleasePrint();
    StopLayout();
    m_pWholeMade.reset();
    // Kept compact, the whole is never cut.
    m_bContentCut = false;
    m_bShowsFirstPage = false;
    m_bShowsLastPage = false;
    m_pFirstPage.reset();
    const bool had = m_pWindow->IsActive();
    m_pWindow->Take(std::move(report), atEnd, beginning);
    if (had)
        CDiscardedDocuments::GiveBack();
}

void CCvRichEditCtrl::DropReport()
{
    // The report's memory goes back to the system, as a long document's.
    if (!m_pWindow->IsActive())
        return;
    m_pWindow->Drop();
    CDiscardedDocuments::GiveBack();
}

void CCvRichEditCtrl::SetShown(QTextDocument* doc)
{
    // The first document is the text control's, which deletes it itself
    // when another takes its place; the later ones are the viewer's.
    QTextDocument* old = document();
    if (doc == old) {
        // A last page shown while the whole was built is the whole's
        // window there: it stays, laid out and scrolled as it is.
        setExtraSelections({});
        m_nSelAnchor = 0;
        m_nSelPosition = 0;
        StartLayout();
        return;
    }
    const bool ownOld = old && old->parent() == this;
    const QFont font = doc->defaultFont();
    doc->setParent(this);
    // The selection shown is of the document that goes; a new document
    // begins with none (the window puts its own in once shown).
    setExtraSelections({});
    m_nSelAnchor = 0;
    m_nSelPosition = 0;
    // The text control makes the document's layout as it takes it, which
    // lays the document out at once at its page size (at no width when it
    // has none), and then lays it out again at the view's width, both as
    // far as its first screen and each a whole table at a time: with a
    // null page size only the second is done. Its scroll bar stays while
    // it takes the document (the new one, not laid out yet, would let it
    // go, and bring it back once laid out): a document taller than the
    // view is laid out once, beside the bar, and one that fits is laid out
    // again without it, which costs little.
    doc->setPageSize(QSizeF(0, 0));
    const bool pinBar = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
    HoldLayout();
    if (pinBar)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const bool setting = std::exchange(m_bSettingCaret, true);
    setDocument(doc);
    m_bSettingCaret = setting;
    m_laidOutSize = viewport()->size();
    if (pinBar)
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ReleaseLayout();
    if (doc->defaultFont() != font)
        doc->setDefaultFont(font);
    setUndoRedoEnabled(false);
    if (ownOld)
        CDiscardedDocuments::Discard(old, CReportWindow::IsWindowDocument(old));
    StartLayout();
}

void CCvRichEditCtrl::ShowWindowDocument(QTextDocument* window)
{
    StopLayout();
    SetShown(window);
}

void CCvRichEditCtrl::RestartLayout()
{
    StopLayout();
    StartLayout();
}

void CCvRichEditCtrl::SetBarRoom(Qt::ScrollBarPolicy own, int width)
{
    // The whole's bar takes the place of the text control's own, or gives
    // it back, in one step: the view is then as wide as before, and the
    // shown document is not laid out twice on the way.
    HoldLayout();
    setVerticalScrollBarPolicy(own);
    setViewportMargins(0, 0, width, 0);
    ReleaseLayout();
}

void CCvRichEditCtrl::HoldLayout()
{
    if (m_nLayoutHeld++ == 0)
        m_laidOutSize = viewport()->size();
}

void CCvRichEditCtrl::ReleaseLayout()
{
    if (--m_nLayoutHeld > 0 || viewport()->size() == m_laidOutSize)
        return;
    // As the text control takes a resize, from the size the document was
    // laid out at: laid out again when the width changed, its scroll bars
    // set again in any case.
    QResizeEvent resized(viewport()->size(), m_laidOutSize);
    QTextEdit::resizeEvent(&resized);
}

const QTextDocument* CCvRichEditCtrl::Content() const
{
    if (!m_pWindow->IsActive())
        return document();
    if (!m_pWholeMade) {
        const std::atomic<bool> never{false};
        m_pWholeMade = const_cast<CCvRichEditCtrl*>(this)->WholeContent()(never);
    }
    return m_pWholeMade.get();
}

void CCvRichEditCtrl::resizeEvent(QResizeEvent* event)
{
    // While held, the view's new size is taken once it is released.
    if (m_nLayoutHeld == 0)
        QTextEdit::resizeEvent(event);
    m_pWindow->Resized();
    if (m_pNotice && m_pNotice->isVisible())
        UpdateNotice();
}

// ------------------------------------------------------------ selection

void CCvRichEditCtrl::GetSelection(long* pAnchor, long* pPosition) const
{
    if (m_pWindow->IsActive()) {
        *pAnchor = m_pWindow->Anchor();
        *pPosition = m_pWindow->Position();
        return;
    }
    *pAnchor = m_nSelAnchor;
    *pPosition = m_nSelPosition;
}

void CCvRichEditCtrl::SetSelection(long anchor, long position)
{
    const long last = std::max(0, document()->characterCount() - 1);
    m_nSelAnchor = std::clamp<long>(anchor, 0, last);
    m_nSelPosition = std::clamp<long>(position, 0, last);
    const bool setting = std::exchange(m_bSettingCaret, true);
    QTextCursor caret(document());
    caret.setPosition(int(m_nSelPosition));
    setTextCursor(caret);
    m_bSettingCaret = setting;
    ShowSelection();
}

void CCvRichEditCtrl::FollowCaret()
{
    if (m_pWindow->IsActive() || m_bSettingCaret)
        return;
    const QTextCursor local = textCursor();
    m_nSelPosition = local.position();
    if (m_bNewSelection) {
        m_nSelAnchor = local.anchor();
        m_nHeadAnchor = -1;
    }
    ShowSelection();
}

void CCvRichEditCtrl::SetNewSelection(bool fresh)
{
    m_bNewSelection = fresh;
    m_pWindow->SetNewSelection(fresh);
}

void CCvRichEditCtrl::TakeCaret(const QPoint& at)
{
    // The text control puts the caret at the edge of a table when the
    // anchor lies in another one: the caret goes where the reader points.
    const int local = cursorForPosition(at).position();
    if (m_pWindow->IsActive())
        m_pWindow->MoveCaret(local);
    else
        SetSelection(m_nSelAnchor, local);
}

void CCvRichEditCtrl::CollapseCaret()
{
    if (!textCursor().hasSelection())
        return;
    if (m_pWindow->IsActive())
        m_pWindow->MoveCaret(textCursor().position());
    else
        SetSelection(m_nSelAnchor, m_nSelPosition);
}

void CCvRichEditCtrl::SelectionChanged()
{
    ShowSelection();
}

void CCvRichEditCtrl::ShowSelection()
{
    int from = 0;
    int to = 0;
    if (m_pWindow->IsActive()) {
        m_pWindow->LocalSelection(&from, &to);
    } else {
        const int last = std::max(0, document()->characterCount() - 1);
        // An anchor on the beginning lies before a last page.
        const long anchor = m_bShowsLastPage && m_nHeadAnchor >= 0 ? 0 : m_nSelAnchor;
        from = int(std::clamp<long>(std::min(anchor, m_nSelPosition), 0, last));
        to = int(std::clamp<long>(std::max(anchor, m_nSelPosition), 0, last));
    }
    QTextCharFormat format;
    format.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
    format.setForeground(palette().brush(QPalette::Active, QPalette::HighlightedText));
    setExtraSelections(SelectionPieces(document(), from, to, format));
}

void CCvRichEditCtrl::selectAll()
{
    m_endWanted = EndWanted::None;
    m_nHeadAnchor = -1;
    // On a first or last page, the whole is wanted once it is built.
    m_bAllWanted = ShowsPage();
    if (m_pWindow->IsActive()) {
        m_pWindow->SelectAll();
        return;
    }
    // Everything is selected where the reader is: the view stays.
    const int scrolled = verticalScrollBar()->value();
    const int across = horizontalScrollBar()->value();
    SetSelection(0, GetTextLength());
    verticalScrollBar()->setValue(scrolled);
    horizontalScrollBar()->setValue(across);
}

void CCvRichEditCtrl::copy()
{
    CopySelection(CSelectionCopy::ClipboardStamp());
}

bool CCvRichEditCtrl::SelectionOnPage() const
{
    // Everything selected, or an anchor on the beginning before a last
    // page: the selection reaches beyond the page.
    if (!ShowsPage() || m_bAllWanted || m_nHeadAnchor >= 0)
        return false;
    if (m_bShowsLastPage)
        return true;
    // The first page holds the whole's text, at the whole's positions, up
    // to the end of its last row; a table cut there goes on in the whole.
    const QList<QTextFrame*> frames = document()->rootFrame()->childFrames();
    const auto* last = frames.isEmpty() ? nullptr : qobject_cast<const QTextTable*>(frames.back());
    return last && std::max(m_nSelAnchor, m_nSelPosition) <= last->lastPosition();
}

void CCvRichEditCtrl::CopySelection(quint64 stamp)
{
    if (ShowsPage() && !SelectionOnPage()) {
        // A page is not the report: the copy waits for the whole.
        m_bCopyWanted = true;
        m_nCopyStamp = stamp;
        UpdateNotice();
        return;
    }
    long anchor = 0;
    long position = 0;
    GetSelection(&anchor, &position);
    const long start = std::min(anchor, position);
    const long end = std::max(anchor, position);
    if (start == end)
        return;
    // What the copy reads is handed over by value, made in a moment: the
    // text of the whole (shared), and what its rich text is made of for a
    // short selection, a document of the parts it reaches into (no more),
    // or of the content shown whole.
    CSelectionCopy::CSource source;
    source.start = start;
    source.end = end;
    source.clipboardStamp = stamp;
    const bool rich = end - start <= CSelectionCopy::kRichPositions;
    if (m_pWindow->IsActive()) {
        const CCompactReport& report = *m_pWindow->Report();
        source.text = report.Text();
        if (rich) {
            std::shared_ptr<const CCompactReport> whole(report.Clone());
            source.makeDocument = [whole, start, end](long* pOffset) {
                const size_t first = PartAt(*whole, start);
                const size_t last = PartAt(*whole, std::max(start, end - 1)) + 1;
                auto doc = std::make_unique<QTextDocument>();
                whole->Window(first, last, doc.get());
                *pOffset = whole->Start(first);
                return doc;
            };
        }
    } else {
        source.text = document()->toRawText();
        if (rich) {
            QTextDocument* shown = document()->clone();
            // Read and freed on the copy's thread.
            shown->moveToThread(nullptr);
            auto held = std::make_shared<std::unique_ptr<QTextDocument>>(shown);
            source.makeDocument = [held](long* pOffset) {
                *pOffset = 0;
                return std::move(*held);
            };
        }
    }
    QPointer<CCvRichEditCtrl> self(this);
    ReapCopies();
    m_copies.push_back(CSelectionCopy::Start(std::move(source), [self] {
        if (self)
            self->ReapCopies();
    }));
    UpdateNotice();
}

void CCvRichEditCtrl::ReapCopies()
{
    std::erase_if(m_copies, [](const std::shared_ptr<CSelectionCopy>& copy) { return copy->IsDone(); });
    UpdateNotice();
}

void CCvRichEditCtrl::UpdateNotice()
{
    const bool copying = IsCopying();
    if (!copying) {
        if (m_pNotice)
            m_pNotice->hide();
        return;
    }
    if (!m_pNotice) {
        m_pNotice = new QLabel(this);
        m_pNotice->setObjectName(QStringLiteral("copyNotice"));
        m_pNotice->setAutoFillBackground(true);
        m_pNotice->setBackgroundRole(QPalette::ToolTipBase);
        m_pNotice->setForegroundRole(QPalette::ToolTipText);
        m_pNotice->setFrameShape(QFrame::Box);
        m_pNotice->setMargin(4);
    }
    m_pNotice->setText(g_resources.GetString(m_bCopyWanted ? kCopyWaitsString : kCopyingString));
    m_pNotice->adjustSize();
    // At the bottom left of the text, over it.
    const QRect area = viewport()->geometry();
    m_pNotice->move(area.left() + 4, std::max(area.top(), area.bottom() - m_pNotice->height() - 3));
    m_pNotice->show();
    m_pNotice->raise();
}

void CCvRichEditCtrl::mousePressEvent(QMouseEvent* event)
{
    SetNewSelection(!(event->modifiers() & Qt::ShiftModifier));
    QTextEdit::mousePressEvent(event);
    SetNewSelection(false);
    m_bDragging = event->button() == Qt::LeftButton;
    if (m_bDragging)
        TakeCaret(event->position().toPoint());
}

void CCvRichEditCtrl::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
    if (m_bDragging && (event->buttons() & Qt::LeftButton))
        TakeCaret(event->position().toPoint());
    else
        CollapseCaret();
}

void CCvRichEditCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (m_bDragging && event->button() == Qt::LeftButton)
        TakeCaret(event->position().toPoint());
    m_bDragging = false;
    CollapseCaret();
}

void CCvRichEditCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The word picked is a new selection.
    SetNewSelection(true);
    QTextEdit::mouseDoubleClickEvent(event);
    SetNewSelection(false);
    CollapseCaret();
}

void CCvRichEditCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    long anchor = 0;
    long position = 0;
    GetSelection(&anchor, &position);
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-copy")) {
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            action->setEnabled(anchor != position);
            connect(action, &QAction::triggered, this, &CCvRichEditCtrl::copy);
        } else if (action->objectName() == QLatin1String("select-all")) {
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &CCvRichEditCtrl::selectAll);
        }
    }
    menu->exec(event->globalPos());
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
        m_pWindow->LaidOut();
        GoToEndIfWanted();
        emit LaidOut();
    }
}

namespace {

// The keys that move the caret with the anchor staying.
bool IsSelectingKey(const QKeyEvent* event)
{
    static constexpr QKeySequence::StandardKey kSelecting[] = {
        QKeySequence::SelectNextChar,        QKeySequence::SelectPreviousChar, QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,    QKeySequence::SelectNextLine,     QKeySequence::SelectPreviousLine,
        QKeySequence::SelectNextPage,        QKeySequence::SelectPreviousPage, QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,       QKeySequence::SelectStartOfBlock, QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument};
    return std::any_of(std::begin(kSelecting), std::end(kSelecting),
                       [event](QKeySequence::StandardKey key) { return event->matches(key); });
}

// A modifier pressed on its own, before the key it goes with.
bool IsModifierKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// The keys the viewer acts on itself: those that move the caret, Copy and
// Select All. Any other (Esc, Tab, Enter) goes on to the window at once.
bool IsViewerKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll);
    }
}

} // namespace

void CCvRichEditCtrl::keyPressEvent(QKeyEvent* event)
{
    if (IsModifierKey(event)) {
        // Shift or Ctrl pressed on its own moves nothing: an end asked for
        // stays wanted.
        QTextEdit::keyPressEvent(event);
        return;
    }
    if (!m_bReplayingKeys && m_endWanted == EndWanted::None)
        // Keys that waited for an end the reader has gone on from since.
        ReplayKeys();
    if (!m_bReplayingKeys && (m_endWanted != EndWanted::None || !m_queuedKeys.empty()) && IsViewerKey(event)) {
        // The end asked for is not shown yet: the key acts on it once it
        // is, as the reader meant it.
        m_queuedKeys.push_back(std::make_unique<QKeyEvent>(event->type(), event->key(), event->modifiers(),
                                                           event->text(), event->isAutoRepeat(),
                                                           ushort(event->count())));
        event->accept();
        return;
    }
    CReportWindow& window = *m_pWindow;
    const bool move = event->matches(QKeySequence::MoveToEndOfDocument);
    const bool select = event->matches(QKeySequence::SelectEndOfDocument);
    const bool lastWindow = !window.IsActive() || window.IsAtEnd();
    if ((move || select) && (m_pLaidOut || m_pBuild || !lastWindow)) {
        m_endWanted = select ? EndWanted::Select : EndWanted::Move;
        m_homeWanted = EndWanted::None;
        if (m_pBuild && !m_bShowsLastPage) {
            // The anchor stays where it is in the whole: on the first page
            // its position is the whole's; the content begins at 0.
            m_nHeadAnchor = !select ? -1 : (m_bShowsFirstPage ? m_nSelAnchor : 0);
            // The end alone is made once the source has begun the content
            // (its first page): what both read is ready by then.
            if (m_bShowsFirstPage)
                StartEnd(m_pBuild);
            else
                m_pBuild->endWanted = true;
        } else if (!select) {
            m_nHeadAnchor = -1;
        }
        event->accept();
        GoToEndIfWanted();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    if (m_bShowsLastPage && m_pBuild &&
        (event->matches(QKeySequence::MoveToStartOfDocument) || event->matches(QKeySequence::SelectStartOfDocument))) {
        // The beginning is the first page's, not the last page's.
        m_endWanted = EndWanted::None;
        BackToFirstPage(event->matches(QKeySequence::SelectStartOfDocument));
        event->accept();
        return;
    }
    if (window.IsActive()) {
        // The beginning is in the whole content, not in the window.
        const bool home = event->matches(QKeySequence::MoveToStartOfDocument);
        const bool selectHome = event->matches(QKeySequence::SelectStartOfDocument);
        if (home || selectHome) {
            m_endWanted = EndWanted::None;
            window.Select(selectHome ? window.Anchor() : 0, 0);
            ensureCursorVisible();
            // The beginning is shown from the top of the report.
            verticalScrollBar()->setValue(0);
            event->accept();
            return;
        }
        window.BeforeKey(event);
    }
    // Any other key: the reader has gone on from the end he asked for.
    m_endWanted = EndWanted::None;
    const QRect before = cursorRect();
    if (IsSelectingKey(event)) {
        // The caret moves as the key moves it without Shift, and the anchor
        // stays: the text control's own selecting would stop the caret at
        // the edge of a table when the anchor lies in another one.
        QKeyEvent moving(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                         event->isAutoRepeat(), ushort(event->count()));
        SetNewSelection(false);
        QTextEdit::keyPressEvent(&moving);
        event->setAccepted(moving.isAccepted());
    } else {
        SetNewSelection(!(event->modifiers() & Qt::ShiftModifier));
        QTextEdit::keyPressEvent(event);
    }
    // The paragraph that joins two parts of a table takes no room: a line
    // up or down goes on past it to the next row.
    const bool line = event->matches(QKeySequence::MoveToNextLine) ||
                      event->matches(QKeySequence::MoveToPreviousLine) ||
                      event->matches(QKeySequence::SelectNextLine) || event->matches(QKeySequence::SelectPreviousLine);
    if (line && textCursor().block().blockFormat().hasProperty(CRtfTextBuilder::kJoinProperty)) {
        // The row of the next part in the caret's column: the text control
        // would go on from the paragraph to the part's last cell instead.
        const bool up =
            event->matches(QKeySequence::MoveToPreviousLine) || event->matches(QKeySequence::SelectPreviousLine);
        const QRect join = cursorRect();
        const QTextCursor next =
            cursorForPosition(QPoint(before.center().x(), up ? join.top() - 4 : join.bottom() + 4));
        if (next.currentTable()) {
            setTextCursor(next);
        } else {
            QKeyEvent again(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text());
            QTextEdit::keyPressEvent(&again);
        }
    }
    SetNewSelection(false);
    CollapseCaret();
}

void CCvRichEditCtrl::ReplayKeys()
{
    // Each key in turn, as long as none asks for an end not shown yet; the
    // rest then wait for that one.
    if (m_bReplayingKeys)
        return;
    m_bReplayingKeys = true;
    while (!m_queuedKeys.empty() && m_endWanted == EndWanted::None) {
        const std::unique_ptr<QKeyEvent> key = std::move(m_queuedKeys.front());
        m_queuedKeys.erase(m_queuedKeys.begin());
        keyPressEvent(key.get());
    }
    m_bReplayingKeys = false;
}

void CCvRichEditCtrl::GoToEndIfWanted()
{
    if (m_endWanted == EndWanted::None) {
        ReplayKeys();
        return;
    }
    if (m_pBuild) {
        // A last page shown while the rest is built: the caret goes to its
        // end, the whole's, once it is laid out.
        if (!m_bShowsLastPage || m_pLaidOut)
            return;
        const bool select = m_endWanted == EndWanted::Select;
        m_endWanted = EndWanted::None;
        const long end = GetTextLength();
        SetSelection(select ? m_nSelAnchor : end, end);
        ensureCursorVisible();
        ReplayKeys();
        return;
    }
    CReportWindow& window = *m_pWindow;
    if (window.IsActive() && !window.IsAtEnd()) {
        // The window goes to the end first; the cursor follows once it is
        // laid out.
        window.ShowEnd();
        return;
    }
    if (m_pLaidOut)
        return;
    const bool select = m_endWanted == EndWanted::Select;
    m_endWanted = EndWanted::None;
    if (window.IsActive()) {
        window.PlaceAtEnd(select, m_nHeadAnchor);
    } else {
        const long end = GetTextLength();
        SetSelection(select ? (m_nHeadAnchor >= 0 ? m_nHeadAnchor : m_nSelAnchor) : end, end);
    }
    m_nHeadAnchor = -1;
    ensureCursorVisible();
    ReplayKeys();
}

void CCvRichEditCtrl::CancelBuild()
{
    // What was asked for on the first or last page of the content that
    // goes. A last page shown stays until the next content shows, but no
    // longer stands for a part of it.
    m_bAllWanted = false;
    m_bShowsLastPage = false;
    m_nHeadAnchor = -1;
    m_homeWanted = EndWanted::None;
    m_pFirstPage.reset();
    EndWaitingCopy();
    if (m_pBuild) {
        m_pBuild->cancel = true;
        m_stopped.push_back(std::move(m_pBuild));
    }
    ReapBuilds();
}

void CCvRichEditCtrl::EndWaitingCopy()
{
    if (std::exchange(m_bCopyWanted, false))
        UpdateNotice();
}

void CCvRichEditCtrl::ReapBuilds()
{
    std::erase_if(m_stopped,
                  [](const std::shared_ptr<CBuild>& build) { return build->ended.load() && build->endEnded.load(); });
}

void CCvRichEditCtrl::StopBuilds()
{
    CancelBuild();
    // The copies go on: each holds what it reads.
    // Each build joins its thread as it goes.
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
    return m_bCopyWanted || std::any_of(m_copies.begin(), m_copies.end(),
                                        [](const std::shared_ptr<CSelectionCopy>& copy) { return !copy->IsDone(); });
}

void CCvRichEditCtrl::SetRtfSource(CContentSource source)
{
    SetRtfStream(
        [source = std::move(source)](const std::atomic<bool>& cancel, const CRichStream&) { return source(cancel); });
}

void CCvRichEditCtrl::SetRtfStream(CStreamedSource source, CEndSource end)
{
    m_bContentKept = false;
    m_keptText.clear();
    m_keptPlacings.clear();
    StartBuild(std::move(source), std::move(end));
}

void CCvRichEditCtrl::StartEnd(const std::shared_ptr<CBuild>& build)
{
    // The parts once read show the end too: whichever comes first shows.
    build->endWanted = true;
    if (!build->endSource || build->endWorker.joinable())
        return;
    build->endEnded = false;
    QThread* target = thread();
    QPointer<CCvRichEditCtrl> self(this);
    CBuild* pBuild = build.get();
    std::weak_ptr<CBuild> weak = build;
    build->endWorker = std::thread([pBuild, self, target, weak] {
        const CRichContent content = pBuild->endSource(pBuild->cancel);
        if (content.rows > 0)
            pBuild->rows = content.rows;
        std::unique_ptr<CCompactReport> report;
        if (!pBuild->cancel.load() && !content.text.isEmpty())
            report = CCompactReport::Read(content, pBuild->font, pBuild->base, &pBuild->cancel);
        // An end of no more parts than the last page shows holds the
        // content's beginning: no end of a long content.
        if (report && report->Parts() > kWindowParts && !pBuild->cancel.load()) {
            pBuild->last.Offer(CReportWindow::MakeEnd(*report), target);
            QMetaObject::invokeMethod(
                self.data(),
                [self, weak] {
                    if (std::shared_ptr<CBuild> running = weak.lock(); running && self)
                        self->TakeLastPage(running);
                },
                Qt::QueuedConnection);
        }
        report.reset();
        pBuild->endEnded = true;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->ReapBuilds();
            },
            Qt::QueuedConnection);
    });
}

void CCvRichEditCtrl::StartBuild()
{
    m_bContentKept = false;
    CRichContent content{std::move(m_keptText), std::move(m_keptPlacings)};
    m_keptText.clear();
    m_keptPlacings.clear();
    StartBuild([content = std::move(content)](const std::atomic<bool>&, const CRichStream&) { return content; });
}

void CCvRichEditCtrl::StartBuild(CStreamedSource source, CEndSource end)
{
    CancelBuild();
    m_shownSource = [source](const std::atomic<bool>& cancel) { return source(cancel, CRichStream()); };
    m_endWanted = EndWanted::None;
    m_queuedKeys.clear();
    auto build = std::make_shared<CBuild>();
    build->endSource = std::move(end);
    build->font = document()->defaultFont();
    build->base = m_defaultFormat;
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
            bool trimmed = false;
            ~CEnd()
            {
                // The report's text and its reading, freed by now, go back
                // to the system: only the document stays.
                if (!trimmed)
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
        // The window's thread goes first where the two share a processor:
        // its layout and paint steps are what the reader waits for, and a
        // build of the same weight took every other slice of the processor
        // from each of them (an end asked for by Ctrl+End is made on a
        // thread of its own, of the usual weight). Only a little lower, so
        // that other programs on a busy machine do not starve the build.
        setpriority(PRIO_PROCESS, id_t(::gettid()), kBuildNice);
        // The first page first, read from the beginning of the text alone:
        // it shows while the rest is made, read and built. A content of too
        // few rows for it is built whole at once. True once it is on its way
        // to the window.
        const auto showFirstPage = [&](const CRichContent& beginning, bool whole) {
            if (beginning.rows > 0)
                pBuild->rows = beginning.rows;
            const qsizetype headEnd = HeadOf(beginning.text, 3 * kFirstRows);
            const std::unique_ptr<CRtfDocument> head =
                headEnd > 0 ? FirstRows(CRtfReader::Read(QStringView(beginning.text).left(headEnd), &pBuild->cancel),
                                        kFirstRows)
                            : nullptr;
            if (!head || pBuild->cancel.load())
                return false;
            if (whole && beginning.rows == 0)
                pBuild->rows = RowsOf(beginning.text);
            auto* first = new QTextDocument;
            bool cut = false;
            if (!BuildDocument(first, *head, font, base, beginning.placings, &pBuild->cancel, bound, &cut)) {
                delete first;
                return false;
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
            return true;
        };
        bool firstPageShown = false;
        // The text the source hands on piece by piece goes into parts as it
        // comes.
        std::unique_ptr<CCompactReport::CFiller> filler;
        CRichStream stream;
        stream.head = [&](const CRichContent& beginning) {
            if (!firstPageShown && !pBuild->cancel.load())
                firstPageShown = showFirstPage(beginning, false);
        };
        stream.piece = [&](QString&& piece) {
            if (!filler)
                filler = std::make_unique<CCompactReport::CFiller>(font, base);
            if (!pBuild->cancel.load())
                filler->Add(piece, &pBuild->cancel);
        };
        CRichContent content = source(pBuild->cancel, stream);
        if (pBuild->cancel.load())
            return;
        if (!firstPageShown && !filler)
            showFirstPage(content, true);
        if (pBuild->cancel.load())
            return;
        // A long content is kept compact and shown through a window; a
        // short one is built into one document.
        std::unique_ptr<CCompactReport> report;
        const bool streamed = filler != nullptr;
        if (streamed) {
            if (!filler->Add(content.text, &pBuild->cancel))
                return;
            content.text = QString();
            report = filler->Finish(std::move(content.placings), &pBuild->cancel);
            filler.reset();
        } else {
            report = CCompactReport::Read(content, font, base, &pBuild->cancel);
        }
        if (!report)
            return;
        QTextDocument* doc = nullptr;
        QTextDocument* beginning = nullptr;
        QTextDocument* ending = nullptr;
        bool cut = false;
        if (streamed && !CReportWindow::IsLong(*report)) {
            // Handed on in pieces, the text is in the parts alone.
            if (!report->Measure(&pBuild->cancel))
                return;
            doc = new QTextDocument;
            report->Window(0, report->Parts(), doc);
            cut = report->IsCut();
            doc->moveToThread(target);
            report.reset();
        } else if (CReportWindow::IsLong(*report)) {
            // The parts hold the text now: the text itself goes before they
            // are measured, so a long report's text and its parts' plain
            // text are never held at once.
            content = CRichContent();
            // Measuring takes a while; an end asked for meanwhile is shown
            // from the last parts at once, as the whole will show them.
            bool endAsked = false;
            const auto showEnd = [&] {
                if (pBuild->cancel.load() || !pBuild->endWanted.exchange(false))
                    return;
                endAsked = true;
                // The end made alone may be shown already, or be offered
                // while this one is made: only one of them is kept.
                if (pBuild->last.IsWaiting() || !pBuild->last.Offer(CReportWindow::MakeEnd(*report), target))
                    return;
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, weak] {
                        if (std::shared_ptr<CBuild> running = weak.lock(); running && self)
                            self->TakeLastPage(running);
                    },
                    Qt::QueuedConnection);
            };
            showEnd();
            if (!report->Measure(&pBuild->cancel, showEnd))
                return;
            // The window of its beginning is made here too, so that showing
            // the report takes the window no time; and so is that of its end
            // when the reader is on his way there (a last page shown before
            // the whole was measured placed its pictures of one occurrence by
            // its own parts alone, and a report of many pictures takes long
            // to make).
            beginning = CReportWindow::MakeBeginning(*report);
            beginning->moveToThread(target);
            if (endAsked || pBuild->endWanted.load()) {
                ending = CReportWindow::MakeEnd(*report);
                ending->moveToThread(target);
            }
        } else {
            report.reset();
            const CRtfDocument model = CRtfReader::Read(content.text, &pBuild->cancel);
            if (pBuild->cancel.load())
                return;
            doc = new QTextDocument;
            if (!BuildDocument(doc, model, font, base, content.placings, &pBuild->cancel, bound, &cut)) {
                delete doc;
                return;
            }
            doc->moveToThread(target);
        }
        // The memory given back before the window takes the content, not
        // while it does: trimming holds the allocator, which the window's
        // layout of the content then waits for.
        content = CRichContent();
        malloc_trim(0);
        end.trimmed = true;
        {
            std::lock_guard<std::mutex> lock(pBuild->mutex);
            pBuild->pResult = doc;
            pBuild->pReport = std::move(report);
            pBuild->pBeginning = beginning;
            pBuild->pEnd = ending;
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
    std::unique_ptr<CCompactReport> report;
    QTextDocument* beginning = nullptr;
    std::unique_ptr<QTextDocument> end;
    {
        std::lock_guard<std::mutex> lock(build->mutex);
        doc = std::exchange(build->pResult, nullptr);
        report = std::move(build->pReport);
        beginning = std::exchange(build->pBeginning, nullptr);
        end.reset(std::exchange(build->pEnd, nullptr));
    }
    if (!doc && !report)
        return;
    const bool cut = build->bCut;
    if (!build->endEnded.load()) {
        // The end still being made alone is no longer wanted; it ends on
        // its own thread, the window not waiting for it.
        build->cancel = true;
        m_stopped.push_back(build);
    }
    m_pBuild.reset();
    // The whole content begins as its first page did, and ends as its last
    // page did: the reader keeps the place and the selection he has there.
    long anchor = 0;
    long position = 0;
    GetSelection(&anchor, &position);
    // Everything selected on a page: the whole is.
    const bool all = m_bAllWanted && std::min(anchor, position) == 0 && std::max(anchor, position) == GetTextLength();
    const int scrolled = verticalScrollBar()->value();
    const int across = horizontalScrollBar()->value();
    // The last page shown stands for the whole's last parts when it holds
    // their text (one made from the content's end alone holds it too).
    const bool lastPage = m_bShowsLastPage && report && IsEndOf(*report, *document());
    // Else the reader on the last page is taken to the whole's end.
    if (m_bShowsLastPage && report && !lastPage && m_endWanted == EndWanted::None && m_homeWanted == EndWanted::None)
        m_endWanted = EndWanted::Move;
    const EndWanted home = std::exchange(m_homeWanted, EndWanted::None);
    const bool keep = (m_bShowsFirstPage || lastPage) && m_endWanted == EndWanted::None && home == EndWanted::None;
    const int firstPage = document()->characterCount();
    if (lastPage) {
        // The last page's positions count from where its parts begin in the
        // whole; an anchor on the beginning is the whole's already.
        const size_t parts = report->Parts();
        const long offset = report->Start(parts > kWindowParts ? parts - kWindowParts : 0);
        anchor = m_nHeadAnchor >= 0 ? m_nHeadAnchor : anchor + offset;
        position += offset;
        if (m_endWanted == EndWanted::Select)
            m_nHeadAnchor = anchor;
    }
    if (report) {
        const bool atEnd = m_endWanted != EndWanted::None || (lastPage && home == EndWanted::None);
        QTextDocument* made = beginning;
        if (atEnd) {
            delete beginning;
            // The last page shown is the window of the whole's end, unless a
            // picture of one occurrence, placed once the whole was
            // measured, goes there; then the end made with the whole is.
            made = lastPage && !report->HasSinglePictures() ? document() : end.release();
        }
        ShowReport(std::move(report), atEnd, made);
    } else {
        ShowDocument(doc, cut);
    }
    if (keep) {
        // Beyond where the page ended, so the scroll bar reaches the place
        // again.
        if (scrolled > 0) {
            QAbstractTextDocumentLayout* layout = document()->documentLayout();
            layout->blockBoundingRect(document()->findBlock(std::min(2 * firstPage, document()->characterCount() - 1)));
            QMetaObject::invokeMethod(layout, "documentSizeChanged", Qt::DirectConnection, Q_ARG(QSizeF, QSizeF()));
        }
        // The first page's positions are the whole's.
        const long length = GetTextLength();
        if (all) {
            anchor = 0;
            position = length;
        }
        m_nHeadAnchor = -1;
        // The whole selected where the reader is, as Select All does on a
        // built report: a selection made by placing the caret at the end
        // would take the window there.
        if (m_pWindow->IsActive() && all)
            m_pWindow->SelectAll();
        else if (m_pWindow->IsActive())
            m_pWindow->Select(std::min(anchor, length), std::min(position, length));
        else
            SetSelection(anchor, position);
        verticalScrollBar()->setValue(scrolled);
        horizontalScrollBar()->setValue(across);
    } else if (home != EndWanted::None) {
        // Ctrl+Home asked for on the last page: the beginning, the anchor
        // staying with Shift.
        m_nHeadAnchor = -1;
        if (m_pWindow->IsActive())
            m_pWindow->Select(home == EndWanted::Select ? std::min(anchor, GetTextLength()) : 0, 0);
        else
            SetSelection(home == EndWanted::Select ? anchor : 0, 0);
        verticalScrollBar()->setValue(0);
    } else if (lastPage) {
        // The end asked for is shown already: the view stays on it.
        verticalScrollBar()->setValue(scrolled);
        horizontalScrollBar()->setValue(across);
    }
    m_bAllWanted = false;
    // An end asked for while it was built: the window goes there at once.
    GoToEndIfWanted();
    emit ContentReady();
    // A copy asked for meanwhile: the selection of the whole.
    if (std::exchange(m_bCopyWanted, false))
        CopySelection(m_nCopyStamp);
}

bool CCvRichEditCtrl::IsEndOf(const CCompactReport& report, const QTextDocument& page)
{
    const size_t parts = report.Parts();
    const long offset = report.Start(parts > kWindowParts ? parts - kWindowParts : 0);
    const long length = report.Length() - offset;
    const QString text = page.toRawText();
    return page.characterCount() - 1 >= length &&
           QStringView(text).left(length) == QStringView(report.Text()).mid(offset);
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
    if (!doc)
        return;
    ShowDocument(doc, false);
    // An end asked for before the first page showed.
    if (m_endWanted != EndWanted::None)
        StartEnd(build);
}

void CCvRichEditCtrl::TakeLastPage(const std::shared_ptr<CBuild>& build)
{
    if (build != m_pBuild)
        return;
    QTextDocument* doc = build->last.Take();
    // The reader went on from the end he asked for meanwhile.
    if (!doc || m_endWanted == EndWanted::None || m_bShowsLastPage) {
        delete doc;
        return;
    }
    // The first page is kept for Ctrl+Home.
    std::unique_ptr<QTextDocument> first;
    if (m_bShowsFirstPage && document()->parent() == this) {
        first.reset(document());
        first->setParent(nullptr);
    }
    ReleasePrint();
    StopLayout();
    m_pWholeMade.reset();
    m_bContentCut = false;
    m_bShowsFirstPage = false;
    m_bShowsLastPage = true;
    ShowPageBar(doc);
    SetShown(doc);
    DropReport();
    m_pFirstPage = std::move(first);
    SetSelection(0, 0);
    // The caret goes to the end once the page is laid out.
    GoToEndIfWanted();
}

void CCvRichEditCtrl::BackToFirstPage(bool select)
{
    // An anchor on the last page lies where the whole's positions are not
    // known yet: the beginning then waits for the whole, as without a
    // first page.
    if (!m_pFirstPage || (select && m_nHeadAnchor < 0)) {
        m_homeWanted = select ? EndWanted::Select : EndWanted::Move;
        return;
    }
    const long anchor = select ? m_nHeadAnchor : 0;
    ReleasePrint();
    StopLayout();
    m_bShowsLastPage = false;
    m_bShowsFirstPage = true;
    QTextDocument* first = m_pFirstPage.release();
    ShowPageBar(first);
    SetShown(first);
    m_nHeadAnchor = -1;
    SetSelection(anchor, 0);
    verticalScrollBar()->setValue(0);
}

bool CCvRichEditCtrl::ShowsEnd() const
{
    if (m_pLaidOut || (m_pBuild && !m_bShowsLastPage) || (m_pWindow->IsActive() && !m_pWindow->IsAtEnd()))
        return false;
    const int end = std::max(0, document()->characterCount() - 1);
    return textCursor().position() == end && viewport()->rect().intersects(cursorRect());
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

int CCvRichEditCtrl::InsertPictureAtText(const QString& text, const QImage& image, bool every)
{
    if (!m_bRedraw && m_bContentKept) {
        m_keptPlacings.push_back({text, image, every});
        return 1;
    }
    ReleasePrint();
    if (m_pWindow->IsActive()) {
        if (image.isNull() || text.isEmpty())
            return 0;
        const int placed = m_pWindow->Report()->Occurrences(text, every);
        if (placed > 0) {
            if (m_shownSource)
                m_shownSource = [source = std::move(m_shownSource),
                                 placing = CRichPlacing{text, image, every}](const std::atomic<bool>& cancel) {
                    CRichContent content = source(cancel);
                    content.placings.push_back(placing);
                    return content;
                };
            m_pWholeMade.reset();
            m_pWindow->AddPicture(CRichPlacing{text, image, every});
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
    m_pWindow->SetDefaultFont(font);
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
    QString text = m_pWindow->IsActive() ? m_pWindow->Report()->Text().mid(start, end - start)
                                         : Content()->toRawText().mid(start, end - start);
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
    m_pWindow->SetBarsShown(show);
}

long CCvRichEditCtrl::GetTextLength() const
{
    if (m_pWindow->IsActive())
        return m_pWindow->Report()->Length();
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
    if (m_pWindow->IsActive())
        return m_pWindow->Report()->Find(text, std::min<long>(from, GetTextLength()));
    const QTextCursor found = Content()->find(text, int(std::min<long>(from, GetTextLength())));
    return found.isNull() ? -1 : long(found.selectionStart());
}

int CCvRichEditCtrl::SaveRtfToFile(const QString& path)
{
    const std::atomic<bool> never{false};
    const std::shared_ptr<const CCompactReport> report = WholeReport()(never);
    return report ? SaveRtfToFile(*report, path, nullptr) : -1;
}

int CCvRichEditCtrl::SaveRtfToFile(const CCompactReport& report, const QString& path, const std::atomic<bool>* pCancel,
                                   const std::function<void(size_t partsDone, size_t parts)>& progress)
{
    // A file that lacked some of the report would be lost data that looks
    // whole.
    if (report.IsCut())
        return -1;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    if (!CRtfWriter::Write(report, &file, QFileInfo(path).absolutePath(), pCancel, progress) ||
        (pCancel && pCancel->load())) {
        file.cancelWriting();
        return -1;
    }
    return file.commit() ? 0 : -1;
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

CCvRichEditCtrl::CContentSource CCvRichEditCtrl::SourceOfContent() const
{
    if (m_shownSource)
        return m_shownSource;
    // A picture put in by hand has no source that makes it again: the
    // content as it stands, written out.
    return [text = QString::fromLatin1(CRtfWriter::Write(Content()))](const std::atomic<bool>&) {
        return CRichContent{text, {}};
    };
}

CCvRichEditCtrl::CReportMaker CCvRichEditCtrl::WholeReport()
{
    if (m_pWindow->IsActive() && !m_pBuild)
        return [report = m_pWindow->SharedReport()](const std::atomic<bool>&) { return report; };
    return [source = SourceOfContent(), font = document()->defaultFont(),
            base = m_defaultFormat](const std::atomic<bool>& cancel) -> std::shared_ptr<const CCompactReport> {
        const CRichContent content = source(cancel);
        if (cancel.load())
            return nullptr;
        return CCompactReport::Make(content, font, base, &cancel);
    };
}

CCvRichEditCtrl::CDocumentMaker CCvRichEditCtrl::WholeContent()
{
    CContentSource source = SourceOfContent();
    // A content kept compact is never cut by the viewer's bound, nor is what
    // is saved, printed or copied of it.
    const qint64 bound = m_pWindow->IsActive() ? m_nWholeBound : m_nMemoryBound;
    return [source = std::move(source), font = document()->defaultFont(), base = m_defaultFormat,
            bound](const std::atomic<bool>& cancel) -> std::unique_ptr<QTextDocument> {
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
    if (m_pWindow->IsActive()) {
        // Put into a document of the whole, which is kept compact again as
        // its RTF: what is shown, saved and printed from now on.
        const std::atomic<bool> never{false};
        std::unique_ptr<QTextDocument> whole = WholeContent()(never);
        if (!whole)
            return false;
        QTextCursor cursor(whole.get());
        const int last = std::max(0, whole->characterCount() - 1);
        cursor.setPosition(int(std::clamp<long>(m_pWindow->Anchor(), 0, last)));
        cursor.setPosition(int(std::clamp<long>(m_pWindow->Position(), 0, last)), QTextCursor::KeepAnchor);
        CRtfTextBuilder::InsertImage(cursor, image);
        const long after = cursor.position();
        const QString text = QString::fromLatin1(CRtfWriter::Write(whole.get()));
        m_shownSource = [text](const std::atomic<bool>&) { return CRichContent{text, {}}; };
        m_pWholeMade.reset();
        m_pWindow->Replace(
            CCompactReport::Make(CRichContent{text, {}}, document()->defaultFont(), m_defaultFormat, nullptr));
        m_pWindow->Select(after, after);
        return true;
    }
    m_shownSource = nullptr;
    QTextCursor cursor(document());
    cursor.setPosition(int(m_nSelAnchor));
    cursor.setPosition(int(m_nSelPosition), QTextCursor::KeepAnchor);
    CRtfTextBuilder::InsertImage(cursor, image);
    SetSelection(cursor.position(), cursor.position());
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
    const std::atomic<bool> never{false};
    std::shared_ptr<const CCompactReport> report = WholeReport()(never);
    if (report)
        m_pPrint = std::make_unique<CReportPages>(std::move(report), device, widthPx);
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
    if (!m_pPrint)
        return range->chrg.cpMin;
    return m_pPrint->Page(range->chrg.cpMin, area, render ? range->hdc : nullptr);
}
