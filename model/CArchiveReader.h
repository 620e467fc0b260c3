#pragma once

#include <QByteArray>
#include <QString>

// Reads the older project files' archive stream: little-endian, packed
// primitives and the archive's length-prefixed text form. The file is outside
// input, so every length and count is checked against the bytes that are
// left before anything is allocated; a stream that cannot be read further
// throws CArchiveException.
class CArchiveReader
{
public:
    // One-byte texts of older files are in a Windows code page; Qt knows it
    // by name ("windows-1252", "windows-1251", ...).
    static constexpr const char* DefaultLegacyCodePage = "windows-1252";

    explicit CArchiveReader(QByteArray data, const char* legacyCodePage = DefaultLegacyCodePage);

    // A file version as one number, so record layouts can switch on it:
    // 3.1 is 301.
    static constexpr int Version(int major, int minor) { return major * 100 + minor; }
    // 2.2 to 2.4 and 3.0 to 3.3: the versions in which accounts, months and
    // the project header share one layout each.
    static constexpr bool IsVersion22To33(int major, int minor)
    {
        const int v = Version(major, minor);
        return (v >= 202 && v <= 204) || (v >= 300 && v <= 303);
    }

    qint64 GetPosition() const { return m_nPosition; }
    qint64 GetSize() const { return m_data.size(); }
    qint64 GetRemaining() const { return m_data.size() - m_nPosition; }
    bool IsAtEnd() const { return GetRemaining() <= 0; }

    qint32 ReadInt32();
    quint32 ReadUInt32();
    qint16 ReadInt16();
    quint16 ReadUInt16();
    quint64 ReadUInt64();
    quint8 ReadByte();
    // One byte; any value other than 0 is true.
    bool ReadBool();
    float ReadFloat();
    double ReadDouble();
    QString ReadString();
    // A text stored through the scrambler under the given key.
    QString ReadScrambledString(const QString& key);

    // A count of items that follow, each at least minBytesPerItem long. A
    // negative count, or one the rest of the stream cannot hold, throws.
    qint32 ReadCount(qint64 minBytesPerItem);

    QByteArray ReadBytes(qint64 count);
    // Every byte from here to the end (the embedded rate-store archive).
    QByteArray ReadRest();

private:
    const char* Take(qint64 count);
    qint64 ReadStringLength(bool& wide);

    QByteArray m_data;
    qint64 m_nPosition = 0;
    QByteArray m_legacyCodePage;
};
