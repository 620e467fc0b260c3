#pragma once

// The printer and the printing dialogs are the controls' own, as the reports
// print too.
#include "controls/CPrintDialogs.h"

#include <QSize>

// How large the grid's picture is drawn on a page of that many device
// pixels: across the page less 300 on a portrait page, down the page less
// 700 otherwise, the other side in proportion.
QSize FitGridToPage(int gridWidth, int gridHeight, int horzRes, int vertRes);
