#pragma once
// Colours of the program's own controls are kept as COLORREF values, the way
// the owning dialogs and views set them; painting turns them into QColor.

#include "core/GdiTypes.h"

#include <QColor>

// The value a colour member holds when nothing is to be filled.
constexpr COLORREF kNoColor = COLORREF(0xFFFFFFFFu);

// Only the red, green and blue bytes count: a set high byte (a palette-relative
// value) still names the same colour.
inline QColor ToQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

inline COLORREF ToColorRef(const QColor& colour)
{
    return RGB(quint8(colour.red()), quint8(colour.green()), quint8(colour.blue()));
}
