#pragma once

#include "controls/CCvStatic.h"

class QHBoxLayout;

// The red bold "*" an editing dialog puts beside a required input while the
// input is missing or invalid. A hidden mark keeps its place, so the
// dialog's controls do not move when marks come and go.
class CRequiredMark : public CCvStatic
{
    Q_OBJECT
public:
    static constexpr COLORREF kColour = RGB(220, 0, 0);
    static constexpr int kPointSize = 11;

    // The control id becomes the object name.
    explicit CRequiredMark(int nControlId, QWidget* pParent = nullptr);

    // The legend at the bottom of a dialog: a mark that always shows, then
    // the text (" - required"), whose label gets the text's control id.
    static QHBoxLayout* MakeLegend(int nMarkId, int nTextId, const QString& text, QWidget* pParent);
};
