#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>

class QLayout;
class QWidget;

// Keeps every dialog of the program on its screen. A dialog larger than the
// screen's available area (the screen less the desktop's panels) with its
// window frame is shrunk to it; when its content cannot be made that small,
// the content scrolls inside it. Every dialog is also at least as wide as
// the title bar needs to show its title whole, as far as the screen allows,
// and a modal dialog that was minimised is shown again at once.
class CScreenFit : public QObject
{
public:
    // Watches every dialog the application shows from now on: the program
    // does this once at start. Safe to call again.
    static void Install();
    // Fits the dialog to the available area of its screen, before it is
    // first shown or whenever asked.
    static void Fit(QWidget* pDialog);
    // The width a title bar needs to show the window's title whole beside
    // its icon and buttons.
    static int TitleWidth(const QWidget* pWindow);
    // The size a dialog may have inside the available area of its screen,
    // its window frame left out.
    static QSize Room(const QWidget* pDialog);
    // The layout of the dialog's own content: its layout, or the one moved
    // into the scroll area when the content had to scroll.
    static QLayout* ContentLayout(const QWidget* pDialog);
    // The width that layout may take inside the room.
    static int ContentRoom(const QWidget* pDialog);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    using QObject::QObject;
    // The window frame around the dialog: its own once the window manager
    // has framed it, else that of a framed window of the program.
    static QMargins FrameOf(const QWidget* pDialog);
    // True when the dialog with its frame lies inside its screen's
    // available area.
    static bool Inside(const QWidget* pDialog);

    bool m_bFitting = false;
};
