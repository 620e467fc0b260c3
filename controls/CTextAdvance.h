#pragma once

#include <QFont>
#include <QString>

// QFontMetricsF(font).horizontalAdvance(text), without laying the text out
// where the font allows: a figure's advance is the sum of its characters'
// advances when no two of its neighbouring characters move each other
// (kerning, ligatures) in the font, which is asked once per pair and kept.
// Every figure of the grid and the accounts pane is measured, at several
// sizes when it is fitted, after each edit, and each new figure was laid out
// (shaped) once per measure; most of them are digits and a few marks whose
// advances simply add up.
//
// The answer is the laid-out advance to the bit: advances are whole 64ths
// of a pixel, which a double sums exactly. Texts with characters whose
// layout depends on more than their neighbour (marks, right-to-left and
// complex scripts, controls) are laid out as before.
//
// Kept per thread; a thread's fonts are forgotten past a bound.
class CTextAdvance
{
public:
    static double Of(const QFont& font, const QString& text);
    // QFontMetrics(font).horizontalAdvance(text): the same, rounded as it is.
    static int Whole(const QFont& font, const QString& text);
};
