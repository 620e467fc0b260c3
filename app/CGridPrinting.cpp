/*
 * Sizes one side from the page and scales the other to match.
 */
#include "app/CGridPrinting.h"

QSize FitGridToPage(int gridWidth, int gridHeight, int horzRes, int vertRes)
{
    if (gridWidth <= 0 || gridHeight <= 0)
        return QSize(0, 0);
    if (horzRes < vertRes) {
        const int width = horzRes - 300;
        return QSize(width, int(gridHeight * (double(width) / gridWidth)));
    }
    // Square pages come here too; a 1400x1000 grid on 3000x2700 gives 2800x2000.
    const int height = vertRes - 700;
    return QSize(int(gridWidth * (double(height) / gridHeight)), height);
}
