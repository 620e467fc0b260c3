/*
 * Keeps one border line's values; giving them also turns it on.
 */
#include "controls/CCvStaticBorder.h"

CCvStaticBorder::~CCvStaticBorder() = default;

void CCvStaticBorder::Set(int nSide, int nWidth, COLORREF crColor)
{
    m_nSide = nSide;
    m_nWidth = nWidth;
    m_crColor = crColor;
    m_bOn = true;
}
