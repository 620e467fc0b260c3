// A start on a screen no wider than 1000 pixels (the offscreen platform's
// own 800 x 800): without a remembered size the window fills the screen,
// and a remembered size too small for the panes is not taken again.
#include "AppTestTools.h"

#include "app/CMainFrame.h"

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
        QTest::newRow("room for everything") << QSize(760, 700) << true;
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
        const QSize least = frame.LeastSize();
        QVERIFY(frame.width() >= least.width() && frame.height() >= least.height());
        if (taken)
            QCOMPARE(frame.frameGeometry().size(), remembered);
        else
            QCOMPARE(frame.frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
        app.ExitInstance();
    }
};

CT_APP_TEST_MAIN(tst_AppSmallScreen, 0, 0)
#include "tst_AppSmallScreen.moc"
