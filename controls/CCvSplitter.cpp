/*
 * Keeps the bars of a splitter still while it is locked, and draws a one-pixel border around its
 * panes. The base class gets its bars from createHandle, and each bar reads the lock from its
 * splitter at every mouse event, so the flag can change at any time without the bars being told.
 * On a resize or a layout request the base class works first and the owner's callback runs after
 * it, so the owner has the last word on the sizes.
 */
#include "controls/CCvSplitter.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CCvSplitterHandle::CCvSplitterHandle(Qt::Orientation orientation, CCvSplitter* pParent)
    : QSplitterHandle(orientation, pParent)
{
}

bool CCvSplitterHandle::IsLocked() const
{
    // The cast holds because the constructor accepts nothing but a CCvSplitter as the parent.
    const auto* pSplitter = static_cast<const CCvSplitter*>(splitter());
    return pSplitter && pSplitter->m_bLocked;
}

void CCvSplitterHandle::UpdateCursor()
{
    // A locked bar offers no resize cursor.
    if (IsLocked())
        setCursor(Qt::ArrowCursor);
    else
        setCursor(orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void CCvSplitterHandle::mousePressEvent(QMouseEvent* pEvent)
{
    // The lock may have changed since the pointer entered the bar, so the cursor is set again
    // here.
    UpdateCursor();
    // The base class never sees this press and so starts no drag; accepting it also keeps it from
    // going on to the parent widget.
    if (IsLocked())
        return pEvent->accept();
    QSplitterHandle::mousePressEvent(pEvent);
}

void CCvSplitterHandle::mouseMoveEvent(QMouseEvent* pEvent)
{
    UpdateCursor();
    if (IsLocked())
        return pEvent->accept();
    QSplitterHandle::mouseMoveEvent(pEvent);
}

void CCvSplitterHandle::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (IsLocked())
        return pEvent->accept();
    QSplitterHandle::mouseReleaseEvent(pEvent);
}

void CCvSplitterHandle::enterEvent(QEnterEvent* pEvent)
{
    UpdateCursor();
    QSplitterHandle::enterEvent(pEvent);
}

CCvSplitter::CCvSplitter(QWidget* pParent)
    : QSplitter(pParent)
{
    Init();
}

CCvSplitter::CCvSplitter(Qt::Orientation orientation, QWidget* pParent)
    : QSplitter(orientation, pParent)
{
    Init();
}

void CCvSplitter::Init()
{
    setHandleWidth(kBarSize);
    setFrameShape(QFrame::NoFrame);
    // These margins keep the panes off the outermost pixels, where paintEvent draws the border.
    setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    setChildrenCollapsible(false);
}

void CCvSplitter::SetLeastBreadth(int breadth)
{
    m_nLeastBreadth = breadth;
    updateGeometry();
}

QSize CCvSplitter::minimumSizeHint() const
{
    QSize least = QSplitter::minimumSizeHint();
    const QMargins margins = contentsMargins();
    // Only the size across the panes is raised. With a base width of 100 and margins of 1 and 1, a
    // least breadth of 150 gives 150, while 80 gives 102.
    if (orientation() == Qt::Vertical)
        least.setWidth(std::max(least.width() + margins.left() + margins.right(), m_nLeastBreadth));
    else
        least.setHeight(std::max(least.height() + margins.top() + margins.bottom(), m_nLeastBreadth));
    return least;
}

QSplitterHandle* CCvSplitter::createHandle()
{
    return new CCvSplitterHandle(orientation(), this);
}

void CCvSplitter::paintEvent(QPaintEvent* pEvent)
{
    QSplitter::paintEvent(pEvent);
    QPainter painter(this);
    OnDrawSplitter(&painter, splitBorder, rect());
}

void CCvSplitter::OnDrawSplitter(QPainter* pDC, ESplitType nType, const QRect& rect)
{
    // Bars and boxes are drawn by the bars themselves.
    if (nType != splitBorder || !pDC)
        return;
    const QColor shadow = palette().color(QPalette::Mid);
    pDC->save();
    pDC->setRenderHint(QPainter::Antialiasing, false);
    // The flat border leaves the bottom side open.
    if (m_bFlat) {
        pDC->setPen(QPen(shadow, 1));
        pDC->drawLine(rect.topLeft(), rect.topRight());
        pDC->drawLine(rect.topLeft(), rect.bottomLeft());
        pDC->drawLine(rect.topRight(), rect.bottomRight());
    } else {
        const QColor highlight = palette().color(QPalette::Light);
        pDC->setPen(QPen(shadow, 1));
        // The shadow lines stop one pixel short, leaving those corners to the highlight: in a
        // rectangle 100 wide starting at 0, this one covers 0 to 98.
        pDC->drawLine(rect.topLeft(), rect.topRight() - QPoint(1, 0));
        pDC->drawLine(rect.topLeft(), rect.bottomLeft() - QPoint(0, 1));
        pDC->setPen(QPen(highlight, 1));
        pDC->drawLine(rect.topRight(), rect.bottomRight());
        pDC->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    pDC->restore();
}

void CCvSplitter::resizeEvent(QResizeEvent* pEvent)
{
    QSplitter::resizeEvent(pEvent);
    if (m_onResized)
        m_onResized();
}

bool CCvSplitter::event(QEvent* pEvent)
{
    const bool layoutRequest = pEvent->type() == QEvent::LayoutRequest;
    const bool handled = QSplitter::event(pEvent);
    if (layoutRequest && m_onLeastChanged)
        m_onLeastChanged();
    return handled;
}
