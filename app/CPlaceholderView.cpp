/*
 * Sets up a focusable pane filled with the palette's base colour.
 */
#include "app/CPlaceholderView.h"

CPlaceholderView::CPlaceholderView(QWidget* pParent) : QWidget(pParent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}
