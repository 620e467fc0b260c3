#pragma once

#include <QFont>
#include <QString>

// A figure is shown whole or not at all: where its room is too narrow for
// it, it is drawn in a smaller size of its font instead of being cut (a
// balance that lost its decimals, or its last digits, would read as another
// number).
class CTextFit
{
public:
    // The font itself when the text fits the width, else the largest
    // smaller size of it in which the text fits (a pixel high at the least).
    static QFont FontToFit(const QFont& font, const QString& text, double width);
};
