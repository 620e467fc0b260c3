// The main window's place across starts on a 1280 x 1024 screen whose
// windows get a frame, as a window manager gives them one: closed and
// opened again and again it comes back exactly where and as large as it was
// left, frame included, whether the frame is there at once or, as under a
// window manager, only after the window is shown; and a remembered place
// off the screen's free area comes back on it. A window manager that reports
// a frame not yet sized before it frames the window never makes the window
// larger than the screen.
#include "AppTestTools.h"

#include "app/CMainFrame.h"

#include <QScreen>
#include <QWindow>

namespace {

void Remember(const QRect& frame, bool bMaximised)
{
    for (int n = 1018; n <= 1040; ++n)
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QString::number(n));
    WriteValue("1018", QString::number(frame.width()));
    WriteValue("1019", QString::number(frame.height()));
    WriteValue("1035", QString::number(frame.left()));
    WriteValue("1036", QString::number(frame.top()));
    WriteValue("1021", bMaximised ? QStringLiteral("y") : QStringLiteral("n"));
    WriteValue("1037", QString::number(frame.left()));
    WriteValue("1038", QString::number(frame.top()));
    WriteValue("1039", QString::number(frame.left() + frame.width()));
    WriteValue("1040", QString::number(frame.top() + frame.height()));
}

// The normal (restored) outer rectangle the last close remembered.
QRect RememberedNormal()
{
    const auto number = [](const char* name) { return ReadValue(QLatin1String(name)).toInt(); };
    return QRect(QPoint(number("1037"), number("1038")), QPoint(number("1039") - 1, number("1040") - 1));
}

// The window as a window manager that frames late shows it: until the frame
// is made, it reports the frame window it created for the window, one pixel
// square at the window's corner, as the window's outer rectangle.
class CUnsizedFrameFirst : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    bool bFramed = false;

protected:
    QRect ReportedFrame() const override
    {
        return bFramed ? CMainFrame::ReportedFrame() : QRect(geometry().topLeft(), QSize(1, 1));
    }
};

} // namespace

class tst_MainFramePlace : public QObject
{
    Q_OBJECT

    std::unique_ptr<CMainFrame> m_pFrame;

    // A frame made and shown as the start-up makes it. Framed late, the
    // window has no frame when it is first shown and gets one just after,
    // as a window manager frames a window once it is mapped.
    void Start(bool bFramedLate, bool bUnsizedFrameFirst = false)
    {
        if (bUnsizedFrameFirst)
            m_pFrame = std::make_unique<CUnsizedFrameFirst>(nullptr);
        else
            m_pFrame = std::make_unique<CMainFrame>(nullptr);
        QVERIFY(m_pFrame->OnCreate());
        QVERIFY(m_pFrame->OnCreateClient());
        m_pFrame->setWindowFlag(Qt::FramelessWindowHint, bFramedLate);
        CTovrinApp::RestoreWindowPlacement(*m_pFrame);
        QVERIFY(QTest::qWaitForWindowExposed(m_pFrame.get()));
        if (m_pFrame->isMaximized())
            return;
        if (bFramedLate) {
            // The window manager frames the window where it stands: the
            // frame's corner stays, the window moves in by the frame.
            QWindow* pWindow = m_pFrame->windowHandle();
            QCOMPARE(m_pFrame->frameGeometry(), m_pFrame->geometry());
            if (bUnsizedFrameFirst)
                static_cast<CUnsizedFrameFirst*>(m_pFrame.get())->bFramed = true;
            pWindow->setFlags(pWindow->flags() & ~Qt::FramelessWindowHint);
            pWindow->setFramePosition(pWindow->framePosition());
            QApplication::processEvents();
        }
        // The frame is drawn: the outer rectangle is larger than the inner.
        QVERIFY(m_pFrame->frameGeometry().size() != m_pFrame->geometry().size());
    }

private slots:
    void initTestCase() { CRegistryStore::Global().CreateKey(CRegistryStore::ProductKey()); }
    void cleanup() { m_pFrame.reset(); }

    void theWindowComesBackWhereItWasLeft_data()
    {
        QTest::addColumn<QRect>("remembered");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("framedLate");
        QTest::addColumn<QRect>("expected");
        const QRect middle(100, 80, 900, 700);
        for (const bool late : {false, true}) {
            const QByteArray when = late ? "framed after it is shown, " : "framed at once, ";
            const auto row = [&](const char* name) -> QTestData& { return QTest::newRow((when + name).constData()); };
            row("in the middle") << middle << false << late << middle;
            row("the whole screen") << QRect(0, 0, 1280, 1024) << false << late << QRect(0, 0, 1280, 1024);
            row("maximised") << middle << true << late << middle;
            // Off the free area (a larger screen of before, a maximised
            // window of another system): moved, and cut, onto it.
            row("partly off to the right and below")
                << QRect(900, 700, 800, 600) << false << late << QRect(480, 424, 800, 600);
            row("larger than the screen, above and left of it")
                << QRect(-8, -8, 1296, 1040) << false << late << QRect(0, 0, 1280, 1024);
        }
    }
    void theWindowComesBackWhereItWasLeft()
    {
        QFETCH(QRect, remembered);
        QFETCH(bool, maximised);
        QFETCH(bool, framedLate);
        QFETCH(QRect, expected);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 1024));
        Remember(remembered, maximised);
        for (int start = 1; start <= 5; ++start) {
            Start(framedLate);
            QCOMPARE(m_pFrame->isMaximized(), maximised);
            if (!maximised)
                QCOMPARE(m_pFrame->frameGeometry(), expected);
            m_pFrame->close();
            m_pFrame.reset();
            QCOMPARE(RememberedNormal(), expected);
            if (!maximised) {
                QCOMPARE(ReadValue("1018"), QString::number(expected.width()));
                QCOMPARE(ReadValue("1019"), QString::number(expected.height()));
                QCOMPARE(ReadValue("1035"), QString::number(expected.left()));
                QCOMPARE(ReadValue("1036"), QString::number(expected.top()));
            }
        }
    }

    // A window as large as the screen, which the program itself remembers
    // after a small screen was filled, or larger: shown before the window
    // manager has sized its frame, start after start, it comes back the
    // screen's size and on it, title bar included, and is remembered so.
    void anUnsizedFrameNeverMakesTheWindowLargerThanTheScreen_data()
    {
        QTest::addColumn<QRect>("remembered");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1280, 1024);
        QTest::newRow("the whole screen") << screen << screen;
        QTest::newRow("larger than the screen") << QRect(-8, -8, 1296, 1040) << screen;
        QTest::newRow("in the middle") << QRect(100, 80, 900, 700) << QRect(100, 80, 900, 700);
    }
    void anUnsizedFrameNeverMakesTheWindowLargerThanTheScreen()
    {
        QFETCH(QRect, remembered);
        QFETCH(QRect, expected);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        Remember(remembered, false);
        for (int start = 1; start <= 5; ++start) {
            Start(true, true);
            QVERIFY2(available.contains(m_pFrame->frameGeometry()),
                     qPrintable(QStringLiteral("start %1: %2 x %3 at %4, %5")
                                    .arg(start)
                                    .arg(m_pFrame->frameGeometry().width())
                                    .arg(m_pFrame->frameGeometry().height())
                                    .arg(m_pFrame->frameGeometry().left())
                                    .arg(m_pFrame->frameGeometry().top())));
            QCOMPARE(m_pFrame->frameGeometry(), expected);
            m_pFrame->close();
            m_pFrame.reset();
            QCOMPARE(RememberedNormal(), expected);
            QCOMPARE(ReadValue("1018"), QString::number(expected.width()));
            QCOMPARE(ReadValue("1019"), QString::number(expected.height()));
        }
    }

    // Moved and resized by a person, the window comes back there.
    void aPlaceChosenByAPersonIsKept()
    {
        Remember(QRect(100, 80, 900, 700), false);
        Start(true);
        m_pFrame->PlaceFrame(QRect(200, 150, 800, 600));
        QCOMPARE(m_pFrame->frameGeometry(), QRect(200, 150, 800, 600));
        m_pFrame->close();
        m_pFrame.reset();
        for (int start = 0; start < 3; ++start) {
            Start(true);
            QCOMPARE(m_pFrame->frameGeometry(), QRect(200, 150, 800, 600));
            m_pFrame->close();
            m_pFrame.reset();
        }
        QCOMPARE(RememberedNormal(), QRect(200, 150, 800, 600));
    }
};

int main(int argc, char* argv[])
{
    UseOffscreenScreen(1280, 1024, true);
    QApplication application(argc, argv);
    CtInitPictures();
    tst_MainFramePlace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainFramePlace.moc"
