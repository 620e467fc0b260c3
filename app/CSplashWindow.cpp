#include "app/CSplashWindow.h"

#include "app/AppIds.h"
#include "resources/pictures/CPictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace {

// How long the start waits at most for the screen to take the window.
constexpr int kExposeWaitMs = 500;

} // namespace

CSplashWindow::CSplashWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CSplashWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::ArrowCursor);
    setFixedSize(kWidth, kHeight);
}

void CSplashWindow::ShowCentred()
{
    if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QRect screen = pScreen->geometry();
        move(screen.left() + (screen.width() - kWidth) / 2, screen.top() + (screen.height() - kHeight) / 2);
    }
    show();
    // Start-up runs without an event loop until the main window appears, so
    // the paint a shown window waits for would come only when the splash is
    // gone: it is painted here, once, as soon as the screen has the window.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    repaint();
}

void CSplashWindow::paintEvent(QPaintEvent*)
{
    // The picture is copied as it is, never stretched; without it the window
    // stays as it is.
    if (!std::exchange(m_bPictureRead, true))
        m_picture = LoadPicture(AppId::SplashPicture);
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawImage(QPoint(0, 0), m_picture);
}
