/*
 * Writes a parsed RTF model into a QTextDocument, within a cost bound and until a flag cancels it.
 * Build clears the document and runs a CBuilder, which walks the model's blocks with one cursor
 * and pays for each piece through Afford before making it; the first refusal sets the result, and
 * nothing more is afforded after it. Long tables go in as several tables joined by flat
 * paragraphs. PlacePictures works on a finished document, replacing texts by pictures, and shares
 * InsertImage with the builder.
 */
#include "controls/CRtfTextBuilder.h"

#include <QAtomicInt>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <deque>

namespace {

QColor ToColor(const CRtfColor& color)
{
    return QColor(QRgb(0xFF000000u | color.rgb));
}

// Face, size and colours replace those of the base only where the run sets them; weight, italic,
// underline and strike-out are written in either case, so a bold base does not show through a
// plain run. Sizes come in half points: 21 gives 10.5 pt.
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
    // Indexed by the value of f.align, so the order here has to follow that enum. AlignAbsolute
    // keeps left and right from changing places in right-to-left paragraphs.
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
    // A break inside a run becomes a line separator: it starts a new line but stays in the same
    // block, so one model paragraph remains one block. Each character is replaced by exactly one,
    // so "\r\n" gives two separators.
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == u'\n' || u == u'\r')
            c = QChar::LineSeparator;
        else if (u == 0xFDD0 || u == 0xFDD1 || u == QChar::ObjectReplacementCharacter || (u < 0x20 && u != u'\t'))
            c = QChar::ReplacementCharacter;
    }
    return text;
}

// Holds the state of a single build: the model, which has to outlive it, the budget left, the
// result so far and the formats already made.
class CBuilder
{
public:
    CBuilder(const CRtfDocument& model, QTextDocument* doc, const QTextCharFormat& base,
             const std::atomic<bool>* pCancel, qint64 bound)
        : m_model(model), m_doc(doc), m_base(base), m_pCancel(pCancel), m_left(bound)
    {
    }

    CRtfTextBuilder::Result Run()
    {
        QTextCursor cursor(m_doc);
        cursor.beginEditBlock();
        bool fresh = true; // the cursor's block is empty and not yet used
        for (const CRtfBlock& block : m_model.blocks) {
            if (const auto* paragraph = std::get_if<CRtfParagraph>(&block)) {
                // The text of a paragraph is paid for as a whole before any of it is written, so a
                // cut for text falls between paragraphs.
                if (!Afford(ParagraphCost(*paragraph)))
                    break;
                AddParagraph(cursor, *paragraph, fresh);
                fresh = false;
                // A picture inside the paragraph may have used up the budget or met the cancel
                // flag, after the paragraph's own cost was accepted.
                if (m_result != CRtfTextBuilder::Result::Complete)
                    break;
            } else {
                if (!AddTable(cursor, std::get<CRtfTable>(block)))
                    break;
                fresh = true;
            }
        }
        cursor.endEditBlock();
        return m_result;
    }

    // Two for each character, plus 64 for a picture run: runs of 10 and 5 characters cost
    // kBlockCost + 30. A picture's pixels are not in it, as their number is known only after
    // decoding; AddParagraph charges them.
    static qint64 ParagraphCost(const CRtfParagraph& paragraph)
    {
        qint64 cost = CRtfTextBuilder::kBlockCost;
        for (const CRtfRun& run : paragraph.runs)
            cost += 2 * run.text.size() + (run.picture >= 0 ? 64 : 0);
        return cost;
    }

    // The cell is charged a block of its own on top of its paragraphs, so even empty cells use up
    // the budget.
    static qint64 RowCost(const CRtfRow& row)
    {
        qint64 cost = 0;
        for (const CRtfCell& cell : row.cells) {
            cost += CRtfTextBuilder::kBlockCost;
            for (const CRtfParagraph& paragraph : cell.paragraphs)
                cost += ParagraphCost(paragraph);
        }
        return cost;
    }

private:
    // Takes the cost from what is left; false (and the result set) when
    // the build has to stop here.
    bool Afford(qint64 cost)
    {
        // A stop is final: without this check a cheaper piece could still be afforded after a
        // dearer one was refused, leaving a hole in the text.
        if (m_result != CRtfTextBuilder::Result::Complete)
            return false;
        if (m_pCancel && m_pCancel->load(std::memory_order_relaxed)) {
            m_result = CRtfTextBuilder::Result::Cancelled;
            return false;
        }
        // A cost equal to what is left still passes: with 100 left, 100 is taken and leaves 0,
        // while 101 ends the build as Cut and takes nothing.
        if (cost > m_left) {
            m_result = CRtfTextBuilder::Result::Cut;
            return false;
        }
        m_left -= cost;
        return true;
    }

    // A report uses a handful of formats many thousand times: each is made
    // once, and the document finds a format object it has seen at once.
    const QTextCharFormat& CachedCharFormat(const CRtfCharFormat& f)
    {
        for (const auto& [key, format] : m_charFormats)
            if (key == f)
                return format;
        m_charFormats.emplace_back(f, CharFormat(f, m_base));
        return m_charFormats.back().second;
    }

    const QTextBlockFormat& CachedBlockFormat(const CRtfParaFormat& f)
    {
        for (const auto& [key, format] : m_blockFormats)
            if (key == f)
                return format;
        m_blockFormats.emplace_back(f, BlockFormat(f));
        return m_blockFormats.back().second;
    }

    const QTextCharFormat& FirstFormat(const CRtfParagraph& paragraph)
    {
        return paragraph.runs.empty() ? m_base : CachedCharFormat(paragraph.runs[0].format);
    }

    // inCell: the first paragraph of a table cell, whose character format
    // the cell's own format sets.
    void AddParagraph(QTextCursor& cursor, const CRtfParagraph& paragraph, bool fresh, bool inCell = false)
    {
        // A fresh block is filled as it stands; inserting another would leave an empty paragraph
        // in front of the text.
        if (fresh) {
            cursor.setBlockFormat(CachedBlockFormat(paragraph.format));
            if (!inCell)
                cursor.setBlockCharFormat(FirstFormat(paragraph));
        } else {
            cursor.insertBlock(CachedBlockFormat(paragraph.format), FirstFormat(paragraph));
        }
        for (const CRtfRun& run : paragraph.runs) {
            if (run.picture < 0) {
                cursor.insertText(SafeText(run.text), CachedCharFormat(run.format));
                continue;
            }
            const CRtfPicture& picture = m_model.pictures.at(size_t(run.picture));
            const QImage image = QImage::fromData(picture.png, "PNG");
            if (image.isNull())
                continue; // bytes that are no PNG show nothing
            // Four bytes for each pixel of the decoded image: 1000 x 500 costs 2,000,000. When
            // that is refused, the runs before the picture stay and the rest of the paragraph is
            // dropped.
            if (!Afford(4 * qint64(image.width()) * image.height()))
                return;
            // The goal size in twips wins over the pixel size, then the percentage applies: 200
            // pixels without a goal at 50 % are shown 100 wide. The floor of 1 matters because
            // InsertImage takes 0 or less to mean the image's own size.
            double width = picture.goalWidth > 0 ? CRtfTextBuilder::TwipsToPixels(picture.goalWidth) : image.width();
            double height =
                picture.goalHeight > 0 ? CRtfTextBuilder::TwipsToPixels(picture.goalHeight) : image.height();
            width = std::max(1.0, width * picture.scaleX / 100.0);
            height = std::max(1.0, height * picture.scaleY / 100.0);
            CRtfTextBuilder::InsertImage(cursor, image, width, height);
        }
    }

    // False when the build stopped inside the table.
    bool AddTable(QTextCursor& cursor, const CRtfTable& table)
    {
        if (table.rows.empty())
            return true;
        // The table's start mark ends the block the cursor is in, so the
        // paragraph before the table needs no block of its own.
        size_t columns = 1;
        // The widest row sets the column count, and shorter rows leave their last cells empty. A
        // shape can only raise the count, so every cell of a row finds its column.
        for (const CRtfRow& row : table.rows)
            columns = std::max(columns, row.cells.size());
        if (table.shape)
            columns = std::max(columns, table.shape->columns);

        QTextTableFormat format;
        format.setCellPadding(2);
        format.setCellSpacing(0);
        format.setBorderCollapse(true);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(Qt::black);
        const bool borders = table.shape ? table.shape->borders : HasBorders(table);
        format.setBorder(borders ? 1 : 0);
        // One row gives the widths, and all parts share this format, so their fixed columns line
        // up across the joins.
        format.setColumnWidthConstraints(ColumnWidths(table.shape ? table.shape->first : table.rows.front(), columns));

        // The rows the budget allows, then the table in parts.
        size_t count = 0;
        // The rows are counted and paid for first because insertTable needs their number; only the
        // pictures in them are charged while the cells are filled.
        while (count < table.rows.size() && Afford(RowCost(table.rows[count])))
            ++count;
        for (size_t first = 0; first < count; first += CRtfTextBuilder::kRowsPerPart) {
            if (first > 0)
                CRtfTextBuilder::MakeJoin(cursor, m_base);
            // The last part takes what remains: at 100 rows a part, 250 rows would make parts of
            // 100, 100 and 50.
            const size_t rows = std::min<size_t>(CRtfTextBuilder::kRowsPerPart, count - first);
            QTextTable* t = cursor.insertTable(int(rows), int(columns), format);
            for (size_t r = 0; r < rows; ++r) {
                const CRtfRow& row = table.rows[first + r];
                for (size_t c = 0; c < row.cells.size(); ++c) {
                    const CRtfCell& cell = row.cells[c];
                    QTextTableCell target = t->cellAt(int(r), int(c));
                    // A second cursor fills the cells, so the main one is not moved into them.
                    m_cellCursor.setPosition(target.firstPosition());
                    bool firstParagraph = true;
                    for (const CRtfParagraph& paragraph : cell.paragraphs) {
                        AddParagraph(m_cellCursor, paragraph, firstParagraph, firstParagraph);
                        firstParagraph = false;
                    }
                    // The cell's format shares its mark with the first
                    // paragraph's character format, so it holds that format
                    // too.
                    target.setFormat(CachedCellFormat(cell));
                }
            }
            // This is the empty block that Qt keeps behind a table. It becomes the join before the
            // next part, or takes the paragraph that follows the table.
            cursor.setPosition(t->lastPosition() + 1);
        }
        return count == table.rows.size();
    }

    // A single bordered edge gives the whole table a border; CellFormat then sets the edges cell
    // by cell.
    static bool HasBorders(const CRtfTable& table)
    {
        for (const CRtfRow& row : table.rows)
            for (const CRtfCell& cell : row.cells)
                if (cell.borders != CRtfCellBorders{})
                    return true;
        return false;
    }

    // Cells give right edges in twips, not widths, so each width is the distance from the last
    // edge used. Edges 1440, 1440, 4320 give 1440, a variable column and 2880: an edge that does
    // not advance, or is missing, leaves the width to the layout and does not move left.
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

    const QTextTableCellFormat& CachedCellFormat(const CRtfCell& cell)
    {
        const CRtfCharFormat none;
        // A cell without runs is kept apart from one whose run has default formatting: the first
        // takes the base as it is, the second has weight and style written over it.
        const bool hasRun = !cell.paragraphs.empty() && !cell.paragraphs.front().runs.empty();
        const CRtfCharFormat& first = hasRun ? cell.paragraphs.front().runs.front().format : none;
        for (const CCellKey& key : m_cellFormats)
            if (key.hasRun == hasRun && key.first == first && key.shading == cell.shading &&
                key.borders == cell.borders)
                return key.format;
        QTextTableCellFormat format;
        // Merged, not assigned, so that the format remains one for a table cell.
        format.merge(hasRun ? CachedCharFormat(first) : m_base);
        m_cellFormats.push_back({hasRun, first, cell.shading, cell.borders, CellFormat(cell, format)});
        return m_cellFormats.back().format;
    }

    static QTextTableCellFormat CellFormat(const CRtfCell& cell, QTextTableCellFormat format)
    {
        // Set after the merge: the shading of the cell has to replace a background that came from
        // its first run.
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

    // Holds everything a cell's format is made from. Anything new that CellFormat reads has to be
    // added here and to the comparison, or cells would share a wrong format.
    struct CCellKey
    {
        bool hasRun;
        CRtfCharFormat first;
        CRtfColor shading;
        CRtfCellBorders borders;
        QTextTableCellFormat format;
    };

    const CRtfDocument& m_model;
    QTextDocument* m_doc;
    QTextCharFormat m_base;
    // Initialised from m_doc, so it has to be declared after it.
    QTextCursor m_cellCursor{m_doc};
    // Deques: the references handed out stay valid as they grow.
    std::deque<std::pair<CRtfCharFormat, QTextCharFormat>> m_charFormats;
    std::deque<std::pair<CRtfParaFormat, QTextBlockFormat>> m_blockFormats;
    std::deque<CCellKey> m_cellFormats;
    const std::atomic<bool>* m_pCancel;
    qint64 m_left;
    CRtfTextBuilder::Result m_result = CRtfTextBuilder::Result::Complete;
};

} // namespace

CRtfTextBuilder::Result CRtfTextBuilder::Build(const CRtfDocument& model, QTextDocument* doc,
                                               const QTextCharFormat& base, const std::atomic<bool>* pCancel,
                                               qint64 bound)
{
    doc->clear();
    const Result result = CBuilder(model, doc, base, pCancel, bound).Run();
    // A model that was itself cut is reported as Cut even when all of it was built; Cancelled is
    // passed on unchanged.
    return result == Result::Complete && model.bCut ? Result::Cut : result;
}

// Looks for the text from the position on, ignoring case as QTextDocument::find does by default,
// and returns how many pictures went in. Those placed before a cancel stay and are counted.
int CRtfTextBuilder::PlacePictures(QTextDocument* doc, const QString& text, const QImage& image, bool every, int from,
                                   const std::atomic<bool>* pCancel)
{
    if (image.isNull() || text.isEmpty())
        return 0;
    // One change for all the pictures: the layout follows once.
    QTextCursor block(doc);
    block.beginEditBlock();
    int placed = 0;
    for (;;) {
        if (pCancel && pCancel->load(std::memory_order_relaxed))
            break;
        // Each search goes on where the last picture went in: everything
        // in front of it has been searched already.
        QTextCursor found = doc->find(text, from);
        if (found.isNull())
            break;
        // The match is the cursor's selection, so inserting the image replaces the text and leaves
        // the cursor behind the picture.
        InsertImage(found, image);
        ++placed;
        from = found.position();
        if (!every)
            break;
    }
    block.endEditBlock();
    return placed;
}

// Changes the block the cursor is in and inserts nothing, so the cursor has to stand in the empty
// block behind a table. kJoinProperty tells a join from an empty paragraph of the report.
void CRtfTextBuilder::MakeJoin(QTextCursor& cursor, const QTextCharFormat& base)
{
    // The paragraph between two parts takes no room.
    QTextBlockFormat join;
    join.setLineHeight(0, QTextBlockFormat::FixedHeight);
    join.setProperty(kJoinProperty, true);
    cursor.setBlockFormat(join);
    QTextCharFormat tiny = base;
    tiny.setFontPointSize(1);
    cursor.setBlockCharFormat(tiny);
}

// Sums what a full build charges, except the pixels of pictures. A build bounded by this very cost
// can therefore still end as Cut when the model has pictures.
qint64 CRtfTextBuilder::Cost(const CRtfDocument& model)
{
    qint64 cost = 0;
    for (const CRtfBlock& block : model.blocks) {
        if (const auto* paragraph = std::get_if<CRtfParagraph>(&block)) {
            cost += CBuilder::ParagraphCost(*paragraph);
            continue;
        }
        for (const CRtfRow& row : std::get<CRtfTable>(block).rows)
            cost += CBuilder::RowCost(row);
    }
    return cost;
}

void CRtfTextBuilder::InsertImage(QTextCursor& cursor, const QImage& image, double widthPx, double heightPx)
{
    // Names only have to be unique within a document; one counter for the
    // whole program makes them so.
    static QAtomicInt counter;
    const QString name = QStringLiteral("ct-picture:%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    // The format carries only the name; the document finds the image through this resource.
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(widthPx > 0 ? widthPx : image.width());
    format.setHeight(heightPx > 0 ? heightPx : image.height());
    cursor.insertImage(format);
}
