#pragma once

// Archives with raw item names, for the tests of every reader of outside
// archives.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

// An archive with raw item names, written straight through libzip so that the
// names the layer would refuse can be planted.
inline bool WriteRawArchive(const QString& path, const QList<QPair<QByteArray, QByteArray>>& items)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const auto& item : items) {
        zip_source_t* src = zip_source_buffer(za, item.second.constData(), zip_uint64_t(item.second.size()), 0);
        if (!src || zip_file_add(za, item.first.constData(), src, ZIP_FL_ENC_RAW) < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        return false;
    }
    return true;
}
