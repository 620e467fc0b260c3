#include "controls/CCvRichEditCtrl.h"

#include "controls/CRtfTextBuilder.h"
#include "controls/CRtfWriter.h"
#include "core/CLanguageResources.h"
#include "platform/CRtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

// The string that says, at the end of a report, that the rest of it is not
// shown.
constexpr int kContentCutString = 20341;

namespace {

qreal TwipsToDevice(qreal twips, int dpi)
{
    return twips * dpi / 1440.0;
}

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
}

CCvRichEditCtrl::~CCvRichEditCtrl()
{
    ReleasePrint();
    StopBuilds();
    if (m_pDiscarding)
        m_pDiscarding->wait();
}

void CCvRichEditCtrl::Discard(QTextDocument* doc)
{
    // Freeing the document of a long report takes a good part of a second:
    // it is done on a thread of its own, which takes the document's timers
    // along and ends once the document is gone.
    if (m_pDiscarding)
        m_pDiscarding->wait();
    m_pDiscarding = std::make_unique<QThread>();
    doc->disconnect();
    doc->setParent(nullptr);
    doc->moveToThread(m_pDiscarding.get());
    QObject::connect(doc, &QObject::destroyed, m_pDiscarding.get(), &QThread::quit, Qt::DirectConnection);
    doc->deleteLater();
    m_pDiscarding->start();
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
    auto* doc = new QTextDocument;
    bool cut = false;
    BuildDocument(doc, CRtfReader::Read(text), document()->defaultFont(), m_defaultFormat, {}, nullptr, m_nMemoryBound,
                  &cut);
    ShowDocument(doc, cut);
}

void CCvRichEditCtrl::ShowDocument(QTextDocument* doc, bool cut)
{
    ReleasePrint();
    // The first document is the text control's, which deletes it itself
    // when another takes its place; the later ones are the viewer's.
    QTextDocument* old = document();
    const bool ownOld = old && old->parent() == this;
    const QFont font = doc->defaultFont();
    StopLayout();
    doc->setParent(this);
    setDocument(doc);
    if (doc->defaultFont() != font)
        doc->setDefaultFont(font);
    setUndoRedoEnabled(false);
    if (ownOld)
        Discard(old);
    m_bContentCut = cut;
    m_bShowsFirstPage = m_pBuild != nullptr;
    setTextCursor(QTextCursor(document()));
    StartLayout();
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
        emit LaidOut();
    }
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
        const CRtfDocument model = CRtfReader::Read(content.text);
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
    const bool keep = m_bShowsFirstPage;
    const int firstPage = document()->characterCount();
    ShowDocument(doc, cut);
    if (keep) {
        // Beyond where the first page ended, so the scroll bar reaches the
        // place again.
        if (scrolled > 0) {
            QAbstractTextDocumentLayout* layout = document()->documentLayout();
            layout->blockBoundingRect(document()->findBlock(std::min(2 * firstPage, document()->characterCount() - 1)));
            QMetaObject::invokeMethod(layout, "documentSizeChanged", Qt::DirectConnection, Q_ARG(QSizeF, QSizeF()));
        }
        QTextCursor kept(document());
        const int last = document()->characterCount() - 1;
        kept.setPosition(std::clamp(anchor, 0, last));
        kept.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
        setTextCursor(kept);
        verticalScrollBar()->setValue(scrolled);
        horizontalScrollBar()->setValue(across);
    }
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
    QString text = document()->toRawText().mid(start, end - start);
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
    setVerticalScrollBarPolicy(policy);
}

long CCvRichEditCtrl::GetTextLength() const
{
    // The document's last paragraph mark is not part of the text.
    return std::max(0, document()->characterCount() - 1);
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
    const QTextCursor found = document()->find(text, int(std::min<long>(from, GetTextLength())));
    return found.isNull() ? -1 : long(found.selectionStart());
}

int CCvRichEditCtrl::SaveRtfToFile(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    if (file.write(CRtfWriter::Write(document())) < 0)
        return -1;
    return file.commit() ? 0 : -1;
}

bool CCvRichEditCtrl::InsertPicture(const QImage& image)
{
    if (image.isNull())
        return false;
    QTextCursor cursor = textCursor();
    CRtfTextBuilder::InsertImage(cursor, image);
    setTextCursor(cursor);
    ReleasePrint();
    return true;
}

// ------------------------------------------------------------- printing

void CCvRichEditCtrl::ReleasePrint()
{
    delete m_printDoc;
    m_printDoc = nullptr;
    m_printDevice = nullptr;
    m_printWidth = 0;
    m_slices.clear();
}

void CCvRichEditCtrl::PreparePrint(QPaintDevice* device, qreal widthPx)
{
    if (m_printDoc && m_printDevice == device && qFuzzyCompare(m_printWidth, widthPx))
        return;
    ReleasePrint();
    m_printDoc = document()->clone();
    m_printDoc->documentLayout()->setPaintDevice(device);
    m_printDoc->setTextWidth(widthPx);
    m_printDevice = device;
    m_printWidth = widthPx;

    // Pages end only between slices: after a line of a paragraph or after a
    // whole table row. Rows are kept whole because their cells stand side
    // by side, so a page end inside a row would split text that comes later
    // in the document from text that comes earlier.
    QAbstractTextDocumentLayout* layout = m_printDoc->documentLayout();
    std::vector<Slice> slices;
    auto blockSlices = [&](const QTextBlock& block) {
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() == 0) {
            slices.push_back({long(block.position()), box.top(), box.bottom()});
            return;
        }
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const QRectF r = line.rect().translated(box.topLeft());
            const qreal top = i == 0 ? box.top() : r.top();
            const qreal bottom = i == lines->lineCount() - 1 ? box.bottom() : r.bottom();
            slices.push_back({long(block.position() + line.textStart()), top, bottom});
        }
    };
    QTextFrame* root = m_printDoc->rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        QTextFrame* frame = it.currentFrame();
        if (!frame) {
            blockSlices(it.currentBlock());
            continue;
        }
        const QRectF frameBox = layout->frameBoundingRect(frame);
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) {
            slices.push_back({long(frame->firstPosition() - 1), frameBox.top(), frameBox.bottom()});
            continue;
        }
        qreal top = frameBox.top();
        for (int r = 0; r < table->rows(); ++r) {
            qreal bottom = top;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                for (QTextBlock b = m_printDoc->findBlock(cell.firstPosition());
                     b.isValid() && b.position() <= cell.lastPosition(); b = b.next())
                    bottom = std::max(bottom, layout->blockBoundingRect(b).bottom());
            }
            bottom += table->format().cellPadding() + table->format().border();
            if (r == table->rows() - 1)
                bottom = std::max(bottom, frameBox.bottom());
            const long start = r == 0 ? long(table->firstPosition() - 1) : long(table->cellAt(r, 0).firstPosition());
            slices.push_back({start, top, bottom});
            top = bottom;
        }
    }
    // Starts must rise strictly, and the first page starts at 0.
    for (const Slice& s : slices)
        if (m_slices.empty() || s.start > m_slices.back().start)
            m_slices.push_back(s);
    if (!m_slices.empty())
        m_slices.front().start = 0;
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
    const int dpiX = device->logicalDpiX();
    const int dpiY = device->logicalDpiY();
    const QRectF area(TwipsToDevice(range->rc.left(), dpiX), TwipsToDevice(range->rc.top(), dpiY),
                      TwipsToDevice(range->rc.width(), dpiX), TwipsToDevice(range->rc.height(), dpiY));
    if (area.width() <= 0 || area.height() <= 0)
        return range->chrg.cpMin;
    PreparePrint(device, area.width());

    const long length = GetTextLength();
    const long start = std::clamp<long>(range->chrg.cpMin, 0, length);
    if (m_slices.empty() || start >= length)
        return length;
    // The slice holding the start, then every further slice that fits.
    size_t first = 0;
    while (first + 1 < m_slices.size() && m_slices[first + 1].start <= start)
        ++first;
    const qreal pageTop = m_slices[first].top;
    size_t next = first + 1;
    while (next < m_slices.size() && m_slices[next].bottom - pageTop <= area.height())
        ++next;
    const long end = next < m_slices.size() ? m_slices[next].start : length;
    const qreal pageBottom = next < m_slices.size() ? m_slices[next].top : m_slices.back().bottom;

    if (render && range->hdc) {
        QPainter* painter = range->hdc;
        painter->save();
        painter->translate(area.left(), area.top() - pageTop);
        const QRectF page(0, pageTop, area.width(), pageBottom - pageTop);
        painter->setClipRect(page);
        // The layout draws every line that touches its clip; one device
        // pixel less on each side keeps the lines of the neighbouring pages
        // out of this page altogether, hidden text included.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = page.adjusted(0, 1, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        m_printDoc->documentLayout()->draw(painter, context);
        painter->restore();
    }
    return end;
}
