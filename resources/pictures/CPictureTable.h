#pragma once
// The pictures the program loads by number are drawn at build time by
// ct_make_pictures, with shapes only (no text), so that the output does not
// depend on the fonts of the machine that builds it. Each area of the program
// keeps its own pictures in a Pictures_<Area>.cpp file that registers an adder.

#include <QPainter>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

struct CPictureSpec
{
    int nId = 0;
    QSize size;
    // Draws on an image of `size`, first filled with fill.
    std::function<void(QPainter&, const QRect&)> draw;
    QColor fill = Qt::transparent;
};

using CPictureAdder = void (*)(std::vector<CPictureSpec>&);

std::vector<CPictureAdder>& PictureAdders();

struct CPictureRegistrar
{
    explicit CPictureRegistrar(CPictureAdder adder) { PictureAdders().push_back(adder); }
};
