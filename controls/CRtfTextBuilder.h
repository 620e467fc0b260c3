#pragma once

#include "platform/CRtfDocument.h"

#include <QTextCharFormat>
#include <QTextFormat>

#include <atomic>
#include <cmath>

class QImage;
class QTextCursor;
class QTextDocument;

// Puts the RTF document model into a QTextDocument: paragraphs with their
// alignment, indents and spacing, runs with their character formats,
// tables with their column widths, shading and borders, and PNG pictures as
// image resources of the document.
//
// A long table is put in as a run of tables of a few rows each, joined by
// paragraphs of no height: the layout then works through a long report a
// part at a time, so the first page shows without waiting for the last.
class CRtfTextBuilder
{
public:
    // What the document may cost, as an estimate of its memory in bytes
    // (text, paragraphs, table cells and decoded pictures): far above a
    // report of a whole large project, far below what the machine holds.
    static constexpr qint64 kMemoryBound = qint64(2) << 30;
    // Estimated bytes of one paragraph or table cell, laid out.
    static constexpr qint64 kBlockCost = 1024;
    static constexpr int kRowsPerPart = 40;
    // Marks the paragraphs that join the parts of one long table; they
    // belong to no text and the RTF writer leaves them out.
    static constexpr int kJoinProperty = QTextFormat::UserProperty + 0x7431;

    enum class Result
    {
        Complete,
        Cut,       // the rest would have passed the memory bound
        Cancelled, // the cancel flag was raised
    };

    // Replaces the content of doc. Runs without a face or size take them
    // from base. The cancel flag, when given, is read before every row and
    // paragraph.
    static Result Build(const CRtfDocument& model, QTextDocument* doc, const QTextCharFormat& base,
                        const std::atomic<bool>* pCancel = nullptr, qint64 bound = kMemoryBound);
    // Puts a copy of the picture in place of the first occurrence of the
    // text at or after `from` (of every one when every), case-insensitive;
    // the number of pictures placed.
    static int PlacePictures(QTextDocument* doc, const QString& text, const QImage& image, bool every, int from = 0,
                             const std::atomic<bool>* pCancel = nullptr);
    // Makes the cursor's paragraph one that joins two parts of a table.
    static void MakeJoin(QTextCursor& cursor, const QTextCharFormat& base);
    // The estimated cost of the model's content (kMemoryBound's measure).
    static qint64 Cost(const CRtfDocument& model);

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
