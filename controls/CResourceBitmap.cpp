/*
 * Reads a ".png" file from a folder, decodes it and keeps the encoded bytes beside the picture.
 * LoadById only turns a number into a name for Load, which empties the holder before it tries
 * anything.
 */
#include "controls/CResourceBitmap.h"

#include "resources/pictures/CPictures.h"

#include <QDir>
#include <QFile>

CResourceBitmap::~CResourceBitmap()
{
    CResourceBitmap::Empty();
}

void CResourceBitmap::Empty()
{
    CBitmapHolder::Empty();
    m_block = QByteArray();
}

bool CResourceBitmap::Load(const QString& name, const QString& type, const QString& module)
{
    Empty();
    if (name.isEmpty())
        return false;
    QString folder = module;
    if (folder.isEmpty()) {
        CtInitPictures();
        folder = QStringLiteral(":/pictures");
    }
    QFile file(QDir(folder).filePath(name + QStringLiteral(".png")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;

    // Without a format name QImage picks the decoder from the bytes, although the file's name
    // still ends in ".png".
    const char* format = type == QLatin1String(kPngImages) ? "PNG" : nullptr;
    auto pImage = std::make_unique<QImage>();
    if (!pImage->loadFromData(bytes, format) || pImage->isNull())
        return false;
    // Stored only once decoding has succeeded, so that bytes are not kept without their picture.
    m_block = std::move(bytes);
    m_pBitmap = std::move(pImage);
    return true;
}

bool CResourceBitmap::LoadById(int nId, const QString& type, const QString& module)
{
    // Resource numbers are 16-bit.
    if (nId < 0 || nId > 0xFFFF) {
        Empty();
        return false;
    }
    return Load(QString::number(nId), type, module);
}
