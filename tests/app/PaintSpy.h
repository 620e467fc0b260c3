#pragma once
// Counts the paints of the widgets it watches and keeps the last one's
// region.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

class CPaintSpy : public QObject
{
public:
    int paints = 0;
    QRegion last;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint) {
            ++paints;
            last = static_cast<QPaintEvent*>(pEvent)->region();
        }
        return false;
    }
};
