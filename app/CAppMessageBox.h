#pragma once

#include "platform/CMessageBox.h"

// The program's message boxes: a modal QMessageBox over the active window.
class CAppMessageBox : public CMessageBox
{
public:
    int Show(const QString& text, const QString& caption, int icon, int buttons) override;
};
