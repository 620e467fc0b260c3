// A figure too wide for its room is drawn whole in a smaller font: the font
// chosen holds the whole text in the room, and is no smaller than it needs
// to be, nor smaller than a person can read; below that the figure shows in
// short form.
#include "controls/CTextFit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>

#include <algorithm>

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
        // Never below the least readable size: a figure too wide even at
        // that size runs over its room here (its place shows it short).
        const bool least = inPixels ? fitted.pixelSize() == CTextFit::LeastPixelSize()
                                    : qFuzzyCompare(fitted.pointSizeF(), CTextFit::LeastPointSize());
        QVERIFY(inPixels ? fitted.pixelSize() >= CTextFit::LeastPixelSize()
                         : fitted.pointSizeF() >= CTextFit::LeastPointSize());
        QVERIFY2(width <= room || least, qPrintable(QStringLiteral("%1 in %2").arg(width).arg(room)));
        // One step larger would not fit.
        QFont larger = fitted;
        if (inPixels)
            larger.setPixelSize(fitted.pixelSize() + 1);
        else
            larger.setPointSizeF(fitted.pointSizeF() + 0.25);
        QVERIFY(least || QFontMetricsF(larger).horizontalAdvance(text) > room);
        QCOMPARE(fitted.family(), font.family());
        // A caller that measured the text already gets the same fit.
        const CTextFit::CFitted measured = CTextFit::FitFigure(font, text, room);
        const CTextFit::CFitted told =
            CTextFit::FitFigure(font, text, room, QFontMetricsF(font).horizontalAdvance(text));
        QCOMPARE(told.font, measured.font);
        QCOMPARE(told.text, measured.text);
        QCOMPARE(told.bShortened, measured.bShortened);
    }

    void theLeastSizeIsReadable()
    {
        // About the small font of the system: not far below the general
        // font, and never the one or two pixels a squeezed figure got.
        QVERIFY(CTextFit::LeastPointSize() >= 7.0);
        QVERIFY(CTextFit::LeastPointSize() <= std::max(7.0, QApplication::font().pointSizeF()));
        QVERIFY(CTextFit::LeastPixelSize() >= 9);
        // A font already smaller keeps its size.
        QFont tiny(QStringLiteral("Liberation Sans"));
        tiny.setPointSizeF(5);
        QCOMPARE(CTextFit::FontToFit(tiny, QStringLiteral("-987,654,321.50"), 3.0).pointSizeF(), 5.0);
    }

    void aShortFigureKeepsItsSignAndCurrency_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("millions") << "-€1,234,567.89" << 1 << "-€1.2M";
        QTest::newRow("no decimals") << "-€1,234,567.89" << 0 << "-€1M";
        QTest::newRow("thousands") << "12,345.67" << 1 << "12.3K";
        QTest::newRow("rounded up to the next unit") << "999,950.00" << 1 << "1M";
        QTest::newRow("a whole number") << "2,500,000" << 1 << "2.5M";
        QTest::newRow("Russian marks") << QString::fromUtf8("-2 573 109,45 ₽") << 1
                                       << QString::fromUtf8("-2,6M ₽");
        QTest::newRow("German marks") << "1.234.567,89 €" << 1 << "1,2M €";
        QTest::newRow("billions") << "123,456,789,012.00" << 1 << "123.5B";
        QTest::newRow("under a thousand") << "-987.65" << 1 << "-988";
        QTest::newRow("an exponent stays") << "1.2E+10" << 1 << "1.2E+10";
        QTest::newRow("no figure") << "All Accounts" << 1 << "All Accounts";
    }
    void aShortFigureKeepsItsSignAndCurrency()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(CTextFit::ShortFigure(text, decimals), expected);
    }

    void everySizeAFitGivesIsAmongTheFittedSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("room");
        QTest::addColumn<bool>("inPixels");
        QTest::addColumn<double>("size");
        QTest::newRow("fits as it is") << "-€1,150.25" << 400.0 << false << 9.0;
        QTest::newRow("a step smaller") << "-€1,150.25" << 52.0 << false << 9.0;
        QTest::newRow("down to the least size") << "-987,654,321.50 €" << 20.0 << false << 9.0;
        QTest::newRow("an odd size down to the least") << "-987,654,321.50 €" << 20.0 << false << 10.3;
        QTest::newRow("pixels, a step smaller") << "-€1,150.25" << 55.0 << true << 15.0;
        QTest::newRow("pixels, down to the least") << "-987,654,321.50 €" << 3.0 << true << 15.0;
        QTest::newRow("pixels, the grid's size") << "-987,654,321.50 €" << 3.0 << true << 11.0;
        QTest::newRow("already below the least") << "-987,654,321.50 €" << 3.0 << false << 6.0;
    }
    // The start opens every size a figure may shrink to before the first
    // paint: a size the fit gives that the list lacks would be opened by the
    // paint after all.
    void everySizeAFitGivesIsAmongTheFittedSizes()
    {
        QFETCH(QString, text);
        QFETCH(double, room);
        QFETCH(bool, inPixels);
        QFETCH(double, size);
        QFont font(QStringLiteral("Liberation Sans"));
        if (inPixels)
            font.setPixelSize(int(size));
        else
            font.setPointSizeF(size);
        const QList<QFont> sizes = CTextFit::FittedSizes(font);
        QCOMPARE(sizes.first(), font);
        const QFont fitted = CTextFit::FontToFit(font, text, room);
        QVERIFY2(sizes.contains(fitted),
                 qPrintable(QString::number(inPixels ? fitted.pixelSize() : fitted.pointSizeF())));
        // Never a size the fit cannot give: larger than the font, or below
        // the least where the font is not.
        const QFont least = CTextFit::LeastFont(font);
        for (const QFont& each : sizes) {
            QVERIFY(inPixels ? each.pixelSize() <= font.pixelSize() : each.pointSizeF() <= font.pointSizeF());
            QVERIFY(inPixels ? each.pixelSize() >= least.pixelSize() : each.pointSizeF() >= least.pointSizeF());
        }
    }

    // Where even the least readable size is too wide, the place shows the
    // short form, as large as it fits, and tells that it did.
    void aFigureTooWideAtTheLeastSizeShowsShort()
    {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(9);
        const QString whole = QStringLiteral("-2,573,109.45 €");
        const double room = QFontMetricsF(CTextFit::LeastFont(font)).horizontalAdvance(whole) * 0.6;
        const CTextFit::CFitted fitted = CTextFit::FitFigure(font, whole, room);
        QVERIFY(fitted.bShortened);
        QCOMPARE(fitted.text, QStringLiteral("-2.6M €"));
        QVERIFY(fitted.font.pointSizeF() >= CTextFit::LeastPointSize());
        QVERIFY(QFontMetricsF(fitted.font).horizontalAdvance(fitted.text) <= room);
        // With room at the least size it stays whole.
        const double enough = QFontMetricsF(CTextFit::LeastFont(font)).horizontalAdvance(whole) + 1;
        const CTextFit::CFitted kept = CTextFit::FitFigure(font, whole, enough);
        QVERIFY(!kept.bShortened);
        QCOMPARE(kept.text, whole);
    }
};

QTEST_MAIN(tst_TextFit)
#include "tst_TextFit.moc"
