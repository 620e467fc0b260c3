/*
 * Passes construction on to QPushButton and draws an item's rectangle with the pen and brush the
 * caller set beforehand.
 */
#include "controls/CCvBitmapButton.h"

#include <QPainter>

CCvBitmapButton::CCvBitmapButton(QWidget* pParent)
    : QPushButton(pParent)
{
}

CCvBitmapButton::CCvBitmapButton(const QString& text, QWidget* pParent)
    : QPushButton(text, pParent)
{
}

void CCvBitmapButton::DrawItem(QPainter& painter, const QRect& itemRect)
{
    painter.drawRect(itemRect);
}
