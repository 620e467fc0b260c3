#include "app/CAppMessageBox.h"

#include "app/CSplashWindow.h"
#include "platform/DialogResults.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

namespace {

struct CButtonAnswer
{
    QMessageBox::StandardButton button;
    int answer;
};
const CButtonAnswer s_answers[] = {
    {QMessageBox::Ok, IDOK},       {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},       {QMessageBox::Retry, IDRETRY},
};

QMessageBox::StandardButtons ButtonsOf(int buttons)
{
    switch (buttons) {
    case CMessageBox::ButtonsOkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case CMessageBox::ButtonsYesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case CMessageBox::ButtonsYesNo:
    case CMessageBox::ButtonsYesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case CMessageBox::ButtonsRetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(int icon)
{
    switch (icon) {
    case CMessageBox::IconError:
        return QMessageBox::Critical;
    case CMessageBox::IconQuestion:
        return QMessageBox::Question;
    case CMessageBox::IconExclamation:
        return QMessageBox::Warning;
    case CMessageBox::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int CAppMessageBox::CaptionWidth(const QString& caption, const QFont& font)
{
    // A window manager writes the caption in a bold face beside the
    // window's icon and its three buttons; a short message would otherwise
    // make the box too narrow for it and the caption is cut.
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(caption) + kCaptionRoom * metrics.height();
}

int CAppMessageBox::Show(const QString& text, const QString& caption, int icon, int buttons)
{
    // The splash stays on top of every window: a message of the start (a
    // project another window has open, a file that cannot be read) would
    // sit under it, and the start would wait for a button nobody sees.
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (dynamic_cast<CSplashWindow*>(pWindow) && pWindow->isVisible())
            pWindow->hide();
    }
    QMessageBox box(IconOf(icon), caption, text, ButtonsOf(buttons), QApplication::activeWindow());
    if (auto* pGrid = qobject_cast<QGridLayout*>(box.layout()))
        pGrid->addItem(new QSpacerItem(CaptionWidth(caption, box.font()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                       pGrid->rowCount(), 0, 1, pGrid->columnCount());
    if (buttons == CMessageBox::ButtonsYesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    const int pressed = box.exec();
    for (const CButtonAnswer& a : s_answers) {
        if (pressed == a.button)
            return a.answer;
    }
    // Closed without a button (Escape, the window's close box).
    return UnattendedAnswer(buttons);
}
