#pragma once

#include <QImage>

#include <memory>

// Owns one decoded picture; users read m_pBitmap directly and draw nothing
// while it is null.
class CBitmapHolder
{
public:
    CBitmapHolder() = default;
    virtual ~CBitmapHolder();
    CBitmapHolder(const CBitmapHolder&) = delete;
    CBitmapHolder& operator=(const CBitmapHolder&) = delete;

    // Deletes the picture, if any.
    virtual void Empty();

    std::unique_ptr<QImage> m_pBitmap;
};
