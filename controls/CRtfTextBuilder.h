#pragma once

#include "platform/CRtfDocument.h"

#include <QTextCharFormat>

#include <cmath>

class QImage;
class QTextCursor;
class QTextDocument;

// Puts the RTF document model into a QTextDocument: paragraphs with their
// alignment, indents and spacing, runs with their character formats,
// tables with their column widths, shading and borders, and PNG pictures as
// image resources of the document.
class CRtfTextBuilder
{
public:
    // Replaces the content of doc. Runs without a face or size take them
    // from base.
    static void Build(const CRtfDocument& model, QTextDocument* doc, const QTextCharFormat& base);

    // Adds the picture to the document's resources under a fresh name and
    // inserts it at the cursor, replacing the selection; widthPx and heightPx
    // give its size on the page (the picture's own size when 0).
    static void InsertImage(QTextCursor& cursor, const QImage& image, double widthPx = 0, double heightPx = 0);

    // Lengths in twips to layout pixels (96 per inch) and back; halves round
    // away from zero, so that a negative indent keeps its value through any
    // number of reads and writes.
    static double TwipsToPixels(int twips) { return twips / 15.0; }
    static int PixelsToTwips(double pixels) { return int(std::lround(pixels * 15.0)); }
};
