#pragma once

#include <QImage>
#include <QWidget>

// The picture of the product shown while the program starts: a frameless,
// topmost tool window exactly the size of picture 291, centred on the
// screen.
class CSplashWindow : public QWidget
{
public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 148;

    CSplashWindow();
    // Shows the window centred on the primary screen.
    void ShowCentred();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // Read at the first paint and kept: the start paints the window more
    // than once.
    QImage m_picture;
    bool m_bPictureRead = false;
};
