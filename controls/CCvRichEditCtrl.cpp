#include "controls/CCvRichEditCtrl.h"

#include "controls/CCompactReport.h"
#include "controls/CDiscardedDocuments.h"
#include "controls/CReportPages.h"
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
#include <QFileInfo>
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
    bool bCut = false;
    std::thread worker;

    ~CBuild()
    {
        cancel = true;
        if (worker.joinable())
            worker.join();
        delete pFirst;
        delete pResult;
        delete pBeginning;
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
    connect(m_pWindow->Bar(), &QScrollBar::valueChanged, this, [this] { m_endWanted = EndWanted::None; });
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
    if (m_pWindow->IsActive()) {
        if (start < 0) {
            const long caret = std::clamp<long>(std::max(m_pWindow->Anchor(), m_pWindow->Position()), 0, length);
            m_pWindow->Select(caret, caret);
            return;
        }
        if (end < 0 || end > length)
            end = length;
        m_pWindow->Select(std::min(start, length), end);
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
    if (m_pWindow->IsActive()) {
        // As the whole content would select it (a selection reaching into
        // a table takes whole cells).
        m_pWindow->SelectionRange(&range->cpMin, &range->cpMax);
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
    SetShown(doc);
    DropReport();
    setTextCursor(QTextCursor(document()));
}

void CCvRichEditCtrl::ShowReport(std::unique_ptr<CCompactReport> report, bool atEnd, QTextDocument* beginning)
{
    ReleasePrint();
    StopLayout();
    m_pWholeMade.reset();
    // Kept compact, the whole is never cut.
    m_bContentCut = false;
    m_bShowsFirstPage = false;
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
    const bool ownOld = old && old->parent() == this;
    const QFont font = doc->defaultFont();
    doc->setParent(this);
    setDocument(doc);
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

void CCvRichEditCtrl::SetBarRoom(int width)
{
    setViewportMargins(0, 0, width, 0);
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
    QTextEdit::resizeEvent(event);
    m_pWindow->Resized();
}

QMimeData* CCvRichEditCtrl::createMimeDataFromSelection() const
{
    // Within the window, its own selection is the whole's, and small.
    const CReportWindow& window = *m_pWindow;
    if (!window.IsActive() || (!window.IsOutside(window.Anchor()) && !window.IsOutside(window.Position())))
        return QTextEdit::createMimeDataFromSelection();
    // A selection of up to the whole report would stop the window for as
    // long as its text takes to build: it is built off the window's thread
    // from a document of its own, the clipboard holding it meanwhile.
    auto* self = const_cast<CCvRichEditCtrl*>(this);
    std::erase_if(self->m_copies, [](const std::shared_ptr<CSelectionCopy>& copy) { return copy->IsDone(); });
    std::shared_ptr<CSelectionCopy> copy =
        CSelectionCopy::Start(self->WholeContent(), window.Anchor(), window.Position());
    self->m_copies.push_back(copy);
    return copy->Data();
}

void CCvRichEditCtrl::CopyWhole()
{
    if (m_pWindow->Anchor() != m_pWindow->Position())
        QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void CCvRichEditCtrl::mousePressEvent(QMouseEvent* event)
{
    m_pWindow->SetNewSelection(!(event->modifiers() & Qt::ShiftModifier));
    QTextEdit::mousePressEvent(event);
    m_pWindow->SetNewSelection(false);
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

void CCvRichEditCtrl::keyPressEvent(QKeyEvent* event)
{
    CReportWindow& window = *m_pWindow;
    const bool move = event->matches(QKeySequence::MoveToEndOfDocument);
    const bool select = event->matches(QKeySequence::SelectEndOfDocument);
    const bool lastWindow = !window.IsActive() || window.IsAtEnd();
    if ((move || select) && (m_pLaidOut || m_pBuild || !lastWindow)) {
        m_endWanted = select ? EndWanted::Select : EndWanted::Move;
        event->accept();
        GoToEndIfWanted();
        return;
    }
    if (window.IsActive()) {
        // The beginning and the whole are in the whole content, not in the
        // window.
        const bool home = event->matches(QKeySequence::MoveToStartOfDocument);
        const bool selectHome = event->matches(QKeySequence::SelectStartOfDocument);
        if (event->matches(QKeySequence::SelectAll)) {
            m_endWanted = EndWanted::None;
            window.SelectAll();
            event->accept();
            return;
        }
        if (home || selectHome) {
            m_endWanted = EndWanted::None;
            window.Select(selectHome ? window.Anchor() : 0, 0);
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
        window.BeforeKey(event);
    }
    // Any other key: the reader has gone on from the end he asked for.
    m_endWanted = EndWanted::None;
    window.SetNewSelection(!(event->modifiers() & Qt::ShiftModifier));
    QTextEdit::keyPressEvent(event);
    window.SetNewSelection(false);
}

void CCvRichEditCtrl::GoToEndIfWanted()
{
    if (m_endWanted == EndWanted::None || m_pBuild)
        return;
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
        window.PlaceAtEnd(select);
    } else {
        QTextCursor cursor = textCursor();
        cursor.movePosition(QTextCursor::End, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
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
    SetRtfStream(
        [source = std::move(source)](const std::atomic<bool>& cancel, const CRichStream&) { return source(cancel); });
}

void CCvRichEditCtrl::SetRtfStream(CStreamedSource source)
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
    StartBuild([content = std::move(content)](const std::atomic<bool>&, const CRichStream&) { return content; });
}

void CCvRichEditCtrl::StartBuild(CStreamedSource source)
{
    CancelBuild();
    m_shownSource = [source](const std::atomic<bool>& cancel) { return source(cancel, CRichStream()); };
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
        // The first page first, read from the beginning of the text alone:
        // it shows while the rest is made, read and built. A content of too
        // few rows for it is built whole at once. True once it is on its way
        // to the window.
        const auto showFirstPage = [&](const CRichContent& beginning) {
            const qsizetype headEnd = HeadOf(beginning.text, 3 * kFirstRows);
            const std::unique_ptr<CRtfDocument> head =
                headEnd > 0 ? FirstRows(CRtfReader::Read(QStringView(beginning.text).left(headEnd), &pBuild->cancel),
                                        kFirstRows)
                            : nullptr;
            if (!head || pBuild->cancel.load())
                return false;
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
                firstPageShown = showFirstPage(beginning);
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
            showFirstPage(content);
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
            if (!report->Measure(&pBuild->cancel))
                return;
            // The window of its beginning is made here too, so that showing
            // the report takes the window no time.
            beginning = CReportWindow::MakeBeginning(*report);
            beginning->moveToThread(target);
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
        {
            std::lock_guard<std::mutex> lock(pBuild->mutex);
            pBuild->pResult = doc;
            pBuild->pReport = std::move(report);
            pBuild->pBeginning = beginning;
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
    {
        std::lock_guard<std::mutex> lock(build->mutex);
        doc = std::exchange(build->pResult, nullptr);
        report = std::move(build->pReport);
        beginning = std::exchange(build->pBeginning, nullptr);
    }
    if (!doc && !report)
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
    if (report)
        ShowReport(std::move(report), m_endWanted != EndWanted::None, beginning);
    else
        ShowDocument(doc, cut);
    if (keep) {
        // Beyond where the first page ended, so the scroll bar reaches the
        // place again.
        if (scrolled > 0) {
            QAbstractTextDocumentLayout* layout = document()->documentLayout();
            layout->blockBoundingRect(document()->findBlock(std::min(2 * firstPage, document()->characterCount() - 1)));
            QMetaObject::invokeMethod(layout, "documentSizeChanged", Qt::DirectConnection, Q_ARG(QSizeF, QSizeF()));
        }
        if (m_pWindow->IsActive()) {
            // The first page's positions are the whole's.
            const long length = GetTextLength();
            m_pWindow->Select(std::min<long>(anchor, length), std::min<long>(position, length));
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

int CCvRichEditCtrl::SaveRtfToFile(const CCompactReport& report, const QString& path, const std::atomic<bool>* pCancel)
{
    // A file that lacked some of the report would be lost data that looks
    // whole.
    if (report.IsCut())
        return -1;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    if (!CRtfWriter::Write(report, &file, QFileInfo(path).absolutePath(), pCancel) || (pCancel && pCancel->load())) {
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
