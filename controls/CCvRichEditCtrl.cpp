#include "controls/CCvRichEditCtrl.h"

#include "controls/CRtfTextBuilder.h"
#include "controls/CRtfWriter.h"
#include "platform/CRtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace {

qreal TwipsToDevice(qreal twips, int dpi)
{
    return twips * dpi / 1440.0;
}

} // namespace

CCvRichEditCtrl::CCvRichEditCtrl(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

CCvRichEditCtrl::~CCvRichEditCtrl()
{
    ReleasePrint();
}

bool CCvRichEditCtrl::Create(quint32 style, const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rect);
    setObjectName(QString::number(id));
    setVisible(style & kWindowVisible);
    return true;
}

void CCvRichEditCtrl::SetOptions(quint16 operation, quint32 options)
{
    // Operations 1 set, 2 add, 3 remove, 4 toggle the given options.
    switch (operation) {
    case 1:
        m_nOptions = options;
        break;
    case 2:
        m_nOptions |= options;
        break;
    case 3:
        m_nOptions &= ~options;
        break;
    case 4:
        m_nOptions ^= options;
        break;
    default:
        break;
    }
}

void CCvRichEditCtrl::LimitText(long count)
{
    m_nTextLimit = count;
}

void CCvRichEditCtrl::SetSel(long start, long end)
{
    const long length = GetTextLength();
    QTextCursor cursor(document());
    if (start < 0) {
        // No selection: the caret stays where the selection ended.
        cursor.setPosition(int(std::clamp<long>(textCursor().selectionEnd(), 0, length)));
        setTextCursor(cursor);
        return;
    }
    if (end < 0 || end > length)
        end = length;
    start = std::min(start, length);
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CCvRichEditCtrl::GetSel(CHARRANGE* range) const
{
    if (!range)
        return;
    const QTextCursor cursor = textCursor();
    range->cpMin = cursor.selectionStart();
    range->cpMax = cursor.selectionEnd();
}

void CCvRichEditCtrl::SetRtfText(const QString& text, quint32 flags, quint32 codePage)
{
    m_nTextFlags = flags;
    m_nCodePage = codePage;
    ReleasePrint();
    const CRtfDocument model = CRtfReader::Read(text);
    CRtfTextBuilder::Build(model, document(), m_defaultFormat);
    setTextCursor(QTextCursor(document()));
}

void CCvRichEditCtrl::SetDefaultCharFormat(quint32 mask, QRgb textColor, quint32 effects, const QString& faceName,
                                           long height, QRgb backColor)
{
    QTextCharFormat& f = m_defaultFormat;
    if (mask & kCharFace)
        f.setFontFamilies(QStringList{faceName});
    if ((mask & kCharSize) && height > 0)
        f.setFontPointSize(height / 20.0);
    if (mask & kCharColor)
        f.setForeground(QColor::fromRgb(textColor));
    if (mask & kCharBackColor)
        f.setBackground(QColor::fromRgb(backColor));
    if (mask & kCharBold)
        f.setFontWeight(effects & kCharBold ? QFont::Bold : QFont::Normal);
    if (mask & kCharItalic)
        f.setFontItalic(effects & kCharItalic);
    if (mask & kCharUnderline)
        f.setFontUnderline(effects & kCharUnderline);
    if (mask & kCharStrikeOut)
        f.setFontStrikeOut(effects & kCharStrikeOut);
    QFont font = document()->defaultFont();
    if (mask & kCharFace)
        font.setFamilies(QStringList{faceName});
    if ((mask & kCharSize) && height > 0)
        font.setPointSizeF(height / 20.0);
    document()->setDefaultFont(font);
}

void CCvRichEditCtrl::SetEventMask(quint32 mask)
{
    m_nEventMask = mask;
}

QString CCvRichEditCtrl::GetTextRange(long start, long end)
{
    const long length = GetTextLength();
    if (end < 0 || end > length)
        end = length;
    start = std::clamp<long>(start, 0, end);
    QString text = document()->toRawText().mid(start, end - start);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1)
            c = u'\n';
    }
    m_strText = text;
    return m_strText;
}

void CCvRichEditCtrl::ShowScrollBars(bool show)
{
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

long CCvRichEditCtrl::GetTextLength() const
{
    // The document's last paragraph mark is not part of the text.
    return std::max(0, document()->characterCount() - 1);
}

void CCvRichEditCtrl::SetTargetDevice(QPaintDevice* device, long lineWidth)
{
    m_targetDevice = device;
    m_targetWidth = lineWidth;
    ReleasePrint();
}

long CCvRichEditCtrl::FindText(const QString& text) const
{
    if (text.isEmpty())
        return -1;
    return document()->toRawText().indexOf(text, 0, Qt::CaseInsensitive);
}

int CCvRichEditCtrl::SaveRtfToFile(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    if (file.write(CRtfWriter::Write(document())) < 0)
        return -1;
    return file.commit() ? 0 : -1;
}

bool CCvRichEditCtrl::InsertPicture(const QImage& image)
{
    if (image.isNull())
        return false;
    QTextCursor cursor = textCursor();
    CRtfTextBuilder::InsertImage(cursor, image);
    setTextCursor(cursor);
    ReleasePrint();
    return true;
}

// ------------------------------------------------------------- printing

void CCvRichEditCtrl::ReleasePrint()
{
    delete m_printDoc;
    m_printDoc = nullptr;
    m_printDevice = nullptr;
    m_printWidth = 0;
    m_slices.clear();
}

void CCvRichEditCtrl::PreparePrint(QPaintDevice* device, qreal widthPx)
{
    if (m_printDoc && m_printDevice == device && qFuzzyCompare(m_printWidth, widthPx))
        return;
    ReleasePrint();
    m_printDoc = document()->clone();
    m_printDoc->documentLayout()->setPaintDevice(device);
    m_printDoc->setTextWidth(widthPx);
    m_printDevice = device;
    m_printWidth = widthPx;

    // Pages end only between slices: after a line of a paragraph or after a
    // whole table row. Rows are kept whole because their cells stand side
    // by side, so a page end inside a row would split text that comes later
    // in the document from text that comes earlier.
    QAbstractTextDocumentLayout* layout = m_printDoc->documentLayout();
    std::vector<Slice> slices;
    auto blockSlices = [&](const QTextBlock& block) {
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() == 0) {
            slices.push_back({long(block.position()), box.top(), box.bottom()});
            return;
        }
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const QRectF r = line.rect().translated(box.topLeft());
            const qreal top = i == 0 ? box.top() : r.top();
            const qreal bottom = i == lines->lineCount() - 1 ? box.bottom() : r.bottom();
            slices.push_back({long(block.position() + line.textStart()), top, bottom});
        }
    };
    QTextFrame* root = m_printDoc->rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        QTextFrame* frame = it.currentFrame();
        if (!frame) {
            blockSlices(it.currentBlock());
            continue;
        }
        const QRectF frameBox = layout->frameBoundingRect(frame);
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) {
            slices.push_back({long(frame->firstPosition() - 1), frameBox.top(), frameBox.bottom()});
            continue;
        }
        qreal top = frameBox.top();
        for (int r = 0; r < table->rows(); ++r) {
            qreal bottom = top;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                for (QTextBlock b = m_printDoc->findBlock(cell.firstPosition());
                     b.isValid() && b.position() <= cell.lastPosition(); b = b.next())
                    bottom = std::max(bottom, layout->blockBoundingRect(b).bottom());
            }
            bottom += table->format().cellPadding() + table->format().border();
            if (r == table->rows() - 1)
                bottom = std::max(bottom, frameBox.bottom());
            const long start = r == 0 ? long(table->firstPosition() - 1) : long(table->cellAt(r, 0).firstPosition());
            slices.push_back({start, top, bottom});
            top = bottom;
        }
    }
    // Starts must rise strictly, and the first page starts at 0.
    for (const Slice& s : slices)
        if (m_slices.empty() || s.start > m_slices.back().start)
            m_slices.push_back(s);
    if (!m_slices.empty())
        m_slices.front().start = 0;
}

long CCvRichEditCtrl::FormatRange(FORMATRANGE* range, bool render)
{
    if (!range) {
        ReleasePrint();
        return 0;
    }
    QPaintDevice* device = range->hdcTarget ? range->hdcTarget : (range->hdc ? range->hdc->device() : nullptr);
    if (!device)
        device = m_targetDevice;
    if (!device)
        return range->chrg.cpMin;
    const int dpiX = device->logicalDpiX();
    const int dpiY = device->logicalDpiY();
    const QRectF area(TwipsToDevice(range->rc.left(), dpiX), TwipsToDevice(range->rc.top(), dpiY),
                      TwipsToDevice(range->rc.width(), dpiX), TwipsToDevice(range->rc.height(), dpiY));
    if (area.width() <= 0 || area.height() <= 0)
        return range->chrg.cpMin;
    PreparePrint(device, area.width());

    const long length = GetTextLength();
    const long start = std::clamp<long>(range->chrg.cpMin, 0, length);
    if (m_slices.empty() || start >= length)
        return length;
    // The slice holding the start, then every further slice that fits.
    size_t first = 0;
    while (first + 1 < m_slices.size() && m_slices[first + 1].start <= start)
        ++first;
    const qreal pageTop = m_slices[first].top;
    size_t next = first + 1;
    while (next < m_slices.size() && m_slices[next].bottom - pageTop <= area.height())
        ++next;
    const long end = next < m_slices.size() ? m_slices[next].start : length;
    const qreal pageBottom = next < m_slices.size() ? m_slices[next].top : m_slices.back().bottom;

    if (render && range->hdc) {
        QPainter* painter = range->hdc;
        painter->save();
        painter->translate(area.left(), area.top() - pageTop);
        const QRectF page(0, pageTop, area.width(), pageBottom - pageTop);
        painter->setClipRect(page);
        // The layout draws every line that touches its clip; one device
        // pixel less on each side keeps the lines of the neighbouring pages
        // out of this page altogether, hidden text included.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = page.adjusted(0, 1, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        m_printDoc->documentLayout()->draw(painter, context);
        painter->restore();
    }
    return end;
}
