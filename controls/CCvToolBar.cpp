/*
 * A plain tool bar that passes its arguments to QToolBar.
 */
#include "controls/CCvToolBar.h"

CCvToolBar::CCvToolBar(QWidget* pParent)
    : QToolBar(pParent)
{
}

CCvToolBar::CCvToolBar(const QString& title, QWidget* pParent)
    : QToolBar(title, pParent)
{
}
