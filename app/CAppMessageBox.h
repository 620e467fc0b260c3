#pragma once

#include "platform/CMessageBox.h"

class QFont;

// The program's message boxes: a modal QMessageBox over the active window,
// at least as wide as its caption needs in a window manager's title bar.
class CAppMessageBox : public CMessageBox
{
public:
    int Show(const QString& text, const QString& caption, int icon, int buttons) override;

    // The least width of a box whose title bar shows the caption whole: the
    // caption in bold and room for the title bar's icon and three buttons
    // (this many lines of the font's height).
    static constexpr int kCaptionRoom = 6;
    static int CaptionWidth(const QString& caption, const QFont& font);
};
