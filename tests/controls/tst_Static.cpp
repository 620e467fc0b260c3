/*
 * Renders labels into images and counts or samples their pixels to check borders, fills, text and
 * alignment, then sends real mouse events to check clicks and hover. Most tests set the label's
 * public members directly and render once, so the outcome depends only on the state at paint time.
 * Rendering over a known colour is what makes unpainted areas visible: a pixel the label leaves
 * alone keeps the backdrop. The hover test instead shows a host window, because hover has to come
 * from the mouse entering and leaving the label. The font test is one chain in which each step
 * starts from the font the last one left.
 */
#include "controls/CCvStatic.h"

#include "ControlTestTools.h"

#include <QSignalSpy>
#include <QTest>

// Lets COLORREF be stored in a QVariant, which the test data columns and QFETCH need.
Q_DECLARE_METATYPE(COLORREF)

// The program's own label: colours, borders, alignment, hover and clicks.
class tst_Static : public QObject
{
    Q_OBJECT
private slots:
    void bordersRunWhereTheyAreSpecified_data();
    void bordersRunWhereTheyAreSpecified();
    void backgroundsFillOnlyWhenSet_data();
    void backgroundsFillOnlyWhenSet();
    void drawsItsOwnTextOrTheWindowText_data();
    void drawsItsOwnTextOrTheWindowText();
    void alignsTheTextInItsDrawRectangle_data();
    void alignsTheTextInItsDrawRectangle();
    void aClickReportsTheCommandId_data();
    void aClickReportsTheCommandId();
    void hoverFollowsTheMouseOnlyWhenTracked_data();
    void hoverFollowsTheMouseOnlyWhenTracked();
    void fontSettersKeepWhatTheySay();
};

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);

} // namespace

// Sides count clockwise from the top: 0 top, 1 right, 2 bottom, 3 left. The corners belong to the
// left and right borders, which run the full height from 0 to 19, while top and bottom stop at
// columns 1 and 98. The outside points pin this down: a top border alone must leave (0, 0) and
// (99, 0) white.
void tst_Static::bordersRunWhereTheyAreSpecified_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QLine>("line");
    QTest::addColumn<QList<QPoint>>("outside");
    // A 100 by 20 control.
    QTest::newRow("top") << 0 << QLine(1, 0, 98, 0) << QList<QPoint>{{0, 0}, {99, 0}, {50, 1}};
    QTest::newRow("right") << 1 << QLine(99, 0, 99, 19) << QList<QPoint>{{98, 10}};
    QTest::newRow("bottom") << 2 << QLine(1, 19, 98, 19) << QList<QPoint>{{0, 19}, {99, 19}, {50, 18}};
    QTest::newRow("left") << 3 << QLine(0, 0, 0, 19) << QList<QPoint>{{1, 10}};
}

void tst_Static::bordersRunWhereTheyAreSpecified()
{
    QFETCH(int, side);
    QFETCH(QLine, line);
    QFETCH(QList<QPoint>, outside);

    CCvStatic label;
    label.resize(100, 20);
    label.m_borders[2].Set(side, 1, kRed);
    const QImage image = RenderOver(label, Qt::white);

    const QRect onLine = QRect(line.p1(), line.p2()).normalized();
    // The first count proves the line has no gaps; the second, over the whole image, proves no red
    // lies anywhere else.
    QCOMPARE(PixelsOf(image, onLine, Qt::red), onLine.width() * onLine.height());
    QCOMPARE(PixelsOf(image, image.rect(), Qt::red), onLine.width() * onLine.height());
    for (const QPoint& point : outside)
        QCOMPARE(PixelAt(image, point.x(), point.y()), QColor(Qt::white));
}

// Hover switches to the hover background entirely, without falling back on the normal one: red
// with no hover colour set shows the backdrop while hovered. kNoColor means that nothing is
// filled, so magenta, a colour no row fills with, has to show through.
void tst_Static::backgroundsFillOnlyWhenSet_data()
{
    QTest::addColumn<COLORREF>("back");
    QTest::addColumn<COLORREF>("hoverBack");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<QColor>("expected");
    const QColor under = Qt::magenta;
    QTest::newRow("no background") << kNoColor << kNoColor << false << under;
    QTest::newRow("background") << kRed << kNoColor << false << QColor(Qt::red);
    QTest::newRow("hovered without hover background") << kRed << kNoColor << true << under;
    QTest::newRow("hovered with hover background") << kRed << kGreen << true << QColor(0, 160, 0);
    QTest::newRow("not hovered with hover background") << kNoColor << kGreen << false << under;
}

void tst_Static::backgroundsFillOnlyWhenSet()
{
    QFETCH(COLORREF, back);
    QFETCH(COLORREF, hoverBack);
    QFETCH(bool, hover);
    QFETCH(QColor, expected);

    CCvStatic label(QStringLiteral("x"));
    label.resize(80, 20);
    label.m_crBack = back;
    label.m_crHoverBack = hoverBack;
    label.m_bHover = hover;
    const QImage image = RenderOver(label);
    // Both points lie on the bottom row, clear of the small "x", so they show the fill and not the
    // text.
    QCOMPARE(PixelAt(image, 79, 19), expected);
    QCOMPARE(PixelAt(image, 40, 19), expected);
}

void tst_Static::drawsItsOwnTextOrTheWindowText_data()
{
    QTest::addColumn<QString>("windowText");
    QTest::addColumn<QString>("ownText");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("dark");
    QTest::newRow("window text") << QStringLiteral("Total") << QString() << false << true;
    QTest::newRow("own text over window text") << QString() << QStringLiteral("Total") << false << true;
    QTest::newRow("nothing to draw") << QString() << QString() << false << false;
    // The hover text colour is white here, so hovered text leaves no dark pixels.
    QTest::newRow("hovered text in its own colour") << QStringLiteral("Total") << QString() << true << false;
}

void tst_Static::drawsItsOwnTextOrTheWindowText()
{
    QFETCH(QString, windowText);
    QFETCH(QString, ownText);
    QFETCH(bool, hover);
    QFETCH(bool, dark);

    CCvStatic label(windowText);
    label.m_strText = ownText;
    label.m_crText = RGB(0, 0, 0);
    label.m_crHoverText = RGB(255, 255, 255);
    label.m_bHover = hover;
    label.resize(100, 24);
    const QImage image = RenderOver(label, Qt::white);
    // More than ten dark pixels count as text, so a stray pixel or two does not pass for a drawn
    // word.
    QCOMPARE(DarkPixels(image, image.rect()) > 10, dark);
}

// For both directions 0 is near, 1 centre and 2 far. The areas are 60 by 25 boxes with room to
// spare around the text: far and bottom start at 200 - 60 = 140 and 60 - 25 = 35, and the centre
// at (200 - 60) / 2 = 70 and 17.5, rounded to 18.
void tst_Static::alignsTheTextInItsDrawRectangle_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("valign");
    QTest::addColumn<QRect>("drawRect");
    QTest::addColumn<QRect>("textArea");
    // Control 200 by 60; the text is short, so it stays in its corner.
    QTest::newRow("near, top") << 0 << 0 << QRect() << QRect(0, 0, 60, 25);
    QTest::newRow("far, bottom") << 2 << 2 << QRect() << QRect(140, 35, 60, 25);
    QTest::newRow("centre, centre") << 1 << 1 << QRect() << QRect(70, 18, 60, 25);
    QTest::newRow("draw rectangle, far") << 2 << 0 << QRect(100, 30, 50, 30) << QRect(100, 30, 50, 25);
}

void tst_Static::alignsTheTextInItsDrawRectangle()
{
    QFETCH(int, align);
    QFETCH(int, valign);
    QFETCH(QRect, drawRect);
    QFETCH(QRect, textArea);

    CCvStatic label(QStringLiteral("88"));
    label.resize(200, 60);
    label.SetTextAlign(align);
    label.SetTextVAlign(valign);
    // A null rectangle keeps the label's default draw area. SetDrawRect is given right and bottom
    // edges one past the last pixel, while QRect's are inclusive: 100, 30, 50 by 30 has right 149
    // and bottom 59 and is passed as 150 and 60.
    if (!drawRect.isNull())
        label.SetDrawRect(drawRect.left(), drawRect.top(), drawRect.right() + 1, drawRect.bottom() + 1);
    const QImage image = RenderOver(label, Qt::white);
    const int all = DarkPixels(image, image.rect());
    // Without this a blank image would pass the next check with 0 equal to 0.
    QVERIFY(all > 10);
    // If the area holds as many dark pixels as the whole image, no part of the text lies outside
    // it.
    QCOMPARE(DarkPixels(image, textArea), all);
}

void tst_Static::aClickReportsTheCommandId_data()
{
    QTest::addColumn<int>("commandId");
    QTest::addColumn<bool>("setId");
    QTest::newRow("never set") << -1 << false;
    QTest::newRow("next month") << 2 << true;
}

void tst_Static::aClickReportsTheCommandId()
{
    QFETCH(int, commandId);
    QFETCH(bool, setId);

    CCvStatic label(QStringLiteral("May 2024"));
    label.resize(100, 20);
    // Left alone in the first row, so that the label's initial id of -1 is what gets reported.
    if (setId)
        label.m_nCommandId = commandId;
    QSignalSpy spy(&label, &CCvStatic::StaticClicked);
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), commandId);
}

void tst_Static::hoverFollowsTheMouseOnlyWhenTracked_data()
{
    QTest::addColumn<bool>("track");
    QTest::newRow("tracking off") << false;
    QTest::newRow("tracking on") << true;
}

void tst_Static::hoverFollowsTheMouseOnlyWhenTracked()
{
    QFETCH(bool, track);

    QWidget host;
    host.resize(200, 100);
    auto* pLabel = new CCvStatic(QStringLiteral("Next"), &host);
    pLabel->setGeometry(50, 40, 100, 20);
    pLabel->m_bTrackHover = track;
    pLabel->m_crBack = kRed;
    pLabel->m_crHoverBack = kGreen;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QTest::mouseMove(pLabel, QPoint(50, 10));
    // Enter and leave events arrive through the event loop, so the state is polled and not read
    // once.
    QTRY_COMPARE(pLabel->m_bHover, track);
    QCOMPARE(PixelAt(Grab(*pLabel), 99, 19), track ? QColor(0, 160, 0) : QColor(Qt::red));
    // This point is in the host but outside the label, which starts at (50, 40), so the move makes
    // the mouse leave it.
    QTest::mouseMove(&host, QPoint(10, 10));
    QTRY_COMPARE(pLabel->m_bHover, false);
}

void tst_Static::fontSettersKeepWhatTheySay()
{
    CCvStatic label;
    QCOMPARE(label.TextFont().pointSize(), 8);

    // Zeroed first, so the fields not set below hold no garbage.
    LOGFONTW lf{};
    // A negative height in a LOGFONT means the character height in pixels, not the cell height.
    lf.lfHeight = -15;
    lf.lfWeight = 400;
    lf.lfItalic = 1;
    SetFaceName(lf, QStringLiteral("DejaVu Serif"));
    label.SetTextFont(&lf);
    QCOMPARE(label.TextFont().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(label.TextFont().italic());

    label.SetTextSize(12);
    QCOMPARE(label.TextFont().pointSize(), 12);
    QCOMPARE(label.TextFont().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(label.TextFont().italic());

    // Bold on or off drops the italic style and keeps family and size.
    label.SetTextBold(true);
    QVERIFY(label.TextFont().bold());
    QVERIFY(!label.TextFont().italic());
    // Turning bold off does not bring back the italic style that turning it on dropped.
    label.SetTextBold(false);
    QVERIFY(!label.TextFont().bold());
    QVERIFY(!label.TextFont().italic());
    QCOMPARE(label.TextFont().pointSize(), 12);
    QCOMPARE(label.TextFont().family(), QStringLiteral("DejaVu Serif"));
}

QTEST_MAIN(tst_Static)
#include "tst_Static.moc"
