#pragma once

#include <QPushButton>

// A push button with no state of its own. Its owner-draw operation paints
// the item rectangle as one rectangle with the painter's current pen and
// brush; as a plain button (the calculator's keys) it looks like any button.
class CCvBitmapButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CCvBitmapButton(QWidget* pParent = nullptr);
    explicit CCvBitmapButton(const QString& text, QWidget* pParent = nullptr);

    static void DrawItem(QPainter& painter, const QRect& itemRect);
};
