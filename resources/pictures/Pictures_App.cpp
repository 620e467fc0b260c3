// The App pictures loaded by number: the tool-bar icons, the splash and
// About pictures, the program's icon and the icon of its project files.
#include "CPictureTable.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor kInk(40, 60, 90);
const QColor kBlue(52, 120, 200);
const QColor kGreen(46, 150, 80);
const QColor kRed(200, 60, 50);
const QColor kGold(230, 170, 40);
const QColor kPaper(250, 250, 245);

// Sets the pen only; the brush stays whatever the caller last set, so shapes that need another
// fill must set it themselves.
void Outline(QPainter& p, const QColor& color, qreal width = 1.5)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A sheet of paper with a folded corner, the base of several icons.
void Sheet(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    // The corner is cut by 30% of the width on both axes: a sheet 14 wide loses 4.2 across and 4.2
    // down.
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    Outline(p, kInk);
    p.setBrush(kPaper);
    p.drawPath(path);
}

// Draws count horizontal lines, the first at top and each next one step lower: top 8, count 5 and
// step 3 give 8, 11, 14, 17 and 20.
void Lines(QPainter& p, qreal left, qreal top, qreal right, int count, qreal step)
{
    Outline(p, kBlue, 1.5);
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

void DrawSave(QPainter& p, const QRect&)
{
    Outline(p, kInk);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 3.5, 10, 6));
    p.setBrush(QColor(200, 210, 225));
    p.drawRect(QRectF(6, 13, 12, 7.5));
}

void DrawPrint(QPainter& p, const QRect&)
{
    Outline(p, kInk);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 3, 10, 7));
    p.setBrush(QColor(150, 160, 175));
    p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 15, 10, 6));
    p.setBrush(kGreen);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(18, 12), 1.2, 1.2);
}

void DrawNewTransaction(QPainter& p, const QRect&)
{
    Sheet(p, QRectF(4, 2, 14, 19));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // The disc is centred on (17, 17), where the two strokes of the plus cross, and ends at 23,
    // inside the 24-pixel icon.
    p.drawEllipse(QRectF(11, 11, 12, 12));
    Outline(p, Qt::white, 2);
    p.drawLine(QPointF(17, 13.5), QPointF(17, 20.5));
    p.drawLine(QPointF(13.5, 17), QPointF(20.5, 17));
}

void DrawShowTransactions(QPainter& p, const QRect&)
{
    Sheet(p, QRectF(4, 2, 16, 20));
    Lines(p, 7, 8, 17, 5, 3);
}

void DrawVerify(QPainter& p, const QRect&)
{
    Sheet(p, QRectF(4, 2, 15, 20));
    Outline(p, kGreen, 3);
    p.drawLine(QPointF(8, 13), QPointF(12, 17));
    p.drawLine(QPointF(12, 17), QPointF(21, 6));
}

void DrawCategoryChart(QPainter& p, const QRect&)
{
    const QRectF pie(3, 3, 18, 18);
    Outline(p, kInk, 1);
    const QColor colors[] = {kBlue, kGold, kGreen, kRed};
    const int spans[] = {130, 90, 80, 60};
    // drawPie counts in sixteenths of a degree, anticlockwise from three o'clock, so 90 * 16
    // starts at the top. The spans add up to 360 degrees (130 + 90 + 80 + 60); changing one alone
    // leaves a gap or an overlap.
    int start = 90 * 16;
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colors[i]);
        p.drawPie(pie, start, spans[i] * 16);
        start += spans[i] * 16;
    }
}

void DrawCalculator(QPainter& p, const QRect&)
{
    Outline(p, kInk);
    p.setBrush(QColor(90, 100, 115));
    p.drawRoundedRect(QRectF(4, 2, 16, 20), 2, 2);
    p.setBrush(QColor(200, 230, 200));
    p.drawRect(QRectF(6.5, 4.5, 11, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    // Columns start at 6.5, 10.5 and 14.5, so the last key ends at 17.5, level with the right edge
    // of the display above.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(6.5 + col * 4, 10.5 + row * 3.7, 3, 2.6));
}

void DrawStatistics(QPainter& p, const QRect&)
{
    Outline(p, kInk, 1);
    p.drawLine(QPointF(3, 21), QPointF(21, 21));
    const qreal heights[] = {8, 14, 10, 17};
    const QColor colors[] = {kBlue, kGreen, kGold, kRed};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colors[i]);
        p.drawRect(QRectF(4 + i * 4.3, 21 - heights[i], 3.3, heights[i]));
    }
}

void DrawSearch(QPainter& p, const QRect&)
{
    Outline(p, kInk, 2);
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(QRectF(3, 3, 12, 12));
    Outline(p, kInk, 3.5);
    // The lens has its centre at (9, 9) and radius 6, so its edge on the diagonal lies near 13.24;
    // the handle starts just outside it.
    p.drawLine(QPointF(13.5, 13.5), QPointF(20.5, 20.5));
}

void DrawShoppingList(QPainter& p, const QRect&)
{
    Outline(p, kInk, 1.8);
    // The cart is an open path; with a brush set, drawPath would close it implicitly and fill it.
    p.setBrush(Qt::NoBrush);
    QPainterPath cart;
    cart.moveTo(2, 4);
    cart.lineTo(5, 4);
    cart.lineTo(8, 15);
    cart.lineTo(19, 15);
    cart.lineTo(21, 7);
    cart.lineTo(6, 7);
    p.drawPath(cart);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(9, 19), 1.6, 1.6);
    p.drawEllipse(QPointF(18, 19), 1.6, 1.6);
}

// A stack of coins on a calendar page: the program's sign.
void DrawEmblem(QPainter& p, const QRectF& r)
{
    // All measures are sixteenths of the width, so one drawing serves each size: 108 wide gives a
    // unit of 6.75. The height of r is not read, so callers pass a square.
    const qreal u = r.width() / 16.0;
    Outline(p, kInk, u * 0.6);
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(r.left() + u, r.top() + 2 * u, 12 * u, 13 * u), u, u);
    p.setBrush(kRed);
    p.drawRect(QRectF(r.left() + u, r.top() + 2 * u, 12 * u, 3 * u));
    p.setPen(QPen(QColor(180, 185, 195), u * 0.4));
    // The day boxes stay inside the page: the last column ends at 12.1 units of 13, the last row
    // at 13.9 of 15.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(r.left() + (2 + col * 2.7) * u, r.top() + (6.5 + row * 2.7) * u, 2 * u, 2 * u));
    Outline(p, QColor(150, 100, 10), u * 0.5);
    p.setBrush(kGold);
    // Drawn from the bottom coin up, with tops at 11.5, 9.7 and 7.9 units, so each coin covers
    // part of the one below it.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(r.left() + 8.5 * u, r.top() + (11.5 - i * 1.8) * u, 6.5 * u, 3 * u));
}

void DrawApplicationIcon(QPainter& p, const QRect& r)
{
    DrawEmblem(p, r);
}

void DrawDocumentIcon(QPainter& p, const QRect& r)
{
    const qreal u = r.width() / 16.0;
    Sheet(p, QRectF(r.left() + 2 * u, r.top() + u, 12 * u, 14 * u));
    // The emblem gets half the icon's width, so its own unit is half of u: 8 against 16 in a
    // 256-pixel icon.
    DrawEmblem(p, QRectF(r.left() + 4 * u, r.top() + 5 * u, 8 * u, 8 * u));
}

void DrawSplash(QPainter& p, const QRect& r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(30, 70, 130));
    sky.setColorAt(1, QColor(90, 150, 210));
    p.fillRect(r, sky);
    DrawEmblem(p, QRectF(20, 20, 108, 108));
    // Rising bars to the right of the sign.
    p.setPen(Qt::NoPen);
    // Each bar is 14 taller and more opaque than the one before, from height 20 and alpha 60 to
    // height 90 and alpha 185. All stand on y 128, just above the line, and the last ends at x
    // 313, before the line's end at 320.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 60 + i * 25));
        const qreal h = 20 + i * 14;
        p.drawRect(QRectF(160 + i * 27, 128 - h, 18, h));
    }
    p.setPen(QPen(QColor(255, 255, 255, 180), 2));
    p.drawLine(QPointF(150, 130), QPointF(320, 130));
}

void DrawAbout(QPainter& p, const QRect& r)
{
    QLinearGradient background(r.topLeft(), r.bottomLeft());
    background.setColorAt(0, QColor(230, 238, 248));
    background.setColorAt(0.7, QColor(250, 252, 255));
    background.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(r, background);
    // The glow shares its centre with the emblem, whose top 40 plus half of 160 gives 120. Beyond
    // the radius the gradient keeps its last colour, which is fully transparent, so filling the
    // whole rectangle leaves the rest of the background unchanged.
    QRadialGradient glow(QPointF(r.width() / 2.0, 120), 120);
    glow.setColorAt(0, QColor(255, 255, 255, 220));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
    DrawEmblem(p, QRectF(r.width() / 2.0 - 80, 40, 160, 160));
    p.setPen(QPen(QColor(170, 180, 200), 1));
    p.drawLine(QPointF(15, 260), QPointF(r.width() - 15, 260));
}

void AddAppPictures(std::vector<CPictureSpec>& specs)
{
    // The tool-bar drawings ignore the rectangle they receive and use fixed coordinates for 24 by
    // 24, so another size here would crop them or leave a margin, not scale them.
    const QSize icon(24, 24);
    specs.push_back({250, icon, DrawSave});
    specs.push_back({251, icon, DrawPrint});
    specs.push_back({253, icon, DrawNewTransaction});
    specs.push_back({254, icon, DrawShowTransactions});
    specs.push_back({255, icon, DrawVerify});
    specs.push_back({256, icon, DrawCategoryChart});
    specs.push_back({257, icon, DrawCalculator});
    specs.push_back({258, icon, DrawStatistics});
    specs.push_back({289, icon, DrawSearch});
    specs.push_back({311, icon, DrawShoppingList});
    specs.push_back({291, QSize(340, 148), DrawSplash, Qt::white});
    specs.push_back({176, QSize(315, 350), DrawAbout, Qt::white});
    // With no fill given, the ground stays transparent, as for the tool-bar icons. Both drawings
    // here scale with the rectangle's width, so their size can change as long as it stays square.
    specs.push_back({128, QSize(256, 256), DrawApplicationIcon});
    specs.push_back({129, QSize(256, 256), DrawDocumentIcon});
}

// Its constructor runs during static initialisation and puts the adder on the shared list before
// main walks it. The unnamed namespace lets other picture files use the same name.
const CPictureRegistrar registrar(AddAppPictures);

} // namespace
