// The month grid's geometry and its day cells: the layout as a function of
// the client size, rows and scroll-bar extent; the places of a month with
// their neighbour offsets; the rectangles of a cell; what a cell draws for
// its totals and lines, and the check box of a line.

#include "app/CCalendarSkin.h"
#include "app/CDayPlace.h"
#include "app/CMainView.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "tests/app/GridTestTools.h"

#include <QPainter>
#include <QTest>

using namespace GridTest;

namespace {

// Takes an int because the data tables hold skin colours in int columns. Their -1 for "no fill" is
// no colour, so a caller sorts it out before coming here.
QColor Color(const CCalendarSkin& skin, int color)
{
    return skin.GetColor(color);
}

} // namespace

// Tests that only measure build a bare place or call the static planners. Those that look at
// pixels go through MakeCell and Draw, which need the skin from initTestCase. Only the check box
// test uses a whole document.
class tst_MonthGrid : public QObject
{
    Q_OBJECT

    CSettings m_settings;
    // Built in initTestCase, once the settings have their text colours. Cells get a plain pointer
    // to it and it gets one to m_settings, which is declared first and so outlives it.
    std::unique_ptr<CCalendarSkin> m_pSkin;
    // The grid's tools: pens and a solid brush, recoloured by the cells.
    QPen m_thin{Qt::black, 1.0};
    QPen m_thick{Qt::black, 2.0};
    QBrush m_brush{Qt::black};

    // A cell of the grid's first place, 117 by 97 pixels, over the day.
    CDayPlace MakeCell(CDay* pDay, int dayKind = CDayPlace::WorkingDay)
    {
        // The cell is returned by value but holds only pointers to the day, the skin, the settings
        // and the tools. The caller's day must therefore live as long as the cell is drawn.
        CDayPlace cell(&g_language, &g_utilFuncs, nullptr);
        cell.m_pSkin = m_pSkin.get();
        cell.m_pDay = pDay;
        cell.m_pSettings = &m_settings;
        // Without a day the place always counts as another month's, whatever dayKind says. The
        // cast gives both branches the type int.
        cell.m_nDayKind = pDay ? dayKind : int(CDayPlace::OtherMonth);
        cell.SetTools(&m_thin, &m_thick, &m_brush);
        cell.SetOrigin(3, 25);
        cell.SetGridPos(0, 0);
        cell.SetSize(117, 97);
        return cell;
    }
    QImage Draw(CDayPlace& cell)
    {
        // The cell ends at x = 3 + 117 = 120 and y = 25 + 97 = 122, so the image leaves a margin
        // to the right and below. A new QImage has undefined pixels, hence the fill before
        // painting.
        QImage image(130, 140, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        cell.Draw(g);
        return image;
    }

private slots:
    void initTestCase()
    {
        g_utilFuncs.m_pSettings = &m_settings;
        // Pure blue and pure red, so the strip test can tell a positive from a negative balance by
        // counting pixels in which one channel stands out.
        m_settings.SetPositiveTextColor(0, 0, 255);
        m_settings.SetNegativeTextColor(255, 0, 0);
        m_pSkin = std::make_unique<CCalendarSkin>(&m_settings);
    }

    // The expected cell height is the larger of width / 1.2 and (client height - 26) / rows, cut
    // to whole pixels. For 700 by 500 with 5 rows that is 94 from the height against 83 from the
    // width.
    void layoutIsAFunctionOfTheClientRowsAndScrollBar_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("cellHeight");
        QTest::addColumn<QSize>("content");

        // Below 819 pixels the columns share the client's width down to 100
        // pixels each, so a narrow window still shows the whole week; below
        // that the content is seven whole cells of 100 wide.
        QTest::newRow("700 wide") << QSize(700, 500) << 5 << 17 << 100 << 94 << QSize(700, 520);
        // 600 / 7 = 85 is below the least width, so the cells stay 100 wide and the content, at
        // 700, is wider than the client.
        QTest::newRow("600 wide") << QSize(600, 500) << 5 << 17 << 100 << 94 << QSize(700, 520);
        // 780 / 7 = 111.4 is cut to 111. The content still takes the client's 780, not 7 * 111 =
        // 777.
        QTest::newRow("780 wide") << QSize(780, 500) << 5 << 17 << 111 << 94 << QSize(780, 520);
        // 150 / 1.2 = 125 is more than (500 - 26) / 5 = 94.
        QTest::newRow("1050 by 500, 5 rows") << QSize(1050, 500) << 5 << 17 << 150 << 125 << QSize(1050, 655);
        // Here the client decides: (1000 - 26) / 5 = 194 beats 125. The content is then the
        // client's height plus the scroll-bar extent plus 3, 1000 + 17 + 3 = 1020.
        QTest::newRow("tall enough for the rows") << QSize(1050, 1000) << 5 << 17 << 150 << 194 << QSize(1050, 1020);
        // Here the width decides: 200 / 1.2 = 166 beats (900 - 26) / 6 = 145. The content is rows
        // times height plus 30, 6 * 166 + 30 = 1026, and the extent does not enter into it.
        QTest::newRow("6 rows") << QSize(1400, 900) << 6 << 17 << 200 << 166 << QSize(1400, 1026);
        // Differs from the 780 wide row only in the extent, so the content's height falls by the
        // same 3 pixels: 500 + 14 + 3 = 517.
        QTest::newRow("a narrower scroll bar") << QSize(780, 500) << 5 << 14 << 111 << 94 << QSize(780, 517);
        // 776 / 7 gives 110, and (400 - 26) / 4 = 93 beats 110 / 1.2 = 91. The content's height is
        // 400 + 40 + 3 = 443.
        QTest::newRow("a wide scroll bar") << QSize(776, 400) << 4 << 40 << 110 << 93 << QSize(776, 443);
    }
    void layoutIsAFunctionOfTheClientRowsAndScrollBar()
    {
        QFETCH(QSize, client);
        QFETCH(int, rows);
        QFETCH(int, extent);
        QFETCH(int, cellWidth);
        QFETCH(int, cellHeight);
        QFETCH(QSize, content);
        const CMainView::CGridLayout layout = CMainView::ComputeLayout(client.width(), client.height(), rows, extent);
        QCOMPARE(layout.nCellWidth, cellWidth);
        QCOMPARE(layout.nCellHeight, cellHeight);
        QCOMPARE(layout.content, content);
    }

    // Weekdays count from 1 for Sunday to 7 for Saturday. The leading places number (firstWeekday
    // - startDayOfWeek + 7) % 7, so a month from Sunday in a Monday week has (1 - 2 + 7) % 7 = 6.
    // Offsets count days away from the month: leading ones fall to 1, trailing ones rise from 1.
    void aMonthHasLeadingAndTrailingPlaces_data()
    {
        QTest::addColumn<int>("firstWeekday");
        QTest::addColumn<int>("startDayOfWeek");
        QTest::addColumn<int>("days");
        QTest::addColumn<QList<int>>("leadingOffsets");
        QTest::addColumn<QList<int>>("trailingOffsets");
        QTest::addColumn<int>("rows");

        QTest::newRow("day 1 on the first weekday") << 3 << 3 << 30 << QList<int>{} << QList<int>{1, 2, 3, 4, 5} << 5;
        // 28 days from the first weekday fill four rows exactly, and no row of neighbours is
        // added.
        QTest::newRow("February of 28 days from the first weekday")
            << 1 << 1 << 28 << QList<int>{} << QList<int>{} << 4;
        QTest::newRow("Monday start, month from a Sunday")
            << 1 << 2 << 31 << QList<int>{6, 5, 4, 3, 2, 1} << QList<int>{1, 2, 3, 4, 5} << 6;
        // 5 leading places and 30 days make 35, five full rows with nothing trailing. With one day
        // more, the next row of this table needs a sixth row and 6 trailing places.
        QTest::newRow("Sunday start, month from a Friday")
            << 6 << 1 << 30 << QList<int>{5, 4, 3, 2, 1} << QList<int>{} << 5;
        QTest::newRow("Sunday start, month from a Friday, 31 days")
            << 6 << 1 << 31 << QList<int>{5, 4, 3, 2, 1} << QList<int>{1, 2, 3, 4, 5, 6} << 6;
        QTest::newRow("Saturday start, month from a Saturday") << 7 << 7 << 29 << QList<int>{} << QList<int>{1, 2, 3, 4, 5, 6} << 5;
    }
    void aMonthHasLeadingAndTrailingPlaces()
    {
        QFETCH(int, firstWeekday);
        QFETCH(int, startDayOfWeek);
        QFETCH(int, days);
        QFETCH(QList<int>, leadingOffsets);
        QFETCH(QList<int>, trailingOffsets);
        QFETCH(int, rows);
        const auto plan = CMainView::PlanMonth(firstWeekday, startDayOfWeek, days);
        QList<int> leading, trailing;
        // Raised before each comparison, so the month's own days must come as 1, 2, 3 and so on
        // without a gap or a repeat.
        int day = 0;
        for (size_t i = 0; i < plan.size(); ++i) {
            const CMainView::CCellPlan& place = plan[i];
            // Grid order: seven places a row.
            QCOMPARE(place.nColumn, int(i % 7));
            QCOMPARE(place.nRow, int(i / 7));
            if (place.nNeighbourKind == CDayPlace::MonthBefore)
                leading << place.nNeighbourOffset;
            else if (place.nNeighbourKind == CDayPlace::MonthAfter)
                trailing << place.nNeighbourOffset;
            else
                QCOMPARE(place.nDay, ++day);
        }
        // The loop alone would also pass for a plan that stops early, so the last day reached must
        // be the month's length.
        QCOMPARE(day, days);
        QCOMPARE(leading, leadingOffsets);
        QCOMPARE(trailing, trailingOffsets);
        QCOMPARE(int(plan.size()), rows * 7);
    }

    // A cell's corner is 3 + 117 * column, 25 + 97 * row: column 3, row 2 gives 354, 219. The
    // icons are 13 pixels square and 2 below the cell's top, starting 33 (warning), 70 (note), 85
    // (add) and 100 (details) pixels from its left.
    void aCellsRectanglesFollowItsPlace_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QRect>("cell");
        QTest::addColumn<QRect>("note");
        QTest::addColumn<QRect>("add");
        QTest::addColumn<QRect>("details");
        QTest::addColumn<QRect>("warning");

        QTest::newRow("first place") << 0 << 0 << QRect(3, 25, 117, 97) << QRect(73, 27, 13, 13)
                                     << QRect(88, 27, 13, 13) << QRect(103, 27, 13, 13) << QRect(36, 27, 13, 13);
        QTest::newRow("column 3, row 2") << 3 << 2 << QRect(354, 219, 117, 97) << QRect(424, 221, 13, 13)
                                         << QRect(439, 221, 13, 13) << QRect(454, 221, 13, 13)
                                         << QRect(387, 221, 13, 13);
        QTest::newRow("last place") << 6 << 5 << QRect(705, 510, 117, 97) << QRect(775, 512, 13, 13)
                                    << QRect(790, 512, 13, 13) << QRect(805, 512, 13, 13) << QRect(738, 512, 13, 13);
    }
    void aCellsRectanglesFollowItsPlace()
    {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QRect, cell);
        QFETCH(QRect, note);
        QFETCH(QRect, add);
        QFETCH(QRect, details);
        QFETCH(QRect, warning);
        CDayPlace place(&g_language, &g_utilFuncs, nullptr);
        place.SetOrigin(3, 25);
        place.SetGridPos(column, row);
        place.SetSize(117, 97);
        QCOMPARE(place.m_rcCell, cell);
        QCOMPARE(place.m_rcNote, note);
        QCOMPARE(place.m_rcNewTransaction, add);
        QCOMPARE(place.m_rcDetails, details);
        QCOMPARE(place.m_rcWarning, warning);
        // Right and bottom edges lie outside.
        QVERIFY(place.HitCell(cell.left(), cell.top()));
        // 3 + 117 = 120 is already the left edge of the next column's cell, so a point on a shared
        // edge belongs to one cell only.
        QVERIFY(!place.HitCell(cell.left() + 117, cell.top()));
        QVERIFY(!place.HitCell(cell.left(), cell.top() + 97));
        // Offset 12 is the last of the icon's 13 pixels and still hits, while offset 13 misses.
        QVERIFY(place.HitNewTransactionIcon(add.left() + 12, add.top() + 12));
        QVERIFY(!place.HitNewTransactionIcon(add.left() + 13, add.top()));
        // Without a day there is no overrun mark, so no warning icon.
        QVERIFY(!place.HitWarningIcon(warning.left(), warning.top()));
    }

    // Nine digits are the most a total may have in the normal form, whatever its sign. The
    // exponent form keeps one digit of the number, so 1234567890 becomes 1E+09. Rows that are not
    // huge have no text to compare.
    void totalsBeyondNineDigitsUseTheShortExponentForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("huge");
        QTest::addColumn<QString>("text");
        QTest::newRow("1234567890") << 1234567890.0 << true << "1E+09";
        QTest::newRow("minus five thousand million") << -5e9 << true << "-5E+09";
        QTest::newRow("999999999 is formatted normally") << 999999999.0 << false << "";
        QTest::newRow("-999999999 is formatted normally") << -999999999.0 << false << "";
    }
    void totalsBeyondNineDigitsUseTheShortExponentForm()
    {
        QFETCH(double, value);
        QFETCH(bool, huge);
        QFETCH(QString, text);
        QCOMPARE(CDayPlace::IsHuge(value), huge);
        if (huge)
            QCOMPARE(CDayPlace::ExponentText(value), text);
    }

    // The change and the closing balance are set by hand and need not follow from the amounts: an
    // expense of 20 stands beside a balance of -5e9. This lets each strip's colour be tested apart
    // from the other.
    void theStripsShowTheDaysChangeAndClosingBalance_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<double>("change");
        QTest::addColumn<double>("closing");
        QTest::addColumn<int>("leftFill");
        QTest::addColumn<int>("rightFill");
        QTest::addColumn<bool>("rightNegative");

        // No skin colour: the left strip is expected to be left white.
        const int none = -1;
        QTest::newRow("income") << QList<double>{50} << 50.0 << 10.0 << int(CCalendarSkin::Income3)
                                << int(CCalendarSkin::Income2) << false;
        QTest::newRow("expense, negative balance") << QList<double>{-20} << -20.0 << -5e9
                                                   << int(CCalendarSkin::Expense3) << int(CCalendarSkin::Expense2)
                                                   << true;
        QTest::newRow("closing balance 0 is positive")
            << QList<double>{} << 0.0 << 0.0 << none << int(CCalendarSkin::Income2) << false;
        // Transactions alone do not colour the left strip. 50 and -50 cancel out, and the change
        // of 0 leaves it plain.
        QTest::newRow("a change of 0 shows the plain corner")
            << QList<double>{50, -50} << 0.0 << 100.0 << none << int(CCalendarSkin::Income2) << false;
    }
    void theStripsShowTheDaysChangeAndClosingBalance()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(double, change);
        QFETCH(double, closing);
        QFETCH(int, leftFill);
        QFETCH(int, rightFill);
        QFETCH(bool, rightNegative);
        CDay day;
        day.m_date = CSimpleDate(2024, 11, 4);
        day.m_nWeekday = 1;
        for (double amount : amounts) {
            // Ids run from 1 in the order of the list.
            CTransaction t(int(day.m_transactions.size()) + 1, QStringLiteral("x"));
            t.m_nType = amount < 0 ? CTransaction::Expense : CTransaction::Income;
            // The amount is stored without its sign, which the type carries: -20 becomes an
            // Expense of 20.
            t.m_dAmount = std::abs(amount);
            day.m_transactions.push_back(t);
        }
        day.m_dChange = change;
        day.m_dClosingBalance = closing;
        CDayPlace cell = MakeCell(&day);
        const QImage image = Draw(cell);
        // Set by hand to look at the cells. The value is the start of a path, to which the row's
        // name and .png are added, giving one picture for each row.
        if (qEnvironmentVariableIsSet("CT_CELL_PNG"))
            image.save(qEnvironmentVariable("CT_CELL_PNG") + QTest::currentDataTag() + QStringLiteral(".png"));
        // Both strips run from y + h - 18 for 15 pixels; the left one from
        // x + 1, the right one from x + (w - 2) / 2. Sample where no text
        // lies: just inside their inner ends.
        const int y = 25 + 97 - 18 + 2;
        // With y = 106 the samples lie at x = 59 and x = 62, on either side of the right strip's
        // start at x = 60.
        const QColor left = image.pixelColor(3 + 1 + 57 - 2, y);
        const QColor right = image.pixelColor(3 + 57 + 2, y);
        if (leftFill >= 0)
            QCOMPARE(left, Color(*m_pSkin, leftFill));
        else
            QCOMPARE(left, Color(*m_pSkin, CCalendarSkin::White));
        QCOMPARE(right, Color(*m_pSkin, rightFill));
        // The balance text is drawn in the settings' positive (blue here)
        // or negative (red) colour.
        int blue = 0, red = 0;
        for (int x = 3 + 57; x < 3 + 117 - 8; ++x) {
            for (int yy = 25 + 97 - 17; yy < 25 + 97 - 3; ++yy) {
                const QColor c = image.pixelColor(x, yy);
                // Adds 1 when blue exceeds both other channels by more than 60, so white, grey and
                // black pixels count for neither colour.
                blue += c.blue() - std::max(c.red(), c.green()) > 60;
                red += c.red() - std::max(c.green(), c.blue()) > 60;
            }
        }
        // A few pixels of the expected colour are enough, as thin letters have few at full
        // strength, but a single one of the other colour fails.
        QVERIFY(rightNegative ? red > 5 && blue == 0 : blue > 5 && red == 0);
    }

    // A hiddenAccount of -1 means no filter entry, and 7 is the account of every transaction in
    // this test. A hidden transaction draws no line but still calls for the marker, so a day never
    // looks empty when it is not.
    void aCellShowsTheLinesThatFitAndMarksTheRest_data()
    {
        QTest::addColumn<int>("transactions");
        QTest::addColumn<int>("hiddenAccount");
        QTest::addColumn<QList<bool>>("linesDrawn");
        QTest::addColumn<bool>("marker");

        // (97 - 40) / 15 = 3 lines fit.
        QTest::newRow("two") << 2 << -1 << QList<bool>{true, true, false} << false;
        QTest::newRow("five") << 5 << -1 << QList<bool>{true, true, true} << true;
        QTest::newRow("one hidden only") << 1 << 7 << QList<bool>{false, false, false} << true;
    }
    void aCellShowsTheLinesThatFitAndMarksTheRest()
    {
        QFETCH(int, transactions);
        QFETCH(int, hiddenAccount);
        QFETCH(QList<bool>, linesDrawn);
        QFETCH(bool, marker);
        CDay day;
        day.m_date = CSimpleDate(2024, 11, 4);
        day.m_nWeekday = 1;
        for (int i = 0; i < transactions; ++i) {
            // Eight wide letters, so that a drawn name leaves clearly more dark pixels than the
            // limit of 10 used below.
            CTransaction t(i + 1, QStringLiteral("WWWWWWWW"));
            t.m_nType = CTransaction::Income;
            t.m_dAmount = 0;
            t.m_nAccountId = 7;
            day.m_transactions.push_back(t);
        }
        CAccountFilter filter;
        CAccount hidden;
        // The filter entry is made from the address of this account and the cell points to the
        // filter, so both must live until the last drawing, which is the blank one at the end of
        // the test.
        hidden.m_nId = hiddenAccount;
        if (hiddenAccount >= 0)
            filter.push_back(CAccountFilterEntry(&hidden, false));
        CDayPlace cell = MakeCell(&day);
        cell.m_pAccountFilter = &filter;
        const QImage image = Draw(cell);
        for (int i = 0; i < 3; ++i) {
            // The left half of line i, beginning after the check box. The three lines start at y =
            // 42, 57 and 72.
            const QRect name(3 + 9, 25 + 17 + 15 * i, 117 / 2, 15);
            QCOMPARE(DarkPixels(image, name) > 10, linesDrawn[i]);
        }
        // The marker sits above the bottom strips, in the middle.
        const QRect markerArea(3 + 58 - 16, 25 + 97 - 26, 32, 8);
        // The area covers y = 96 to 103. The third line ends before 87 and the strips begin at
        // 104, so only the marker can make the two drawings differ.
        QCOMPARE(image.copy(markerArea) != MakeBlankMarkerArea(cell, day, markerArea), marker);
    }

    void theCheckBoxOfALineTogglesItsTransaction()
    {
        CGridFixture grid;
        const int first = grid.AddTransaction(2024, 11, 6, QStringLiteral("First"), CTransaction::Expense, 5);
        const int second = grid.AddTransaction(2024, 11, 6, QStringLiteral("Second"), CTransaction::Expense, 7, 10);
        QVERIFY(first > 0 && second > first);
        // The grid is drawn before a cell is asked for, and Cell is checked for null before it is
        // used.
        grid.view->RenderGrid();
        const CDayPlace* pCell = grid.Cell(6);
        QVERIFY(pCell);
        // Works on a copy, so its corner stays usable even if the change of the document makes the
        // view rebuild its places.
        CDayPlace cell = *pCell;
        // Line 2's check box: x + 1 to x + 9, y + 32 to y + 47.
        QCOMPARE(cell.HitTransaction(cell.m_x + 4, cell.m_y + 17 + 15 + 5), nullptr);
        // HitTransaction acts as well as answers: over a check box it toggles the transaction and
        // returns null, so a caller cannot take null to mean that nothing happened.
        CDay* pDay = grid.Day(2024, 11, 6);
        QVERIFY(!pDay->FindTransaction(first)->m_bChecked);
        QVERIFY(pDay->FindTransaction(second)->m_bChecked);
        // Kept like every change, and saved.
        QCOMPARE(grid.doc->m_undoList.size(), size_t(1));
        QCOMPARE(grid.doc->savedPaths.size(), 1);
        // Asks the database and not the day in memory, so a change that was never written would
        // show.
        QCOMPARE(CountRows(*grid.doc, QStringLiteral("select isChecked='1' from transactions where id=%1")
                                          .arg(second)
                                          .toUtf8()
                                          .constData()),
                 1);
        // A point on the name gives the transaction and toggles nothing.
        QCOMPARE(cell.HitTransaction(cell.m_x + 40, cell.m_y + 17 + 5)->m_nId, first);
        QVERIFY(!pDay->FindTransaction(first)->m_bChecked);
        grid.doc->Undo();
        // The day is looked up again after the undo, so the check does not rely on pDay still
        // being the document's current day.
        QVERIFY(!grid.Day(2024, 11, 6)->FindTransaction(second)->m_bChecked);
    }

private:
    // The same cell drawn with no transactions: what the marker area shows
    // without a marker.
    QImage MakeBlankMarkerArea(const CDayPlace& drawn, const CDay& day, const QRect& area)
    {
        // Only the transactions go. The date and the totals stay, so the rest of the cell is drawn
        // as before, and the caller's day is left as it was.
        CDay empty = day;
        empty.m_transactions.clear();
        // The copied cell keeps its skin, settings and filter. Its day is a local one, so only the
        // pixels may leave this function.
        CDayPlace cell = drawn;
        cell.m_pDay = &empty;
        return Draw(cell).copy(area);
    }
};

QTEST_MAIN(tst_MonthGrid)
#include "tst_MonthGrid.moc"
