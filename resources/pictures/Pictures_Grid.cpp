// The Grid pictures loaded by number: the built-in images of the day cells,
// the weekday band, the more-marker and the drag label.
#include "CPictureTable.h"

#include <QPainterPath>

namespace {

// The colours of the built-in look the images are drawn to match.
const QColor kTitle(241, 241, 244);
const QColor kTitleSel(255, 239, 224);
const QColor kWhite(255, 255, 255);
const QColor kBlue(244, 251, 253);
const QColor kIncome2(235, 255, 217);
const QColor kIncome3(243, 255, 232);
const QColor kExpense2(255, 229, 221);
const QColor kExpense3(255, 247, 244);
const QColor kGray2(178, 178, 178);
const QColor kGray3(250, 250, 250);
const QColor kGray4(232, 232, 232);
const QColor kSelect(255, 100, 0);
// Icons are drawn on this colour, which the cells draw transparent.
const QColor kKey(236, 236, 236);

enum Corner
{
    LeftTop,
    RightTop,
    LeftBottom,
    RightBottom
};

// A 14 by 14 corner of a cell: the rounded edge on the image's outer
// column and row, the inside in the cell's colour, the outside white like
// the grid's background.
CPictureSpec CornerPicture(int id, Corner corner, QColor inside, QColor edge)
{
    return {id, QSize(14, 14),
            [=](QPainter& p, const QRect&) {
                p.setRenderHint(QPainter::Antialiasing, false);
                const bool right = corner == RightTop || corner == RightBottom;
                const bool bottom = corner == LeftBottom || corner == RightBottom;
                const QRectF box(right ? -16.0 : 0.0, bottom ? -16.0 : 0.0, 29.0, 29.0);
                p.setPen(QPen(edge, 1.0));
                p.setBrush(inside);
                p.setRenderHint(QPainter::Antialiasing, true);
                p.drawRoundedRect(box.adjusted(0.5, 0.5, 0.5, 0.5), 5.0, 5.0);
            },
            kWhite};
}

CPictureSpec IconPicture(int id, QSize size, std::function<void(QPainter&, const QRect&)> draw)
{
    return {id, size, std::move(draw), kKey};
}

void DrawPlus(QPainter& p, QColor colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0.5, 0.5, 12, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 2.5, 2, 8));
    p.drawRect(QRectF(2.5, 5.5, 8, 2));
}

void DrawDetails(QPainter& p, QColor colour)
{
    p.setPen(QPen(colour, 1.0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 0.5, 10, 12));
    p.setPen(QPen(colour, 1.5));
    for (int row = 0; row < 3; ++row)
        p.drawLine(QPointF(3.5, 3.5 + 3 * row), QPointF(9.5, 3.5 + 3 * row));
}

void DrawNote(QPainter& p, QColor paper, QColor edge, qreal size)
{
    p.setPen(QPen(edge, 1.0));
    p.setBrush(paper);
    QPainterPath page;
    page.moveTo(1.5, 0.5);
    page.lineTo(size - 4.0, 0.5);
    page.lineTo(size - 1.5, 3.0);
    page.lineTo(size - 1.5, size - 0.5);
    page.lineTo(1.5, size - 0.5);
    page.closeSubpath();
    p.drawPath(page);
}

void DrawWarning(QPainter& p, QColor colour)
{
    QPainterPath triangle;
    triangle.moveTo(6.5, 0.5);
    triangle.lineTo(12.5, 12.0);
    triangle.lineTo(0.5, 12.0);
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(triangle);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.75, 4.0, 1.5, 4.5));
    p.drawRect(QRectF(5.75, 9.5, 1.5, 1.5));
}

CPictureSpec CheckPicture(int id, QColor background)
{
    return {id, QSize(8, 7),
            [](QPainter& p, const QRect&) {
                p.setPen(QPen(QColor(40, 140, 40), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPolyline(QPolygonF({QPointF(0.8, 3.5), QPointF(3.0, 5.8), QPointF(7.2, 0.8)}));
            },
            background};
}

void AddGridPictures(std::vector<CPictureSpec>& specs)
{
    // Corners of the cells of another month, of a day's title band and of
    // its bottom strips (plain, off day, income, expense), plain and
    // selected.
    specs.push_back(CornerPicture(188, LeftTop, kGray3, kGray4));
    specs.push_back(CornerPicture(184, RightTop, kGray3, kGray4));
    specs.push_back(CornerPicture(183, LeftBottom, kGray3, kGray4));
    specs.push_back(CornerPicture(194, RightBottom, kGray3, kGray4));
    specs.push_back(CornerPicture(187, LeftTop, kTitle, kGray2));
    specs.push_back(CornerPicture(185, RightTop, kTitle, kGray2));
    specs.push_back(CornerPicture(201, LeftTop, kTitleSel, kSelect));
    specs.push_back(CornerPicture(202, RightTop, kTitleSel, kSelect));
    specs.push_back(CornerPicture(189, LeftBottom, kWhite, kGray2));
    specs.push_back(CornerPicture(191, LeftBottom, kBlue, kGray2));
    specs.push_back(CornerPicture(193, LeftBottom, kIncome3, kGray2));
    specs.push_back(CornerPicture(192, LeftBottom, kExpense3, kGray2));
    specs.push_back(CornerPicture(190, RightBottom, kIncome2, kGray2));
    specs.push_back(CornerPicture(186, RightBottom, kExpense2, kGray2));
    specs.push_back(CornerPicture(200, LeftBottom, kWhite, kSelect));
    specs.push_back(CornerPicture(203, LeftBottom, kBlue, kSelect));
    specs.push_back(CornerPicture(204, LeftBottom, kExpense3, kSelect));
    specs.push_back(CornerPicture(205, LeftBottom, kIncome3, kSelect));
    specs.push_back(CornerPicture(207, RightBottom, kExpense2, kSelect));
    specs.push_back(CornerPicture(206, RightBottom, kIncome2, kSelect));

    // The check marks of checked lines, on a working day's white body and
    // on a day off's blue one.
    specs.push_back(CheckPicture(209, kWhite));
    specs.push_back(CheckPicture(226, kBlue));

    // The icons, on the key colour; the hovered forms are brighter.
    specs.push_back(IconPicture(195, QSize(13, 13), [](QPainter& p, const QRect&) { DrawPlus(p, QColor(70, 150, 70)); }));
    specs.push_back(IconPicture(199, QSize(13, 13), [](QPainter& p, const QRect&) { DrawPlus(p, QColor(255, 120, 20)); }));
    specs.push_back(IconPicture(198, QSize(13, 13), [](QPainter& p, const QRect&) { DrawDetails(p, QColor(90, 110, 150)); }));
    specs.push_back(IconPicture(197, QSize(13, 13), [](QPainter& p, const QRect&) { DrawDetails(p, QColor(255, 120, 20)); }));
    specs.push_back(IconPicture(264, QSize(13, 13), [](QPainter& p, const QRect&) {
        DrawNote(p, QColor(255, 236, 120), QColor(170, 140, 40), 13);
        p.setPen(QPen(QColor(170, 140, 40), 1.0));
        p.drawLine(QPointF(3.5, 5.5), QPointF(9.5, 5.5));
        p.drawLine(QPointF(3.5, 8.5), QPointF(9.5, 8.5));
    }));
    specs.push_back(IconPicture(263, QSize(13, 13), [](QPainter& p, const QRect&) {
        DrawNote(p, QColor(255, 200, 120), QColor(255, 120, 20), 13);
        p.setPen(QPen(QColor(255, 120, 20), 1.0));
        p.drawLine(QPointF(3.5, 5.5), QPointF(9.5, 5.5));
        p.drawLine(QPointF(3.5, 8.5), QPointF(9.5, 8.5));
    }));
    specs.push_back(IconPicture(274, QSize(10, 10), [](QPainter& p, const QRect&) {
        DrawNote(p, QColor(248, 248, 248), QColor(190, 190, 190), 10);
    }));
    specs.push_back(IconPicture(275, QSize(10, 10), [](QPainter& p, const QRect&) {
        DrawNote(p, QColor(255, 236, 200), QColor(255, 120, 20), 10);
    }));
    specs.push_back(IconPicture(196, QSize(17, 13), [](QPainter& p, const QRect&) {
        p.setPen(QPen(QColor(220, 40, 30), 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.0, 1.0, 15.0, 11.0));
    }));
    specs.push_back(IconPicture(294, QSize(13, 13), [](QPainter& p, const QRect&) { DrawWarning(p, QColor(220, 40, 30)); }));
    specs.push_back(IconPicture(103, QSize(13, 13), [](QPainter& p, const QRect&) { DrawWarning(p, QColor(150, 150, 150)); }));
    specs.push_back(IconPicture(295, QSize(13, 13), [](QPainter& p, const QRect&) { DrawWarning(p, QColor(255, 120, 20)); }));

    // The weekday band: a strip one pixel wide is stretched across the
    // grid, so the picture only varies from top to bottom; dark enough for
    // white bold names.
    specs.push_back({240, QSize(20, 23), [](QPainter& p, const QRect& r) {
                         QLinearGradient shade(0, 0, 0, r.height());
                         shade.setColorAt(0.0, QColor(110, 130, 165));
                         shade.setColorAt(1.0, QColor(60, 78, 112));
                         p.fillRect(r, shade);
                     }});

    // The more-marker under a cell's last line: a small downward arrow in
    // the top rows, drawn above the bottom strips.
    specs.push_back({162, QSize(32, 32), [](QPainter& p, const QRect&) {
                         QPainterPath arrow;
                         arrow.moveTo(11.0, 1.0);
                         arrow.lineTo(21.0, 1.0);
                         arrow.lineTo(16.0, 7.0);
                         arrow.closeSubpath();
                         p.setPen(Qt::NoPen);
                         p.setBrush(QColor(115, 115, 115));
                         p.drawPath(arrow);
                     }});

    // The backdrop of the drag label: a translucent rounded card.
    specs.push_back({281, QSize(187, 50), [](QPainter& p, const QRect& r) {
                         p.setPen(QPen(QColor(120, 120, 120, 200), 1.0));
                         p.setBrush(QColor(255, 250, 225, 215));
                         p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6.0, 6.0);
                         p.setBrush(QColor(255, 100, 0, 180));
                         p.setPen(Qt::NoPen);
                         p.drawRect(QRectF(5.0, 6.0, 4.0, 38.0));
                     }});
}

const CPictureRegistrar registrar(AddGridPictures);

} // namespace
