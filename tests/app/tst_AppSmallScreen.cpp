// A start on a screen no wider than 1000 pixels (the offscreen platform's
// own 800 x 800): without a remembered size the window fills the screen,
// and a remembered size too small for the panes is not taken again.
#include "AppTestTools.h"

#include "app/CMainFrame.h"

#include <QCursor>
#include <QScreen>

namespace {

void Forget()
{
    CRegistryStore& store = CRegistryStore::Global();
    for (int n = 1018; n <= 1040; ++n)
        store.Remove(CRegistryStore::ProductKey(), QString::number(n));
}

} // namespace

class tst_AppSmallScreen : public QObject
{
    Q_OBJECT

private slots:
    void init() { Forget(); }

    void firstStartFillsTheScreen()
    {
        CTestApp app;
        QVERIFY(app.InitInstance({}));
        CMainFrame& frame = *app.GetMainWnd();
        QVERIFY(frame.isVisible());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(frame.frameGeometry(), available);
        app.ExitInstance();
        QCOMPARE(ReadValue("1018"), QString::number(available.width()));
        QCOMPARE(ReadValue("1019"), QString::number(available.height()));
        QCOMPARE(ReadValue("1007"), QStringLiteral("en"));
    }

    void aRememberedSizeIsTakenOnlyWhenThePanesFit_data()
    {
        QTest::addColumn<QSize>("remembered");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the small first window of before") << QSize(516, 254) << false;
        QTest::newRow("one pixel high") << QSize(700, 1) << false;
        // The week needs more than the screen's 800 pixels beside the left
        // column, so the screen's width is the least a size may have.
        QTest::newRow("too narrow for the week") << QSize(760, 700) << false;
        QTest::newRow("room for everything") << QSize(800, 700) << true;
    }
    void aRememberedSizeIsTakenOnlyWhenThePanesFit()
    {
        QFETCH(QSize, remembered);
        QFETCH(bool, taken);
        WriteValue("1018", QString::number(remembered.width()));
        WriteValue("1019", QString::number(remembered.height()));
        WriteValue("1035", QStringLiteral("10"));
        WriteValue("1036", QStringLiteral("10"));
        CTestApp app;
        QVERIFY(app.InitInstance({}));
        CMainFrame& frame = *app.GetMainWnd();
        const QSize least =
            frame.LeastSize().boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size());
        // Both are the window's outer size, as the remembered one is.
        const QSize outer = frame.frameGeometry().size();
        QVERIFY2(outer.width() >= least.width() && outer.height() >= least.height(),
                 qPrintable(QStringLiteral("%1x%2 in least %3x%4")
                                .arg(outer.width())
                                .arg(outer.height())
                                .arg(least.width())
                                .arg(least.height())));
        if (taken)
            QCOMPARE(frame.frameGeometry().size(), remembered);
        else
            QCOMPARE(frame.frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
        app.ExitInstance();
    }

    // On a short screen the calendar keeps its row (the day's date stays in
    // view): the chart down to a plot that still shows its bars, then the
    // accounts list, which scrolls, give up the height that is missing; the
    // chart goes down to its title only where nothing else is left.
    void aShortColumnTakesHeightFromTheChartThenTheAccounts_data()
    {
        QTest::addColumn<QList<int>>("wanted");
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("fitted");
        // Three handles of 4 pixels: 12 of the column are not rows. The
        // chart's least is 85.
        QTest::newRow("room for all") << QList<int>{70, 140, 210, 0} << 600 << QList<int>{70, 140, 210, 168};
        QTest::newRow("the chart gives way") << QList<int>{70, 140, 210, 0} << 400 << QList<int>{70, 140, 153, 25};
        QTest::newRow("then the accounts") << QList<int>{70, 330, 210, 0} << 430 << QList<int>{70, 238, 85, 25};
        QTest::newRow("a chart remembered on its title")
            << QList<int>{70, 140, 25, 0} << 600 << QList<int>{70, 140, 85, 293};
        QTest::newRow("the calendar last") << QList<int>{70, 330, 210, 0} << 120 << QList<int>{33, 25, 25, 25};
    }
    void aShortColumnTakesHeightFromTheChartThenTheAccounts()
    {
        QFETCH(QList<int>, wanted);
        QFETCH(int, column);
        QFETCH(QList<int>, fitted);
        QCOMPARE(CMainFrame::FitRowHeights(wanted, column, 4, 25, 85), fitted);
    }

    // The day summary asks for its day's lines (up to four, 198 pixels;
    // its least is one line, 153): the chart gives way for them down to
    // its least, then the accounts list, which scrolls, down to its first
    // rows (55).
    void aDaysLinesTakeFromTheChartThenTheAccounts_data()
    {
        QTest::addColumn<QList<int>>("wanted");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("summaryWanted");
        QTest::addColumn<QList<int>>("fitted");
        QTest::newRow("room for all") << QList<int>{70, 140, 210, 0} << 700 << 198 << QList<int>{70, 140, 210, 268};
        QTest::newRow("the chart gives way") << QList<int>{70, 140, 210, 0} << 510 << 198
                                             << QList<int>{70, 140, 90, 198};
        QTest::newRow("then twenty accounts scroll")
            << QList<int>{70, 435, 210, 0} << 540 << 198 << QList<int>{70, 175, 85, 198};
        QTest::newRow("a day of one line leaves them their rows")
            << QList<int>{70, 435, 210, 0} << 540 << 153 << QList<int>{70, 220, 85, 153};
        QTest::newRow("the accounts keep their first rows")
            << QList<int>{70, 435, 210, 0} << 400 << 198 << QList<int>{70, 55, 85, 178};
        QTest::newRow("a few accounts take no more than their rows")
            << QList<int>{70, 95, 210, 0} << 540 << 198 << QList<int>{70, 95, 165, 198};
    }
    void aDaysLinesTakeFromTheChartThenTheAccounts()
    {
        QFETCH(QList<int>, wanted);
        QFETCH(int, column);
        QFETCH(int, summaryWanted);
        QFETCH(QList<int>, fitted);
        QCOMPARE(CMainFrame::FitRowHeights(wanted, column, 4, 153, 85, summaryWanted, 55), fitted);
    }

    // Closing the window closes the project (its last save and backup take
    // seconds on a large one): meanwhile the pointer says the program is at
    // work, and it is itself again after.
    void closingShowsThatTheProgramIsAtWork()
    {
        CTestApp app;
        QVERIFY(app.InitInstance({}));
        CMainFrame& frame = *app.GetMainWnd();
        int shape = -1;
        frame.SetCloseHandler([&] {
            shape = QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1;
            app.GetDocument()->OnCloseDocument();
        });
        frame.close();
        QCOMPARE(shape, int(Qt::WaitCursor));
        QVERIFY(!QGuiApplication::overrideCursor());
        app.ExitInstance();
    }

    void theCalendarKeepsItsRowWhenTheAccountsWantMoreThanTheScreenHas()
    {
        WriteValue("1024", QStringLiteral("600"));
        CTestApp app;
        QVERIFY(app.InitInstance({}));
        CMainFrame& frame = *app.GetMainWnd();
        QTRY_VERIFY(frame.isVisible());
        const QList<int> sizes = frame.GetLeftSplitter()->sizes();
        QCOMPARE(sizes.size(), 4);
        QVERIFY2(sizes[0] >= 60, qPrintable(QString::number(sizes[0])));
        QVERIFY2(sizes[1] < 600, qPrintable(QString::number(sizes[1])));
        app.ExitInstance();
    }
};

CT_APP_TEST_MAIN(tst_AppSmallScreen, 0, 0)
#include "tst_AppSmallScreen.moc"
