#include "controls/CTextFit.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

double Advance(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace

QFont CTextFit::FontToFit(const QFont& font, const QString& text, double width)
{
    const double needed = Advance(font, text);
    if (needed <= width || text.isEmpty())
        return font;
    QFont smaller = font;
    const bool points = font.pointSizeF() > 0;
    double size = points ? font.pointSizeF() : double(font.pixelSize());
    if (size <= 0)
        return font;
    const double full = size;
    const auto sized = [&](double value) {
        if (points)
            smaller.setPointSizeF(value);
        else
            smaller.setPixelSize(int(value));
        return smaller;
    };
    const auto fits = [&](double value) { return Advance(sized(value), text) <= width; };
    // Widths follow the size nearly in proportion; hinting may want a step
    // or two either way.
    const double step = points ? 0.25 : 1.0;
    const double least = 1.0;
    size = std::max(least, std::floor(full * std::max(0.0, width) / needed / step) * step);
    while (size > least && !fits(size))
        size = std::max(least, size - step);
    while (size + step < full && fits(size + step))
        size += step;
    return sized(size);
}
