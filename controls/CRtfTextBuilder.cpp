#include "controls/CRtfTextBuilder.h"

#include <QAtomicInt>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace {

QColor ToColor(const CRtfColor& color)
{
    return QColor(QRgb(0xFF000000u | color.rgb));
}

QTextCharFormat CharFormat(const CRtfCharFormat& f, const QTextCharFormat& base)
{
    QTextCharFormat format = base;
    if (!f.face.isEmpty())
        format.setFontFamilies(QStringList{f.face});
    if (f.halfPoints > 0)
        format.setFontPointSize(f.halfPoints / 2.0);
    format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(f.italic);
    format.setFontUnderline(f.underline);
    format.setFontStrikeOut(f.strike);
    if (f.color.valid)
        format.setForeground(ToColor(f.color));
    if (f.background.valid)
        format.setBackground(ToColor(f.background));
    return format;
}

QTextBlockFormat BlockFormat(const CRtfParaFormat& f)
{
    QTextBlockFormat format;
    static const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignHCenter,
                                           Qt::AlignRight | Qt::AlignAbsolute, Qt::AlignJustify};
    format.setAlignment(aligns[int(f.align)]);
    format.setLeftMargin(CRtfTextBuilder::TwipsToPixels(f.leftIndent));
    format.setRightMargin(CRtfTextBuilder::TwipsToPixels(f.rightIndent));
    format.setTextIndent(CRtfTextBuilder::TwipsToPixels(f.firstIndent));
    format.setTopMargin(CRtfTextBuilder::TwipsToPixels(f.spaceBefore));
    format.setBottomMargin(CRtfTextBuilder::TwipsToPixels(f.spaceAfter));
    return format;
}

// Characters that QTextDocument reserves for its own structure (paragraph
// and frame marks, objects) would change the document's shape when they
// come as text, and other control characters have no place in a report;
// they are shown as the replacement character instead.
QString SafeText(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == u'\n' || u == u'\r')
            c = QChar::LineSeparator;
        else if (u == 0xFDD0 || u == 0xFDD1 || u == QChar::ObjectReplacementCharacter || (u < 0x20 && u != u'\t'))
            c = QChar::ReplacementCharacter;
    }
    return text;
}

class CBuilder
{
public:
    CBuilder(const CRtfDocument& model, QTextDocument* doc, const QTextCharFormat& base)
        : m_model(model), m_doc(doc), m_base(base)
    {
    }

    void Run()
    {
        QTextCursor cursor(m_doc);
        bool fresh = true; // the cursor's block is empty and not yet used
        for (const CRtfBlock& block : m_model.blocks) {
            if (const auto* paragraph = std::get_if<CRtfParagraph>(&block)) {
                AddParagraph(cursor, *paragraph, fresh);
                fresh = false;
            } else {
                AddTable(cursor, std::get<CRtfTable>(block), fresh);
                fresh = true;
            }
        }
    }

private:
    void AddParagraph(QTextCursor& cursor, const CRtfParagraph& paragraph, bool fresh)
    {
        const QTextCharFormat first = paragraph.runs.empty() ? m_base : CharFormat(paragraph.runs[0].format, m_base);
        if (fresh) {
            cursor.setBlockFormat(BlockFormat(paragraph.format));
            cursor.setBlockCharFormat(first);
        } else {
            cursor.insertBlock(BlockFormat(paragraph.format), first);
        }
        for (const CRtfRun& run : paragraph.runs) {
            if (run.picture < 0) {
                cursor.insertText(SafeText(run.text), CharFormat(run.format, m_base));
                continue;
            }
            const CRtfPicture& picture = m_model.pictures.at(size_t(run.picture));
            const QImage image = QImage::fromData(picture.png, "PNG");
            if (image.isNull())
                continue; // bytes that are no PNG show nothing
            double width = picture.goalWidth > 0 ? CRtfTextBuilder::TwipsToPixels(picture.goalWidth) : image.width();
            double height =
                picture.goalHeight > 0 ? CRtfTextBuilder::TwipsToPixels(picture.goalHeight) : image.height();
            width = std::max(1.0, width * picture.scaleX / 100.0);
            height = std::max(1.0, height * picture.scaleY / 100.0);
            CRtfTextBuilder::InsertImage(cursor, image, width, height);
        }
    }

    void AddTable(QTextCursor& cursor, const CRtfTable& table, bool fresh)
    {
        if (table.rows.empty())
            return;
        // The table's start mark ends the block the cursor is in, so the
        // paragraph before the table needs no block of its own.
        Q_UNUSED(fresh);
        size_t columns = 1;
        for (const CRtfRow& row : table.rows)
            columns = std::max(columns, row.cells.size());
        // Wider rows than any report makes would only slow the layout down.
        columns = std::min<size_t>(columns, 64);

        QTextTableFormat format;
        format.setCellPadding(2);
        format.setCellSpacing(0);
        format.setBorderCollapse(true);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(Qt::black);
        format.setBorder(HasBorders(table) ? 1 : 0);
        format.setColumnWidthConstraints(ColumnWidths(table.rows.front(), columns));
        QTextTable* t = cursor.insertTable(int(std::min<size_t>(table.rows.size(), 100000)), int(columns), format);
        for (int r = 0; r < t->rows(); ++r) {
            const CRtfRow& row = table.rows[size_t(r)];
            for (size_t c = 0; c < row.cells.size() && c < columns; ++c) {
                const CRtfCell& cell = row.cells[c];
                QTextTableCell target = t->cellAt(r, int(c));
                QTextCursor cellCursor = target.firstCursorPosition();
                bool first = true;
                for (const CRtfParagraph& paragraph : cell.paragraphs) {
                    AddParagraph(cellCursor, paragraph, first);
                    first = false;
                }
                // The cell's format shares its mark with the first paragraph's
                // character format, so it is set once the text is in.
                target.setFormat(CellFormat(cell, target.format().toTableCellFormat()));
            }
        }
        cursor.setPosition(t->lastPosition() + 1);
    }

    static bool HasBorders(const CRtfTable& table)
    {
        for (const CRtfRow& row : table.rows)
            for (const CRtfCell& cell : row.cells)
                if (cell.borders != CRtfCellBorders{})
                    return true;
        return false;
    }

    static QList<QTextLength> ColumnWidths(const CRtfRow& row, size_t columns)
    {
        QList<QTextLength> widths;
        int left = 0;
        for (size_t c = 0; c < columns; ++c) {
            const int edge = c < row.cells.size() ? row.cells[c].rightEdge : 0;
            if (edge > left) {
                widths << QTextLength(QTextLength::FixedLength, CRtfTextBuilder::TwipsToPixels(edge - left));
                left = edge;
            } else {
                widths << QTextLength(QTextLength::VariableLength, 0);
            }
        }
        return widths;
    }

    static QTextTableCellFormat CellFormat(const CRtfCell& cell, QTextTableCellFormat format)
    {
        if (cell.shading.valid)
            format.setBackground(ToColor(cell.shading));
        format.setLeftBorder(cell.borders.left ? 1 : 0);
        format.setTopBorder(cell.borders.top ? 1 : 0);
        format.setRightBorder(cell.borders.right ? 1 : 0);
        format.setBottomBorder(cell.borders.bottom ? 1 : 0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(Qt::black);
        return format;
    }

    const CRtfDocument& m_model;
    QTextDocument* m_doc;
    QTextCharFormat m_base;
};

} // namespace

void CRtfTextBuilder::Build(const CRtfDocument& model, QTextDocument* doc, const QTextCharFormat& base)
{
    doc->clear();
    CBuilder(model, doc, base).Run();
}

void CRtfTextBuilder::InsertImage(QTextCursor& cursor, const QImage& image, double widthPx, double heightPx)
{
    // Names only have to be unique within a document; one counter for the
    // whole program makes them so.
    static QAtomicInt counter;
    const QString name = QStringLiteral("ct-picture:%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(widthPx > 0 ? widthPx : image.width());
    format.setHeight(heightPx > 0 ? heightPx : image.height());
    cursor.insertImage(format);
}
