// The main window on a low laptop screen, 1280 x 600, as a person sees it
// after the first start: the day summary shows its five figures (the chart
// gives way first), the chart's labels are whole, the grid shows its first
// row whole unless the chosen day needs the room, a window 1000 pixels wide
// still shows the whole week, and an edit does not move the grid sideways.
#include "AppTestTools.h"

#include "app/CChartView.h"
#include "app/CMainFrame.h"
#include "app/CMainView.h"
#include "app/CSummaryView.h"
#include "document/CTovrinDoc.h"
#include "model/CMonth.h"
#include "platform/CClock.h"

#include <QScrollBar>
#include <QSplitter>

namespace {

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

    // An edit that makes a figure wider widens the column as far as the
    // figure needs; one that makes it narrower again leaves the column as
    // it is, so the grid beside it stays put.
    void theLeftColumnKeepsItsWidthOnEdits()
    {
        UseLanguage(0);
        UseBalance(0.0);
        const int start = LeftWidth();
        UseBalance(-987654321.5);
        const int wide = LeftWidth();
        QVERIFY2(wide >= start, qPrintable(QStringLiteral("%1 then %2").arg(start).arg(wide)));
        QVERIFY(Frame().GetLeftSplitter()->minimumSizeHint().width() <= wide);
        UseBalance(-98765.5);
        QCOMPARE(LeftWidth(), wide);
        UseBalance(12.0);
        QCOMPARE(LeftWidth(), wide);
        UseBalance(0.0);
    }
};

CT_APP_TEST_MAIN(tst_LowScreen, 1280, 600)
#include "tst_LowScreen.moc"
