#pragma once

#include "controls/CLineTextCache.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

// The look the painted side panes share: a 25-pixel title band in the face
// colour, edged with one-pixel shadow and highlight lines, with the title in
// grey 5 pixels from the band's corner in a bold form of the settings' font.
struct CPaneLook
{
    static constexpr int kTitleHeight = 25;
    // Where the title's text starts in the band.
    static constexpr int kTitleLeft = 5;
    // Room kept between a text and the pane's right edge.
    static constexpr int kEdge = 2;

    // The system colours as they are when the pane is made.
    explicit CPaneLook(const QWidget* pWidget);

    // The band of the date panel has a shadow line along its top as well and
    // its highlight line one row lower; the other panes' band starts with
    // the highlight line.
    enum class EEdge
    {
        ShadowOnTop,
        HighlightOnTop
    };
    void DrawTitle(QPainter& painter, const QRect& rect, const QString& title, const QFont& font,
                   EEdge edge = EEdge::HighlightOnTop) const;

    QColor face;
    QColor shadow;
    QColor highlight;
    QColor titleText{130, 130, 130};

private:
    // The title's laid-out line: every change of the project repaints the
    // panes, and shaping the same title again cost more than its band.
    mutable CLineTextCache m_titleText{4};
};

