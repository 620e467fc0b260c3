// A figure too wide for its room is drawn whole in a smaller font: the font
// chosen holds the whole text in the room, and is no smaller than it needs
// to be.
#include "controls/CTextFit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>

class tst_TextFit : public QObject
{
    Q_OBJECT

private slots:
    void aFigureFitsItsRoomWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("room");
        QTest::addColumn<bool>("inPixels");
        QTest::newRow("fits as it is") << "-€1,150.25" << 400.0 << false;
        QTest::newRow("a balance in a day cell") << "-€1,150.25" << 40.0 << false;
        QTest::newRow("millions in a side pane") << "-987,654,321.50 €" << 60.0 << false;
        QTest::newRow("a date in a narrow panel") << "16 de dezembro de 2026" << 120.0 << true;
        QTest::newRow("next to no room") << "-987,654,321.50 €" << 3.0 << true;
    }
    void aFigureFitsItsRoomWhole()
    {
        QFETCH(QString, text);
        QFETCH(double, room);
        QFETCH(bool, inPixels);
        QFont font(QStringLiteral("Liberation Sans"));
        if (inPixels)
            font.setPixelSize(15);
        else
            font.setPointSizeF(9);
        const QFont fitted = CTextFit::FontToFit(font, text, room);
        const double width = QFontMetricsF(fitted).horizontalAdvance(text);
        if (QFontMetricsF(font).horizontalAdvance(text) <= room) {
            QCOMPARE(fitted, font);
            return;
        }
        const bool least = inPixels ? fitted.pixelSize() <= 1 : fitted.pointSizeF() <= 1.0;
        QVERIFY2(width <= room || least, qPrintable(QStringLiteral("%1 in %2").arg(width).arg(room)));
        // One step larger would not fit.
        QFont larger = fitted;
        if (inPixels)
            larger.setPixelSize(fitted.pixelSize() + 1);
        else
            larger.setPointSizeF(fitted.pointSizeF() + 0.25);
        QVERIFY(least || QFontMetricsF(larger).horizontalAdvance(text) > room);
        QCOMPARE(fitted.family(), font.family());
    }
};

QTEST_MAIN(tst_TextFit)
#include "tst_TextFit.moc"
