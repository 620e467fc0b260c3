/*
 * Draws one or two pies of coloured slices and outlines the slice whose id is selected. SetData
 * collects slices and works out the angles again after each one, so they are ready whenever the
 * widget paints. Painting renders the whole widget into an image first and then copies it out.
 * Neither SetData nor Clear asks for a repaint; the owner does so after a refill.
 */
#include "dialogs/project/CCircleChart.h"

#include "controls/CCvMemDc.h"
#include "controls/ControlColors.h"
#include "controls/ControlFonts.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "dialogs/DialogParts.h"

#include <QPainter>

namespace {

// QPainter counts sixteenths of a degree counter-clockwise; the pies run
// clockwise on screen.
int ToQtAngle(double degrees)
{
    // A quarter turn of 90 degrees becomes -1440. Angle 0 is at three o'clock, so the first slice
    // starts there.
    return int(std::lround(-degrees * 16.0));
}
} // namespace

CCircleChart::CCircleChart(QWidget* pParent) : QWidget(pParent)
{
    // Qt then skips erasing the background, which requires every pixel to be painted; Render fills
    // the whole image with white.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCircleChart::SetData(int nId, double dValue, COLORREF crColor, bool bUpper)
{
    // A zero adds no slice and does not switch on the second pie. For values of one sign this also
    // keeps the divisor in ComputeAngles from being zero.
    if (dValue == 0.0)
        return;
    CSlice slice;
    slice.dValue = dValue;
    slice.crColor = crColor;
    slice.nId = nId;
    if (bUpper) {
        m_upper.push_back(slice);
    } else {
        m_lower.push_back(slice);
        m_bTwoPies = true;
    }
    ComputeAngles();
}

// The selected id and m_bTwoPies survive, so a selected category is outlined again after a refill.
void CCircleChart::Clear()
{
    m_upper.clear();
    m_lower.clear();
}

// Each pie is a full circle of its own: values 30 and 90 get sweeps of 90 and 270 degrees.
void CCircleChart::ComputeAngles()
{
    for (std::vector<CSlice>* pSlices : {&m_upper, &m_lower}) {
        double sum = 0.0;
        for (const CSlice& slice : *pSlices)
            sum += slice.dValue;
        for (CSlice& slice : *pSlices)
            slice.dSweep = slice.dValue * 360.0 / sum;
    }
}

QRectF CCircleChart::PieRect(bool bUpper) const
{
    const QRectF r(rect());
    const QPointF c = r.center();
    if (!m_bTwoPies) {
        const int radius = int(r.width() / 2 - m_nMargin);
        return QRectF(c.x() - radius, c.y() - radius, 2.0 * radius, 2.0 * radius);
    }
    // Each pie is centred in its half. At height 400 and margin 15 the radius is 85, with centres
    // at 100 and 300.
    const int radius = int(r.height() / 4 - m_nMargin);
    const QRectF upper(r.x() + r.width() / 2 - radius, c.y() / 2 - radius, 2.0 * radius, 2.0 * radius);
    return bUpper ? upper : upper.translated(0, c.y());
}

void CCircleChart::DrawPie(QPainter& painter, const std::vector<CSlice>& slices, const QRectF& square) const
{
    // A margin larger than the room available gives a negative size, and nothing is drawn.
    if (square.width() <= 0)
        return;
    const QRectF outline = square.adjusted(1, 1, -1, -1);
    double start = 0.0;
    const CSlice* pSelected = nullptr;
    double selectedStart = 0.0;
    for (const CSlice& slice : slices) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(slice.crColor));
        painter.drawPie(square, ToQtAngle(start), ToQtAngle(slice.dSweep));
        painter.setPen(QPen(QColor(0, 0, 0, 20), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPie(outline, ToQtAngle(start), ToQtAngle(slice.dSweep));
        if (slice.nId == m_nSelectedId) {
            pSelected = &slice;
            selectedStart = start;
        }
        start += slice.dSweep;
    }
    // Drawn after all slices, so that no neighbour paints over the white outline.
    if (pSelected) {
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        for (int inset : {3, 2})
            painter.drawPie(square.adjusted(inset, inset, -inset, -inset), ToQtAngle(selectedStart),
                            ToQtAngle(pSelected->dSweep));
    }
    // A pie without slices appears as a pale disc.
    if (slices.empty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 20));
        painter.drawEllipse(square);
    }
}

QImage CCircleChart::Render() const
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    QFont font = painter.font();
    if (m_pSettings)
        font = ToQFont(m_pSettings->GetLogFont(0, true));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(5, 5, 100, 20), g_language.GetText(kIncomeText));
    painter.drawText(QRectF(5, r.center().y() + 5, 100, 20), g_language.GetText(kExpenseText));
    DrawPie(painter, m_upper, PieRect(true));
    if (m_bTwoPies)
        DrawPie(painter, m_lower, PieRect(false));
    return image;
}

void CCircleChart::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    CCvMemDc dc(&target);
    dc->drawImage(QPoint(0, 0), Render());
}
