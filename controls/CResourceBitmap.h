#pragma once

#include "controls/CBitmapHolder.h"

#include <QByteArray>
#include <QString>

// A picture loaded from the program's resources by name or number. A module
// is a resource folder: empty means the pictures built into the program
// (":/pictures"), where picture <n> is "<n>.png"; any other folder holds
// "<name>.png" files the same way. The resource type says how the bytes are
// decoded: "PNGIMAGES" as PNG, anything else by what the bytes show.
class CResourceBitmap : public CBitmapHolder
{
public:
    static constexpr const char* kPngImages = "PNGIMAGES";

    CResourceBitmap() = default;
    ~CResourceBitmap() override;

    // Releases the picture and the resource bytes it was decoded from.
    void Empty() override;

    // False for a missing or empty resource and for bytes that do not decode;
    // the holder is then empty.
    bool Load(const QString& name, const QString& type = QString::fromLatin1(kPngImages),
              const QString& module = QString());
    bool LoadById(int nId, const QString& type = QString::fromLatin1(kPngImages),
                  const QString& module = QString());

    // The resource's bytes, kept while the picture exists.
    bool HasBlock() const { return !m_block.isNull(); }

private:
    QByteArray m_block;
};
