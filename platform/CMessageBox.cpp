/*
 * Sends each message to the registered box or, without one, to a default that writes to standard
 * error and answers by itself. Message asks Current for the box at each call, so a Register takes
 * effect from the next message on.
 */
#include "platform/CMessageBox.h"

#include "platform/DialogResults.h"

#include <QTextStream>

#include <atomic>
#include <cstdio>

namespace {

class CStandardErrorMessageBox : public CMessageBox
{
public:
    int Show(const QString& text, const QString& caption, int, int buttons) override
    {
        QTextStream(stderr) << caption << ": " << text << Qt::endl;
        return UnattendedAnswer(buttons);
    }
};

CStandardErrorMessageBox s_defaultMessageBox;
std::atomic<CMessageBox*> s_pRegisteredMessageBox{nullptr};

} // namespace

CMessageBox::~CMessageBox() = default;

int CMessageBox::Message(const QString& text, const QString& caption, int icon, int buttons)
{
    return Current().Show(text, caption, icon, buttons);
}

void CMessageBox::Register(CMessageBox* pMessageBox)
{
    s_pRegisteredMessageBox.store(pMessageBox);
}

CMessageBox& CMessageBox::Current()
{
    // Loaded once: a second load after the test could already see null.
    CMessageBox* pRegistered = s_pRegisteredMessageBox.load();
    return pRegistered ? *pRegistered : s_defaultMessageBox;
}

int CMessageBox::UnattendedAnswer(int buttons)
{
    switch (buttons) {
    case ButtonsOk:
        return IDOK;
    case ButtonsYesNo:
    case ButtonsYesNoDefaultNo:
        return IDNO;
    default:
        return IDCANCEL;
    }
}
