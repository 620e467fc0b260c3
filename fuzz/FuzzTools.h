#pragma once

// Helpers shared by the fuzz targets: inputs as the readers take them, and a
// private folder for the readers that read files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace FuzzTools {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input as 16-bit units, little-endian, the way texts are kept in files
// and on the clipboard; an odd last byte is dropped.
inline QString Utf16(const uint8_t* data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}

inline QByteArray ToUtf16(const QString& text)
{
    QByteArray bytes;
    for (QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xFF));
        bytes.append(char(unit.unicode() >> 8));
    }
    return bytes;
}

// A folder of this process's own, removed when it ends.
inline QString Folder()
{
    static QTemporaryDir dir;
    return dir.path();
}

// A fresh, empty folder inside the process's folder.
inline QString EmptyFolder(const QString& name)
{
    QDir folder(QDir(Folder()).filePath(name));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace FuzzTools
