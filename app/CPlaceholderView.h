#pragma once

#include "platform/CViewBase.h"

#include <QWidget>

// An empty pane of the main window that stands in for a view built later:
// it takes the focus, is attached to the document like the real view and
// draws nothing but its background.
class CPlaceholderView : public QWidget, public CViewBase
{
public:
    explicit CPlaceholderView(QWidget* pParent = nullptr);
};
