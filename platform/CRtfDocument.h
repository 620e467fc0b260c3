#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <variant>
#include <vector>

// The small document model that RTF text is read into. It holds only what
// the reports and a user's RTF need: paragraphs of formatted runs and
// pictures, and tables of such paragraphs. Colours are resolved to RGB and
// fonts to face names while reading, so the model stands on its own.

struct CRtfColor
{
    bool valid = false; // false: the automatic colour
    quint32 rgb = 0;    // 0xRRGGBB
    bool operator==(const CRtfColor&) const = default;
};

struct CRtfCharFormat
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int halfPoints = 0;  // \fs; 0 when the text gives none (the viewer's default size)
    QString face;        // empty: the default font
    CRtfColor color;
    CRtfColor background;
    bool operator==(const CRtfCharFormat&) const = default;
};

enum class CRtfAlign
{
    Left,
    Center,
    Right,
    Justify
};

// Indents and spacing in twips (1/1440 inch), as RTF writes them.
struct CRtfParaFormat
{
    CRtfAlign align = CRtfAlign::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool operator==(const CRtfParaFormat&) const = default;
};

// A picture as PNG bytes with its intended size in twips (0 when the file
// does not say) and its scale in percent.
struct CRtfPicture
{
    QByteArray png;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
};

// A stretch of text in one format, or one picture (text empty, picture set).
struct CRtfRun
{
    QString text;
    CRtfCharFormat format;
    int picture = -1; // index into CRtfDocument::pictures
};

struct CRtfParagraph
{
    CRtfParaFormat format;
    std::vector<CRtfRun> runs;
    QString PlainText() const;
};

struct CRtfCellBorders
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    bool operator==(const CRtfCellBorders&) const = default;
};

struct CRtfCell
{
    std::vector<CRtfParagraph> paragraphs;
    int rightEdge = 0; // \cellx in twips from the row's left edge; 0 unknown
    CRtfColor shading;
    CRtfCellBorders borders;
};

struct CRtfRow
{
    std::vector<CRtfCell> cells;
};

// What sets a table's columns: its first row's cell edges, its number of
// columns and whether any cell has a border.
struct CRtfTableShape
{
    CRtfRow first;
    size_t columns = 0;
    bool borders = false;
};

struct CRtfTable
{
    std::vector<CRtfRow> rows;
    // The shape of the whole table when these rows are a part of it; null
    // when its own rows set it.
    std::shared_ptr<const CRtfTableShape> shape;
};

using CRtfBlock = std::variant<CRtfParagraph, CRtfTable>;

struct CRtfDocument
{
    std::vector<CRtfBlock> blocks;
    std::vector<CRtfPicture> pictures;
    // Some of the text was left out: groups nested deeper than the reader
    // follows.
    bool bCut = false;
    // A part of a longer text (CRtfReader::ReadParts): its first table goes
    // on with the one the part before ended in.
    bool bContinuesTable = false;
    // Paragraphs joined by "\n", table cells each as their own paragraph.
    QString PlainText() const;
};
