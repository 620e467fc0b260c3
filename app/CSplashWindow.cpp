#include "app/CSplashWindow.h"

#include "app/AppIds.h"
#include "resources/pictures/CPictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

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
}

void CSplashWindow::paintEvent(QPaintEvent*)
{
    // The picture is copied as it is, never stretched; without it the window
    // stays as it is.
    const QImage picture = LoadPicture(AppId::SplashPicture);
    QPainter painter(this);
    if (!picture.isNull())
        painter.drawImage(QPoint(0, 0), picture);
}
