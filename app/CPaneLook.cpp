/*
 * Takes three colours from a widget's palette once, then paints title bands with them, restoring
 * the painter's state after each.
 */
#include "app/CPaneLook.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

CPaneLook::CPaneLook(const QWidget* pWidget)
{
    const QPalette palette = pWidget->palette();
    face = palette.color(QPalette::Button);
    shadow = palette.color(QPalette::Mid);
    highlight = palette.color(QPalette::Light);
}

void CPaneLook::DrawTitle(QPainter& painter, const QRect& rect, const QString& title, const QFont& font,
                          EEdge edge) const
{
    const int left = rect.left();
    const int top = rect.top();
    // One past the last column, unlike QRect::right(): left 0 and width 100 give 100, so the
    // vertical shadow edge falls on column 99.
    const int right = rect.left() + rect.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(left, top, rect.width(), kTitleHeight), face);
    painter.setPen(shadow);
    painter.drawLine(left, top + kTitleHeight, right, top + kTitleHeight);
    painter.drawLine(right - 1, top, right - 1, top + kTitleHeight);
    // The pen still has the shadow colour here; both highlight lines stop at right - 2 to keep off
    // the shadow edge's column.
    if (edge == EEdge::ShadowOnTop) {
        painter.drawLine(left, top, right, top);
        painter.setPen(highlight);
        painter.drawLine(left, top + 1, right - 2, top + 1);
    } else {
        painter.setPen(highlight);
        painter.drawLine(left + 1, top, right - 2, top);
    }
    painter.setFont(font);
    painter.setPen(titleText);
    m_titleText.Draw(painter, QRectF(left + kTitleLeft, top + 5, rect.width(), kTitleHeight),
                     int(Qt::AlignLeft | Qt::AlignTop), title);
    painter.restore();
}
