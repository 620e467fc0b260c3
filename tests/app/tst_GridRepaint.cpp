// What the screen shows after the month grid repaints only part of itself
// (a change of the selected day, a click on a line, an icon under the
// pointer, a drag undone or redone) or draws its lines from the kept text layouts: the same pixels
// as a paint of the whole grid, and the side panes still follow the day.

#include "app/CMainView.h"
#include "app/CSummaryView.h"
#include "controls/CLineTextCache.h"
#include "tests/app/GridTestTools.h"
#include "tests/app/PaintSpy.h"

#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace GridTest;

namespace {

// The pointer moved over the grid without a button held.
void MoveTo(QWidget* pViewport, const QPoint& point)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(pViewport->mapToGlobal(point)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &move);
}

// Every balance calculated and the panes updated, as after a load.
void CalculateAndShow(CGridFixture& grid)
{
    grid.doc->Recalculate();
    grid.doc->RecalculateVisibleRange();
    grid.doc->m_updateViews.SetAll();
    grid.doc->UpdateAllViews(nullptr, 0);
    Settle();
}

// The first line of a day dragged onto another day.
void DragFirstLine(CGridFixture& grid, int from, int to)
{
    QWidget* pViewport = grid.view->viewport();
    const QPoint target = grid.Middle(to);
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(from));
    QMouseEvent move(QEvent::MouseMove, QPointF(target), QPointF(pViewport->mapToGlobal(target)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &move);
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, target);
    Settle();
}

// The day summary shown beside the fixture's grid, as a view of its document.
void ShowSummary(CGridFixture& grid, CSummaryView& summary, const QSize& size)
{
    summary.resize(size);
    grid.doc->AddView(&summary);
    summary.OnInitialUpdate();
    summary.show();
    QVERIFY(QTest::qWaitForWindowExposed(&summary));
}

// What the day summary draws now.
QImage DrawnSummary(CSummaryView& summary)
{
    QImage image(summary.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    summary.Draw(painter);
    return image;
}

QImage DrawnLines(const std::function<void(QPainter&, const QRectF&, int, const QString&)>& draw,
                  Qt::LayoutDirection direction, const QFont& font)
{
    const QStringList texts = {QStringLiteral("Rent"),
                               QStringLiteral("-1,234.56 \u20ac"),
                               QStringLiteral("Salary  "),
                               QStringLiteral("  leading spaces"),
                               QString::fromUtf8("\xc3\x9c"
                                                 "berweisung M\xc3\xbcller"),
                               QString::fromUtf8("\xd0\x9f\xd0\xbe\xd0\xba\xd1\x83\xd0\xbf\xd0\xba\xd0\xb8"),
                               QStringLiteral("A name far too long for the half of a cell it is drawn in"),
                               QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d mixed"),
                               QStringLiteral("two\nlines"),
                               QStringLiteral("tab\there"),
                               QStringLiteral("7")};
    const int flagSets[] = {
        int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine,
        int(Qt::AlignRight | Qt::AlignTop) | Qt::TextSingleLine,
        int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextDontClip,
        int(Qt::AlignHCenter | Qt::AlignTop),
        int(Qt::AlignLeft | Qt::AlignVCenter),
        int(Qt::AlignRight | Qt::AlignVCenter) | Qt::TextSingleLine,
    };
    QImage image(1500, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    g.setLayoutDirection(direction);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    g.setFont(font);
    int row = 0;
    for (const QString& text : texts) {
        int column = 0;
        for (int flags : flagSets) {
            // Whole and half pixels, rectangles wider and narrower than the
            // text, and one lower than a line.
            const qreal x = 5 + column * 245 + (row % 2 ? 0.5 : 0.0);
            const qreal width = 58.5 + 20 * (row % 3);
            const qreal height = row % 4 == 3 ? 9 : 15;
            g.setPen(QColor(40 * column, 0, 80));
            draw(g, QRectF(x, 10 + 30 * row, width, height), flags, text);
            ++column;
        }
        ++row;
    }
    return image;
}

} // namespace

class tst_GridRepaint : public QObject
{
    Q_OBJECT

private slots:
    void keptLinesDrawTheSamePixelsAsDrawText_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("bold");
        // In points: the smaller fonts a figure too wide for its place is drawn in.
        QTest::addColumn<double>("points");
        QTest::newRow("left to right") << int(Qt::LeftToRight) << false << 0.0;
        QTest::newRow("direction of the text") << int(Qt::LayoutDirectionAuto) << false << 0.0;
        QTest::newRow("right to left painter") << int(Qt::RightToLeft) << false << 0.0;
        QTest::newRow("bold") << int(Qt::LayoutDirectionAuto) << true << 0.0;
        QTest::newRow("a quarter point smaller") << int(Qt::LayoutDirectionAuto) << false << 7.75;
        QTest::newRow("at the least size") << int(Qt::LayoutDirectionAuto) << false << 6.0;
    }
    void keptLinesDrawTheSamePixelsAsDrawText()
    {
        QFETCH(int, direction);
        QFETCH(bool, bold);
        QFETCH(double, points);
        QFont font;
        if (points > 0)
            font.setPointSizeF(points);
        else
            font.setPixelSize(11);
        font.setBold(bold);
        const auto layoutDirection = Qt::LayoutDirection(direction);
        const QImage expected = DrawnLines(
            [](QPainter& g, const QRectF& rect, int flags, const QString& text) { g.drawText(rect, flags, text); },
            layoutDirection, font);
        CLineTextCache cache;
        const auto kept = [&](QPainter& g, const QRectF& rect, int flags, const QString& text) {
            cache.Draw(g, rect, flags, text);
        };
        // Laid out on the first paint, taken from the cache on the second.
        QCOMPARE(DrawnLines(kept, layoutDirection, font), expected);
        QCOMPARE(DrawnLines(kept, layoutDirection, font), expected);
        // Another font is not drawn with the first one's layouts.
        QFont larger = font;
        larger.setPixelSize(15);
        const QImage largerExpected = DrawnLines(
            [](QPainter& g, const QRectF& rect, int flags, const QString& text) { g.drawText(rect, flags, text); },
            layoutDirection, larger);
        QCOMPARE(DrawnLines(kept, layoutDirection, larger), largerExpected);
    }

    // The widths of the figures the cells measure at every paint: those of
    // the font asked for, also after another font was asked for.
    void keptAdvancesAreThoseOfTheFont()
    {
        QFont font;
        font.setPixelSize(11);
        QFont bold = font;
        bold.setBold(true);
        QFont larger = font;
        larger.setPixelSize(15);
        CLineTextCache cache;
        for (int pass = 0; pass < 2; ++pass)
            for (const QFont& f : {font, bold, larger, font})
                for (const QString& text : {QStringLiteral("1,234.50"), QStringLiteral("-98,765,432.10 \u20ac"),
                                            QStringLiteral("Groceries"), QString()})
                    QCOMPARE(cache.Advance(f, text), QFontMetricsF(f).horizontalAdvance(text));
    }

    // The names and amounts of the cells: elided to the width, whole when
    // they fit (a width the text just fits or just misses included).
    void keptElidedLinesDrawTheSamePixelsAsDrawText_data() { keptLinesDrawTheSamePixelsAsDrawText_data(); }
    void keptElidedLinesDrawTheSamePixelsAsDrawText()
    {
        QFETCH(int, direction);
        QFETCH(bool, bold);
        QFont font;
        font.setPixelSize(11);
        font.setBold(bold);
        const auto layoutDirection = Qt::LayoutDirection(direction);
        const QImage expected = DrawnLines(
            [&](QPainter& g, const QRectF& rect, int flags, const QString& text) {
                g.drawText(rect, flags, QFontMetrics(font).elidedText(text, Qt::ElideRight, int(rect.width())));
            },
            layoutDirection, font);
        CLineTextCache cache;
        const auto kept = [&](QPainter& g, const QRectF& rect, int flags, const QString& text) {
            cache.DrawElided(g, font, rect, flags, text);
        };
        QCOMPARE(DrawnLines(kept, layoutDirection, font), expected);
        QCOMPARE(DrawnLines(kept, layoutDirection, font), expected);

        // Around the width of the text itself.
        const QString text = QStringLiteral("Groceries");
        const int natural = QFontMetrics(font).horizontalAdvance(text);
        for (int width = natural - 2; width <= natural + 2; ++width) {
            QImage drawn(200, 20, QImage::Format_RGB32);
            QImage plain = drawn;
            drawn.fill(Qt::white);
            plain.fill(Qt::white);
            QPainter a(&drawn);
            QPainter b(&plain);
            for (QPainter* p : {&a, &b}) {
                p->setLayoutDirection(layoutDirection);
                p->setFont(font);
            }
            const QRectF rect(3.5, 2, width, 15);
            const int flags = int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine;
            cache.DrawElided(a, font, rect, flags, text);
            b.drawText(rect, flags, QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
            a.end();
            b.end();
            QCOMPARE(drawn, plain);
        }
    }

    // A text drawn whole first keeps its line; drawn later into a place too
    // narrow for it (just too narrow, or far too narrow), it is elided all
    // the same.
    void aLineKeptWholeIsElidedWhereItNoLongerFits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("less");
        QTest::newRow("a name, a pixel too wide") << QStringLiteral("Groceries") << 1;
        QTest::newRow("a name, far too wide") << QStringLiteral("Groceries") << 40;
        QTest::newRow("an amount, a pixel too wide") << QStringLiteral("-12.25 \u20ac") << 1;
        QTest::newRow("a long name, far too wide")
            << QStringLiteral("A name far too long for the half of a cell") << 150;
    }
    void aLineKeptWholeIsElidedWhereItNoLongerFits()
    {
        QFETCH(QString, text);
        QFETCH(int, less);
        QFont font;
        font.setPixelSize(11);
        CLineTextCache cache;
        const int flags = int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine;
        const int natural = QFontMetrics(font).horizontalAdvance(text);
        const auto drawn = [&](const auto& draw) {
            QImage image(natural + 40, 20, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(font);
            draw(p);
            return image;
        };
        const QRectF whole(3, 2, natural + 20, 15);
        QCOMPARE(drawn([&](QPainter& p) { cache.Draw(p, whole, flags, text); }),
                 drawn([&](QPainter& p) { p.drawText(whole, flags, text); }));
        for (int right : {0, 1}) {
            const QRectF narrow(3, 2, std::max(0, natural - less), 15);
            const Qt::Alignment align = right ? Qt::AlignRight : Qt::AlignLeft;
            const int narrowFlags = int(align | Qt::AlignTop) | Qt::TextSingleLine;
            QCOMPARE(drawn([&](QPainter& p) { cache.DrawElided(p, font, narrow, narrowFlags, text); }),
                     drawn([&](QPainter& p) {
                         p.drawText(narrow, narrowFlags,
                                    QFontMetrics(font).elidedText(text, Qt::ElideRight, int(narrow.width())));
                     }));
        }
    }

    void keptElisionsAreTheFontMetricsOnes()
    {
        CLineTextCache cache;
        QFont font;
        font.setPixelSize(11);
        const QString name = QStringLiteral("A name far too long for the half of a cell");
        for (int width : {200, 58, 58, 20, 0}) {
            QCOMPARE(cache.Elided(font, name, width), QFontMetrics(font).elidedText(name, Qt::ElideRight, width));
        }
        QFont bold = font;
        bold.setBold(true);
        QCOMPARE(cache.Elided(bold, name, 58), QFontMetrics(bold).elidedText(name, Qt::ElideRight, 58));
        // Rows of several fonts in turn, more fonts than are kept at once:
        // each answer is that of its own font.
        QFont italic = font;
        italic.setItalic(true);
        QFont larger = font;
        larger.setPixelSize(15);
        QFont smaller = font;
        smaller.setPixelSize(8);
        for (int pass = 0; pass < 3; ++pass)
            for (const QFont& f : {bold, font, bold, italic, larger, smaller, font, bold})
                for (int width : {200, 58, 20})
                    QCOMPARE(cache.Elided(f, name, width), QFontMetrics(f).elidedText(name, Qt::ElideRight, width));
    }

    // The screen after each kind of input that repaints part of the grid
    // holds what a paint of the whole grid gives.
    void aPartialRepaintShowsTheWholeGridsPixels_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("click on a day") << QStringLiteral("click day");
        QTest::newRow("click on a line") << QStringLiteral("click line");
        QTest::newRow("arrow keys") << QStringLiteral("keys");
        QTest::newRow("pointer over an icon and off") << QStringLiteral("hover");
        QTest::newRow("next day and week commands") << QStringLiteral("commands");
        QTest::newRow("balance engine's notice after a line was checked") << QStringLiteral("engine");
        QTest::newRow("a drag undone") << QStringLiteral("undo");
        QTest::newRow("a drag undone and redone") << QStringLiteral("redo");
    }
    void aPartialRepaintShowsTheWholeGridsPixels()
    {
        QFETCH(QString, input);
        CGridFixture grid;
        for (int day : {4, 5, 11, 12, 13, 18, 19})
            for (int i = 0; i < 3; ++i)
                QVERIFY(grid.AddTransaction(2024, 11, day, QStringLiteral("Line %1.%2").arg(day).arg(i),
                                            i == 1 ? CTransaction::Income : CTransaction::Expense,
                                            10.5 * (day + i)) > 0);
        grid.doc->Recalculate();
        grid.doc->RecalculateVisibleRange();
        grid.doc->SetCurrentDay(12);
        grid.doc->m_updateViews.SetAll();
        grid.doc->UpdateAllViews(nullptr, 0);
        QWidget* pViewport = grid.view->viewport();
        grid.view->setFocus();
        Settle();
        CPaintSpy spy;
        pViewport->installEventFilter(&spy);
        QCOMPARE(OnScreen(pViewport), grid.view->RenderGrid());

        if (input == QLatin1String("click day")) {
            const CDayPlace* pCell = grid.Cell(19);
            QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier,
                              grid.ToWindow(QPoint(pCell->m_x + pCell->m_w / 2, pCell->m_y + pCell->m_h - 8)));
            QCOMPARE(grid.doc->m_nDay, 19);
        } else if (input == QLatin1String("click line")) {
            const QPoint line = grid.FirstLine(5);
            QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, line);
            Settle();
            QCOMPARE(OnScreen(pViewport), grid.view->RenderGrid());
            QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, line);
            QCOMPARE(grid.doc->m_nDay, 5);
            QVERIFY(grid.doc->m_undoList.empty());
        } else if (input == QLatin1String("keys")) {
            for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) {
                QTest::keyClick(grid.view.get(), key);
                Settle();
                QCOMPARE(OnScreen(pViewport), grid.view->RenderGrid());
            }
            QCOMPARE(grid.doc->m_nDay, 19);
        } else if (input == QLatin1String("hover")) {
            const CDayPlace* pCell = grid.Cell(13);
            MoveTo(pViewport, grid.ToWindow(pCell->m_rcNewTransaction.center()));
            Settle();
            QVERIFY(grid.Cell(13)->m_bHoverNew);
            QCOMPARE(OnScreen(pViewport), grid.view->RenderGrid());
            MoveTo(pViewport, grid.ToWindow(pCell->m_rcCell.center()));
        } else if (input == QLatin1String("undo") || input == QLatin1String("redo")) {
            // The balances of every day from the 5th to the 19th change
            // with the line; the days before and after keep theirs.
            DragFirstLine(grid, 5, 19);
            QCOMPARE(grid.Names(2024, 11, 19).size(), 4);
            QCOMPARE(OnScreen(pViewport), grid.view->RenderGrid());
            grid.doc->Undo();
            QCOMPARE(grid.Names(2024, 11, 5).size(), 3);
            if (input == QLatin1String("redo")) {
                Settle();
                QCOMPARE(OnScreen(pViewport), grid.view->RenderGrid());
                grid.doc->Redo();
                QCOMPARE(grid.Names(2024, 11, 19).size(), 4);
            }
        } else if (input == QLatin1String("engine")) {
            CTransaction& line = grid.Day(2024, 11, 18)->m_transactions.front();
            line.m_bChecked = !line.m_bChecked;
            grid.doc->RecalculateVisibleRange();
        } else {
            grid.doc->OnNextWeek();
            Settle();
            QCOMPARE(OnScreen(pViewport), grid.view->RenderGrid());
            grid.doc->OnPreviousDay();
            QCOMPARE(grid.doc->m_nDay, 18);
        }
        Settle();
        QVERIFY(spy.paints > 0);
        // Only part of the window was painted again...
        QVERIFY(!QRegion(pViewport->rect()).subtracted(spy.last).isEmpty());
        // ...and it holds the same picture as a paint of the whole.
        QCOMPARE(OnScreen(pViewport), grid.view->RenderGrid());
        pViewport->removeEventFilter(&spy);
    }

    // An edit after a selection still repaints every cell it changed: the
    // balances of the days after a moved line.
    void aDragAfterAClickRepaintsTheChangedBalances()
    {
        CGridFixture grid;
        QVERIFY(grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500) > 0);
        CalculateAndShow(grid);
        QWidget* pViewport = grid.view->viewport();
        QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, grid.Middle(20));
        Settle();
        const QImage before = OnScreen(pViewport);
        DragFirstLine(grid, 5, 12);
        QCOMPARE(grid.Names(2024, 11, 12), QStringList{QStringLiteral("Rent")});
        const QImage after = OnScreen(pViewport);
        QVERIFY(after != before);
        QCOMPARE(after, grid.view->RenderGrid());
    }

    // An undo puts the account filter back to the accounts' own flags: the
    // lines of an account the check boxes had hidden show again, also on a
    // day whose figures stay the same.
    void anUndoThatShowsAHiddenAccountAgainDrawsItsLines()
    {
        CGridFixture grid;
        QVERIFY(grid.doc->m_accounts.size() >= 2);
        CAccount& hidden = grid.doc->m_accounts.back();
        QVERIFY(grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500) > 0);
        // Income and expense of one amount: the day's change and the
        // balances are the same with the account shown or hidden.
        for (int type : {CTransaction::Income, CTransaction::Expense}) {
            QString undo, redo;
            QVERIFY(grid.doc->m_manager.InsertTransaction(grid.Day(2024, 11, 25), CTime(2024, 11, 25, 9, 0, 0),
                                                          QStringLiteral("Refund %1").arg(type), type, &hidden, nullptr,
                                                          nullptr, 40.0, QString(), false, QString(),
                                                          grid.doc->m_pMonths.get(), -1, undo, redo, true) > 0);
        }
        grid.doc->m_accountFilter.back().m_bShown = false;
        CalculateAndShow(grid);
        QWidget* pViewport = grid.view->viewport();
        const QImage hiddenLines = OnScreen(pViewport);
        QCOMPARE(hiddenLines, grid.view->RenderGrid());

        DragFirstLine(grid, 5, 12);
        QCOMPARE(grid.Names(2024, 11, 12), QStringList{QStringLiteral("Rent")});
        grid.doc->Undo();
        Settle();
        QVERIFY(grid.doc->m_accountFilter.back().m_bShown);
        const QImage after = OnScreen(pViewport);
        const QRect cell = grid.Cell(25)->m_rcCell;
        const QRect day25(grid.ToWindow(cell.topLeft()), cell.size());
        QVERIFY(after.copy(day25) != hiddenLines.copy(day25));
        QCOMPARE(after, grid.view->RenderGrid());
    }

    // The lists loaded again from the database (a failed edit, a project
    // opened again) replace every day: the engine's notice that follows
    // must not read the cells' old days, and the grid shows the new ones.
    void aProjectLoadedAgainIsDrawnFromItsNewDays()
    {
        CGridFixture grid;
        QVERIFY(grid.AddTransaction(2024, 11, 6, QStringLiteral("Rent"), CTransaction::Expense, 500) > 0);
        grid.doc->Recalculate();
        grid.doc->m_updateViews.SetAll();
        grid.doc->UpdateAllViews(nullptr, 0);
        Settle();
        QVERIFY(grid.Cell(6)->m_pDay == grid.Day(2024, 11, 6));
        grid.doc->ReloadProjectData();
        Settle();
        QVERIFY(grid.Cell(6)->m_pDay == grid.Day(2024, 11, 6));
        QCOMPARE(OnScreen(grid.view->viewport()), grid.view->RenderGrid());
        QCOMPARE(grid.Names(2024, 11, 6), QStringList{QStringLiteral("Rent")});
    }

    // The day summary measures and lays out its texts once and keeps them:
    // drawn from them, before and after its lines' amounts change, it shows
    // what laying them out anew shows, also where a name is cut and an
    // amount drawn smaller.
    void theDaySummaryFromKeptTextsIsTheSummaryDrawnAnew_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("a wide pane") << 260;
        QTest::newRow("a narrow pane") << 120;
    }
    void theDaySummaryFromKeptTextsIsTheSummaryDrawnAnew()
    {
        QFETCH(int, width);
        CGridFixture grid;
        CSummaryView summary;
        ShowSummary(grid, summary, QSize(width, 300));
        QVERIFY(grid.AddTransaction(2024, 11, 19, QStringLiteral("Bakery"), CTransaction::Expense, 7) > 0);
        QVERIFY(grid.AddTransaction(2024, 11, 19, QStringLiteral("A name far longer than the pane"),
                                    CTransaction::Income, 1234567.89) > 0);
        QVERIFY(grid.AddTransaction(2024, 11, 19, QStringLiteral("Rent"), CTransaction::Expense, 98765432.1) > 0);
        grid.doc->SetCurrentDay(19);
        const auto drawn = [&] {
            grid.doc->Recalculate();
            grid.doc->m_updateViews.SetAll();
            grid.doc->UpdateAllViews(nullptr, 0);
            Settle();
            return DrawnSummary(summary);
        };
        summary.SetKeptTexts(false);
        const QImage anew = drawn();
        summary.SetKeptTexts(true);
        // Laid out, then drawn again from what was kept.
        QCOMPARE(drawn(), anew);
        QCOMPARE(drawn(), anew);
        // Every line given one amount, as a group edit gives it.
        for (CTransaction& t : grid.Day(2024, 11, 19)->m_transactions)
            t.m_dAmount = 12.25;
        const QImage kept = drawn();
        summary.SetKeptTexts(false);
        QCOMPARE(kept, drawn());
        grid.doc->RemoveView(&summary);
    }

    // The day summary is painted again for the new day after a click and
    // an arrow key, and shows its lines.
    void theDaySummaryFollowsTheSelectedDay()
    {
        CGridFixture grid;
        CSummaryView summary;
        ShowSummary(grid, summary, QSize(220, 300));
        QVERIFY(grid.AddTransaction(2024, 11, 19, QStringLiteral("Bakery"), CTransaction::Expense, 7) > 0);
        grid.doc->Recalculate();
        grid.doc->m_updateViews.SetAll();
        grid.doc->UpdateAllViews(nullptr, 0);
        Settle();
        CPaintSpy spy;
        summary.viewport()->installEventFilter(&spy);
        const auto drawn = [&] { return DrawnSummary(summary); };
        QTest::mouseClick(grid.view->viewport(), Qt::LeftButton, Qt::NoModifier, grid.Middle(19));
        Settle();
        QCOMPARE(grid.doc->m_nDay, 19);
        QCOMPARE(spy.paints, 1);
        const QImage withLine = drawn();
        QCOMPARE(OnScreen(summary.viewport()), withLine);
        grid.view->setFocus();
        QTest::keyClick(grid.view.get(), Qt::Key_Right);
        Settle();
        QCOMPARE(grid.doc->m_nDay, 20);
        QCOMPARE(spy.paints, 2);
        QVERIFY(drawn() != withLine);
        QCOMPARE(OnScreen(summary.viewport()), drawn());
        summary.viewport()->removeEventFilter(&spy);
        grid.doc->RemoveView(&summary);
    }
};

QTEST_MAIN(tst_GridRepaint)
#include "tst_GridRepaint.moc"
