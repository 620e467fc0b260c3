#pragma once
// Helpers shared by the control tests: render a widget the way it paints
// itself and read what a person would see.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

// Renders the widget over an image first filled with `under`, without the
// widget's own background, so what the widget leaves unpainted shows `under`.
inline QImage RenderOver(QWidget& widget, const QColor& under = Qt::magenta)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(under);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Renders the widget with its background, as the screen shows it.
inline QImage Grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline QColor PixelAt(const QImage& image, int x, int y)
{
    return QColor::fromRgb(image.pixel(x, y));
}

// Pixels in the rectangle clearly darker than mid grey: text drawn in a dark
// colour shows up as some of them, whatever the font.
inline int DarkPixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++count;
    return count;
}

// Pixels of exactly that colour in the rectangle.
inline int PixelsOf(const QImage& image, const QRect& rect, const QColor& colour)
{
    int count = 0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF))
                ++count;
    return count;
}
