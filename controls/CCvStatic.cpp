/*
 * Draws a text label itself: background, word-wrapped text and then border lines, with other
 * colours while the pointer is over it. The font setters all end in ApplyFont, which keeps the
 * font used for painting and the one that layouts see the same. The mouse handlers switch the
 * hover state that paintEvent reads, and turn a left-button release into a signal. The setters for
 * alignment and drawing area only store their values, which the next paint picks up.
 */
#include "controls/CCvStatic.h"

#include "controls/ControlFonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QFont DefaultStaticFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

// Serves both axes: 1 is the centre, 2 the far side, and every other value, 0 included, the near
// side.
Qt::Alignment AlignmentFrom(int nAlign, Qt::Alignment nearFlag, Qt::Alignment centreFlag, Qt::Alignment farFlag)
{
    switch (nAlign) {
    case 1:
        return centreFlag;
    case 2:
        return farFlag;
    default:
        return nearFlag;
    }
}

} // namespace

void DrawStaticBorder(QPainter& painter, const CCvStaticBorder& border, const QRect& rect)
{
    if (!border.m_bOn)
        return;
    // Exclusive right and bottom edges, as the lines are specified.
    const int left = rect.left();
    const int top = rect.top();
    // One past the last pixel, unlike QRect::right(): for a rectangle at 0 that is 100 wide this
    // is 100, and the right border is drawn at 99.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(ToQColor(border.m_crColor));
    pen.setWidth(qMax(1, border.m_nWidth));
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    switch (border.m_nSide) {
    case CCvStaticBorder::Top:
        painter.drawLine(left + 1, top, right - 2, top);
        break;
    case CCvStaticBorder::Right:
        painter.drawLine(right - 1, top, right - 1, bottom - 1);
        break;
    case CCvStaticBorder::Bottom:
        painter.drawLine(left + 1, bottom - 1, right - 2, bottom - 1);
        break;
    case CCvStaticBorder::Left:
        painter.drawLine(left, top, left, bottom - 1);
        break;
    default:
        break;
    }
    painter.restore();
}

CCvStatic::CCvStatic(QWidget* pParent)
    : QLabel(pParent)
{
    Init();
}

CCvStatic::CCvStatic(const QString& windowText, QWidget* pParent)
    : QLabel(windowText, pParent)
{
    Init();
}

void CCvStatic::Init()
{
    // The control paints every pixel it owns itself and never erases.
    setAutoFillBackground(false);
    // Without tracking, Qt sends moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    ApplyFont(DefaultStaticFont());
}

void CCvStatic::ApplyFont(const QFont& font)
{
    m_font = font;
    // Layouts size the label by the font it draws with.
    setFont(font);
    updateGeometry();
}

void CCvStatic::SetTextAlign(int nAlign)
{
    m_nAlign = nAlign;
}

void CCvStatic::SetTextVAlign(int nAlign)
{
    m_nVAlign = nAlign;
}

void CCvStatic::SetDrawRect(int left, int top, int right, int bottom)
{
    // The right and bottom edges are exclusive: 10, 5, 110, 25 gives an area of 100 by 20. An area
    // with neither width nor height makes paintEvent use the whole control.
    m_rcDraw = QRectF(left, top, right - left, bottom - top);
}

void CCvStatic::SetTextFont(const LOGFONTW* pFont)
{
    if (pFont)
        ApplyFont(ToQFont(*pFont));
}

void CCvStatic::SetTextSize(int nPoints)
{
    if (nPoints <= 0)
        return;
    QFont font = m_font;
    font.setPointSize(nPoints);
    ApplyFont(font);
}

void CCvStatic::SetTextBold(bool bBold)
{
    // Only family and size are carried over, so italics and underlining are dropped.
    QFont font(m_font.family());
    // Qt reports a point size of -1 for a font set in pixels; its pixel size is then taken
    // instead.
    if (m_font.pointSizeF() > 0)
        font.setPointSizeF(m_font.pointSizeF());
    else
        font.setPixelSize(m_font.pixelSize());
    font.setBold(bBold);
    ApplyFont(font);
}

QString CCvStatic::DrawnText() const
{
    return m_strText.isEmpty() ? text() : m_strText;
}

int CCvStatic::AlignmentFlags() const
{
    return int(AlignmentFrom(m_nAlign, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight)
               | AlignmentFrom(m_nVAlign, Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom))
        | Qt::TextWordWrap;
}

QSize CCvStatic::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    // Measured without wrapping; a space stands in for empty text so that the label keeps the
    // height of a line.
    const QSize textSize = metrics.size(0, DrawnText().isEmpty() ? QStringLiteral(" ") : DrawnText());
    return textSize + QSize(2, 2);
}

QSize CCvStatic::minimumSizeHint() const
{
    return sizeHint();
}

void CCvStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    const QRectF layout = m_rcDraw.isNull() ? QRectF(rect()) : m_rcDraw;
    const COLORREF back = m_bHover ? m_crHoverBack : m_crBack;
    // With kNoColor nothing is filled, and what lies behind the label shows through.
    if (back != kNoColor)
        painter.fillRect(layout, ToQColor(back));

    painter.setFont(m_font);
    painter.setPen(ToQColor(m_bHover ? m_crHoverText : m_crText));
    painter.drawText(layout, AlignmentFlags(), DrawnText());

    // Borders follow the whole control, not the drawing area, and come last so that they lie over
    // the background and text.
    for (const CCvStaticBorder& border : m_borders)
        DrawStaticBorder(painter, border, rect());
}

void CCvStatic::SetHover(bool bHover)
{
    // Moves arrive in quick succession; only a real change is worth the immediate repaint.
    if (m_bHover == bHover)
        return;
    m_bHover = bHover;
    repaint();
}

void CCvStatic::mouseMoveEvent(QMouseEvent* pEvent)
{
    // While a button is held, moves keep coming from outside the control, so the position has to
    // be checked.
    if (m_bTrackHover)
        SetHover(rect().contains(pEvent->position().toPoint()));
    QLabel::mouseMoveEvent(pEvent);
}

void CCvStatic::leaveEvent(QEvent* pEvent)
{
    if (m_bTrackHover)
        SetHover(false);
    QLabel::leaveEvent(pEvent);
}

void CCvStatic::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Letting go outside the control does not count as a click.
    if (pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint()))
        emit StaticClicked(m_nCommandId);
    QLabel::mouseReleaseEvent(pEvent);
}

void CCvStatic::resizeEvent(QResizeEvent* pEvent)
{
    QLabel::resizeEvent(pEvent);
    // Aligned text and the far borders move with the size, so the whole control is painted again.
    update();
}
