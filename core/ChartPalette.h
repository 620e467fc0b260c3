#pragma once
// The 24 colours of the pie charts and their list icons: greens through
// blues and purples to reds and oranges, in this order.

#include "core/GdiTypes.h"

#include <array>

namespace ChartPalette {

constexpr int kCount = 24;

constexpr std::array<COLORREF, kCount> kColors = {
    RGB(149, 204, 59), RGB(135, 202, 78), RGB(119, 201, 98), RGB(99, 199, 125),  RGB(80, 196, 151),
    RGB(65, 191, 176), RGB(58, 185, 193), RGB(59, 173, 204), RGB(81, 149, 204),  RGB(114, 121, 204),
    RGB(154, 89, 204), RGB(186, 64, 204), RGB(204, 57, 173), RGB(204, 57, 140),  RGB(204, 57, 107),
    RGB(202, 57, 79),  RGB(203, 57, 59),  RGB(208, 65, 57),  RGB(214, 80, 57),   RGB(221, 97, 57),
    RGB(229, 117, 57), RGB(236, 134, 63), RGB(241, 148, 67), RGB(241, 178, 67),
};

} // namespace ChartPalette
