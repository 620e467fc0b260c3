/*
 * Paints through a CCvMemDc onto a blue image and counts pixels by colour to see what reached the
 * target. Drawing stays off screen until the object's inner block closes; that brace makes the
 * copy, so results are counted after it and after the painter has ended. The tests cover which
 * area is copied, its starting colour, its coordinates and the empty case.
 */
#include "controls/CCvMemDc.h"

#include "ControlTestTools.h"

#include <QTest>

// Off-screen drawing copied to its target in one step.
class tst_MemDc : public QObject
{
    Q_OBJECT
private slots:
    void coversTheGivenAreaOrTheClipBox_data();
    void coversTheGivenAreaOrTheClipBox();
    void drawsNothingOutsideItsArea();
    void startsInTheTargetsBackgroundColour();
    void drawsInTheTargetsLogicalCoordinates();
    void anEmptyAreaDrawsNothing();
};

void tst_MemDc::coversTheGivenAreaOrTheClipBox_data()
{
    QTest::addColumn<bool>("hasArea");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("area given") << true << QRect(10, 20, 30, 15) << QRect() << QRect(10, 20, 30, 15);
    QTest::newRow("area given beats clip") << true << QRect(10, 20, 30, 15) << QRect(0, 0, 5, 5)
                                           << QRect(10, 20, 30, 15);
    QTest::newRow("null area, clipped target") << false << QRect() << QRect(5, 6, 40, 30) << QRect(5, 6, 40, 30);
    QTest::newRow("null area, unclipped target") << false << QRect() << QRect() << QRect(0, 0, 100, 80);
}

void tst_MemDc::coversTheGivenAreaOrTheClipBox()
{
    QFETCH(bool, hasArea);
    QFETCH(QRect, area);
    QFETCH(QRect, clip);
    QFETCH(QRect, expected);

    QImage target(100, 80, QImage::Format_ARGB32);
    target.fill(Qt::blue);
    QPainter painter(&target);
    // A null QRect in the table means that no clip is set at all, which differs from clipping to
    // nothing.
    if (!clip.isNull())
        painter.setClipRect(clip);
    {
        // It is the null pointer, not an empty rectangle, that asks for the clip box or the whole
        // target.
        CCvMemDc dc(&painter, hasArea ? &area : nullptr);
        QVERIFY(dc.IsMemory());
        QCOMPARE(dc.Area(), expected);
        dc->fillRect(QRect(0, 0, 100, 80), Qt::red);
    }
    painter.end();
    // Exactly the covered area (within the clip) turned red.
    const QRect painted = clip.isNull() ? expected : expected.intersected(clip);
    // The first count would grow with red outside the area, the second would shrink with red
    // missing inside it. For the clipped row both must be 40 * 30 = 1200.
    QCOMPARE(PixelsOf(target, target.rect(), Qt::red), painted.width() * painted.height());
    QCOMPARE(PixelsOf(target, painted, Qt::red), painted.width() * painted.height());
}

void tst_MemDc::drawsNothingOutsideItsArea()
{
    QImage target(60, 60, QImage::Format_ARGB32);
    target.fill(Qt::blue);
    QPainter painter(&target);
    const QRect area(10, 10, 20, 20);
    {
        CCvMemDc dc(&painter, &area);
        dc->setPen(QPen(Qt::red, 5));
        dc->drawLine(0, 0, 59, 59);
        // Starts at x = 40, past the area's last column 29, so no green may arrive.
        dc->fillRect(QRect(40, 0, 20, 60), Qt::green);
        // Until the copy nothing reaches the target.
        QCOMPARE(PixelsOf(target, target.rect(), Qt::red), 0);
    }
    painter.end();
    QVERIFY(PixelsOf(target, area, Qt::red) > 0);
    QCOMPARE(PixelsOf(target, target.rect(), Qt::green), 0);
    // With the area painted blue again in a copy, any other pixel left must come from drawing
    // outside it.
    QImage outside = target.copy();
    QPainter blank(&outside);
    blank.fillRect(area, Qt::blue);
    blank.end();
    QCOMPARE(PixelsOf(outside, outside.rect(), Qt::blue), 60 * 60);
}

void tst_MemDc::startsInTheTargetsBackgroundColour()
{
    QImage target(50, 50, QImage::Format_ARGB32);
    target.fill(Qt::blue);
    QPainter painter(&target);
    painter.setBackground(QColor(10, 200, 30));
    const QRect area(5, 5, 30, 30);
    {
        CCvMemDc dc(&painter, &area);
        dc->fillRect(QRect(5, 5, 10, 10), Qt::red);
    }
    painter.end();
    // 10 by 10 red pixels leave 900 - 100 = 800 in the background colour, although nothing drew
    // them.
    QCOMPARE(PixelsOf(target, area, Qt::red), 100);
    QCOMPARE(PixelsOf(target, area, QColor(10, 200, 30)), 30 * 30 - 100);
    QCOMPARE(PixelAt(target, 40, 40), QColor(Qt::blue));
}

void tst_MemDc::drawsInTheTargetsLogicalCoordinates()
{
    QImage target(50, 50, QImage::Format_ARGB32);
    target.fill(Qt::blue);
    QPainter painter(&target);
    painter.translate(7, 3);
    const QRect area(10, 10, 10, 10); // device 17,13 .. 26,22
    {
        CCvMemDc dc(&painter, &area);
        // The area's first and last pixels: 10 + 7, 10 + 3 gives 17,13 and 19 + 7, 19 + 3 gives
        // 26,22.
        dc->fillRect(QRect(10, 10, 1, 1), Qt::red);
        dc->fillRect(QRect(19, 19, 1, 1), Qt::green);
    }
    painter.end();
    QCOMPARE(PixelAt(target, 17, 13), QColor(Qt::red));
    QCOMPARE(PixelAt(target, 26, 22), QColor(Qt::green));
    QCOMPARE(PixelAt(target, 16, 13), QColor(Qt::blue));
}

void tst_MemDc::anEmptyAreaDrawsNothing()
{
    QImage target(20, 20, QImage::Format_ARGB32);
    target.fill(Qt::blue);
    QPainter painter(&target);
    // Empty but given by pointer, so it must not fall back to the whole target: all 20 * 20 pixels
    // stay blue.
    const QRect area(5, 5, 0, 0);
    {
        CCvMemDc dc(&painter, &area);
        dc->fillRect(QRect(0, 0, 20, 20), Qt::red);
    }
    painter.end();
    QCOMPARE(PixelsOf(target, target.rect(), Qt::blue), 400);
}

QTEST_MAIN(tst_MemDc)
#include "tst_MemDc.moc"
