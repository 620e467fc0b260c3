#pragma once

#include "core/GdiTypes.h"

#include <QWidget>

#include <vector>

class CSettings;

// One or two pie charts of category totals: the upper pie (income) and,
// with m_bTwoPies, the lower one (expenses), each in one half of the
// control. Slices keep the order they were added in and start at the
// positive x axis, running clockwise; the slice of the selected category
// is outlined in white.
class CCircleChart : public QWidget
{
public:
    struct CSlice
    {
        double dValue = 0.0;
        // Degrees.
        double dSweep = 0.0;
        COLORREF crColor = 0;
        int nId = -1;
    };

    explicit CCircleChart(QWidget* pParent = nullptr);

    // A value of exactly 0 is left out. Adding to the lower pie turns on
    // the second pie.
    void SetData(int nId, double dValue, COLORREF crColor, bool bUpper);
    void Clear();
    void SetSelected(int nId) { m_nSelectedId = nId; }
    // Every slice's sweep: value * 360 / the sum of its pie.
    void ComputeAngles();

    const std::vector<CSlice>& Upper() const { return m_upper; }
    const std::vector<CSlice>& Lower() const { return m_lower; }
    // The square a pie is drawn in, in the control's coordinates.
    QRectF PieRect(bool bUpper) const;
    // The whole picture, as the control paints it.
    QImage Render() const;

    CSettings* m_pSettings = nullptr;
    bool m_bTwoPies = false;
    int m_nMargin = 10;
    int m_nSelectedId = -1;

    QSize sizeHint() const override { return QSize(260, 400); }
    QSize minimumSizeHint() const override { return QSize(180, 280); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void DrawPie(QPainter& painter, const std::vector<CSlice>& slices, const QRectF& square) const;

    std::vector<CSlice> m_upper;
    std::vector<CSlice> m_lower;
};
