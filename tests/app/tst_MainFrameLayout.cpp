// The main window's layout on a 1280 x 1024 screen, with frames of their
// own (no document): the splitters' sizes from the remembered values, the
// values stored when the window goes, and the window's placement at start.
#include "AppTestTools.h"

#include "app/CMainFrame.h"

#include <QSplitter>
#include <QStatusBar>

namespace {

void ForgetLayout()
{
    for (int n = 1018; n <= 1040; ++n)
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QString::number(n));
}

} // namespace

class tst_MainFrameLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<CMainFrame> m_pFrame;

    CMainFrame& Frame() { return *m_pFrame; }

    // A frame made and shown as the start-up makes it.
    void Start()
    {
        m_pFrame = std::make_unique<CMainFrame>(nullptr);
        QVERIFY(m_pFrame->OnCreate());
        QVERIFY(m_pFrame->OnCreateClient());
        m_pFrame->setWindowState(Qt::WindowMaximized);
        CTovrinApp::RestoreWindowPlacement(*m_pFrame);
        QVERIFY(QTest::qWaitForWindowExposed(m_pFrame.get()));
    }
    void Close()
    {
        if (m_pFrame)
            m_pFrame->close();
        m_pFrame.reset();
    }

private slots:
    void initTestCase() { CRegistryStore::Global().CreateKey(CRegistryStore::ProductKey()); }
    void init() { ForgetLayout(); }
    void cleanup() { Close(); }

    void defaultLayout()
    {
        Start();
        QCOMPARE(Frame().GetSplitter()->sizes().first(), 180);
        const QList<int> rows = Frame().GetLeftSplitter()->sizes();
        QCOMPARE(rows.mid(0, 3), QList<int>({70, 140, 210}));
        // The day summary takes what the other rows leave.
        QVERIFY(rows[3] > 0);
        QCOMPARE(Frame().GetRightSplitter()->sizes().first(), 28);
        QCOMPARE(Frame().GetPane(CMainFrame::PanelTopView)->height(), 28);
        QVERIFY(!Frame().GetStatusBar()->isVisible());
        QCOMPARE(Frame().frameGeometry(), QRect(30, 30, 1280 - 60, 1024 - 60));
    }

    void storedLayoutValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("splitter"); // 0 the columns, 1 the left rows
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::newRow("width 151 kept") << "1030" << "151" << 0 << 0 << 151;
        QTest::newRow("width 150 reads 180") << "1030" << "150" << 0 << 0 << 180;
        QTest::newRow("width 300") << "1030" << "300" << 0 << 0 << 300;
        QTest::newRow("row 0 31 kept") << "1022" << "31" << 1 << 0 << 31;
        QTest::newRow("row 0 30 reads 70") << "1022" << "30" << 1 << 0 << 70;
        QTest::newRow("row 1 text reads 140") << "1024" << "abc" << 1 << 1 << 140;
        QTest::newRow("row 2 250") << "1026" << "250" << 1 << 2 << 250;
    }
    void storedLayoutValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(int, splitter);
        QFETCH(int, index);
        QFETCH(int, expected);
        WriteValue(name, stored);
        Start();
        QSplitter* pSplitter = splitter == 0 ? Frame().GetSplitter() : Frame().GetLeftSplitter();
        QCOMPARE(pSplitter->sizes().at(index), expected);
    }

    // A window made lower after it was shown (a size remembered from a
    // taller screen, brought onto a laptop's) keeps the calendar's row whole:
    // the day summary and the chart give way first, as at the start, and a
    // row dragged to a height keeps it.
    void aLowerWindowKeepsTheCalendarsRow()
    {
        Start();
        m_pFrame->showNormal();
        QSplitter* pLeft = Frame().GetLeftSplitter();
        QWidget* pHandle = pLeft->handle(1);
        const QPoint centre = pHandle->rect().center();
        QTest::mousePress(pHandle, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseMove(pHandle, centre + QPoint(0, 20));
        QTest::mouseRelease(pHandle, Qt::LeftButton, Qt::NoModifier, centre + QPoint(0, 20));
        const QList<int> before = pLeft->sizes();
        QCOMPARE(before[0], 90);
        for (const int height : {560, 420}) {
            m_pFrame->resize(m_pFrame->width(), height);
            QTRY_COMPARE(m_pFrame->height(), height);
            const QList<int> rows = pLeft->sizes();
            QVERIFY2(rows[0] == before[0], qPrintable(QStringLiteral("%1: %2 %3 %4 %5 of %6").arg(height).arg(rows[0]).arg(rows[1]).arg(rows[2]).arg(rows[3]).arg(pLeft->height())));
            if (height == 560)
                QCOMPARE(rows[1], before[1]);
        }
        m_pFrame->resize(m_pFrame->width(), 900);
        QTRY_COMPARE(m_pFrame->height(), 900);
        QCOMPARE(pLeft->sizes().mid(0, 3), before.mid(0, 3));
    }

    void draggedSplittersAreStoredAtClose()
    {
        Start();
        QSplitter* pLeft = Frame().GetLeftSplitter();
        QSplitter* pColumns = Frame().GetSplitter();
        // Drag the bar under the date panel 40 pixels down and the bar
        // between the columns 60 pixels right.
        auto drag = [](QSplitter* pSplitter, int handle, QPoint by) {
            QWidget* pHandle = pSplitter->handle(handle);
            const QPoint centre = pHandle->rect().center();
            QTest::mousePress(pHandle, Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseMove(pHandle, centre + by);
            QTest::mouseRelease(pHandle, Qt::LeftButton, Qt::NoModifier, centre + by);
        };
        drag(pLeft, 1, QPoint(0, 40));
        drag(pColumns, 1, QPoint(60, 0));
        const QList<int> rows = pLeft->sizes();
        const int width = pColumns->sizes().first();
        QCOMPARE(rows[0], 110);
        QCOMPARE(width, 240);
        Close();
        QCOMPARE(ReadValue("1022"), QString::number(rows[0]));
        QCOMPARE(ReadValue("1024"), QString::number(rows[1]));
        QCOMPARE(ReadValue("1026"), QString::number(rows[2]));
        QCOMPARE(ReadValue("1028"), QString::number(rows[3]));
        QCOMPARE(ReadValue("1030"), QString::number(width));
        for (const char* minimum : {"1023", "1025", "1027", "1029"})
            QCOMPARE(ReadValue(QLatin1String(minimum)), QStringLiteral("25"));

        // The next start restores them.
        Start();
        QCOMPARE(Frame().GetLeftSplitter()->sizes().first(), 110);
        QCOMPARE(Frame().GetSplitter()->sizes().first(), 240);
    }

    void maximisedStateIsRestoredAndStored()
    {
        WriteValue("1021", "y");
        Start();
        QVERIFY(Frame().isMaximized());
        Close();
        QCOMPARE(ReadValue("1021"), QStringLiteral("y"));
    }

    void storedWindowValues_data()
    {
        QTest::addColumn<QStringList>("values"); // name, text, name, text...
        QTest::addColumn<QRect>("expected");
        // 600 pixels cannot show the week beside the left column: the
        // window takes the screen less its margins, as on a first start.
        QTest::newRow("negative width reads 600")
            << QStringList({"1018", "-5", "1019", "400", "1035", "10", "1036", "20"}) << QRect(30, 30, 1220, 964);
        QTest::newRow("negative top reads 0")
            << QStringList({"1018", "1000", "1019", "700", "1035", "15", "1036", "-20"}) << QRect(15, 0, 1000, 700);
        // The window comes back whole on the screen's free area.
        QTest::newRow("negative left comes onto the screen")
            << QStringList({"1018", "1000", "1019", "700", "1035", "-8", "1036", "5"}) << QRect(0, 5, 1000, 700);
        QTest::newRow("restored rectangle wins")
            << QStringList({"1018", "700", "1019", "500", "1035", "1", "1036", "2", "1037", "100", "1038", "50",
                            "1039", "900", "1040", "650"})
            << QRect(100, 50, 800, 600);
        QTest::newRow("right 0 keeps the size")
            << QStringList({"1018", "1000", "1019", "700", "1035", "1", "1036", "2", "1037", "100", "1038", "50",
                            "1039", "0", "1040", "650"})
            << QRect(1, 2, 1000, 700);
        QTest::newRow("bottom 0 keeps the size")
            << QStringList({"1018", "1000", "1019", "700", "1035", "1", "1036", "2", "1037", "100", "1038", "50",
                            "1039", "900", "1040", "0"})
            << QRect(1, 2, 1000, 700);
    }
    void storedWindowValues()
    {
        QFETCH(QStringList, values);
        QFETCH(QRect, expected);
        for (int i = 0; i + 1 < values.size(); i += 2)
            WriteValue(values[i], values[i + 1]);
        Start();
        QCOMPARE(Frame().frameGeometry(), expected);
    }

};

CT_APP_TEST_MAIN(tst_MainFrameLayout, 1280, 1024)
#include "tst_MainFrameLayout.moc"
