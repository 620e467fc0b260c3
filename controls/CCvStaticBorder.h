#pragma once

#include "core/GdiTypes.h"

// One side of a CCvStatic's border.
class CCvStaticBorder
{
public:
    enum ESide
    {
        Top = 0,
        Right = 1,
        Bottom = 2,
        Left = 3,
    };

    CCvStaticBorder() = default;
    virtual ~CCvStaticBorder();

    // Turns the border on with that side, width in pixels and colour.
    void Set(int nSide, int nWidth, COLORREF crColor);

    int m_nWidth = 0;
    COLORREF m_crColor = 0;
    bool m_bOn = false;
    int m_nSide = Top;
};
