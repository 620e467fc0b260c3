#include "model/CUndoRecord.h"

#include <QStringView>

namespace {

// The first byte of a packed text tells how its characters were written
// before zlib's fastest level compressed them. UTF-8 halves what zlib reads
// for the ASCII the commands are made of; a text holding a lone surrogate
// (which UTF-8 cannot carry) is packed as its UTF-16 code units instead.
constexpr char kUtf8 = 'U';
constexpr char kUtf16 = 'W';
constexpr int kLevel = 1;

QByteArray Compress(char form, const char* data, qsizetype size)
{
    // zlib's output buffer is made for the worst case; the kept form is
    // copied out at its own size, so the record holds no spare room.
    const QByteArray compressed = qCompress(reinterpret_cast<const uchar*>(data), size, kLevel);
    QByteArray packed;
    packed.reserve(compressed.size() + 1);
    packed.append(form);
    packed.append(compressed);
    return packed;
}

} // namespace

QByteArray CUndoRecord::PackText(const QString& text)
{
    if (text.size() < kPackFrom)
        return QByteArray();
    if (QStringView(text).isValidUtf16()) {
        const QByteArray utf8 = text.toUtf8();
        return Compress(kUtf8, utf8.constData(), utf8.size());
    }
    return Compress(kUtf16, reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
}

QString CUndoRecord::UnpackText(const QByteArray& packed)
{
    if (packed.isEmpty())
        return QString();
    const QByteArray raw = qUncompress(reinterpret_cast<const uchar*>(packed.constData()) + 1, packed.size() - 1);
    if (packed.front() == kUtf8)
        return QString::fromUtf8(raw);
    return QString(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / qsizetype(sizeof(QChar)));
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
