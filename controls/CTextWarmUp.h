#pragma once

#include <QFont>
#include <QList>

#include <functional>

// The first paint of a window lays out and draws each of its fonts for the
// first time: the font is matched through the font configuration, its file
// opened, its shaping tables read and its glyphs drawn into the glyph cache.
// Those caches belong to the thread that paints, so a window that has time to
// spare before its first paint (the start, while the project is still being
// unpacked) fills them on its own thread.
namespace CTextWarmUp {

// Measures and draws the digits, the signs of figures and the letters in each
// font, once per distinct font, into a picture of the screen's own format
// (whose glyphs the window's paints share). `worthIt` is asked before each
// font: the work stops at its first no.
void Warm(const QList<QFont>& fonts, const std::function<bool()>& worthIt);

} // namespace CTextWarmUp
