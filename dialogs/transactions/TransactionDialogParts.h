#pragma once

#include "core/CSettings.h"
#include "core/CSimpleDate.h"
#include "platform/CTime.h"

#include <QDate>
#include <QString>

// What the transaction dialogs share: their fields' limits, the columns of
// their lists and the dates Qt's pickers take.

// "Sunday", the first of the week's day names (to 30, Saturday).
constexpr int kSundayText = 24;

constexpr int kMaxNameLength = 128;
constexpr int kMaxAmountLength = 25;

// Room beside a cell's text: the margins of the list's cells and headings.
constexpr int kCellPadding = 16;

// A column of a list: its heading's text, its width and its alignment.
struct CColumn
{
    int nText;
    int nWidth;
    int nFormat;
};

inline QDate ToQDate(const CTime& time)
{
    return QDate(time.GetYear(), time.GetMonth(), time.GetDay());
}

inline QDate ToQDate(const CSimpleDate& date)
{
    return QDate(date.GetYear(), date.GetMonth(), date.GetDay());
}

// The settings' time pattern in the picker's notation (AM/PM as "AP").
inline QString PickerTimeFormat(const CSettings* pSettings)
{
    QString pattern = pSettings ? pSettings->GetLocaleShortTimePattern() : QString();
    if (pattern.isEmpty())
        return QStringLiteral("HH:mm");
    pattern.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    return pattern;
}
