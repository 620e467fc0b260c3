// A first start on a screen no wider than 1000 pixels (the offscreen
// platform's own 800 x 800): without a remembered size the window keeps the
// size it was created with instead of filling the screen.
#include "AppTestTools.h"

#include "app/CMainFrame.h"

class tst_AppSmallScreen : public QObject
{
    Q_OBJECT

private slots:
    void firstStartLeavesTheWindowAsCreated()
    {
        CTestApp app;
        QVERIFY(app.InitInstance({}));
        CMainFrame& frame = *app.GetMainWnd();
        QVERIFY(frame.isVisible());
        QVERIFY(!frame.isMaximized());
        QVERIFY(frame.frameGeometry().topLeft() != QPoint(30, 30));
        const QSize created = frame.frameGeometry().size();
        app.ExitInstance();
        QCOMPARE(ReadValue("1018"), QString::number(created.width()));
        QCOMPARE(ReadValue("1019"), QString::number(created.height()));
        QCOMPARE(ReadValue("1007"), QStringLiteral("en"));
    }
};

CT_APP_TEST_MAIN(tst_AppSmallScreen, 0, 0)
#include "tst_AppSmallScreen.moc"
