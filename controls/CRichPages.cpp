#include "controls/CRichPages.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace {

// Text layouts hold positions in 26.6 fixed point in 32 bits: past 2^25
// pixels they wrap around, and at a printer's 1200 dpi a long report passes
// that (some 2,600 A4 pages), its pages then blank or showing another part
// of the report. Before that, a layout without a page height takes 2^23
// pixels as a page of its own: what comes there may be moved below it,
// leaving a gap that a printed page shows blank, and the row moved with it
// is not printed. A layout is kept below that, with room to spare.
constexpr qreal kTallestLayout = qreal(1 << 23) - qreal(1 << 20);
// Each lower resolution tried is at most this share of the one before, so
// that the search ends after a few layouts.
constexpr qreal kMostKept = 0.8;

} // namespace

CRichPages::CRichPages(std::unique_ptr<QTextDocument> doc, QPaintDevice* device, qreal widthPx, int finestDpi)
    : m_pDoc(std::move(doc)), m_pDevice(device), m_width(widthPx)
{
    int dpi = std::min(std::max(1, device->logicalDpiY()), std::max(1, finestDpi));
    LayOutAt(device, dpi);
    for (size_t fitting = FittingSlices(); fitting < m_slices.size(); fitting = FittingSlices()) {
        // The slices before the first one past the bound were laid out
        // soundly: the whole would be as much taller as its text is longer.
        const qreal reached = fitting > 0 ? m_slices[fitting - 1].bottom : 0.0;
        const qreal part = qreal(m_slices[fitting].start) / qreal(std::max(1L, Length()));
        const qreal whole = part > 0 && reached > 0 ? reached / part : 64 * kTallestLayout;
        dpi = int(dpi * std::clamp(kMostKept * kTallestLayout / whole, 1.0 / 64, kMostKept));
        if (dpi < 1)
            break;
        LayOutAt(device, dpi);
    }
}

void CRichPages::LayOutAt(QPaintDevice* device, int dpiY)
{
    const int deviceY = std::max(1, device->logicalDpiY());
    if (dpiY >= deviceY) {
        m_scaleX = m_scaleY = 1.0;
        LayOut(device, m_width);
        return;
    }
    const int deviceX = std::max(1, device->logicalDpiX());
    const int dpiX = std::max(1, int(std::lround(qreal(deviceX) * dpiY / deviceY)));
    // A picture of one pixel that only tells the layout its resolution.
    m_lowResolution = QImage(1, 1, QImage::Format_RGB32);
    m_lowResolution.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
    m_lowResolution.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
    m_scaleX = qreal(deviceX) / m_lowResolution.logicalDpiX();
    m_scaleY = qreal(deviceY) / m_lowResolution.logicalDpiY();
    // Glyphs placed as the font designs them, not fitted to the coarse
    // pixels, so that the text scaled up keeps its spacing.
    m_pDoc->setUseDesignMetrics(true);
    LayOut(&m_lowResolution, m_width / m_scaleX);
}

CRichPages::~CRichPages() = default;

bool CRichPages::IsFor(const QPaintDevice* device, qreal widthPx) const
{
    return m_pDevice == device && qFuzzyCompare(m_width, widthPx);
}

long CRichPages::Length() const
{
    return std::max(0, m_pDoc->characterCount() - 1);
}

QRectF CRichPages::AreaOf(const QRectF& twips, const QPaintDevice* device)
{
    const auto toDevice = [](qreal value, int dpi) { return value * dpi / 1440.0; };
    const int dpiX = device->logicalDpiX();
    const int dpiY = device->logicalDpiY();
    return QRectF(toDevice(twips.left(), dpiX), toDevice(twips.top(), dpiY), toDevice(twips.width(), dpiX),
                  toDevice(twips.height(), dpiY));
}

void CRichPages::LayOut(QPaintDevice* device, qreal widthPx)
{
    m_pDoc->documentLayout()->setPaintDevice(device);
    m_pDoc->setTextWidth(widthPx);
    // The same width on a device of another resolution is a new layout too.
    m_pDoc->markContentsDirty(0, m_pDoc->characterCount());
    m_slices.clear();
    CutSlices();
}

size_t CRichPages::FittingSlices() const
{
    // In a sound layout every slice starts below the one before and ends
    // within the bound; a layout that wrapped around breaks one of these.
    qreal previous = 0.0;
    for (size_t i = 0; i < m_slices.size(); ++i) {
        const Slice& slice = m_slices[i];
        if (!(slice.top >= previous - 1.0 && slice.bottom >= slice.top && slice.bottom <= kTallestLayout))
            return i;
        previous = slice.top;
    }
    return m_slices.size();
}

void CRichPages::CutSlices()
{
    // Rows are kept whole because their cells stand side by side, so a page
    // end inside a row would split text that comes later in the document
    // from text that comes earlier.
    QAbstractTextDocumentLayout* layout = m_pDoc->documentLayout();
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
    QTextFrame* root = m_pDoc->rootFrame();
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
                for (QTextBlock b = m_pDoc->findBlock(cell.firstPosition());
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
    // Starts must rise strictly, and the first page starts at 0. An empty
    // paragraph before a table (the join of two parts of a long table, or a
    // blank line) starts where the table's first row starts: the two are
    // one slice as tall as both, so that the row is measured with it.
    for (const Slice& s : slices) {
        if (m_slices.empty() || s.start > m_slices.back().start) {
            m_slices.push_back(s);
        } else if (s.start == m_slices.back().start) {
            m_slices.back().top = std::min(m_slices.back().top, s.top);
            m_slices.back().bottom = std::max(m_slices.back().bottom, s.bottom);
        }
    }
    if (!m_slices.empty())
        m_slices.front().start = 0;
}

long CRichPages::Page(long start, const QRectF& area, QPainter* painter) const
{
    const long length = Length();
    start = std::clamp<long>(start, 0, length);
    if (m_slices.empty() || start >= length)
        return length;
    // The slice holding the start, then every further slice that fits.
    size_t first = 0;
    while (first + 1 < m_slices.size() && m_slices[first + 1].start <= start)
        ++first;
    const qreal pageTop = m_slices[first].top;
    const qreal height = area.height() / m_scaleY;
    size_t next = first + 1;
    while (next < m_slices.size() && m_slices[next].bottom - pageTop <= height)
        ++next;
    const long end = next < m_slices.size() ? m_slices[next].start : length;
    const qreal pageBottom = next < m_slices.size() ? m_slices[next].top : m_slices.back().bottom;

    if (painter) {
        painter->save();
        painter->translate(area.topLeft());
        painter->scale(m_scaleX, m_scaleY);
        painter->translate(0, -pageTop);
        const QRectF page(0, pageTop, area.width() / m_scaleX, pageBottom - pageTop);
        painter->setClipRect(page);
        // The layout draws every line that touches its clip; one pixel
        // less on each side keeps the lines of the neighbouring pages out
        // of this page altogether, hidden text included.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = page.adjusted(0, 1, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        m_pDoc->documentLayout()->draw(painter, context);
        painter->restore();
    }
    return end;
}
