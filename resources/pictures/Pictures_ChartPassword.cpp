// The pictures of the category chart and the password prompt: the strip of
// coloured squares that marks each category in the chart's list (one per
// colour of the pies), and the padlock beside the password.
#include "CPictureTable.h"

#include "core/ChartPalette.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace {

constexpr int kIcon = 16;

// White is the strip's transparent colour: each square sits on it.
void DrawPaletteStrip(QPainter& p, const QRect&)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < ChartPalette::kCount; ++i) {
        const COLORREF c = ChartPalette::kColors[size_t(i)];
        const QColor colour(GetRValue(c), GetGValue(c), GetBValue(c));
        const QRect square(i * kIcon + 2, 2, 12, 12);
        p.fillRect(square, colour);
        p.setPen(colour.darker(140));
        p.setBrush(Qt::NoBrush);
        p.drawRect(square.adjusted(0, 0, -1, -1));
    }
}

void DrawPadlock(QPainter& p, const QRect&)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(70, 60, 40);
    // The shackle.
    p.setPen(QPen(QColor(120, 125, 135), 4.5, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(12, 21);
    shackle.lineTo(12, 13);
    shackle.arcTo(QRectF(12, 5, 16, 16), 180, -180);
    shackle.lineTo(28, 21);
    p.drawPath(shackle);
    // The body with its key hole.
    QLinearGradient gold(QPointF(0, 19), QPointF(0, 36));
    gold.setColorAt(0, QColor(246, 206, 92));
    gold.setColorAt(1, QColor(206, 150, 40));
    p.setPen(QPen(ink, 1.2));
    p.setBrush(gold);
    p.drawRoundedRect(QRectF(6.5, 19.5, 27, 17), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(20, 26), 2.6, 2.6);
    p.drawRect(QRectF(19, 27, 2, 6));
}

void AddChartPasswordPictures(std::vector<CPictureSpec>& specs)
{
    specs.push_back({182, QSize(ChartPalette::kCount * kIcon, kIcon), DrawPaletteStrip, Qt::white});
    specs.push_back({260, QSize(40, 40), DrawPadlock, Qt::transparent});
}

const CPictureRegistrar registrar(AddChartPasswordPictures);

} // namespace
