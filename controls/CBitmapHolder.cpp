/*
 * Releases the picture on demand and at destruction.
 */
#include "controls/CBitmapHolder.h"

CBitmapHolder::~CBitmapHolder()
{
    // A derived class's Empty never runs here.
    CBitmapHolder::Empty();
}

void CBitmapHolder::Empty()
{
    m_pBitmap.reset();
}
