#pragma once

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
};
