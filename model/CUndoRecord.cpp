#include "model/CUndoRecord.h"
#include "platform/LargeTextBuffer.h"

#include <QStringDecoder>
#include <QStringView>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A packed text is a leading byte, then its pieces one after the other, each
// a CPieceHeader and the piece compressed on its own at zlib's fastest level.
// The pieces let a replay unpack them on several threads at once, straight
// into the text, and keep every buffer a piece long; they also let a text be
// packed while it is still being written, a piece at a time.
//
// A piece's form tells how its characters were written before compression.
// UTF-8 halves what zlib reads for the ASCII the commands are made of; a
// piece holding a lone surrogate (which UTF-8 cannot carry) keeps its UTF-16
// code units instead.
constexpr char kPacked = 'P';
constexpr quint32 kUtf8 = 'U';
constexpr quint32 kUtf16 = 'W';
constexpr int kLevel = 1;
constexpr unsigned kMostUnpackThreads = 4;

struct CPieceHeader
{
    quint32 nChars = 0;
    quint32 nRawBytes = 0;
    quint32 nPackedBytes = 0;
    quint32 nForm = kUtf8;
};

struct CPiece
{
    CPieceHeader header;
    const char* pPacked = nullptr;
    qsizetype nFirstChar = 0;
};

void AppendPiece(QByteArray& packed, QStringView piece, std::vector<Bytef>& buffer)
{
    const bool utf8 = piece.isValidUtf16();
    QByteArray converted;
    QByteArrayView raw;
    if (utf8) {
        converted = piece.toUtf8();
        raw = converted;
    } else {
        raw = QByteArrayView(reinterpret_cast<const char*>(piece.data()), piece.size() * qsizetype(sizeof(QChar)));
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    buffer.resize(packedSize);
    compress2(buffer.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), kLevel);
    const CPieceHeader header{quint32(piece.size()), quint32(raw.size()), quint32(packedSize), utf8 ? kUtf8 : kUtf16};
    packed.append(reinterpret_cast<const char*>(&header), sizeof header);
    packed.append(reinterpret_cast<const char*>(buffer.data()), qsizetype(packedSize));
}

std::vector<CPiece> ReadPieces(const QByteArray& packed, qsizetype& nChars)
{
    std::vector<CPiece> pieces;
    nChars = 0;
    for (qsizetype at = 1; at + qsizetype(sizeof(CPieceHeader)) <= packed.size();) {
        CPiece piece;
        std::memcpy(&piece.header, packed.constData() + at, sizeof piece.header);
        at += qsizetype(sizeof piece.header);
        piece.pPacked = packed.constData() + at;
        piece.nFirstChar = nChars;
        at += piece.header.nPackedBytes;
        nChars += piece.header.nChars;
        pieces.push_back(piece);
    }
    return pieces;
}

void UnpackPiece(const CPiece& piece, QChar* pText, std::vector<char>& buffer)
{
    const bool utf8 = piece.header.nForm == kUtf8;
    QChar* pTarget = pText + piece.nFirstChar;
    char* pRaw = reinterpret_cast<char*>(pTarget);
    if (utf8) {
        buffer.resize(piece.header.nRawBytes);
        pRaw = buffer.data();
    }
    uLongf rawSize = piece.header.nRawBytes;
    uncompress(reinterpret_cast<Bytef*>(pRaw), &rawSize, reinterpret_cast<const Bytef*>(piece.pPacked),
               piece.header.nPackedBytes);
    if (!utf8)
        return;
    // A byte order mark is a character like any other in a command text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    decoder.appendToBuffer(pTarget, QByteArrayView(pRaw, qsizetype(rawSize)));
}

} // namespace

QByteArray CUndoRecord::PackText(const QString& text)
{
    if (text.size() < kPackFrom)
        return QByteArray();
    QByteArray packed(1, kPacked);
    std::vector<Bytef> buffer;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype length = std::min(kPieceChars, text.size() - from);
        // A pair stays whole inside one piece, which UTF-8 needs.
        if (from + length < text.size() && text.at(from + length - 1).isHighSurrogate())
            ++length;
        AppendPiece(packed, QStringView(text).mid(from, length), buffer);
        from += length;
    }
    packed.squeeze();
    return packed;
}

QString CUndoRecord::UnpackText(const QByteArray& packed)
{
    if (packed.isEmpty())
        return QString();
    qsizetype nChars = 0;
    const std::vector<CPiece> pieces = ReadPieces(packed, nChars);
    QString text;
    LargeTextBuffer::Reserve(text, nChars);
    text.resize(nChars);
    QChar* pText = text.data();
    std::atomic<size_t> next{0};
    const auto unpack = [&] {
        std::vector<char> buffer;
        for (size_t index = next++; index < pieces.size(); index = next++)
            UnpackPiece(pieces[index], pText, buffer);
    };
    const unsigned threads =
        std::min({kMostUnpackThreads, std::max(1u, std::thread::hardware_concurrency()), unsigned(pieces.size())});
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back(unpack);
    unpack();
    for (std::thread& helper : helpers)
        helper.join();
    return text;
}

void CPackedTextWriter::Add(QStringView piece)
{
    if (piece.isEmpty())
        return;
    if (!m_pending.empty()) {
        m_pieces.push_back(m_pending.front().get());
        m_pending.pop_front();
    }
    m_pending.push_back(std::async(std::launch::async, [text = piece.toString()] {
        QByteArray packed;
        std::vector<Bytef> buffer;
        AppendPiece(packed, text, buffer);
        return packed;
    }));
}

QByteArray CPackedTextWriter::Take()
{
    for (std::future<QByteArray>& pending : m_pending)
        m_pieces.push_back(pending.get());
    m_pending.clear();
    if (m_pieces.empty())
        return QByteArray();
    qsizetype size = 1;
    for (const QByteArray& piece : m_pieces)
        size += piece.size();
    QByteArray packed;
    packed.reserve(size);
    packed.append(kPacked);
    if (m_order == Order::Append)
        for (const QByteArray& piece : m_pieces)
            packed.append(piece);
    else
        for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it)
            packed.append(*it);
    m_pieces = std::vector<QByteArray>();
    return packed;
}

void CUndoRecord::TakePacked(const QByteArray& undo, const QByteArray& redo)
{
    if (!undo.isEmpty()) {
        m_packedUndo = undo;
        m_strUndo = QString();
    }
    if (!redo.isEmpty()) {
        m_packedRedo = redo;
        m_strRedo = QString();
    }
}
