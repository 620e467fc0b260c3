#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file written or read whole as text: 8-bit text in the program's code page
// (UTF-8) for the exports and the CSV reader, or 16-bit little-endian units
// for the UTF-16 members of a theme. No byte-order mark is written or
// skipped. Every operation does nothing while no file is open.
class CCvTextFile
{
public:
    // Open flags: a read, a write or both; modeCreate makes the file (emptied
    // unless modeNoTruncate is given), otherwise the file must exist.
    enum OpenFlags : unsigned
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000
    };

    CCvTextFile();
    ~CCvTextFile();
    CCvTextFile(const CCvTextFile&) = delete;
    CCvTextFile& operator=(const CCvTextFile&) = delete;

    virtual bool Open(const QString& path, unsigned flags);
    virtual void Close();

    void WriteAnsiBytes(const QByteArray& text);
    void WriteAnsi(const QString& text);
    void WriteUnicode(const QString& text);
    // From the current position to the end.
    QByteArray ReadAllAnsi();
    QString ReadAllUnicode();

    // 16-bit little-endian units; a last odd byte becomes a unit of its own.
    static QString UnitsFromBytes(const QByteArray& bytes);

private:
    bool m_bOpen = false;
    QFile m_file;
};
