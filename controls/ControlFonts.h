#pragma once
// Fonts of the program's own controls and panes are kept as font records, the
// way the settings and the owning dialogs set them; painting turns them into
// QFont.

#include "core/GdiTypes.h"

#include <QFont>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The record as a QFont. A negative height is the character height in pixels,
// a positive one the cell height; either way its magnitude in pixels (0 leaves
// the size to the font). A weight of 0 leaves the font's own; any other is
// kept within what a font can have.
inline QFont ToQFont(const LOGFONTW& lf)
{
    QFont font(FaceName(lf));
    if (lf.lfHeight != 0)
        font.setPixelSize(std::max(1, std::abs(lf.lfHeight)));
    if (lf.lfWeight > 0)
        font.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

// The font as a record, the fields it does not describe taken from base:
// the height as the negative character height in pixels (points at the
// given dots per inch when the font has no pixel size), the face cut to
// the record's 31 characters.
inline LOGFONTW ToLogFont(const QFont& font, const LOGFONTW& base, int dpi = 96)
{
    LOGFONTW lf = base;
    SetFaceName(lf, font.family());
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * dpi / 72.0));
    lf.lfHeight = -std::max(1, pixels);
    lf.lfWidth = 0;
    lf.lfWeight = qint32(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    return lf;
}
