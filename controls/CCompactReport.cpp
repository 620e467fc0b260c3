#include "controls/CCompactReport.h"

#include "controls/CRtfTextBuilder.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>

namespace {

bool HasBorders(const CRtfRow& row)
{
    return std::any_of(row.cells.begin(), row.cells.end(),
                       [](const CRtfCell& cell) { return cell.borders != CRtfCellBorders{}; });
}

} // namespace

size_t CCompactReport::RowsPerPart()
{
    return CRtfTextBuilder::kRowsPerPart;
}

CCompactReport::~CCompactReport() = default;

std::unique_ptr<CCompactReport> CCompactReport::Clone() const
{
    return std::unique_ptr<CCompactReport>(new CCompactReport(*this));
}

std::unique_ptr<CCompactReport> CCompactReport::Make(const CRichContent& content, const QFont& font,
                                                     const QTextCharFormat& base, const std::atomic<bool>* pCancel)
{
    std::unique_ptr<CCompactReport> report = Read(content, font, base, pCancel);
    if (!report || !report->Measure(pCancel))
        return nullptr;
    return report;
}

std::unique_ptr<CCompactReport> CCompactReport::Read(const CRichContent& content, const QFont& font,
                                                     const QTextCharFormat& base, const std::atomic<bool>* pCancel)
{
    CFiller filler(font, base);
    if (!filler.Add(content.text, pCancel))
        return nullptr;
    return filler.Finish(content.placings, pCancel);
}

CCompactReport::CFiller::CFiller(const QFont& font, const QTextCharFormat& base)
    : m_pReport(new CCompactReport),
      m_stream(RowsPerPart(), [this](CRtfDocument&& part, const CRtfReader::CPart& where, QStringView text) {
          return AddPart(std::move(part), where, text);
      })
{
    m_pReport->m_font = font;
    m_pReport->m_base = base;
}

CCompactReport::CFiller::~CFiller() = default;

bool CCompactReport::CFiller::Add(QStringView piece, const std::atomic<bool>* pCancel)
{
    return m_stream.Add(piece, pCancel);
}

std::unique_ptr<CCompactReport> CCompactReport::CFiller::Finish(std::vector<CRichPlacing> placings,
                                                                const std::atomic<bool>* pCancel)
{
    if (!m_stream.Finish(pCancel))
        return nullptr;
    m_pReport->m_placings = std::move(placings);
    return std::move(m_pReport);
}

bool CCompactReport::CFiller::AddPart(CRtfDocument&& part, const CRtfReader::CPart& where, QStringView text)
{
    // The shape of each table: a table's columns are those of the whole
    // table, which is known at its end.
    CPiece piece;
    piece.where = where;
    piece.continuesTable = part.bContinuesTable;
    std::shared_ptr<CRtfTableShape> shape;
    for (const CRtfBlock& block : part.blocks) {
        const auto* table = std::get_if<CRtfTable>(&block);
        if (!table || table->rows.empty())
            continue;
        if (piece.shapes.empty() && part.bContinuesTable && m_open) {
            shape = m_open;
        } else {
            shape = std::make_shared<CRtfTableShape>();
            shape->first = table->rows.front();
        }
        for (const CRtfRow& row : table->rows) {
            shape->columns = std::max(shape->columns, row.cells.size());
            shape->borders = shape->borders || HasBorders(row);
        }
        piece.shapes.push_back(shape);
    }
    const bool endsInTable = !part.blocks.empty() && std::holds_alternative<CRtfTable>(part.blocks.back());
    m_open = endsInTable ? shape : nullptr;
    // The compressed text keeps the room the compressor asked for (the
    // whole text and more) unless it is given back: a long report held
    // its parts about uncompressed.
    piece.text = qCompress(text.toUtf8(), 1);
    piece.text.squeeze();
    m_pReport->m_parts.push_back(std::move(piece));
    return true;
}

bool CCompactReport::Measure(const std::atomic<bool>* pCancel, const std::function<void()>& betweenParts)
{
    // The text of each part as its document holds it: the part ends where
    // the next begins, so its last paragraph end (the document's own) is
    // the next part's first position. Each part tries every picture of one
    // occurrence.
    const size_t parts = m_parts.size();
    std::vector<QString> texts(parts);
    std::vector<std::vector<long>> placed(parts);
    bool cut = false;
    const auto measure = [&](size_t part, std::vector<long>& tried) {
        QTextDocument doc;
        cut = !Build(part, part + 1, &doc, &tried) || cut;
        texts[part] = doc.toRawText().left(std::max(0, doc.characterCount() - 1));
    };
    // On this thread alone: measuring threads of their own were faster,
    // but their heaps kept 30-50 MB after a long report was closed.
    for (size_t part = 0; part < parts; ++part) {
        if (pCancel && pCancel->load())
            return false;
        if (betweenParts)
            betweenParts();
        placed[part].assign(m_placings.size(), -1);
        measure(part, placed[part]);
    }
    if (pCancel && pCancel->load())
        return false;

    // A picture of one occurrence goes into the first part that has its
    // text; a later part that took it too is made again without it.
    m_placedIn.assign(m_placings.size(), -1);
    for (size_t i = 0; i < m_placings.size(); ++i)
        for (size_t part = 0; part < parts && !m_placings[i].every; ++part)
            if (placed[part][i] >= 0) {
                m_placedIn[i] = long(part);
                break;
            }
    for (size_t part = 0; part < parts; ++part) {
        bool again = false;
        std::vector<long> tried(m_placings.size(), -1);
        for (size_t i = 0; i < m_placings.size(); ++i) {
            if (m_placings[i].every)
                continue;
            again = again || (placed[part][i] >= 0 && m_placedIn[i] != long(part));
            if (m_placedIn[i] != long(part))
                tried[i] = m_placedIn[i] >= 0 ? m_placedIn[i] : long(parts);
        }
        if (again)
            measure(part, tried);
    }

    m_bCut = cut;
    // The text of the whole is made at its length at once: grown part by
    // part, its copies while it grew and the parts' texts held at once
    // took more than twice its size, the most a long report needed.
    qsizetype length = 0;
    for (const QString& text : texts)
        length += text.size();
    m_text = QString();
    m_text.reserve(length);
    m_nLength = 0;
    for (size_t part = 0; part < parts; ++part) {
        m_parts[part].start = m_nLength;
        m_text += texts[part];
        m_nLength += long(texts[part].size());
        texts[part] = QString();
    }
    return true;
}

CRtfDocument CCompactReport::ReadPiece(size_t part) const
{
    const CPiece& piece = m_parts[part];
    const QString text = QString::fromUtf8(qUncompress(piece.text));
    CRtfDocument model = CRtfReader::ReadPart(text, piece.where, text.size());
    size_t table = 0;
    for (CRtfBlock& block : model.blocks)
        if (auto* t = std::get_if<CRtfTable>(&block); t && !t->rows.empty() && table < piece.shapes.size())
            t->shape = piece.shapes[table++];
    return model;
}

bool CCompactReport::Build(size_t first, size_t last, QTextDocument* doc, std::vector<long>* pPlacedIn) const
{
    // The parts' models as one: a table that goes on from one part into
    // the next is one table, so the text builder cuts it as the whole.
    CRtfDocument model;
    for (size_t part = first; part < last; ++part) {
        CRtfDocument piece = ReadPiece(part);
        model.bCut = model.bCut || piece.bCut;
        const auto offset = int(model.pictures.size());
        for (CRtfPicture& picture : piece.pictures)
            model.pictures.push_back(std::move(picture));
        for (CRtfBlock& block : piece.blocks) {
            const auto visit = [offset](CRtfParagraph& paragraph) {
                for (CRtfRun& run : paragraph.runs)
                    if (run.picture >= 0)
                        run.picture += offset;
            };
            if (auto* paragraph = std::get_if<CRtfParagraph>(&block))
                visit(*paragraph);
            else
                for (CRtfRow& row : std::get<CRtfTable>(block).rows)
                    for (CRtfCell& cell : row.cells)
                        for (CRtfParagraph& paragraph : cell.paragraphs)
                            visit(paragraph);
        }
        auto begin = piece.blocks.begin();
        if (part > first && piece.bContinuesTable && !model.blocks.empty() && begin != piece.blocks.end() &&
            std::holds_alternative<CRtfTable>(model.blocks.back()) && std::holds_alternative<CRtfTable>(*begin)) {
            auto& rows = std::get<CRtfTable>(model.blocks.back()).rows;
            auto& more = std::get<CRtfTable>(*begin).rows;
            rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
            ++begin;
        }
        model.blocks.insert(model.blocks.end(), std::make_move_iterator(begin),
                            std::make_move_iterator(piece.blocks.end()));
    }

    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(m_font);
    const bool whole = CRtfTextBuilder::Build(model, doc, m_base, nullptr, CRtfTextBuilder::kMemoryBound) ==
                           CRtfTextBuilder::Result::Complete &&
                       !model.bCut;
    // A window that begins or ends inside a table begins or ends with the
    // paragraph joining two of its parts, as the whole has it there.
    if (first > 0 && first < m_parts.size() && m_parts[first].continuesTable) {
        QTextCursor front(doc);
        CRtfTextBuilder::MakeJoin(front, m_base);
    }
    if (last < m_parts.size() && m_parts[last].continuesTable && doc->lastBlock().length() == 1) {
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        CRtfTextBuilder::MakeJoin(end, m_base);
    }

    // Pictures of every occurrence go in wherever their text is; a picture
    // of one occurrence only in the part it went into when the whole was
    // measured (tried part by part then).
    for (size_t i = 0; i < m_placings.size(); ++i) {
        const CRichPlacing& placing = m_placings[i];
        if (placing.every)
            CRtfTextBuilder::PlacePictures(doc, placing.text, placing.image, true);
    }
    for (size_t i = 0; i < m_placings.size(); ++i) {
        const CRichPlacing& placing = m_placings[i];
        if (placing.every)
            continue;
        if (pPlacedIn) {
            if ((*pPlacedIn)[i] < 0 && CRtfTextBuilder::PlacePictures(doc, placing.text, placing.image, false))
                (*pPlacedIn)[i] = long(first);
            continue;
        }
        const long part = i < m_placedIn.size() ? m_placedIn[i] : -1;
        if (part >= long(first) && part < long(last))
            CRtfTextBuilder::PlacePictures(doc, placing.text, placing.image, false,
                                           int(Start(size_t(part)) - Start(first)));
    }
    return whole;
}

qint64 CCompactReport::HeldBytes() const
{
    qint64 bytes = qint64(m_text.capacity()) * qint64(sizeof(QChar));
    for (const CPiece& piece : m_parts)
        bytes += piece.text.capacity();
    return bytes;
}

bool CCompactReport::HasSinglePictures() const
{
    return std::any_of(m_placings.begin(), m_placings.end(), [](const CRichPlacing& placing) { return !placing.every; });
}

size_t CCompactReport::PartOf(long position) const
{
    if (m_parts.empty())
        return 0;
    const auto after = std::upper_bound(m_parts.begin(), m_parts.end(), position,
                                        [](long at, const CPiece& piece) { return at < piece.start; });
    return after == m_parts.begin() ? 0 : size_t(after - m_parts.begin()) - 1;
}

long CCompactReport::Find(const QString& text, long from) const
{
    if (text.isEmpty() || from < 0 || from > m_nLength)
        return -1;
    if (!text.contains(u' '))
        return long(m_text.indexOf(text, from, Qt::CaseInsensitive));
    // A document finds a no-break space where a space is asked for.
    QStringList pieces = text.split(u' ');
    for (QString& piece : pieces)
        piece = QRegularExpression::escape(piece);
    const QString pattern = pieces.join(QStringLiteral("[ \\x{00A0}]"));
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    return long(m_text.indexOf(expression, from));
}

int CCompactReport::Occurrences(const QString& text, bool every) const
{
    int count = 0;
    for (long at = Find(text, 0); at >= 0; at = Find(text, at + text.size())) {
        ++count;
        if (!every)
            break;
    }
    return count;
}

void CCompactReport::AddPlacing(const CRichPlacing& placing)
{
    m_placings.push_back(placing);
    Measure(nullptr);
}

bool CCompactReport::Slide(QTextDocument* doc, size_t first, size_t last, size_t newFirst, size_t newLast) const
{
    // Only a window that goes on inside a table is cut at its beginning:
    // the paragraph left at the top is then the one joining two parts.
    if (newFirst <= first || newFirst >= last || newLast < last || newLast > m_parts.size() ||
        !m_parts[newFirst].continuesTable)
        return false;
    if (newLast > last) {
        QTextDocument more;
        Window(last, newLast, &more);
        QTextCursor all(&more);
        all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        end.insertFragment(QTextDocumentFragment(all));
        // The pictures the new parts show are resources of their own
        // document; their names are unique to each picture.
        for (QTextBlock block = more.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (const QTextCharFormat format = it.fragment().charFormat(); format.isImageFormat()) {
                    const QUrl name(format.toImageFormat().name());
                    doc->addResource(QTextDocument::ImageResource, name,
                                     more.resource(QTextDocument::ImageResource, name));
                }
    }
    QTextCursor front(doc);
    front.setPosition(int(Start(newFirst) - Start(first)), QTextCursor::KeepAnchor);
    front.removeSelectedText();
    QTextCursor top(doc);
    CRtfTextBuilder::MakeJoin(top, m_base);
    // The document must hold the parts' text at their positions.
    const long length = Start(newLast) - Start(newFirst);
    return doc->characterCount() - 1 >= length &&
           QStringView(doc->toRawText()).left(length) == QStringView(m_text).mid(Start(newFirst), length);
}

void CCompactReport::Window(size_t first, size_t last, QTextDocument* doc) const
{
    last = std::min(last, m_parts.size());
    first = std::min(first, last);
    Build(first, last, doc, nullptr);
}

void CCompactReport::EndWindow(size_t first, size_t last, QTextDocument* doc) const
{
    last = std::min(last, m_parts.size());
    first = std::min(first, last);
    // Once measured, each picture keeps the part the whole gave it.
    if (m_placedIn.size() == m_placings.size()) {
        Build(first, last, doc, nullptr);
        return;
    }
    std::vector<long> tried(m_placings.size(), -1);
    Build(first, last, doc, &tried);
}
