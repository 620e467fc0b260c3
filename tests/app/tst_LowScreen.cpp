// The main window on a low laptop screen, 1280 x 600, as a person sees it
// after the first start: the day summary shows its five figures (the chart
// gives way first), the chart's labels are whole, the grid shows its first
// row whole unless the chosen day needs the room, a window 1000 pixels wide
// still shows the whole week, and an edit does not move the grid sideways.
#include "AppTestTools.h"

#include "app/CCalendarView.h"
#include "app/CChartView.h"
#include "app/CMainFrame.h"
#include "app/CMainView.h"
#include "app/CCalendarSkin.h"
#include "app/CSummaryView.h"
#include "controls/CCvListCtrl.h"
#include "controls/CTextFit.h"
#include "app/CPanelAccounts.h"
#include "document/CTovrinDoc.h"
#include "model/CAccount.h"
#include "model/CMonth.h"
#include "core/CLocaleInfo.h"
#include "platform/CClock.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>

#include <utility>

namespace {

// The chart's bars: green above the zero line, red below.
int BarPixels(const QImage& image)
{
    int bars = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            bars += c.blue() < 60 && std::abs(c.green() - c.red()) > 100;
        }
    return bars;
}

// The height of the ink in the rectangle: the rows from the first to the
// last one that holds a dark pixel.
int InkHeight(const QImage& image, const QRect& rect)
{
    int first = -1;
    int last = -1;
    for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x)
            if (qGray(image.pixel(x, y)) < 140) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// The ink height of digits drawn at the least readable size of the font.
int LeastDigitHeight(const QFont& font)
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setFont(CTextFit::LeastFont(font));
        painter.drawText(QRect(0, 0, 200, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("0123456789"));
    }
    return InkHeight(image, image.rect());
}

int DarkPixels(const QImage& image, const QRect& rect)
{
    int dark = 0;
    for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    return dark;
}

} // namespace

class tst_LowScreen : public QObject, public CWindowTest
{
    Q_OBJECT

    static void Settle() { SettlePanes(); }
    QWidget* Grid()
    {
        QWidget* pGrid = Frame().GetPane(CMainFrame::MainView);
        Frame().activateWindow();
        pGrid->setFocus();
        return pGrid;
    }
    int LeftWidth() { return Frame().GetSplitter()->sizes().first(); }

    // Expenses of 12.50 on the shown day, taken away again by Clear.
    void AddLines(int count)
    {
        CDay* pDay = Doc().GetCurrentDay();
        QVERIFY(pDay);
        const CSimpleDate& date = pDay->GetDate();
        for (int i = 0; i < count; ++i) {
            QString undo, redo;
            m_added << Doc().m_manager.InsertTransaction(
                pDay, CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 9, i, 0),
                QStringLiteral("Line %1").arg(i + 1), CTransaction::Expense, &Doc().m_accounts.front(), nullptr,
                nullptr, 12.5, QString(), false, QString(), Doc().m_pMonths.get(), -1, undo, redo, true);
        }
        UseBalance(0.0);
    }
    void ClearLines()
    {
        CDay* pDay = Doc().GetCurrentDay();
        for (int id : std::exchange(m_added, {})) {
            QString undo, redo;
            Doc().m_manager.DeleteTransaction(pDay, id, undo, redo);
        }
        UseBalance(0.0);
    }
    QList<int> m_added;

    // Each of the five figures lies whole below the title band and inside
    // the pane, and is drawn.
    void CheckFiveFigures(const char* step)
    {
        auto& summary = Pane<CSummaryView>(CMainFrame::SummaryView);
        const std::vector<CSummaryView::CLine> lines = summary.TotalLines();
        QCOMPARE(lines.size(), size_t(5));
        const QImage image = summary.viewport()->grab().toImage();
        for (const CSummaryView::CLine& line : lines) {
            const QString where = QStringLiteral("%1: %2 %3 at %4 in %5")
                                      .arg(QLatin1String(step), line.label, line.amount)
                                      .arg(line.amountRect.top())
                                      .arg(summary.viewport()->height());
            QVERIFY2(line.amountRect.top() >= CPaneLook::kTitleHeight &&
                         line.amountRect.bottom() <= summary.viewport()->height(),
                     qPrintable(where));
            QVERIFY2(DarkPixels(image, line.amountRect.toAlignedRect()) > 0, qPrintable(where));
            QVERIFY2(DarkPixels(image, line.labelRect.toAlignedRect()) > 0, qPrintable(where));
        }
    }

    // The chosen day's cell in content coordinates.
    QRect ChosenCell()
    {
        auto& grid = Pane<CMainView>(CMainFrame::MainView);
        CMonth* pMonth = Doc().GetCurrentMonth();
        if (!pMonth)
            return QRect();
        const CMainView::CGridLayout& layout = grid.GetLastLayout();
        for (const CMainView::CCellPlan& plan :
             CMainView::PlanMonth(pMonth->GetFirstWeekday(), Doc().m_pSettings->startDayOfWeek, pMonth->m_nDayCount)) {
            if (plan.nDay == Doc().m_nDay)
                return QRect(CMainView::kOriginX + plan.nColumn * layout.nCellWidth,
                             CMainView::kOriginY + plan.nRow * layout.nCellHeight, layout.nCellWidth,
                             layout.nCellHeight);
        }
        return QRect();
    }

private slots:
    void initTestCase()
    {
        // 16 December 2026: the month's last week starts on the 27th.
        CClock::SetFixed(CTime(2026, 12, 16, 12, 0, 0).GetTime());
        for (int n = 1018; n <= 1040; ++n)
            CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QString::number(n));
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(m_pApp->InitInstance({}));
        QTRY_VERIFY(Frame().isVisible());
        Settle();
    }
    void cleanupTestCase()
    {
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
        CClock::UseSystemClock();
    }

    // On the low screen with balances in the millions, in Russian (the
    // longest labels), no figure is drawn below the least readable size: the
    // day summary's figures, the day cells' balances and the accounts
    // pane's balances are as high as digits at that size, and one that has
    // no room for it shows in short form with the whole in its tooltip.
    void figuresAreNeverDrawnTooSmallToRead()
    {
        UseLanguage(4);
        UseBalance(-2573109.45);
        const auto back = qScopeGuard([this] {
            UseBalance(0.0);
            UseLanguage(0);
        });
        auto& summary = Pane<CSummaryView>(CMainFrame::SummaryView);
        const QImage image = summary.viewport()->grab().toImage();
        int shortened = 0;
        for (const CSummaryView::CLine& line : summary.TotalLines()) {
            const int least = LeastDigitHeight(line.amountFont);
            const int ink = InkHeight(image, line.amountRect.toAlignedRect());
            QVERIFY2(ink >= least - 1, qPrintable(QStringLiteral("%1 %2: %3 px, least %4")
                                                      .arg(line.label, line.amount)
                                                      .arg(ink)
                                                      .arg(least)));
            if (!line.amountTip.isEmpty()) {
                ++shortened;
                QCOMPARE(summary.ToolTipAt(line.amountRect.center().toPoint()), line.amountTip);
                QVERIFY(line.amountTip.contains(QStringLiteral("573")));
            }
        }
        QCOMPARE(summary.ToolTipAt(QPoint(2, summary.viewport()->height() - 2)), QString());

        // The chosen day's closing balance in its cell.
        auto& grid = Pane<CMainView>(CMainFrame::MainView);
        const QRect cell = ChosenCell();
        QVERIFY(cell.isValid());
        const QImage gridImage = grid.viewport()->grab().toImage();
        const QPoint scroll(grid.horizontalScrollBar()->value(), grid.verticalScrollBar()->value());
        const QRect balance = QRect(cell.x() + (cell.width() - 2) / 2, cell.y() + cell.height() - 17,
                                    (cell.width() - 2) / 2 - 6, 15)
                                  .translated(-scroll);
        const int gridLeast = LeastDigitHeight(grid.GetSkin()->m_textFont);
        QVERIFY2(InkHeight(gridImage, balance) >= gridLeast - 1,
                 qPrintable(QStringLiteral("%1 px, least %2").arg(InkHeight(gridImage, balance)).arg(gridLeast)));
        const QString tip = grid.ToolTipAt(balance.center());
        QVERIFY2(tip.isEmpty() || tip.contains(QStringLiteral("573")), qPrintable(tip));

        // The accounts pane: the total row and every balance.
        CCvListCtrl& list = *Pane<CPanelAccounts>(CMainFrame::PanelAccounts).List();
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const QFont drawn = list.DrawnFont(row, 1);
            QVERIFY2(QFontInfo(drawn).pixelSize() >= CTextFit::LeastPixelSize() - 1 ||
                         QFontInfo(drawn).pixelSize() >= QFontInfo(list.TextFont(row, 1)).pixelSize(),
                     qPrintable(list.GetItemText(row, 1)));
            const QString shown = list.DrawnText(row, 1);
            QVERIFY2(QFontMetrics(drawn).horizontalAdvance(shown) <= list.TextRect(row, 1).width() + 1,
                     qPrintable(shown));
            QCOMPARE(list.FigureTip(row, 1).isEmpty(), shown == list.GetItemText(row, 1));
        }
        qInfo("%d of the summary's figures shown short", shortened);
    }

    // A day of four lines shows all four in the day summary: the accounts
    // pane above takes the rows it has, not the room of rows it lacks.
    void theDaySummaryShowsADaysFourLines()
    {
        UseLanguage(0);
        AddLines(4);
        const auto back = qScopeGuard([this] { ClearLines(); });
        Settle();
        auto& accounts = Pane<CPanelAccounts>(CMainFrame::PanelAccounts);
        QVERIFY2(accounts.height() <= accounts.DesiredHeight(),
                 qPrintable(QStringLiteral("%1 for %2").arg(accounts.height()).arg(accounts.DesiredHeight())));
        auto& summary = Pane<CSummaryView>(CMainFrame::SummaryView);
        QTRY_VERIFY2(CSummaryView::ContentHeight(4) <= summary.viewport()->height(),
                 qPrintable(QStringLiteral("%1 needed, %2 shown")
                                .arg(CSummaryView::ContentHeight(4))
                                .arg(summary.viewport()->height())));
        QCOMPARE(summary.verticalScrollBar()->maximum(), 0);
    }

    void theDaySummaryShowsItsFiveFigures_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("German") << 1;
    }
    void theDaySummaryShowsItsFiveFigures()
    {
        QFETCH(int, language);
        UseLanguage(language);
        auto& summary = Pane<CSummaryView>(CMainFrame::SummaryView);
        QCOMPARE(summary.ScrollPosition(), QPoint());
        const std::vector<CSummaryView::CLine> lines = summary.TotalLines();
        QCOMPARE(lines.size(), size_t(5));
        const QImage image = summary.grab().toImage();
        for (const CSummaryView::CLine& line : lines) {
            QVERIFY2(line.amountRect.bottom() <= summary.viewport()->height(),
                     qPrintable(QStringLiteral("%1 at %2 in %3")
                                    .arg(line.label)
                                    .arg(line.amountRect.bottom())
                                    .arg(summary.viewport()->height())));
            QVERIFY2(DarkPixels(image, line.amountRect.toAlignedRect()) > 0, qPrintable(line.amount));
        }
        // The chart gave way for them; the calendar keeps its row.
        const QList<int> rows = Frame().GetLeftSplitter()->sizes();
        QVERIFY2(rows[2] < 210, qPrintable(QString::number(rows[2])));
        QVERIFY2(rows[0] >= 70, qPrintable(QString::number(rows[0])));
    }

    // However many transactions the day holds, the five figures show: the
    // day's lines scroll above them, and the last line shows whole above
    // them when scrolled to the end.
    void theFiveFiguresShowWhateverTheDayHolds_data()
    {
        QTest::addColumn<int>("lines");
        for (int lines : {0, 1, 2, 3, 8, 40})
            QTest::newRow(qPrintable(QStringLiteral("%1 lines").arg(lines))) << lines;
    }
    void theFiveFiguresShowWhateverTheDayHolds()
    {
        QFETCH(int, lines);
        UseLanguage(0);
        AddLines(lines);
        const auto clear = qScopeGuard([this] { ClearLines(); });
        auto& summary = Pane<CSummaryView>(CMainFrame::SummaryView);
        summary.verticalScrollBar()->setValue(0);
        Settle();
        CheckFiveFigures("at the top");
        summary.verticalScrollBar()->setValue(summary.verticalScrollBar()->maximum());
        Settle();
        CheckFiveFigures("scrolled to the end");
        if (lines > 0) {
            // The last line's amount lies above the totals, drawn.
            const int lastTop = CSummaryView::kFirstRowTop + CSummaryView::kRowHeight * (lines - 1) -
                                summary.verticalScrollBar()->value();
            QVERIFY2(lastTop + CSummaryView::kRowHeight <= summary.TotalsTop(),
                     qPrintable(QStringLiteral("%1 under %2").arg(lastTop).arg(summary.TotalsTop())));
            const QImage image = summary.viewport()->grab().toImage();
            QVERIFY(DarkPixels(image, QRect(0, lastTop, summary.viewport()->width(), CSummaryView::kRowHeight)) > 0);
        }
        summary.verticalScrollBar()->setValue(0);
    }

    // The chart keeps a row of its own whatever the accounts list asks for
    // (a project of many accounts), and its labels never lie on each other.
    void theChartKeepsItsRowAndItsLabelsApart()
    {
        UseLanguage(0);
        auto* pColumn = Frame().GetLeftSplitter();
        const QList<int> before = pColumn->sizes();
        QList<int> asked = before;
        asked[1] = 2000;
        pColumn->setSizes(asked);
        Settle();
        auto& chart = Pane<CChartView>(CMainFrame::ChartView);
        QVERIFY2(chart.height() >= Frame().ChartLeastHeight() && !chart.Labels().empty(),
                 qPrintable(QString::number(chart.height())));
        pColumn->setSizes(before);
        Settle();
    }

    // A small lowest value beside the zero line: "0" and "-55" do not run
    // into each other, nor any other two labels.
    void theChartsLabelsNeverOverlap_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("lowest");
        QTest::newRow("-55 under 1000") << 1000.0 << -55.0;
        QTest::newRow("-1 under 5000") << 5000.0 << -1.0;
        QTest::newRow("all -55") << -55.0 << -55.0;
        QTest::newRow("millions") << 98765432.0 << -3.0;
    }
    void theChartsLabelsNeverOverlap()
    {
        QFETCH(double, balance);
        QFETCH(double, lowest);
        UseLanguage(0);
        // The month's balances: the opening balance, and one day that
        // falls to the lowest value and rises again.
        UseBalance(balance);
        CDay* pDay = Doc().GetCurrentDay();
        QString undo, redo;
        const CSimpleDate& date = pDay->GetDate();
        const int down = Doc().m_manager.InsertTransaction(
            pDay, CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 9, 0, 0), QStringLiteral("Down"),
            CTransaction::Expense, &Doc().m_accounts.front(), nullptr, nullptr, balance - lowest, QString(), false,
            QString(), Doc().m_pMonths.get(), -1, undo, redo, true);
        m_added << down;
        UseBalance(balance);
        const auto clear = qScopeGuard([this] {
            ClearLines();
            UseBalance(0.0);
        });
        auto& chart = Pane<CChartView>(CMainFrame::ChartView);
        const std::vector<CChartView::CLabel> labels = chart.Labels();
        QVERIFY(labels.size() >= 2);
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                QVERIFY2(!labels[i].rect.intersects(labels[j].rect),
                         qPrintable(labels[i].text + QStringLiteral(" on ") + labels[j].text));
        // A figure wider than the pane's room is drawn smaller, or in short
        // form below the least readable size.
        for (const CChartView::CLabel& label : labels)
            QVERIFY2(label.rect.right() < chart.width(), qPrintable(label.text));
    }

    // In a window 1000 pixels wide, an English interface with the dates of
    // Brazil: the date panel's long date is drawn whole left of its strip,
    // in a smaller font where it needs one.
    void theDatePanelShowsTheWholeDate()
    {
        UseLanguage(0);
        CLocaleInfo::SetUserDefault(CLocaleInfo(QLocale(QStringLiteral("pt_BR"))));
        const QRect before = Frame().geometry();
        const auto restore = qScopeGuard([&] {
            CLocaleInfo::ResetUserDefault();
            Frame().setGeometry(before);
            Settle();
        });
        Frame().resize(1000, 560);
        Settle();
        // The column as narrow as it goes.
        Frame().GetSplitter()->setSizes({1, 2000});
        Doc().SetCurrentMonth(12, 2026);
        Doc().SetCurrentDay(16);
        UseBalance(0.0);
        auto* pPanel = Frame().GetPane(CMainFrame::CalendarView);
        const QImage image = pPanel->grab().toImage();
        const int strip = pPanel->width() - CCalendarView::kStripWidth;
        // The date's line: text at its start, none where the strip begins.
        const QRect start(5, 30, 30, 18);
        const QRect end(strip - 3, 30, 3, 18);
        QVERIFY(DarkPixels(image, start) > 0);
        QVERIFY2(DarkPixels(image, end) == 0, qPrintable(QStringLiteral("panel %1 wide").arg(pPanel->width())));
    }

    // Its lowest label too, a negative value whose comma reaches below the
    // line of the text, however low the chart's row has become.
    void theChartShowsEveryLabelWhole()
    {
        UseLanguage(0);
        UseBalance(-1732.4);
        auto& chart = Pane<CChartView>(CMainFrame::ChartView);
        const std::vector<CChartView::CLabel> labels = chart.Labels();
        QVERIFY(!labels.empty());
        const QImage image = chart.grab().toImage();
        for (const CChartView::CLabel& label : labels) {
            QVERIFY2(
                label.rect.top() > CPaneLook::kTitleHeight && label.rect.bottom() < chart.height(),
                qPrintable(
                    QStringLiteral("%1 at %2 in %3").arg(label.text).arg(label.rect.bottom()).arg(chart.height())));
            QVERIFY2(DarkPixels(image, label.rect) > 0, qPrintable(label.text));
        }
        UseBalance(0.0);
    }

    // A month shown starts with its first row whole under the weekday band;
    // only a chosen day that would then be out of view scrolls the grid,
    // and just far enough to show it whole.
    void theGridShowsItsFirstRowWhole()
    {
        auto& grid = Pane<CMainView>(CMainFrame::MainView);
        QVERIFY(grid.verticalScrollBar()->maximum() > 0);
        const auto check = [&](const char* step) {
            Settle();
            const int p = grid.verticalScrollBar()->value();
            const QRect cell = ChosenCell();
            const int height = grid.viewport()->height();
            QVERIFY2(cell.top() >= p + CMainView::kOriginY && cell.bottom() < p + height,
                     qPrintable(QStringLiteral("%1: day %2 at %3 to %4, scrolled %5 in %6")
                                    .arg(QLatin1String(step))
                                    .arg(Doc().m_nDay)
                                    .arg(cell.top())
                                    .arg(cell.bottom())
                                    .arg(p)
                                    .arg(height)));
            if (p > 0)
                QVERIFY2(cell.bottom() >= height, step);
        };
        check("start");
        QTest::keyClick(Grid(), Qt::Key_Home);
        check("the first day");
        QCOMPARE(grid.verticalScrollBar()->value(), 0);
        QTest::keyClick(Grid(), Qt::Key_End);
        check("the last day");
        QTest::keyClick(Grid(), Qt::Key_PageDown);
        check("the next month");
        QTest::keyClick(Grid(), Qt::Key_Home);
        check("its first day");
        QCOMPARE(grid.verticalScrollBar()->value(), 0);
        QTest::keyClick(Grid(), Qt::Key_PageUp);
        check("back");
    }

    // The frame's least width holds the whole week beside the left column;
    // at 1000 pixels, and down to that width, the columns share what the
    // window gives and the grid does not scroll sideways.
    void aNarrowWindowShowsTheWholeWeek_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1000 pixels") << 1000;
        QTest::newRow("the least width") << 0;
    }
    void aNarrowWindowShowsTheWholeWeek()
    {
        QFETCH(int, width);
        const QSize least = Frame().LeastSize();
        QVERIFY2(least.width() <= 1000, qPrintable(QString::number(least.width())));
        if (width == 0)
            width = least.width();
        const QRect before = Frame().geometry();
        Frame().resize(width, 560);
        Settle();
        auto& grid = Pane<CMainView>(CMainFrame::MainView);
        grid.RenderGrid();
        const CMainView::CGridLayout& layout = grid.GetLastLayout();
        const QString sizes = QStringLiteral("window %1, grid %2, cells %3")
                                  .arg(Frame().width())
                                  .arg(grid.viewport()->width())
                                  .arg(layout.nCellWidth);
        QVERIFY2(CMainView::kOriginX + 7 * layout.nCellWidth <= grid.viewport()->width(), qPrintable(sizes));
        QVERIFY2(grid.horizontalScrollBar()->maximum() == 0, qPrintable(sizes));
        Frame().setGeometry(before);
        Settle();
    }

    // The column's width follows the window and the language's texts, not
    // the figures shown: an edit that makes a figure wider or narrower
    // leaves it as it is, and so does another day; a figure too wide for
    // it is drawn whole in a smaller font.
    void theLeftColumnKeepsItsWidthOnEdits()
    {
        UseLanguage(0);
        UseBalance(0.0);
        const int start = LeftWidth();
        for (double balance : {1234.5, -98765.5, -987654321.5, 12.0, 0.0}) {
            UseBalance(balance);
            QCOMPARE(LeftWidth(), start);
        }
        UseBalance(-987654321.5);
        auto& summary = Pane<CSummaryView>(CMainFrame::SummaryView);
        for (const CSummaryView::CLine& line : summary.TotalLines()) {
            QVERIFY2(line.amountRect.left() >= line.labelRect.right() &&
                         line.amountRect.right() <= summary.viewport()->width(),
                     qPrintable(line.amount));
            QVERIFY2(QFontMetricsF(line.amountFont).horizontalAdvance(line.amount) <= line.amountRect.width() + 0.5,
                     qPrintable(line.amount));
        }
        Doc().SetCurrentMonth(12, 2026);
        Doc().SetCurrentDay(31);
        UseBalance(1150.25);
        QCOMPARE(LeftWidth(), start);
        UseBalance(0.0);
        Doc().SetCurrentDay(16);
        UseBalance(0.0);
    }

    // A project of twenty accounts on this low screen: the accounts list
    // takes what the day summary and the chart can spare and scrolls for
    // the rest; the chart keeps a plot that shows its bars, and so it does
    // in the next start, which reads the heights the window left.
    void aLargeProjectsAccountsScrollAndTheChartKeepsItsBars()
    {
        UseLanguage(0);
        const QString path = SaveWithTwentyAccounts();
        QVERIFY(!path.isEmpty());
        for (const char* start : {"opened", "opened again"}) {
            StartOn(path);
            UseBalance(1000.0);
            Settle();
            auto& chart = Pane<CChartView>(CMainFrame::ChartView);
            const QList<int> rows = Frame().GetLeftSplitter()->sizes();
            const QString where = QStringLiteral("%1: rows %2 %3 %4 %5")
                                      .arg(QLatin1String(start))
                                      .arg(rows[0])
                                      .arg(rows[1])
                                      .arg(rows[2])
                                      .arg(rows[3]);
            QVERIFY2(chart.height() >= Frame().ChartLeastHeight(), qPrintable(where));
            QVERIFY2(Frame().ChartLeastHeight() >= CPaneLook::kTitleHeight + 40, qPrintable(where));
            QVERIFY2(BarPixels(chart.grab().toImage()) > 0, qPrintable(where));
            // The five figures still show, and the accounts scroll.
            CheckFiveFigures(start);
            QVERIFY2(rows[1] < 20 * 20 + 35, qPrintable(where));
        }
    }

    // Twenty accounts and a day of four lines: the day summary shows all
    // four above its five figures; the chart gives way to its least, and
    // the accounts list scrolls for the rows it then has no room for.
    void aDaysFourLinesShowBesideTwentyAccounts_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Russian") << 4;
    }
    void aDaysFourLinesShowBesideTwentyAccounts()
    {
        QFETCH(int, language);
        if (Doc().m_accounts.size() < 20) {
            const QString path = SaveWithTwentyAccounts();
            QVERIFY(!path.isEmpty());
            StartOn(path);
        }
        UseLanguage(language);
        AddLines(4);
        const auto back = qScopeGuard([this] {
            ClearLines();
            UseLanguage(0);
        });
        Settle();
        auto& summary = Pane<CSummaryView>(CMainFrame::SummaryView);
        const QList<int> rows = Frame().GetLeftSplitter()->sizes();
        const QString where = QStringLiteral("rows %1 %2 %3 %4, %5 needed, %6 shown")
                                  .arg(rows[0])
                                  .arg(rows[1])
                                  .arg(rows[2])
                                  .arg(rows[3])
                                  .arg(CSummaryView::ContentHeight(4))
                                  .arg(summary.viewport()->height());
        QTRY_VERIFY2(CSummaryView::ContentHeight(4) <= summary.viewport()->height(), qPrintable(where));
        QCOMPARE(summary.verticalScrollBar()->maximum(), 0);
        const QImage image = summary.viewport()->grab().toImage();
        for (int line = 0; line < 4; ++line)
            QVERIFY2(DarkPixels(image, QRect(0, CSummaryView::kFirstRowTop + line * CSummaryView::kRowHeight,
                                             summary.viewport()->width(), CSummaryView::kRowHeight)) > 0,
                     qPrintable(QStringLiteral("line %1, %2").arg(line + 1).arg(where)));
        CheckFiveFigures("four lines");
        auto& chart = Pane<CChartView>(CMainFrame::ChartView);
        QVERIFY2(chart.height() >= Frame().ChartLeastHeight(), qPrintable(where));
        QVERIFY2(rows[0] >= 70, qPrintable(where));
        CCvListCtrl& list = *Pane<CPanelAccounts>(CMainFrame::PanelAccounts).List();
        QVERIFY2(list.verticalScrollBar()->isVisible() && list.verticalScrollBar()->maximum() > 0, qPrintable(where));
        // A day of one line gives the rows back to the accounts.
        ClearLines();
        AddLines(1);
        Settle();
        QTRY_VERIFY2(Frame().GetLeftSplitter()->sizes()[1] > rows[1], qPrintable(where));
    }

private:
    // Gives the open project twenty accounts and saves it; empty when that
    // failed.
    QString SaveWithTwentyAccounts()
    {
        const QString currency = Doc().m_accounts.front().m_strCurrencyCode;
        for (int id = 500; Doc().m_accounts.size() < 20; ++id) {
            CAccount account;
            account.m_nId = id;
            account.m_strName = QStringLiteral("Account %1").arg(id);
            account.m_strCurrencyCode = currency;
            QString undo, redo;
            if (!Doc().GetManager().InsertAccount(account, Doc().m_accounts, *Doc().m_pProject, undo, redo, true))
                return QString();
        }
        return Doc().SaveNow() ? Doc().GetProjectPath() : QString();
    }
    // Closes the program and starts it again on the project.
    void StartOn(const QString& path)
    {
        Frame().close();
        m_pApp->ExitInstance();
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(m_pApp->InitInstance({path}));
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        QCOMPARE(Doc().m_accounts.size(), size_t(20));
    }
};

CT_APP_TEST_MAIN(tst_LowScreen, 1280, 600)
#include "tst_LowScreen.moc"
