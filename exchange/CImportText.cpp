#include "exchange/CImportText.h"

#include "model/CArchiveReader.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

bool IsContinuation(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

// The end of a piece of UTF-8 that starts at from and holds about most
// bytes: before a character's first byte, so no character is cut, but
// never the start itself.
qsizetype PieceEnd(QByteArrayView bytes, qsizetype from, qsizetype most, qsizetype end)
{
    qsizetype cut = std::min(end, from + most);
    while (cut > from && cut < end && IsContinuation(bytes.at(cut)))
        --cut;
    if (cut == from) {
        cut = from + 1;
        while (cut < end && IsContinuation(bytes.at(cut)))
            ++cut;
    }
    return cut;
}

// Whether the bytes are UTF-8 throughout, checked a piece at a time; each
// piece ends before a character's first byte, so the pieces are valid
// exactly when the whole is.
bool IsUtf8(QByteArrayView bytes)
{
    constexpr qsizetype kPiece = 1024 * 1024;
    QString buffer;
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype end = PieceEnd(bytes, from, kPiece, bytes.size());
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArrayView piece = bytes.sliced(from, end - from);
        buffer.resize(utf8.requiredSpace(piece.size()));
        utf8.appendToBuffer(buffer.data(), piece);
        if (utf8.hasError())
            return false;
        from = end;
    }
    return true;
}

} // namespace

CImportText CImportText::FromBytes(QByteArray bytes, qsizetype blockBytes)
{
    CImportText text;
    text.m_nBlockBytes = std::max<qsizetype>(1, blockBytes);
    // Some programs write UTF-16, always after a byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text.m_text = utf16.decode(QByteArrayView(bytes).sliced(2));
        return text;
    }
    if (bytes.startsWith(kUtf8Bom))
        bytes.remove(0, kUtf8Bom.size());
    // A second mark goes too when the decoder passes over one at the start.
    if (bytes.startsWith(kUtf8Bom) &&
        QString(QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless).decode(kUtf8Bom)).isEmpty())
        bytes.remove(0, kUtf8Bom.size());
    text.m_bUtf8 = true;
    if (IsUtf8(bytes)) {
        text.m_bytes = std::move(bytes);
        return text;
    }
    // The legacy code page, turned into UTF-8 a piece at a time.
    constexpr qsizetype kPiece = 1024 * 1024;
    QStringDecoder legacy(CArchiveReader::DefaultLegacyCodePage);
    text.m_bytes.reserve(bytes.size() + bytes.size() / 8);
    for (qsizetype from = 0; from < bytes.size(); from += kPiece) {
        const QByteArrayView piece = QByteArrayView(bytes).sliced(from, std::min(kPiece, bytes.size() - from));
        text.m_bytes += (legacy.isValid() ? legacy.decode(piece) : QString::fromLatin1(piece)).toUtf8();
    }
    return text;
}

QString CImportText::ToString() const
{
    if (!m_bUtf8)
        return m_text;
    // A byte-order mark left in the text is a character of it.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(m_bytes);
}

CImportText::CCursor::CCursor(const CImportText& text, qsizetype from, qsizetype to)
    : m_text(text), m_nBlockEnd(from), m_nEnd(to < 0 ? text.Size() : std::min(to, text.Size())), m_nPos(from)
{
    if (!text.m_bUtf8) {
        m_block = QStringView(text.m_text).sliced(std::min(from, m_nEnd), std::max<qsizetype>(0, m_nEnd - from));
        m_nBlockEnd = m_nEnd;
    }
}

void CImportText::CCursor::LoadBlock()
{
    const qsizetype from = m_nBlockEnd;
    m_nBlockEnd = PieceEnd(m_text.m_bytes, from, m_text.m_nBlockBytes, m_nEnd);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    m_decoded = utf8.decode(QByteArrayView(m_text.m_bytes).sliced(from, m_nBlockEnd - from));
    m_block = m_decoded;
    m_nIndex = 0;
}

bool CImportText::CCursor::NextLine(QString& line, qsizetype& length, qsizetype most)
{
    if (AtEnd())
        return false;
    line.resize(0);
    length = 0;
    for (;;) {
        if (m_nIndex >= m_block.size()) {
            if (m_nBlockEnd >= m_nEnd)
                return true;
            LoadBlock();
        }
        qsizetype end = m_nIndex;
        while (end < m_block.size() && m_block.at(end) != u'\n' && m_block.at(end) != u'\r')
            ++end;
        const QStringView part = m_block.sliced(m_nIndex, end - m_nIndex);
        if (line.size() < most)
            line += part.first(std::min(part.size(), most - line.size()));
        length += part.size();
        Pass(part);
        m_nIndex = end;
        if (end < m_block.size()) {
            if (Next() == u'\r' && !AtEnd() && Peek() == u'\n')
                Next();
            return true;
        }
    }
}
