/*
 * Appends typed values to one byte array, so a test can write a record in the order its reader
 * will take it. The public append methods return the object itself and so chain. Integers wider
 * than a byte and the bits of floating values go through Raw, and both text forms put the count
 * from Length before their characters.
 */
#pragma once

// Builds older-archive byte streams for the tests, field by field, in the
// archive's little-endian layout and text form.

#include "core/CTextScrambler.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>

class ArchiveBytes
{
public:
    ArchiveBytes& Int32(qint32 v) { return Raw<qint32>(v); }
    ArchiveBytes& UInt32(quint32 v) { return Raw<quint32>(v); }
    ArchiveBytes& Int16(qint16 v) { return Raw<qint16>(v); }
    ArchiveBytes& UInt16(quint16 v) { return Raw<quint16>(v); }
    ArchiveBytes& UInt64(quint64 v) { return Raw<quint64>(v); }
    ArchiveBytes& Byte(quint8 v)
    {
        m_data.append(char(v));
        return *this;
    }
    ArchiveBytes& Bool(bool v) { return Byte(v ? 1 : 0); }
    ArchiveBytes& Double(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return Raw<quint64>(bits);
    }
    ArchiveBytes& Float(float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return Raw<quint32>(bits);
    }
    // The two-byte form: 0xFF, 0xFFFE, then the length and UTF-16LE units.
    ArchiveBytes& Text(const QString& text)
    {
        // The mark and the count are separate: "EUR" gives FF FE FF, then 03, then 45 00 55 00 52
        // 00.
        Byte(0xFF).UInt16(0xFFFE);
        Length(text.size());
        for (QChar c : text)
            UInt16(c.unicode());
        return *this;
    }
    // The one-byte form: the length, then 8-bit characters.
    ArchiveBytes& Text8(const QByteArray& bytes)
    {
        Length(bytes.size());
        m_data.append(bytes);
        return *this;
    }
    ArchiveBytes& Scrambled(const QString& text, const QString& key)
    {
        return Text(CTextScrambler().Scramble(text, key));
    }
    ArchiveBytes& Bytes(const QByteArray& bytes)
    {
        m_data.append(bytes);
        return *this;
    }

    const QByteArray& Data() const { return m_data; }
    operator QByteArray() const { return m_data; }

private:
    // Takes one byte up to 254, 0xFF and two bytes up to 65533, and 0xFF, 0xFFFF and four bytes
    // beyond. 300 gives FF 2C 01. A count of 0xFFFE must not use the middle form, where it would
    // read as the mark that Text writes.
    void Length(qint64 n)
    {
        if (n < 0xFF) {
            Byte(quint8(n));
        } else if (n < 0xFFFE) {
            Byte(0xFF).UInt16(quint16(n));
        } else {
            Byte(0xFF).UInt16(0xFFFF).UInt32(quint32(n));
        }
    }
    template <typename T> ArchiveBytes& Raw(T v)
    {
        char buffer[sizeof(T)];
        qToLittleEndian<T>(v, buffer);
        m_data.append(buffer, sizeof(T));
        return *this;
    }

    QByteArray m_data;
};
