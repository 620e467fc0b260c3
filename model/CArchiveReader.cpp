/*
 * Decodes little-endian numbers and length-prefixed texts from a byte array held in memory. Each
 * read moves one shared position forward through Take, which checks the bytes left before it hands
 * out a pointer, so callers must ask for fields in the order they were stored. Texts first get
 * their length and character width from ReadStringLength, then are decoded as two-byte characters
 * or in the legacy code page. Reads that cannot be met throw CArchiveException.
 */
#include "model/CArchiveReader.h"

#include "core/CTextScrambler.h"
#include "core/StoredText.h"
#include "model/CArchiveException.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

namespace {

// Packed fields may start at an odd address, so the bytes are copied into a T instead of being
// read through a cast pointer.
template <typename T> T FromLittleEndian(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return qFromLittleEndian(value);
}

} // namespace

CArchiveReader::CArchiveReader(QByteArray data, const char* legacyCodePage)
    : m_data(std::move(data)), m_legacyCodePage(legacyCodePage ? legacyCodePage : DefaultLegacyCodePage)
{
}

// The pointer refers into m_data and carries no length, so callers read at most count bytes from
// it. The position stays put when this throws.
const char* CArchiveReader::Take(qint64 count)
{
    if (count < 0 || count > GetRemaining())
        throw CArchiveException(CArchiveException::EndOfFile, m_nPosition);
    const char* p = m_data.constData() + m_nPosition;
    m_nPosition += count;
    return p;
}

qint32 CArchiveReader::ReadInt32()
{
    return FromLittleEndian<qint32>(Take(4));
}
quint32 CArchiveReader::ReadUInt32()
{
    return FromLittleEndian<quint32>(Take(4));
}
qint16 CArchiveReader::ReadInt16()
{
    return FromLittleEndian<qint16>(Take(2));
}
quint16 CArchiveReader::ReadUInt16()
{
    return FromLittleEndian<quint16>(Take(2));
}
quint64 CArchiveReader::ReadUInt64()
{
    return FromLittleEndian<quint64>(Take(8));
}
quint8 CArchiveReader::ReadByte()
{
    return quint8(*Take(1));
}
bool CArchiveReader::ReadBool()
{
    return ReadByte() != 0;
}

float CArchiveReader::ReadFloat()
{
    const quint32 bits = ReadUInt32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double CArchiveReader::ReadDouble()
{
    const quint64 bits = ReadUInt64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The length prefix: a byte below 0xFF is the length; 0xFF brings a 16-bit
// value, 0xFFFF a 32-bit one and 0xFFFFFFFF a 64-bit one. A 16-bit 0xFFFE
// right after the first 0xFF only says that two-byte characters follow, and
// the length is read again.
qint64 CArchiveReader::ReadStringLength(bool& wide)
{
    wide = false;
    for (int pass = 0; pass < 2; ++pass) {
        const quint8 b = ReadByte();
        if (b < 0xFF)
            return b;
        const quint16 w = ReadUInt16();
        if (w == 0xFFFE && pass == 0) {
            wide = true;
            continue;
        }
        // The bytes FF 2C 01 give 300. On the second pass 0xFFFE is an ordinary length, 65534.
        if (w < 0xFFFF)
            return w;
        const quint32 d = ReadUInt32();
        if (d < 0xFFFFFFFFu)
            return d;
        const qint64 start = m_nPosition;
        const quint64 q = ReadUInt64();
        // The cap keeps the value within qint64 and lets ReadString double it without overflow.
        if (q > 0x7FFFFFFFu)
            throw CArchiveException(CArchiveException::BadLength, start);
        return qint64(q);
    }
    return 0; // not reached: the second pass always returns
}

QString CArchiveReader::ReadString()
{
    const qint64 start = m_nPosition;
    bool wide = false;
    const qint64 length = ReadStringLength(wide);
    const qint64 bytes = wide ? length * 2 : length;
    // Tested ahead of Take so that the error is BadLength at the start of the prefix, not
    // EndOfFile after it.
    if (bytes > GetRemaining())
        throw CArchiveException(CArchiveException::BadLength, start);
    const char* p = Take(bytes);
    if (wide) {
        QString text(qsizetype(length), Qt::Uninitialized);
        for (qint64 i = 0; i < length; ++i)
            text[qsizetype(i)] = QChar(FromLittleEndian<quint16>(p + 2 * i));
        return text;
    }
    QStringDecoder decoder(m_legacyCodePage.constData());
    // Qt may not know the code page name; Latin-1 then turns each byte into one character.
    if (!decoder.isValid())
        return QString::fromLatin1(p, qsizetype(bytes));
    return decoder.decode(QByteArrayView(p, qsizetype(bytes)));
}

QString CArchiveReader::ReadScrambledString(const QString& key)
{
    // The older files' texts come in as the program's writers write them.
    return StoredText::Cleaned(CTextScrambler().Unscramble(ReadString(), key));
}

qint32 CArchiveReader::ReadCount(qint64 minBytesPerItem)
{
    const qint64 start = m_nPosition;
    const qint32 count = ReadInt32();
    const qint64 perItem = qMax<qint64>(minBytesPerItem, 1);
    // Dividing avoids the overflow a product could have: with 100 bytes left and 16 per item, 6
    // passes and 7 throws.
    if (count < 0 || qint64(count) > GetRemaining() / perItem)
        throw CArchiveException(CArchiveException::BadCount, start);
    return count;
}

QByteArray CArchiveReader::ReadBytes(qint64 count)
{
    const char* p = Take(count);
    return QByteArray(p, qsizetype(count));
}

QByteArray CArchiveReader::ReadRest()
{
    return ReadBytes(GetRemaining());
}
