#include "controls/CReportWindow.h"

#include "controls/CCompactReport.h"
#include "controls/CRtfTextBuilder.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// The window shown of a long content: small, so it is freed at once.
class CWindowDocument : public QTextDocument
{
};

// Lets the text control's layout tell its view of the height laid out so
// far.
void SizeChanged(QTextDocument* doc)
{
    QMetaObject::invokeMethod(doc->documentLayout(), "documentSizeChanged", Qt::DirectConnection,
                              Q_ARG(QSizeF, QSizeF()));
}

} // namespace

CReportWindow::CReportWindow(QTextEdit& edit, CHost& host) : m_edit(edit), m_host(host)
{
    QScrollBar* own = m_edit.verticalScrollBar();
    connect(own, &QScrollBar::valueChanged, this, &CReportWindow::OnScrolled);
    connect(own, &QScrollBar::rangeChanged, this, &CReportWindow::SyncBar);
    m_pBar = new QScrollBar(Qt::Vertical, &m_edit);
    m_pBar->hide();
    m_pBar->installEventFilter(this);
    connect(m_pBar, &QScrollBar::valueChanged, this, &CReportWindow::OnBarMoved);
    connect(m_pBar, &QScrollBar::sliderReleased, this, [this] {
        m_bHeldAtEnd = false;
        SyncBar();
    });
    connect(&m_edit, &QTextEdit::cursorPositionChanged, this, &CReportWindow::FollowCursor);
    connect(&m_edit, &QTextEdit::selectionChanged, this, &CReportWindow::FollowCursor);
}

// The window's document is the text control's, and goes with it.
CReportWindow::~CReportWindow() = default;

bool CReportWindow::IsWindowDocument(const QTextDocument* doc)
{
    return dynamic_cast<const CWindowDocument*>(doc) != nullptr;
}

bool CReportWindow::IsLong(const CCompactReport& report)
{
    return report.Parts() > 3 * kWindowParts;
}

QTextDocument* CReportWindow::MakeBeginning(const CCompactReport& report)
{
    auto* window = new CWindowDocument;
    report.Window(0, std::min(report.Parts(), kWindowParts), window);
    return window;
}

QTextDocument* CReportWindow::MakeEnd(const CCompactReport& report)
{
    auto* window = new CWindowDocument;
    const size_t parts = report.Parts();
    report.EndWindow(parts > kWindowParts ? parts - kWindowParts : 0, parts, window);
    return window;
}

void CReportWindow::Take(std::unique_ptr<CCompactReport> report, bool atEnd, QTextDocument* made)
{
    // Never laid out whole: the window shows its beginning.
    m_pReport = std::move(report);
    m_cuts.clear();
    for (size_t part = 0; part <= m_pReport->Parts(); ++part)
        m_cuts.push_back(m_pReport->Start(part));
    m_nOffset = 0;
    m_nAnchor = 0;
    m_nPosition = 0;
    m_partHeights.assign(Parts(), -1);
    m_fMeanHeight = 1.5 * m_edit.fontMetrics().lineSpacing() * CRtfTextBuilder::kRowsPerPart;
    m_nWantPart = -1;
    m_bWantEnd = false;
    m_bHeldAtEnd = false;
    m_bPage = false;
    if (atEnd)
        SetWindow(Parts() - kWindowParts, Parts(), made);
    else
        SetWindow(0, kWindowParts, made);
    ApplySelection(0, 0);
    UpdateBar();
}

void CReportWindow::Drop()
{
    // A page shown meanwhile keeps the whole's bar.
    m_pReport.reset();
    m_cuts.clear();
    m_nOffset = 0;
    m_nAnchor = 0;
    m_nPosition = 0;
    UpdateBar();
}

bool CReportWindow::IsAtEnd() const
{
    return m_nWinLast >= Parts();
}

void CReportWindow::SelectionRange(long* pStart, long* pEnd) const
{
    // From the anchor to the caret, position by position, whatever parts
    // and tables lie between.
    *pStart = std::min(m_nAnchor, m_nPosition);
    *pEnd = std::max(m_nAnchor, m_nPosition);
}

void CReportWindow::LocalSelection(int* pFrom, int* pTo) const
{
    long start = 0;
    long end = 0;
    SelectionRange(&start, &end);
    *pFrom = ToLocal(start);
    *pTo = ToLocal(end);
}

void CReportWindow::MoveCaret(int local)
{
    if (m_pReport)
        ApplySelection(m_nAnchor, ToGlobal(local));
}

void CReportWindow::SelectAll()
{
    // Everything is selected where the reader is: the view stays.
    QScrollBar* own = m_edit.verticalScrollBar();
    const int scrolled = own->value();
    const int across = m_edit.horizontalScrollBar()->value();
    const bool moving = std::exchange(m_bMoving, true);
    ApplySelection(0, m_pReport->Length());
    own->setValue(scrolled);
    m_edit.horizontalScrollBar()->setValue(across);
    m_bMoving = moving;
}

void CReportWindow::BeforeKey(const QKeyEvent* event)
{
    // A key moves the cursor from where it is, also when the window moved
    // away from it meanwhile: the window goes back there first.
    if (IsOutside(m_nPosition) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        Select(m_nAnchor, m_nPosition);
}

void CReportWindow::ShowEnd()
{
    MoveWindow(Parts() - 1, false);
}

void CReportWindow::PlaceAtEnd(bool select, long anchor)
{
    const long end = ToGlobal(std::max(0, m_edit.document()->characterCount() - 1));
    ApplySelection(select ? (anchor >= 0 ? std::min(anchor, end) : m_nAnchor) : end, end);
}

void CReportWindow::LaidOut()
{
    if (m_bPage && !m_pReport) {
        m_fPageRowHeight = LaidOutHeight() / double(std::max<size_t>(1, m_nPageRows));
        SyncBar();
    }
    if (!m_pReport)
        return;
    MeasureWindow();
    SyncBar();
}

void CReportWindow::ShowPage(size_t rowsBefore, size_t rowsAfter, size_t pageRows)
{
    m_bPage = true;
    m_nPageBefore = rowsBefore;
    m_nPageAfter = rowsAfter;
    m_nPageRows = pageRows;
    m_fPageRowHeight = 0;
    UpdateBar();
}

void CReportWindow::EndPage()
{
    if (!std::exchange(m_bPage, false))
        return;
    UpdateBar();
}

double CReportWindow::LaidOutHeight() const
{
    // As far as it is laid out, as the text control's own bar covers it:
    // the layout's size of the whole would lay the rest out at once, with
    // the window stopped.
    return m_edit.verticalScrollBar()->maximum() + m_edit.viewport()->height();
}

double CReportWindow::PageRowHeight() const
{
    // Before the page is laid out, a row as a part of a window is guessed.
    return m_fPageRowHeight > 0 ? m_fPageRowHeight : 1.5 * m_edit.fontMetrics().lineSpacing();
}

void CReportWindow::SyncPageBar()
{
    QScrollBar* own = m_edit.verticalScrollBar();
    const int page = m_edit.viewport()->height();
    const double row = PageRowHeight();
    const double before = double(m_nPageBefore) * row;
    const double shown = LaidOutHeight();
    const double total = before + shown + double(m_nPageAfter) * row;
    const QSignalBlocker quiet(m_pBar);
    m_pBar->setRange(0, std::max(0, int(std::lround(total)) - page));
    m_pBar->setPageStep(page);
    m_pBar->setSingleStep(own->singleStep());
    if (m_pBar->isSliderDown())
        return;
    int value = int(std::lround(before)) + own->value();
    // At the page's end that is the whole's, the thumb is at the end of its
    // bar; at its beginning that is the whole's, at the beginning.
    if (m_nPageAfter == 0 && own->value() >= own->maximum())
        value = m_pBar->maximum();
    if (m_nPageBefore == 0 && own->value() == 0)
        value = 0;
    m_pBar->setValue(value);
}

size_t CReportWindow::PartOf(long position) const
{
    const auto after = std::upper_bound(m_cuts.begin(), m_cuts.end(), position);
    const size_t parts = Parts();
    const size_t part = after == m_cuts.begin() ? 0 : size_t(after - m_cuts.begin()) - 1;
    return std::min(part, parts - 1);
}

long CReportWindow::ToGlobal(int local) const
{
    if (!m_pReport)
        return local;
    return std::clamp<long>(local + m_nOffset, m_cuts[m_nWinFirst], m_cuts[m_nWinLast]);
}

int CReportWindow::ToLocal(long global) const
{
    const int last = std::max(0, m_edit.document()->characterCount() - 1);
    return int(std::clamp<long>(global - m_nOffset, 0, last));
}

bool CReportWindow::IsOutside(long position) const
{
    return m_pReport && (position < m_cuts[m_nWinFirst] || position > m_cuts[m_nWinLast]);
}

void CReportWindow::FollowCursor()
{
    if (!m_pReport || m_bMoving)
        return;
    const QTextCursor local = m_edit.textCursor();
    m_nPosition = ToGlobal(local.position());
    // A new selection (a key or a click without Shift, a word picked)
    // begins in the window; any other move keeps the anchor where it is,
    // in the window or outside it.
    if (m_bNewSelection)
        m_nAnchor = ToGlobal(local.anchor());
    m_host.SelectionChanged();
}

bool CReportWindow::SlideWindow(size_t first, size_t last)
{
    // Going down, the window keeps the parts it shares with the next one,
    // laid out as they are, so that each move lays out little.
    auto* window = dynamic_cast<CWindowDocument*>(m_edit.document());
    if (!window || window->parent() != &m_edit)
        return false;
    if (!m_pReport->Slide(window, m_nWinFirst, m_nWinLast, first, last)) {
        // What was slid is no window of the report: a fresh one is made.
        return false;
    }
    m_nOffset = m_cuts[first];
    m_nWinFirst = first;
    m_nWinLast = last;
    m_host.RestartLayout();
    return true;
}

void CReportWindow::SetWindow(size_t first, size_t last, QTextDocument* made)
{
    QTextDocument* window = made;
    if (!window) {
        window = new CWindowDocument;
        m_pReport->Window(first, last, window);
    }
    m_nOffset = m_cuts[first];
    m_nWinFirst = first;
    m_nWinLast = last;

    const bool moving = std::exchange(m_bMoving, true);
    m_host.ShowWindowDocument(window);
    m_bMoving = moving;
}

void CReportWindow::MoveWindow(size_t part, bool keepView, size_t before)
{
    const size_t parts = Parts();
    size_t first = part > before ? part - before : 0;
    const size_t last = std::min(parts, first + kWindowParts);
    first = last > kWindowParts ? last - kWindowParts : 0;
    if (first == m_nWinFirst && last == m_nWinLast)
        return;
    const bool moving = std::exchange(m_bMoving, true);
    const long anchor = m_nAnchor;
    const long position = m_nPosition;
    long top = -1;
    int topY = 0;
    if (keepView) {
        const QTextCursor atTop = m_edit.cursorForPosition(QPoint(0, 0));
        top = ToGlobal(atTop.position());
        topY = m_edit.cursorRect(atTop).top();
    }
    const int across = m_edit.horizontalScrollBar()->value();
    m_bMoving = true;
    if (!SlideWindow(first, last))
        SetWindow(first, last);
    m_bMoving = true;
    ApplySelection(anchor, position);
    if (keepView && top >= m_cuts[first] && top <= m_cuts[last]) {
        QTextCursor atTop(m_edit.document());
        atTop.setPosition(ToLocal(top));
        m_edit.document()->documentLayout()->blockBoundingRect(atTop.block());
        SizeChanged(m_edit.document());
        QScrollBar* bar = m_edit.verticalScrollBar();
        bar->setValue(m_edit.cursorRect(atTop).top() + bar->value() - topY);
    }
    m_edit.horizontalScrollBar()->setValue(across);
    m_bMoving = moving;
}

void CReportWindow::Select(long anchor, long position)
{
    if (!m_pReport)
        return;
    const bool moving = std::exchange(m_bMoving, true);
    const size_t part = PartOf(position);
    if (part < m_nWinFirst || part >= m_nWinLast)
        MoveWindow(part, false);
    ApplySelection(anchor, position);
    m_bMoving = moving;
}

void CReportWindow::ApplySelection(long anchor, long position)
{
    // The text control's cursor is the caret alone: a selection of its own
    // from one table into another would take those tables whole. The
    // viewer shows the selection itself (CHost::SelectionChanged).
    const bool moving = std::exchange(m_bMoving, true);
    QTextCursor cursor(m_edit.document());
    cursor.setPosition(ToLocal(position));
    m_edit.setTextCursor(cursor);
    // What lies outside the window is kept as positions of the whole; the
    // window's caret stands at its edge meanwhile.
    m_nAnchor = anchor;
    m_nPosition = position;
    m_bMoving = moving;
    m_host.SelectionChanged();
}

void CReportWindow::OnScrolled()
{
    SyncBar();
    // After the text control is done with the key or the wheel that
    // scrolled: it may still place the view in the window as it was.
    if (!m_pReport || m_bMoving || m_bMovePending)
        return;
    m_bMovePending = true;
    QMetaObject::invokeMethod(this, &CReportWindow::FollowView, Qt::QueuedConnection);
}

void CReportWindow::FollowView()
{
    m_bMovePending = false;
    if (!m_pReport || m_bMoving)
        return;
    // The window moves on before the reader reaches either of its ends.
    const size_t parts = Parts();
    const size_t top = PartOf(ToGlobal(m_edit.cursorForPosition(QPoint(0, 0)).position()));
    const size_t bottom =
        PartOf(ToGlobal(m_edit.cursorForPosition(QPoint(0, m_edit.viewport()->height() - 1)).position()));
    // Going down, the window keeps two parts below the view and slides on
    // by a part or so at a time, so that each move lays out little; it
    // keeps a part above the view as well. Going up, it ends a part below.
    if (m_nWinFirst > 0 && top <= m_nWinFirst)
        MoveWindow(bottom, true, kWindowParts - 2);
    else if (m_nWinLast < parts && bottom + 2 >= m_nWinLast)
        MoveWindow(bottom, true, std::max<size_t>(kWindowParts / 2, bottom - top + 1));
}

void CReportWindow::Replace(std::unique_ptr<CCompactReport> report)
{
    if (!m_pReport) {
        Take(std::move(report), false);
        return;
    }
    m_pReport = std::move(report);
    Retake();
}

void CReportWindow::AddPicture(const CRichPlacing& placing)
{
    if (!m_pReport)
        return;
    m_pReport->AddPlacing(placing);
    Retake();
}

void CReportWindow::SetDefaultFont(const QFont& font)
{
    if (m_pReport)
        m_pReport->SetFont(font);
}

void CReportWindow::Retake()
{
    // Positions after a change moved: the parts are taken again, and the
    // window made again where it was.
    const long anchor = m_nAnchor;
    const long position = m_nPosition;
    m_cuts.clear();
    for (size_t part = 0; part <= m_pReport->Parts(); ++part)
        m_cuts.push_back(m_pReport->Start(part));
    const size_t parts = Parts();
    m_partHeights.assign(parts, -1);
    const size_t last = std::min(parts, m_nWinLast);
    const size_t first = last > kWindowParts ? std::min(m_nWinFirst, last - kWindowParts) : 0;
    const int scrolled = m_edit.verticalScrollBar()->value();
    m_bMoving = true;
    SetWindow(first, std::min(parts, first + kWindowParts));
    const long length = m_cuts.back();
    Select(std::min(anchor, length), std::min(position, length));
    m_edit.verticalScrollBar()->setValue(scrolled);
    m_bMoving = false;
}

double CReportWindow::PartHeight(size_t part) const
{
    return m_partHeights[part] >= 0 ? double(m_partHeights[part]) : m_fMeanHeight;
}

double CReportWindow::HeightBefore(size_t part) const
{
    double height = 0;
    for (size_t i = 0; i < part; ++i)
        height += PartHeight(i);
    return height;
}

double CReportWindow::WindowTop(size_t part) const
{
    // A part begins with its table (the first part of the whole at the
    // top); the first cell's top stands for the table's, alike in every
    // window.
    if (part <= m_nWinFirst && m_cuts[part] == 0)
        return 0;
    QAbstractTextDocumentLayout* layout = m_edit.document()->documentLayout();
    if (part >= m_nWinLast) {
        layout->blockBoundingRect(m_edit.document()->lastBlock());
        return layout->documentSize().height() - (part + 1 < m_cuts.size() ? m_edit.document()->documentMargin() : 0);
    }
    const QTextBlock block = m_edit.document()->findBlock(ToLocal(m_cuts[part]) + 1);
    return layout->blockBoundingRect(block).top();
}

void CReportWindow::MeasureWindow()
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

void CReportWindow::SyncBar()
{
    if (m_bPage && !m_pReport && m_pBar->isVisible()) {
        SyncPageBar();
        return;
    }
    if (!m_pReport || !m_pBar->isVisible())
        return;
    const int page = m_edit.viewport()->height();
    const double total = HeightBefore(m_partHeights.size());
    const QSignalBlocker quiet(m_pBar);
    m_pBar->setRange(0, std::max(0, int(std::lround(total)) - page));
    m_pBar->setPageStep(page);
    m_pBar->setSingleStep(m_edit.verticalScrollBar()->singleStep());
    // While the reader holds the thumb at the bottom, the end stays shown
    // and the thumb at the bottom, however long the bar grows.
    if (m_bHeldAtEnd && m_pBar->isSliderDown()) {
        m_pBar->setSliderPosition(m_pBar->maximum());
        QScrollBar* own = m_edit.verticalScrollBar();
        if (m_nWantPart < 0 && IsAtEnd() && own->value() != own->maximum())
            own->setValue(own->maximum());
        return;
    }
    // While the reader holds the thumb elsewhere, or a place he asked for
    // is not shown yet, the thumb stays where he put it.
    if (m_pBar->isSliderDown() || m_nWantPart >= 0)
        return;
    QScrollBar* own = m_edit.verticalScrollBar();
    int value = int(std::lround(HeightBefore(m_nWinFirst))) + own->value();
    // At the ends of the whole, the thumb is at the ends of its bar.
    if (m_nWinLast + 1 >= m_cuts.size() && own->value() >= own->maximum())
        value = m_pBar->maximum();
    if (m_nWinFirst == 0 && own->value() == 0)
        value = 0;
    m_pBar->setValue(value);
}

void CReportWindow::OnBarMoved(int value)
{
    if (m_bPage && !m_pReport) {
        // Only the page is there: the view goes as far as it reaches, and
        // the thumb back there once the reader lets go of it.
        QScrollBar* own = m_edit.verticalScrollBar();
        own->setValue(value - int(std::lround(double(m_nPageBefore) * PageRowHeight())));
        SyncBar();
        return;
    }
    if (!m_pReport)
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
    m_bWantEnd = (value >= m_pBar->maximum() && value > 0) || m_bHeldAtEnd;
    ShowWanted();
    m_nWantPart = -1;
    m_bWantEnd = false;
}

void CReportWindow::ShowWanted()
{
    if (!m_pReport || m_nWantPart < 0)
        return;
    const size_t parts = m_partHeights.size();
    const size_t part = m_bWantEnd ? parts - 1 : size_t(m_nWantPart);
    // The window holds the part, one before it and the ones that fill the
    // view after it.
    const bool inside = (part > m_nWinFirst || m_nWinFirst == 0) && (part + 2 < m_nWinLast || m_nWinLast == parts);
    const bool moving = std::exchange(m_bMoving, true);
    if (!inside)
        MoveWindow(part, false, 1);
    QScrollBar* own = m_edit.verticalScrollBar();
    // Laid out up to the part after the one asked for, so that the view
    // there is whole and the scroll range reaches it.
    const double top = WindowTop(part);
    WindowTop(std::min(part + 2, m_nWinLast));
    SizeChanged(m_edit.document());
    const double height = WindowTop(part + 1) - top;
    if (m_bWantEnd)
        own->setValue(own->maximum());
    else
        own->setValue(int(std::lround(top + m_fWantInto * height)));
    m_bMoving = moving;
}

// ------------------------------------------------------- the whole's scroll bar

void CReportWindow::SetBarsShown(bool shown)
{
    m_bBarShown = shown;
    UpdateBar();
}

void CReportWindow::UpdateBar()
{
    // The text control's own bar covers only the window: the whole's
    // stands in its place.
    const Qt::ScrollBarPolicy policy = m_bBarShown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    const bool whole = m_pReport || m_bPage;
    const bool shown = whole && m_bBarShown;
    const int width = shown ? m_pBar->sizeHint().width() : 0;
    m_host.SetBarRoom(whole ? Qt::ScrollBarAlwaysOff : policy, width);
    m_pBar->setVisible(shown);
    if (shown)
        Resized();
}

void CReportWindow::Resized()
{
    if (!m_pBar->isVisible())
        return;
    const QRect area = m_edit.viewport()->geometry();
    m_pBar->setGeometry(area.right() + 1, area.top(), m_pBar->sizeHint().width(), area.height());
    SyncBar();
}

QRect CReportWindow::BarPart(int part) const
{
    QStyleOptionSlider option;
    option.initFrom(m_pBar);
    option.orientation = Qt::Vertical;
    option.minimum = m_pBar->minimum();
    option.maximum = m_pBar->maximum();
    option.sliderPosition = m_pBar->sliderPosition();
    option.sliderValue = m_pBar->value();
    option.singleStep = m_pBar->singleStep();
    option.pageStep = m_pBar->pageStep();
    return m_pBar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SubControl(part), m_pBar);
}

bool CReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pBar || !m_pReport)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        // Where the thumb was taken: how far above its bottom.
        const QPoint at = static_cast<const QMouseEvent*>(event)->position().toPoint();
        const QRect thumb = BarPart(QStyle::SC_ScrollBarSlider);
        m_nGrabBelow = thumb.contains(at) ? thumb.bottom() - at.y() : -1;
        m_bHeldAtEnd = false;
    } else if (event->type() == QEvent::MouseMove && m_pBar->isSliderDown() && m_nGrabBelow >= 0) {
        // The bottom of the track is the end of the report, also after the
        // bar's length changed while the thumb was held (its place on the
        // track then no longer says the end).
        const QPoint at = static_cast<const QMouseEvent*>(event)->position().toPoint();
        m_bHeldAtEnd = at.y() + m_nGrabBelow >= BarPart(QStyle::SC_ScrollBarGroove).bottom();
        if (m_bHeldAtEnd) {
            if (m_pBar->sliderPosition() != m_pBar->maximum())
                m_pBar->setSliderPosition(m_pBar->maximum());
            return true;
        }
    }
    return false;
}
