/*
 * Checks CGChart by filling its public fields, grabbing it as an image and reading single pixels
 * or counting them by colour. Each test builds its own Chart fixture, so no state passes from one
 * test to the next. Fill plays the owner's part: it writes values and labels, works out the scale
 * and then calls DataChanged. Text needs InitFonts before the shot, so tests that look for labels
 * or band text call it first. The expected positions rest on a plot from x 70 to 570 with the zero
 * line at half the height.
 */
#include "controls/CGChart.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"

#include <QImage>
#include <QTest>

namespace {

constexpr int kWidth = 585;
constexpr int kHeight = 224;
// With a height of 224 the zero line is at y 112; positive values lie above it, so their offsets
// are subtracted.
constexpr int kMidY = kHeight / 2;

// The limits leave room for smoothed edges: red blended with white still passes while green and
// blue stay below 110, but the faint shadow and the greys do not.
bool IsRed(QRgb p)
{
    return qRed(p) > 120 && qGreen(p) < 110 && qBlue(p) < 110;
}

// Grid greys 128 and 200 are too light to count, so this finds text. Pure red would count, since
// its qGray is 87; areas searched for text therefore keep clear of the plot where the curve runs.
bool IsDark(QRgb p)
{
    return qGray(p) < 110;
}

// Counts exact matches from x0 up to but not including x1. The mask drops the alpha byte, so only
// red, green and blue are compared.
int CountInRow(const QImage& image, int y, int x0, int x1, QRgb colour)
{
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// QRect's right() and bottom() are the last column and row inside the area, hence the <= in both
// loops. The area must lie within the image.
int CountWhere(const QImage& image, const QRect& area, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

// The owner's contract: values and labels per slot, the scale that puts the
// largest magnitude 70 pixels from the zero line, then DataChanged.
struct Chart
{
    // The order of these members matters: chart points to util and util points to settings, and
    // members are destroyed from last to first, so neither pointer outlives its target.
    CSettings settings;
    CUtilFuncs util{&g_language};
    CGChart chart;

    Chart()
    {
        util.m_pSettings = &settings;
        settings.font.lfHeight = -12;
        SetFaceName(settings.font, QStringLiteral("DejaVu Sans"));
        chart.resize(kWidth, kHeight);
        chart.m_pUtil = &util;
        chart.m_strCurrency = QStringLiteral("$");
    }

    // Writes the same numbers to both series; a test that wants them to differ changes one
    // afterwards. For 0, -1, 100, 100 the largest is 100, the index is 2 because a later equal
    // value does not replace it, and the scale is 0.7.
    void Fill(const QList<double>& values)
    {
        double largest = 0;
        for (int i = 0; i < values.size(); ++i) {
            chart.m_dValues[i] = values[i];
            chart.m_dValues2[i] = values[i];
            chart.m_strLabels[i] = QStringLiteral("Day %1").arg(i);
            chart.m_strLabels2[i] = QString::number(values[i]);
            // -1.0 marks an empty slot and must not set the scale. A NaN fails the comparison too,
            // so it cannot become the largest value.
            if (values[i] != -1.0 && std::abs(values[i]) > largest) {
                largest = std::abs(values[i]);
                chart.m_nMaxIndex = i;
            }
        }
        // With no values, or only zeros, there is nothing to divide by, so a fixed 10 is used.
        chart.m_dScale = largest > 0 ? 70.0 / largest : 10.0;
        chart.DataChanged();
    }

    // grab() paints the widget even when it was not shown, so most tests need no window. The fixed
    // RGB32 format makes pixels comparable with qRgb values.
    QImage Shot() { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

class tst_GChart : public QObject
{
    Q_OBJECT
private slots:
    void drawsZeroLineGridRowsAndCurve()
    {
        Chart t;
        // 0, 10, ..., 100 over slots 0-10: the curve climbs 7 pixels a slot.
        QList<double> values;
        for (int i = 0; i <= 10; ++i)
            values << i * 10.0;
        t.Fill(values);
        t.chart.InitFonts(&t.settings);
        const QImage shot = t.Shot();
        if (qEnvironmentVariableIsSet("CT_SNAPSHOT_DIR"))
            shot.save(qEnvironmentVariable("CT_SNAPSHOT_DIR") + QStringLiteral("/gchart.png"));
        QCOMPARE(shot.size(), QSize(kWidth, kHeight));

        // The zero line, solid grey from x 10 to 570 (the curve starts on it
        // at the axis).
        QVERIFY(CountInRow(shot, kMidY, 80, 560, qRgb(128, 128, 128)) > 400);
        // Dashed light grey rows at thirds of the scale, none between them.
        for (int offset : {-70, -46, -23, 23, 46, 70}) {
            // The row spans 560 pixels: a solid line would exceed the upper limit of 520, and a
            // missing one would fail the lower limit.
            const int dashes = CountInRow(shot, kMidY + offset, 10, 570, qRgb(200, 200, 200));
            QVERIFY2(dashes > 100 && dashes < 520, qPrintable(QStringLiteral("row %1: %2").arg(offset).arg(dashes)));
        }
        for (int offset : {-60, -35, 35, 60})
            QCOMPARE(CountInRow(shot, kMidY + offset, 80, 560, qRgb(200, 200, 200)), 0);
        // The value axis at x 70 from y 10 to bottom - 30.
        for (int y : {12, 60, 150, 190})
            QCOMPARE(shot.pixel(70, y) & 0xFFFFFF, qRgb(128, 128, 128) & 0xFFFFFF);
        // The curve: slot i at x 70 + i * 50, y midY - 7 i.
        for (int i = 1; i <= 9; ++i) {
            // The search covers two pixels either way, as rounding and smoothing may move the
            // line. Slot 5, for example, is sought at x 320 around y 77.
            bool red = false;
            for (int dy = -2; dy <= 2; ++dy)
                red = red || IsRed(shot.pixel(70 + i * 50, kMidY - 7 * i + dy));
            QVERIFY2(red, qPrintable(QStringLiteral("slot %1").arg(i)));
        }
        // Its shadow: faintly darker two pixels lower, never red.
        const QRgb shadow = shot.pixel(70 + 5 * 50, kMidY - 35 + 3);
        QVERIFY(qGray(shadow) < 255 && qGray(shadow) > 200 && !IsRed(shadow));
        // Labels left of the axis, band text at the bottom.
        QVERIFY(CountWhere(shot, QRect(0, kMidY - 83, 68, 14), IsDark) > 5);
        QVERIFY(CountWhere(shot, QRect(10, kHeight - 15, 230, 14), IsDark) > 5);
    }

    void bandHasTheDarkenedLines()
    {
        Chart t;
        const QImage shot = t.Shot();
        const QColor face = t.chart.palette().color(QPalette::Button);
        // y is the image row and by is what is taken from each channel of the button colour. The
        // last entry, with 0, checks that the band's plain part keeps that colour.
        const struct
        {
            int y;
            int by;
        } lines[] = {{kHeight - 16, 14}, {kHeight - 17, 28}, {kHeight - 18, 42}, {kHeight - 19, 56}, {kHeight - 5, 0}};
        for (const auto& line : lines) {
            // qRgb keeps only the low byte of each channel, so a negative difference would wrap to
            // a bright value; std::max stops it at 0.
            const QRgb want = qRgb(std::max(0, face.red() - line.by), std::max(0, face.green() - line.by),
                                   std::max(0, face.blue() - line.by));
            QCOMPARE(shot.pixel(300, line.y) & 0xFFFFFF, want & 0xFFFFFF);
        }
    }

    void cursorIsClampedToThePlot_data()
    {
        QTest::addColumn<bool>("data");
        QTest::addColumn<int>("mouseX");
        QTest::addColumn<int>("cursorX");
        // Without data the cursor stays at the axis wherever the mouse is; with data it follows
        // the mouse between 70 and 570.
        QTest::newRow("no data, inside") << false << 300 << 70;
        QTest::newRow("no data, left") << false << 20 << 70;
        QTest::newRow("data, left of the axis") << true << 10 << 70;
        QTest::newRow("data, just left") << true << 69 << 70;
        QTest::newRow("data, on the axis") << true << 70 << 70;
        QTest::newRow("data, inside") << true << 300 << 300;
        QTest::newRow("data, right end") << true << 570 << 570;
        QTest::newRow("data, beyond") << true << 584 << 570;
    }
    void cursorIsClampedToThePlot()
    {
        QFETCH(bool, data);
        QFETCH(int, mouseX);
        QFETCH(int, cursorX);
        Chart t;
        if (data)
            t.Fill({5, 10, 15});
        t.chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.chart));
        // By the chart's own mouse event...
        QTest::mouseMove(&t.chart, QPoint(mouseX, 100));
        QCOMPARE(t.chart.m_nCursorX, cursorX);
        // ...and forwarded by the owner, the position from the provider.
        t.chart.m_nCursorX = 70;
        // Only the provider knows this position, since OnMouseMove() is called without an
        // argument. It has to be in global coordinates, hence mapToGlobal.
        t.chart.SetCursorProvider([&] { return t.chart.mapToGlobal(QPoint(mouseX, 50)); });
        t.chart.OnMouseMove();
        QCOMPARE(t.chart.m_nCursorX, cursorX);
        // The cursor line is drawn where the cursor is.
        if (cursorX != 70)
            QCOMPARE(t.Shot().pixel(cursorX, 30) & 0xFFFFFF, qRgb(128, 128, 128) & 0xFFFFFF);
    }

    void cursorSlotStaysWithinTheUsedSlots_data()
    {
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("mouseX");
        QTest::addColumn<int>("slot");
        QTest::newRow("one slot, right end") << 1 << kWidth << 570 << 0;
        QTest::newRow("one slot, axis") << 1 << kWidth << 70 << 0;
        // Eleven slots split 500 pixels into steps of 50, so x 320 gives (320 - 70) / 50 = 5.
        QTest::newRow("eleven slots, middle") << 11 << kWidth << 320 << 5;
        QTest::newRow("eleven slots, right end") << 11 << kWidth << 570 << 10;
        // The mouse position lies outside the 300 pixel wide widget, yet the slot must still be
        // the last one used, 10.
        QTest::newRow("narrow chart") << 11 << 300 << 570 << 10;
        QTest::newRow("no slot") << 0 << kWidth << 300 << 0;
    }
    void cursorSlotStaysWithinTheUsedSlots()
    {
        QFETCH(int, used);
        QFETCH(int, width);
        QFETCH(int, mouseX);
        QFETCH(int, slot);
        Chart t;
        QList<double> values;
        for (int i = 0; i < used; ++i)
            values << 100.0 + i;
        t.Fill(values);
        t.chart.m_nCursorLimit = 500;
        t.chart.resize(width, kHeight);
        t.chart.OnMouseMove(t.chart.mapToGlobal(QPoint(mouseX, 10)));
        QCOMPARE(t.chart.GetCursorSlot(), slot);
        t.chart.InitFonts(&t.settings);
        QVERIFY(!t.Shot().isNull()); // drawing with any cursor position is safe
    }

    void oneSlotDrawsNoCurveButShowsItsBand()
    {
        Chart t;
        t.Fill({250});
        t.chart.InitFonts(&t.settings);
        t.chart.OnMouseMove(t.chart.mapToGlobal(QPoint(400, 10)));
        QCOMPARE(t.chart.m_nCursorX, 400);
        const QImage shot = t.Shot();
        // The area starts right of the axis and ends at y 202, above the band, whose darkened
        // lines begin at y 205.
        QCOMPARE(CountWhere(shot, QRect(71, 0, 500, kHeight - 21), IsRed), 0);
        QVERIFY(CountWhere(shot, QRect(10, kHeight - 15, 230, 14), IsDark) > 5);
    }

    void emptySlotsAreLeftOutOfTheCurve()
    {
        Chart t;
        // Slot 1 holds -1.0: the curve goes straight from slot 0 to slot 2.
        t.Fill({0, -1.0, 100, 100});
        const QImage shot = t.Shot();
        // step = 500 / 3; slot 2 at x 403, y midY - 70; the straight line
        // passes x 236 at y midY - 35.
        bool onLine = false;
        for (int dy = -2; dy <= 2; ++dy)
            onLine = onLine || IsRed(shot.pixel(236, kMidY - 35 + dy));
        QVERIFY(onLine);
        // Had slot 1 been drawn as a value, -1 * 0.7 would put the curve at about y 113 here, one
        // pixel below the zero line.
        QVERIFY(!IsRed(shot.pixel(236, kMidY + 1)));
    }

    void withoutFontsNoTextIsDrawn()
    {
        Chart t;
        t.Fill({10, 20, 30});
        t.chart.OnMouseMove(t.chart.mapToGlobal(QPoint(300, 10)));
        QImage shot = t.Shot();
        QCOMPARE(CountWhere(shot, QRect(0, 0, 60, kHeight - 21), IsDark), 0);
        QCOMPARE(CountWhere(shot, QRect(10, kHeight - 15, 500, 14), IsDark), 0);
        QVERIFY(CountWhere(shot, QRect(71, 0, 500, kHeight - 21), IsRed) > 0);
        t.chart.InitFonts(&t.settings);
        shot = t.Shot();
        QVERIFY(CountWhere(shot, QRect(0, 0, 60, kHeight - 21), IsDark) > 20);
    }

    void bandIsEmptyWhereTheSecondSeriesHasNoValue()
    {
        Chart t;
        t.Fill({10, 20, 30});
        // Set after Fill, which writes both series. The first series keeps its 20 in this slot, so
        // only the second can empty the band.
        t.chart.m_dValues2[1] = -1.0;
        t.chart.InitFonts(&t.settings);
        t.chart.OnMouseMove(t.chart.mapToGlobal(QPoint(70 + 250 + 10, 10))); // slot 1
        QCOMPARE(t.chart.GetCursorSlot(), 1);
        QCOMPARE(CountWhere(t.Shot(), QRect(10, kHeight - 15, 500, 14), IsDark), 0);
        t.chart.OnMouseMove(t.chart.mapToGlobal(QPoint(75, 10))); // slot 0
        QVERIFY(CountWhere(t.Shot(), QRect(10, kHeight - 15, 500, 14), IsDark) > 5);
    }

    void absurdValuesDoNotBreakTheDrawing()
    {
        Chart t;
        t.Fill({1e308, -1e308, std::numeric_limits<double>::quiet_NaN(), 5});
        // These two fields are set after Fill because Fill computes both. 1e308 times 1e308
        // overflows to infinity, and the index points far beyond the four filled slots; the
        // drawing has to get through both.
        t.chart.m_dScale = 1e308;
        t.chart.m_nMaxIndex = 100000;
        t.chart.InitFonts(&t.settings);
        t.chart.OnMouseMove(t.chart.mapToGlobal(QPoint(500, 10)));
        QVERIFY(!t.Shot().isNull());
    }
};

QTEST_MAIN(tst_GChart)
#include "tst_GChart.moc"
