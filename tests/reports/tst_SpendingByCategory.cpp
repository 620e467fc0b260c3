/*
 * Tests the spending-by-category report, from the RTF text the generator returns to the chart
 * image, the viewer's document and a saved file. Each test builds its own report fixture, changes
 * names, filters or currency where it needs to, then generates the report and checks the result,
 * so no state passes between tests. The text checks look for pieces in a fixed order. The chart
 * checks compare computed rectangles or count pixels on the generator's canvas. The saved-file
 * checks run the unrtf program and compare what it reads with the names put in, or with the cells
 * our own reader finds.
 */
#include "controls/CRtfTextBuilder.h"
#include "core/CUtilFuncs.h"
#include "platform/CRtfReader.h"
#include "tests/reports/ReportFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>

namespace {

// The pieces appear in the text in this order; the first one missing or out
// of order is named.
QString FirstOutOfOrder(const QString& text, const QStringList& pieces)
{
    // The search goes on from the end of the last match, so matches can't overlap and a piece
    // listed twice must occur twice. Any text may stand between two pieces.
    qsizetype at = 0;
    for (const QString& piece : pieces) {
        const qsizetype found = text.indexOf(piece, at);
        if (found < 0)
            return piece;
        at = found + piece.size();
    }
    // An empty result means success, which is why callers test missing.isEmpty() and print the
    // string otherwise.
    return QString();
}

// Pixels of the colour in one column of the image, above the base line.
int ColouredPixels(const QImage& image, int x, const QColor& color)
{
    // Rows 0 to 369 are scanned because the base line lies at y 370. The colour must match
    // exactly, so a blended edge pixel isn't counted.
    int count = 0;
    for (int y = 0; y < 370; ++y)
        if (image.pixelColor(x, y) == color)
            ++count;
    return count;
}

// The text of every table cell that holds any, in document order, with
// pictures left out and blanks folded.
QStringList CellTexts(const QTextDocument& doc)
{
    QStringList cells;
    // Only frames directly under the root are visited, and those that aren't tables are skipped.
    // Text outside tables, such as a heading paragraph, never reaches the list.
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                // Moving the position while keeping the anchor selects the whole cell, even if it
                // holds several paragraphs.
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                // A picture stands in the text as one object replacement character. Without its
                // removal a cell with only a colour square would count as holding text. Paragraph
                // breaks inside a cell become single blanks through simplified().
                const QString text = cursor.selectedText().remove(QChar::ObjectReplacementCharacter).simplified();
                if (!text.isEmpty())
                    cells << text;
            }
    }
    return cells;
}

// The same of an outside reader's HTML, cell by cell: its tables need not
// be well formed, so each cell is taken on its own.
QStringList HtmlCellTexts(const QString& html)
{
    // The lazy group ends at the first closing tag, so two cells in a row don't merge into one
    // match. The option lets a cell run over several lines.
    static const QRegularExpression cell(QStringLiteral("<td>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList cells;
    for (const QRegularExpressionMatch& match : cell.globalMatch(html)) {
        // Loading each cell into a document of its own drops inner tags and resolves entities, so
        // the text can be compared with what CellTexts gives.
        QTextDocument fragment;
        fragment.setHtml(match.captured(1));
        const QString text = fragment.toPlainText().simplified();
        if (!text.isEmpty())
            cells << text;
    }
    return cells;
}

// Returns the program's standard output as UTF-8 text. If it can't be started or takes longer than
// 30 seconds, the result is a marker naming the program, so the caller's check fails with a
// readable reason rather than with empty text.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The spending-by-category report on a small project: Food (75.00 EUR in
// the period: 40 EUR, 13 USD = 10 EUR, Bread 5 EUR, Fruit 26 USD = 20 EUR,
// Drinks nothing) and Travel (100 EUR); the income category Salary is never
// listed.
class tst_SpendingByCategory : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowTheCategoriesAndTheTotalCountsTopLevelOnly()
    {
        CReportFixture f;
        const QString text = f.SpendingReport(false);
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1033")));
        // The list follows the rows from top to bottom: colour tag, number, bold name and bold
        // amount for a top-level category, then its subcategories with indent and plain amount.
        // Drinks has no spending and shows a dash instead of 0.
        const QString missing = FirstOutOfOrder(
            text,
            {QStringLiteral("<CategoryColor-1>"), QStringLiteral("1. "), QStringLiteral("\\b Food\\b0 "),
             QStringLiteral("\\b ") + f.Money(75) + QStringLiteral("\\b0 "), QStringLiteral("     ::Bread"), f.Money(5),
             QStringLiteral("     ::Fruit"), f.Money(20), QStringLiteral("     ::Drinks"), QStringLiteral(" -\\cell"),
             QStringLiteral("<CategoryColor-2>"), QStringLiteral("2. "), QStringLiteral("\\b Travel\\b0 "),
             QStringLiteral("\\b ") + f.Money(100) + QStringLiteral("\\b0 "), f.Money(175)});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(!text.contains(QStringLiteral("Salary")));
        QVERIFY(!text.contains(QStringLiteral("<CategoryColor-3>")));
        QVERIFY(!text.contains(QStringLiteral("3. ")));
        // 200 would be the total if subcategories were added a second time: 75 + 100 + 5 + 20. The
        // right total is 75 + 100 = 175, since Food's 75 already holds Bread and Fruit.
        QVERIFY(!text.contains(f.Money(200)));
        // Four rows for Food and its subcategories, one for Travel; no
        // transaction leaks in without being asked for.
        // Subcategory rows keep neither the colour square nor the number.
        QCOMPARE(text.count(QStringLiteral("\\pard\\intbl \\cell")), 3 * 2);
        QVERIFY(!text.contains(QStringLiteral("Market")));
        QVERIFY(!text.contains(QStringLiteral("<Start")));
        // Only the top-level expense categories Food and Travel are counted, neither the three
        // subcategories nor Salary.
        QCOMPARE(f.m_generator.m_nShownCategories, 2);
    }

    void includedTransactionsFollowTheirOwnCategory()
    {
        CReportFixture f;
        const QString text = f.SpendingReport(true);
        // This heading opens each list of transactions, so counting it tells how many categories
        // got a list.
        const QString header = QStringLiteral("\\i Date\\tab Transaction\\i0");
        const QString missing = FirstOutOfOrder(
            text, {QStringLiteral("\\b Food\\b0 "),
                   header,
                   QStringLiteral("\\i Market\\i0 "),
                   QStringLiteral("\\i ") + f.Money(40) + QStringLiteral("\\i0 "),
                   QStringLiteral("\\i Deli\\i0 "),
                   QStringLiteral("\\i ") + f.Money(13, QStringLiteral("USD")) + QStringLiteral("\\i0 "),
                   QStringLiteral("\\b\\trowd"),
                   QStringLiteral("     ::Bread"),
                   QStringLiteral("\n\\b0"),
                   header,
                   QStringLiteral("\\i Bakery \\i0"),
                   QStringLiteral("\\i ") + f.Money(5) + QStringLiteral(" \\i0"),
                   QStringLiteral("\\row\\pard\n\\par"),
                   QStringLiteral("     ::Fruit"),
                   header,
                   QStringLiteral("\\i Apples \\i0"),
                   QStringLiteral("\\par"),
                   QStringLiteral("     ::Drinks"),
                   QStringLiteral("\\b0"),
                   QStringLiteral("\\b Travel\\b0 "),
                   header,
                   QStringLiteral("\\i Train\\i0 "),
                   f.Money(175)});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        // Transactions of a subcategory only under the subcategory; none
        // under Drinks, which has none, and no closing mark after a
        // top-level category's list.
        QCOMPARE(text.count(QStringLiteral("Bakery")), 1);
        // The four lists belong to Food, Bread, Fruit and Travel.
        QCOMPARE(text.count(header), 4);
        const qsizetype drinks = text.indexOf(QStringLiteral("     ::Drinks"));
        // The first heading after Drinks must come later than Travel's name, which proves that
        // Drinks has no list. If no heading followed at all, indexOf would give -1 and the check
        // would fail too.
        QVERIFY(text.indexOf(header, drinks) > text.indexOf(QStringLiteral("\\b Travel\\b0 ")));
        // Looks only at the stretch between Travel's last transaction and the total, because
        // subcategory lists earlier in the text do end with a paragraph mark.
        const QString afterTrain = text.mid(text.indexOf(QStringLiteral("Train")));
        QVERIFY(!afterTrain.left(afterTrain.indexOf(f.Money(175))).contains(QStringLiteral("\\par\n")));
        // The date stands in italics with a blank before the mark.
        QVERIFY(
            text.contains(QStringLiteral(" \\i ") + f.m_util.FormatShortDate(3, 5, 2010) + QStringLiteral("\\i0 ")));
    }

    void aShorterPeriodCountsOnlyItsDays()
    {
        CReportFixture f;
        // The period opens on 6 March at 18:00 and ends on 30 April. That leaves Food with 10 + 5
        // + 20 = 35 EUR and Travel with nothing, so the total is 35 as well.
        const QString text =
            f.m_generator.Generate(0, CTime(2010, 3, 6, 18, 0, 0), CTime(2010, 4, 30, 0, 0, 0), &f.m_months, true);
        // Deli 10 EUR, Bakery 5, Apples 20 in the period's days; Market and
        // Train outside it. The lists take the times as given: Deli's day at
        // noon lies before 18:00, so it counts but is not listed.
        QVERIFY(text.contains(QStringLiteral("\\b ") + f.Money(35) + QStringLiteral("\\b0 ")));
        QVERIFY(!text.contains(QStringLiteral("Deli")));
        QVERIFY(text.contains(QStringLiteral("Bakery")));
        QVERIFY(!text.contains(QStringLiteral("Market")));
        QVERIFY(!text.contains(QStringLiteral("Train")));
        QVERIFY(text.contains(QStringLiteral("\\b -\\b0 "))); // Travel spent nothing
        QVERIFY(text.contains(f.Money(35)));
    }

    void theChartDrawsEveryCategoryInItsColourAndHeight()
    {
        CReportFixture f;
        f.SpendingReport(false);
        const QImage& chart = f.m_generator.m_canvas;
        QCOMPARE(chart.size(), QSize(651, 401));
        // Two bars, 560 / 2 = 280 pixels apart, 278 wide; Travel is the
        // largest (350 pixels), Food 75 of 100 (262 pixels).
        const QColor food = f.m_generator.GetPaletteColor(0);
        const QColor travel = f.m_generator.GetPaletteColor(1);
        // Column 72 + 139 runs through the middle of Food's bar, clear of its edges. The height is
        // 350 * 75 / 100 = 262.5, cut to 262.
        QCOMPARE(ColouredPixels(chart, 72 + 139, food), 262);
        QCOMPARE(ColouredPixels(chart, 352 + 139, travel), 350);
        // The bar covers x 72 to 349, that is 72 + 278 - 1, and y 369 is its lowest row, just
        // above the base line. Column 350 already belongs to the gap before the next bar at 352.
        QCOMPARE(chart.pixelColor(72, 369), food);
        QCOMPARE(chart.pixelColor(349, 369), food);
        QVERIFY(chart.pixelColor(350, 369) != food);
        // The largest bar is 350 pixels high, so it starts at 370 - 350 = 20 and row 19 must be
        // free of it.
        QCOMPARE(chart.pixelColor(352, 20), travel);
        QVERIFY(chart.pixelColor(352, 19) != travel);
        // Numbers under the bars and labels at the left are written in dark
        // pixels.
        int dark = 0;
        // The scan starts at y 372 to keep the black base line at 370 out of the count. Lightness
        // is used instead of an exact colour because text edges may be smoothed.
        for (int y = 372; y < 390; ++y)
            for (int x = 72; x < 352; ++x)
                dark += chart.pixelColor(x, y).lightness() < 128;
        QVERIFY(dark > 3);
    }

    void theFrameHasAxesAndDashedGridLines()
    {
        CReportFixture f;
        // The canvas is emptied first, so every pixel checked below comes from the direct
        // DrawBarChart call.
        f.m_generator.m_canvas = QImage();
        // No amounts and a largest value of 0 give a chart without bars, which leaves the frame
        // and the grid lines uncovered for the pixel checks.
        f.m_generator.DrawBarChart(f.m_generator.LayoutSpendingChart({}, 0));
        const QImage& chart = f.m_generator.m_canvas;
        QCOMPARE(chart.pixelColor(70, 21), QColor(Qt::black));
        QCOMPARE(chart.pixelColor(70, 200), QColor(Qt::black));
        QCOMPARE(chart.pixelColor(400, 370), QColor(Qt::black));
        QCOMPARE(chart.pixelColor(630, 370), QColor(Qt::black));
        QCOMPARE(chart.pixelColor(69, 200), QColor(Qt::white));
        QCOMPARE(chart.pixelColor(631, 370), QColor(Qt::white));
        const QColor grey(150, 150, 150);
        // These are the grid positions 20, 107.5, 195 and 282.5 cut to whole pixels. A line at a
        // half pixel may land on either row, so y and y + 1 are both accepted.
        for (int y : {20, 107, 195, 282}) {
            int dashes = 0;
            for (int x = 71; x <= 630; ++x)
                dashes += chart.pixelColor(x, y) == grey || chart.pixelColor(x, y + 1) == grey;
            // A solid line would mark all 560 columns from 71 to 630 and a missing one none. A
            // count between 100 and 500 therefore means dashes.
            QVERIFY2(dashes > 100 && dashes < 500, qPrintable(QStringLiteral("y %1: %2").arg(y).arg(dashes)));
        }
        QCOMPARE(chart.pixelColor(400, 60), QColor(Qt::white));
        // The five value labels stand right-aligned left of the axis.
        for (double top : {10.0, 97.5, 185.0, 272.5, 360.0}) {
            // Label boxes end near x 66 and the text is right-aligned, so the digits must show in
            // columns 40 to 65, left of the axis at 70.
            int dark = 0;
            for (int y = int(top); y < int(top) + 20; ++y)
                for (int x = 40; x < 66; ++x)
                    dark += chart.pixelColor(x, y).lightness() < 128;
            QVERIFY2(dark > 3, qPrintable(QString::number(top)));
        }
    }

    void valueLabelsCountDownToZero_data()
    {
        QTest::addColumn<double>("largest");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("1000") << 1000.0 << QStringList{"-1000", "-750", "-500", "-250", "0"};
        // With nothing spent every label is zero; the scale must not divide by the largest value.
        QTest::newRow("nothing spent") << 0.0 << QStringList{"0", "0", "0", "0", "0"};
    }
    void valueLabelsCountDownToZero()
    {
        QFETCH(double, largest);
        QFETCH(QStringList, values);
        CReportFixture f;
        const CBarChartLayout layout = f.m_generator.LayoutSpendingChart({largest, largest / 2}, largest);
        QCOMPARE(int(layout.labels.size()), 5);
        const double tops[] = {10, 97.5, 185, 272.5, 360};
        for (int i = 0; i < 5; ++i) {
            // Dots are removed and a negative zero is turned into a plain one, so the lowest label
            // compares as 0. Values such as -1000 contain no "-0" and stay as they are.
            QCOMPARE(f.m_util.NormalizeNumberText(layout.labels[i].text)
                         .remove(QStringLiteral("."))
                         .replace(QStringLiteral("-0"), QStringLiteral("0")),
                     values[i]);
            // Tops are 87.5 apart, a quarter of the 350 pixel height. Each box is 20 high and so
            // centred on its line: 10 + 10 = 20 for the first, 360 + 10 = 370 for the last.
            QCOMPARE(layout.labels[i].rect, QRectF(1, tops[i], 65, 20));
            QVERIFY(layout.labels[i].align & Qt::AlignRight);
        }
        // Four grid lines go with five labels, because the lowest label stands at the base line,
        // which belongs to the frame.
        QCOMPARE(layout.gridLines, (std::vector<double>{20, 107.5, 195, 282.5}));
    }

    void barsShareTheWidthAndAreNumbered()
    {
        CReportFixture f;
        const CBarChartLayout two = f.m_generator.LayoutSpendingChart({1000, 500}, 1000);
        QCOMPARE(int(two.bars.size()), 2);
        QCOMPARE(two.bars[0].rect, QRect(72, 20, 278, 350));
        // Half of the largest amount gives 175 pixels, so the top is 370 - 175 = 195. The left
        // edge is 72 + 280, and the width is the 280 pixel step less a gap of 2.
        QCOMPARE(two.bars[1].rect, QRect(352, 195, 278, 175));
        QCOMPARE(int(two.barLabels.size()), 2);
        QCOMPARE(two.barLabels[1].text, QStringLiteral("2"));
        // The number's box spans the full step of 280, not just the 278 of the bar, and begins at
        // the base line.
        QCOMPARE(two.barLabels[1].rect, QRectF(352, 370, 280, 20));
        QVERIFY(two.barLabels[1].align & Qt::AlignHCenter);

        // Heights are truncated, never rounded up.
        QCOMPARE(f.m_generator.LayoutSpendingChart({3, 1}, 3).bars[1].rect.height(), 116);

        // Thirty bars are the most that still get numbers. With the 31st, all numbers are dropped
        // while the bars stay.
        std::vector<double> amounts(30, 1.0);
        QCOMPARE(int(f.m_generator.LayoutSpendingChart(amounts, 1.0).barLabels.size()), 30);
        amounts.push_back(1.0);
        const CBarChartLayout many = f.m_generator.LayoutSpendingChart(amounts, 1.0);
        QVERIFY(many.barLabels.empty());
        QCOMPARE(int(many.bars.size()), 31);
        // Bar colours repeat after 24, so the bar at index 24 takes colour 0 again and index 25
        // takes colour 1.
        QCOMPARE(many.bars[24].color, f.m_generator.GetPaletteColor(0));
        QCOMPARE(many.bars[25].color, f.m_generator.GetPaletteColor(1));
    }

    // Nothing spent and more bars than pixels must neither divide by zero
    // nor draw outside the chart.
    void degenerateChartsStayInsideTheFrame()
    {
        CReportFixture f;
        const CBarChartLayout zero = f.m_generator.LayoutSpendingChart({0, 0, 0}, 0);
        for (const CChartBar& bar : zero.bars)
            QCOMPARE(bar.rect.height(), 0);
        // 600 bars over 560 pixels have less than one pixel each, so neighbours share columns.
        // Their width must still be 1, not 0 or negative as a step less the gap would give.
        const CBarChartLayout crowd = f.m_generator.LayoutSpendingChart(std::vector<double>(600, 5.0), 5.0);
        QCOMPARE(int(crowd.bars.size()), 600);
        f.m_generator.m_canvas = QImage();
        f.m_generator.DrawBarChart(crowd);
        const QImage& chart = f.m_generator.m_canvas;
        QCOMPARE(chart.size(), QSize(651, 401));
        // Bars of a pixel each at their share of the width, between the
        // axis and the end of the base line.
        for (const CChartBar& bar : crowd.bars)
            QVERIFY(bar.rect.width() == 1 && bar.rect.left() > 70 && bar.rect.right() <= 632);
        for (int x = 633; x < 651; ++x)
            QVERIFY(chart.pixelColor(x, 200) == QColor(Qt::white));
        // Every bar here has the largest amount and reaches y 20, so the rows above show whether
        // any is drawn too high.
        for (int y = 0; y < 20; ++y)
            QVERIFY(chart.pixelColor(300, y) == QColor(Qt::white));
    }

    void noShownExpenseCategoryGivesAnEmptyListAndAZeroTotal()
    {
        CReportFixture f;
        // Switching off the whole filter leaves no category to list, yet the report must still
        // come out with its total and chart.
        for (CCategoryFilterEntry& e : f.m_categoryFilter)
            e.m_bShown = false;
        CCvRichEditCtrl& viewer = f.Viewer();
        const QString text = f.SpendingReport(false);
        QVERIFY(!text.contains(QStringLiteral("Food")));
        QVERIFY(text.contains(QStringLiteral("\\b ") + f.Money(0) + QStringLiteral("\\b0")));
        QCOMPARE(f.m_generator.m_nShownCategories, 0);
        QCOMPARE(PictureCount(viewer.document()), 1); // the chart alone
    }

    void theViewerShowsTheChartAndAColourSquarePerRow()
    {
        CReportFixture f;
        CCvRichEditCtrl& viewer = f.Viewer();
        f.SpendingReport(false);
        // One picture is the chart and two are the colour squares of Food and Travel; subcategory
        // rows have none.
        QCOMPARE(PictureCount(viewer.document()), 1 + 2);
        const QString shown = viewer.GetTextRange(0, -1);
        // The returned text still holds tags such as <CategoryColor-1>. In the viewer each must
        // have been replaced, so no angle bracket may be left.
        QVERIFY(!shown.contains(u'<'));
        QVERIFY(shown.contains(QStringLiteral("Spending by Category")));
        QVERIFY(shown.contains(QStringLiteral("Household")));
        QVERIFY(shown.contains(QStringLiteral("     ::Fruit")));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sbc.rtf"));
        QCOMPARE(viewer.SaveRtfToFile(path), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QVERIFY(saved.startsWith("{\\rtf"));
        // Counts the picture groups in the saved bytes, so pictures lost in saving are noticed
        // even though the save returned 0.
        QCOMPARE(saved.count("\\pict"), 1 + 2);
    }

    // Names that look like RTF or like tags show as they are typed.
    void namesShowLiterally()
    {
        CReportFixture f;
        // Braces and backslashes are RTF syntax. Unescaped, this name would close a group, open
        // another and switch to bold, so the text must hold it as a\}\{\\b x.
        f.m_pFood->m_strName = QStringLiteral("a}{\\b x");
        // A name shaped like a tag must not be replaced when the tags are filled in. The real
        // total of 175 and the three pictures are checked below to show that the tags proper still
        // work.
        f.m_pTravel->m_strName = QStringLiteral("<GrandTotal>");
        f.m_pBread->m_strName = QStringLiteral("<Lang-Header>");
        f.m_pProject->m_strName = QStringLiteral("<Today>");
        CCvRichEditCtrl& viewer = f.Viewer();
        const QString text = f.SpendingReport(false);
        QVERIFY(text.contains(QStringLiteral("\\b a\\}\\{\\\\b x\\b0 ")));
        QCOMPARE(text.count(QStringLiteral("{\\rtf1")), 1);

        const QString shown = viewer.GetTextRange(0, -1);
        for (const char* name : {"a}{\\b x", "<GrandTotal>", "     ::<Lang-Header>", "<Today>:"})
            QVERIFY2(shown.contains(QString::fromLatin1(name)), name);
        QVERIFY(shown.contains(f.Money(175)));
        QCOMPARE(PictureCount(viewer.document()), 1 + 2);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.rtf"));
        QCOMPARE(viewer.SaveRtfToFile(path), 0);
        const QString outside =
            Run(QStringLiteral("unrtf"), {QStringLiteral("--nopict"), QStringLiteral("--text"), path});
        QVERIFY2(outside.contains(QStringLiteral("a}{\\b x")), qPrintable(outside));
        QVERIFY(outside.contains(QStringLiteral("<GrandTotal>")));
    }

    // A saved report reads the same in an outside reader as in our own,
    // cell for cell: umlauts, the euro sign, Cyrillic and CJK in names and
    // amounts lose no character after them.
    void aSavedReportReadsTheSameInAnOutsideReader()
    {
        CReportFixture f;
        // With the euro sign as the base currency's symbol, amounts also carry a character beyond
        // ASCII, not just the names.
        f.m_pProject->m_currencies.front().symbol = QString::fromUtf8("\u20AC");
        f.m_pProject->SetBaseCurrency(QStringLiteral("EUR"));
        f.m_pFood->m_strName = QString::fromUtf8("B\u00E4ckerei");
        f.m_pBread->m_strName = QString::fromUtf8("\u0425\u043B\u0435\u0431");
        f.m_pTravel->m_strName = QString::fromUtf8("\u65C5\u884C \u6771\u4EAC");
        // The transaction is renamed in place through references. Its new name mixes accented
        // Latin, Cyrillic and CJK, so the writer must change between scripts inside one cell.
        for (CMonth& month : f.m_months)
            for (CDay& day : month.m_days)
                for (CTransaction& t : day.m_transactions)
                    if (t.m_strName == QStringLiteral("Market"))
                        t.m_strName = QString::fromUtf8("Caf\u00E9 \u0401\u043B\u043A\u0430 \u98DF\u54C1");
        CCvRichEditCtrl& viewer = f.Viewer();
        f.SpendingReport(true);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.rtf"));
        QCOMPARE(viewer.SaveRtfToFile(path), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Our side is read back from the saved file, not taken from the viewer, so both readers
        // start from the same bytes.
        QTextDocument ours;
        CRtfTextBuilder::Build(CRtfReader::ReadBytes(file.readAll()), &ours, QTextCharFormat());
        const QString outside =
            Run(QStringLiteral("unrtf"), {QStringLiteral("--nopict"), QStringLiteral("--html"), path});

        const QStringList ourCells = CellTexts(ours);
        const QString euro = QString::fromUtf8("\u20AC");
        // These checks come before the comparison because two lists that both lost the same text
        // would still be equal. The expected text is simplified since CellTexts folds blanks too.
        for (const QString& expected : {f.m_pFood->m_strName, QStringLiteral("::") + f.m_pBread->m_strName,
                                        f.m_pTravel->m_strName, f.Money(75, euro), f.Money(40, euro)})
            QVERIFY2(ourCells.join(u'|').contains(expected.simplified()),
                     qPrintable(expected + u'|' + ourCells.join(u'|')));
        // The lists must agree in content, order and length. Pictures don't disturb this: unrtf is
        // told to skip them and CellTexts removes them.
        QCOMPARE(HtmlCellTexts(outside), ourCells);
    }

    void russianReportsEscapeTheEuroSign()
    {
        CReportFixture f;
        f.m_settings.language = QStringLiteral("ru");
        f.m_pFood->m_strName = QString::fromUtf8("\u20AC-\u0440");
        const QString text = f.SpendingReport(false);
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1\\fbidis\\ansi\\ansicpg1251\\deff0\\deflang1049")));
        // In code page 1251 the euro sign is byte 88 hex, so it is written as an escape, while the
        // Cyrillic letter after it stays as it is in the text.
        QVERIFY(text.contains(QString::fromUtf8("\\b \\f0\\'88-\u0440\\b0 ")));
    }
};

// Supplies main() and runs the private slots; a slot ending in _data fills the rows for the test
// of the same name. The moc file is included below because the Q_OBJECT class is declared in a
// source file, not in a header.
QTEST_MAIN(tst_SpendingByCategory)
#include "tst_SpendingByCategory.moc"
