#pragma once
// What the project dialogs share: controls named by their ids with their
// labels from the language file, the product-named message box, and the
// conversion between the program's date-times and Qt's.

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "dialogs/DialogParts.h"
#include "platform/CMessageBox.h"
#include "platform/CTime.h"

#include <QDateTime>
#include <QWidget>

namespace ProjectDlg {

constexpr int kProductNameText = 177;
// "Start Date must be less than Finish Date": the period dialogs refuse it.
constexpr int kStartAfterFinishText = 44;
// The longest password the password dialogs take.
constexpr int kPasswordLimit = 30;

// The control gets its id as object name, which tests find it by.
using ::Named;

// A control of a dialog with its label from the language file.
template <class TWidget>
TWidget* Labelled(QWidget* pParent, int nDialog, int nId)
{
    return Named(new TWidget(g_resources.GetDialogText(nDialog, nId), pParent), nId);
}

// A message with the product name as caption; the button that closed it.
inline int Message(const QString& text, int icon, int buttons = CMessageBox::ButtonsOk)
{
    return CMessageBox::Message(text, g_language.GetText(kProductNameText), icon, buttons);
}

// The text with its "%s" replaced by the value.
inline QString WithValue(QString text, const QString& value)
{
    return text.replace(QLatin1String("%s"), value);
}

inline QDateTime ToDateTime(const CTime& time)
{
    return QDateTime(QDate(time.GetYear(), time.GetMonth(), time.GetDay()),
                     QTime(time.GetHour(), time.GetMinute(), time.GetSecond()));
}

inline CTime ToTime(const QDate& date, int hour, int minute, int second)
{
    return CTime(date.year(), date.month(), date.day(), hour, minute, second);
}

} // namespace ProjectDlg
