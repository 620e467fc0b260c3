#pragma once

#include <QString>

// The message-box seam. The program registers its widget implementation at
// start-up; tests register one that records what was shown and answers as
// scripted. Until one is registered, messages go to the standard error
// stream and are answered with the button that changes nothing.
class CMessageBox
{
public:
    enum EIcon
    {
        NoIcon = 0x00,
        IconError = 0x10,
        IconQuestion = 0x20,
        IconExclamation = 0x30,
        IconInformation = 0x40,
    };
    enum EButtons
    {
        ButtonsOk = 0,
        ButtonsOkCancel = 1,
        ButtonsYesNoCancel = 3,
        ButtonsYesNo = 4,
        ButtonsRetryCancel = 5,
        // Yes and No with No the default: a question whose Yes changes what
        // the person may not have meant to.
        ButtonsYesNoDefaultNo = 6,
    };

    CMessageBox() = default;
    virtual ~CMessageBox();
    CMessageBox(const CMessageBox&) = delete;
    CMessageBox& operator=(const CMessageBox&) = delete;

    // Shows the text with the caption, icon and buttons and returns the
    // button that closed it (IDOK, IDCANCEL, IDYES, IDNO, IDRETRY).
    virtual int Show(const QString& text, const QString& caption, int icon, int buttons) = 0;

    // Shows a message through the registered message box.
    static int Message(const QString& text, const QString& caption, int icon, int buttons = ButtonsOk);
    // Not owned; null goes back to the default. User-interface thread only.
    static void Register(CMessageBox* pMessageBox);
    static CMessageBox& Current();

    // The answer of a message box that nobody can see: OK where OK is the
    // only button, otherwise No or Cancel.
    static int UnattendedAnswer(int buttons);
};
