/*
 * Turns a text document into RTF by walking its frames, tables, blocks and text fragments and
 * appending control words and escaped text to a byte array. Fonts and colours get their table
 * indices the moment a run or cell first uses them, so the header can be built only after the
 * bodies, though it stands before them in the output. A single document is assembled in memory. A
 * long report goes through one writer run by run, which keeps the indices valid across runs, and
 * its text waits in a scratch file until the header is out.
 */
#include "controls/CRtfWriter.h"

#include "controls/CCompactReport.h"
#include "controls/CReportRuns.h"
#include "controls/CRtfTextBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <map>

namespace {

// Holds what has to outlast a single body: the font and colour lists and the encoded pictures.
// Several documents can pass through one writer, as long as Header is called after the last Body.
class CWriter
{
public:
    // Font 0 is the document's default font, so runs without a face of
    // their own read back in it.
    explicit CWriter(const QTextDocument* doc) : m_doc(doc) { FontIndex(m_doc->defaultFont().family()); }

    QByteArray Run()
    {
        // The body comes first because writing it fills the tables that Header lists.
        QByteArray body;
        Body(body, m_doc, true);
        return Header() + body + Footer();
    }

    // Appends the body of the document. A document of a run of parts that
    // another follows ends with the paragraph the next one begins with: it
    // is not written (toItsEnd false).
    void Body(QByteArray& out, const QTextDocument* doc, bool toItsEnd)
    {
        m_doc = doc;
        // A default block is invalid and equals no block of the document, so with toItsEnd true no
        // paragraph is skipped.
        m_skipped = toItsEnd ? QTextBlock() : doc->lastBlock();
        WriteFrame(out, doc->rootFrame());
    }

    // The tables of the fonts and colours the bodies written so far use.
    QByteArray Header()
    {
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + Escape(m_fonts[i]) + ";}";
        // The semicolon right after \colortbl is the empty entry 0, the automatic colour.
        out += "}\n{\\colortbl;";
        for (QRgb rgb : m_colors)
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue" +
                   QByteArray::number(qBlue(rgb)) + ";";
        out += "}\n";
        return out;
    }

    static QByteArray Footer() { return "}\n"; }

private:
    int FontIndex(const QString& family)
    {
        // Entries are only ever appended, so an index already written into a body stays right.
        int index = m_fonts.indexOf(family);
        if (index < 0) {
            m_fonts << family;
            index = int(m_fonts.size()) - 1;
        }
        return index;
    }

    // Indices of the colour table start at 1: entry 0 is the automatic colour.
    int ColorIndex(const QColor& color)
    {
        // The alpha byte is masked off, so colours that differ only in opacity share one entry.
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        int index = m_colors.indexOf(rgb);
        if (index < 0) {
            m_colors << rgb;
            index = int(m_colors.size()) - 1;
        }
        // The first colour stored is list item 0 and is written as \cf1 or \cb1.
        return index + 1;
    }

    void WriteFrame(QByteArray& out, QTextFrame* frame)
    {
        // The iterator stands either on a child frame or on a block. Frames that are not tables
        // are flattened: their paragraphs come out in place, without the frame itself.
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    WriteTable(out, table);
                else
                    WriteFrame(out, child);
            } else if (!it.currentBlock().blockFormat().hasProperty(CRtfTextBuilder::kJoinProperty) &&
                       it.currentBlock() != m_skipped) {
                WriteBlock(out, it.currentBlock(), false);
                out += "\\par\n";
            }
        }
    }

    void WriteTable(QByteArray& out, QTextTable* table)
    {
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        for (int r = 0; r < table->rows(); ++r) {
            out += "\\trowd\\trgaph30";
            // \cellx takes the right edge of a cell measured from the row's start, so widths add
            // up: columns of 100 and 60 pixels give \cellx1500 and \cellx2400.
            int edge = 0;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCellFormat cell = table->cellAt(r, c).format().toTableCellFormat();
                if (cell.hasProperty(QTextFormat::BackgroundBrush) && cell.background().style() != Qt::NoBrush)
                    out += "\\clcbpat" + QByteArray::number(ColorIndex(cell.background().color()));
                const struct
                {
                    qreal width;
                    const char* word;
                } sides[] = {{cell.leftBorder(), "\\clbrdrl"},
                             {cell.topBorder(), "\\clbrdrt"},
                             {cell.rightBorder(), "\\clbrdrr"},
                             {cell.bottomBorder(), "\\clbrdrb"}};
                for (const auto& side : sides)
                    if (side.width > 0)
                        out += QByteArray(side.word) + "\\brdrs\\brdrw10";
                // A column without a fixed width, such as a percentage, or one beyond the list of
                // constraints gets 1800 twips, which is 120 pixels.
                const bool fixed = c < widths.size() && widths[c].type() == QTextLength::FixedLength;
                edge += fixed ? CRtfTextBuilder::PixelsToTwips(widths[c].rawValue()) : 1800;
                out += "\\cellx" + QByteArray::number(edge);
            }
            out += "\n";
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextBlock block = table->document()->findBlock(cell.firstPosition());
                const int end = cell.lastPosition();
                // \par goes only between the paragraphs of a cell, since \cell ends the last one.
                // A \par before \cell would add an empty paragraph to the cell.
                while (block.isValid()) {
                    WriteBlock(out, block, true);
                    block = block.next();
                    if (!block.isValid() || block.position() > end)
                        break;
                    out += "\\par\n";
                }
                out += "\\cell\n";
            }
            out += "\\row\n";
        }
        // Clears the in-table state, so that what follows is not taken for another cell.
        out += "\\pard\n";
    }

    void WriteBlock(QByteArray& out, const QTextBlock& block, bool inTable)
    {
        const QTextBlockFormat f = block.blockFormat();
        // \pard resets the paragraph's properties, so only those that differ from the defaults
        // need writing. It also clears \intbl, which is why that follows it in every paragraph of
        // a cell.
        out += "\\pard";
        if (inTable)
            out += "\\intbl";
        // Left alignment has no word here, being the state after \pard.
        const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            out += "\\qc";
        else if (align & Qt::AlignRight)
            out += "\\qr";
        else if (align & Qt::AlignJustify)
            out += "\\qj";
        const struct
        {
            qreal pixels;
            const char* word;
        } lengths[] = {{f.leftMargin(), "\\li"},
                       {f.rightMargin(), "\\ri"},
                       {f.textIndent(), "\\fi"},
                       {f.topMargin(), "\\sb"},
                       {f.bottomMargin(), "\\sa"}};
        // A left margin of 20 pixels gives \li300 and a text indent of -10 gives \fi-150; a length
        // that rounds to zero twips is left out.
        for (const auto& length : lengths)
            if (const int twips = CRtfTextBuilder::PixelsToTwips(length.pixels); twips != 0)
                out += length.word + QByteArray::number(twips);
        out += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                // Equal pictures side by side merge into one fragment with one placeholder
                // character each, so three check marks in a row are a text of length 3 and are
                // written three times.
                for (qsizetype i = 0; i < fragment.text().size(); ++i)
                    WritePicture(out, format.toImageFormat());
                continue;
            }
            // The group's braces keep the formats from reaching the next run. The space ends the
            // last control word, so that a text starting with a digit is not read as part of its
            // number.
            out += '{' + CharWords(format) + ' ' + Escape(fragment.text()) + "}";
        }
    }

    QByteArray CharWords(const QTextCharFormat& f)
    {
        QByteArray words;
        const QStringList families = f.fontFamilies().toStringList();
        words += "\\f" +
                 QByteArray::number(FontIndex(families.isEmpty() ? m_doc->defaultFont().family() : families.front()));
        // RTF counts font sizes in half points: 10.5 points is \fs21.
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
            words += "\\fs" + QByteArray::number(qRound(f.fontPointSize() * 2));
        if (f.fontWeight() >= QFont::DemiBold)
            words += "\\b";
        if (f.fontItalic())
            words += "\\i";
        if (f.fontUnderline())
            words += "\\ul";
        if (f.fontStrikeOut())
            words += "\\strike";
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            words += "\\cf" + QByteArray::number(ColorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            words += "\\cb" + QByteArray::number(ColorIndex(f.background().color()));
        return words;
    }

    void WritePicture(QByteArray& out, const QTextImageFormat& format)
    {
        // The resource may be held as an image or as a pixmap, so both are tried. A name that
        // yields neither leaves the picture out.
        const QVariant resource = m_doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
        QImage image = resource.value<QImage>();
        if (image.isNull())
            image = resource.value<QPixmap>().toImage();
        if (image.isNull())
            return;
        // A report places one picture (a check mark) many times: it is
        // encoded once.
        QByteArray& png = m_encoded[image.cacheKey()];
        // Empty means not encoded yet, as the lookup above creates the entry. The reference stays
        // valid because a map does not move its elements.
        if (png.isEmpty()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        // A format without a size takes the picture's own pixels. \picw and \pich give the pixel
        // size, the goals the size on the page in twips: 16 pixels become 240.
        const double width = format.width() > 0 ? format.width() : image.width();
        const double height = format.height() > 0 ? format.height() : image.height();
        out += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
               QByteArray::number(image.height()) + "\\picwgoal" +
               QByteArray::number(CRtfTextBuilder::PixelsToTwips(width)) + "\\pichgoal" +
               QByteArray::number(CRtfTextBuilder::PixelsToTwips(height)) + "\n";
        const QByteArray hex = png.toHex();
        // Each line holds 128 hex digits, or 64 bytes of the picture.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128) + "\n";
        out += "}";
    }

    // The byte of a character in the document's code page (1252), or '?'
    // where the code page has no such character.
    static uchar Cp1252Byte(char16_t u)
    {
        // 0x80-0x9F of code page 1252; 0 where the code page leaves a gap.
        static constexpr char16_t kHigh[32] = {
            0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        // These characters have the same value in Unicode and in the code page.
        if (u == 0x7F || (u >= 0xA0 && u <= 0xFF))
            return uchar(u);
        // The gaps hold 0, which cannot match because Escape passes only values from 0x7F up. The
        // en dash U+2013 is found at index 22 and gives 0x96.
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] == u)
                return uchar(0x80 + i);
        return '?';
    }

    static QByteArray HexByte(uchar byte)
    {
        static const char kDigits[] = "0123456789abcdef";
        QByteArray hex;
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
        return hex;
    }

    static QByteArray Escape(const QString& text)
    {
        QByteArray out;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\\' || u == u'{' || u == u'}') {
                out += '\\';
                out += char(u);
            } else if (u == u'\t') {
                // The space belongs to the control word and is swallowed by the reader; without it
                // a following letter would join the word.
                out += "\\tab ";
            } else if (u == QChar::LineSeparator) {
                out += "\\line ";
            } else if (u == 0x00A0) {
                out += "\\~";
            } else if (u >= 0x20 && u < 0x7F) {
                out += char(u);
            } else if (u >= 0x7F) {
                // \u takes a signed 16-bit number. The one character that
                // \uc1 lets a reader skip is the code-page byte as a hex
                // escape: readers that take a bare '?' for the skipped
                // character drop the real character after it instead.
                out += "\\u" + QByteArray::number(qint16(u)) + "\\'" + HexByte(Cp1252Byte(u));
            }
        }
        return out;
    }

    // The document of the body being written, needed for its default font and pictures. Header
    // does not read it, so the document may be gone by then.
    const QTextDocument* m_doc;
    QTextBlock m_skipped;
    // PNG bytes by the image's cache key, kept across bodies.
    std::map<qint64, QByteArray> m_encoded;
    QStringList m_fonts;
    QList<QRgb> m_colors;
};

} // namespace

QByteArray CRtfWriter::Write(const QTextDocument* doc)
{
    return CWriter(doc).Run();
}

// Nothing reaches the device until all runs are in the scratch file. A failure or cancellation
// after that can leave part of the output in the device.
bool CRtfWriter::Write(const CCompactReport& report, QIODevice* out, const QString& scratchFolder,
                       const std::atomic<bool>* pCancel, const CProgress& progress)
{
    // The font and colour tables come first in the file but are known only
    // once every run is written: the runs' text waits in a scratch file
    // beside the target (a report of a million rows writes some 500 MB).
    QTemporaryFile body(QDir(scratchFolder).filePath(QStringLiteral(".report-XXXXXX.rtf")));
    if (!body.open())
        return false;
    CReportRuns runs(report);
    std::unique_ptr<QTextDocument> doc = runs.Next();
    // One writer serves all runs; a new one for each would start its font and colour indices
    // afresh, and they would not match the single header.
    CWriter writer(doc.get());
    QByteArray text;
    while (doc) {
        if (pCancel && pCancel->load())
            return false;
        text.clear();
        // IsLast is asked before Next moves on, as it decides whether this run's closing paragraph
        // is written or left to the following run.
        writer.Body(text, doc.get(), runs.IsLast());
        // A short write counts as a failure too.
        if (body.write(text) != text.size())
            return false;
        if (progress)
            progress(runs.Last(), report.Parts());
        doc = runs.Next();
    }
    // The text is flushed and rewound for reading before the header, complete by now, goes out
    // ahead of it.
    if (!body.flush() || !body.seek(0) || out->write(writer.Header()) < 0)
        return false;
    // Copied a block at a time.
    constexpr qint64 kBlock = qint64(1) << 20;
    while (!body.atEnd()) {
        if (pCancel && pCancel->load())
            return false;
        const QByteArray block = body.read(kBlock);
        // An empty read before the end is an error; going on would loop without end.
        if (block.isEmpty() || out->write(block) != block.size())
            return false;
    }
    return out->write(CWriter::Footer()) >= 0;
}
