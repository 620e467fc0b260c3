#pragma once

#include "app/CPaneLook.h"
#include "controls/CKeptAdvance.h"
#include "platform/CViewBase.h"

#include <QFont>
#include <QWidget>

#include <array>
#include <vector>

class CTovrinDoc;

// The monthly chart in the left column: one bar per day of the shown month,
// the day's closing balance, green above the zero line and red below it, the
// selected day brighter, with dashed reference lines labelled with their
// values. The chart has a fixed size in pixels at the pane's top-left.
class CChartView : public QWidget, public CViewBase
{
public:
    static constexpr int kTitleText = 168;
    static constexpr int kDays = 31;

    // Where the chart's parts lie for a month's values: the zero line's y,
    // pixels per unit of money and the values of the dashed lines in the
    // order they are drawn (max, min, then the steps between).
    struct CScale
    {
        int nBase = 200;
        // Where the values' span begins and ends.
        int nTop = 50;
        int nBottom = 200;
        double dScale = 0.0;
        int nMax = 0;
        int nMin = 0;
        int nPositiveSteps = 1;
        int nNegativeSteps = 1;
        std::vector<int> lines;
    };
    // The values lie between y top and bottom: 50 and 200 where the pane
    // has the room.
    static CScale ComputeScale(const std::array<int, kDays>& values, int top = 50, int bottom = 200);
    // The values of the shown month: each day's closing balance cut toward
    // zero, 0 for the days the month lacks.
    static std::array<int, kDays> MonthValues(const CTovrinDoc& doc);

    explicit CChartView(QWidget* pParent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(CViewBase* pSender, long hint, void* pObject) override;
    // Paints the pane as it shows now.
    void Draw(QPainter& painter);

    // The labels of the dashed lines and of the zero line as they are drawn
    // for the shown month: the text, the rectangle it takes and its font (a
    // smaller one where the pane is too narrow for the figure). No two
    // overlap: one that would lie on another moves beside it, or, where
    // there is no room, is left out (the zero line's and the highest and
    // lowest lines' labels come first).
    struct CLabel
    {
        QString text;
        QRect rect;
        QFont font;
    };
    std::vector<CLabel> Labels() const;
    // As wide as the title and a label of hundreds need in the language
    // and font in use, never the figures of the month shown.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CTovrinDoc* GetDocument() const;
    void CreateFonts();
    void DrawChart(QPainter& painter);
    std::array<int, kDays> ShownValues() const;
    // The scale of the shown month in this pane: a pane too low for the
    // chart's 200 pixels and its lowest label draws the chart lower, so
    // that every label shows whole. Empty (no lines) when not even that
    // fits.
    CScale ShownScale() const;
    // Tells the column the pane lies in when the size it needs changed.
    void NoteNeededSize();

    CPaneLook m_look;
    QFont m_titleFont;
    QFont m_labelFont;
    QSize m_neededSize;
    // The title's and the widest label's widths, of the least size.
    CKeptAdvance<QFontMetrics> m_titleWidth;
    CKeptAdvance<QFontMetrics> m_labelWidth;
};
