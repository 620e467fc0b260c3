#pragma once

#include <QToolBar>

// The main frame's tool bar; the frame creates and fills it.
class CCvToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit CCvToolBar(QWidget* pParent = nullptr);
    explicit CCvToolBar(const QString& title, QWidget* pParent = nullptr);
};
