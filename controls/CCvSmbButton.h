#pragma once

#include "core/GdiTypes.h"

#include <QFont>
#include <QPushButton>

// A push button that shows one glyph of a symbol font. The machine has no
// symbol fonts, so the glyphs the dialogs use are shown as the Unicode
// symbols they picture, drawn with a font that has them.
class CCvSmbButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr int kDefaultSymbol = 0xFB; // a cross
    static constexpr int kLargeHeight = 24;
    static constexpr int kSmallHeight = 14;

    explicit CCvSmbButton(QWidget* pParent = nullptr);

    // Shows another glyph of "Wingdings": 0xFB large, every other glyph small.
    void SetSymbol(int nSymbol);
    // Takes over the font's face (for instance "Wingdings 2") and look.
    void SetFontFrom(const QFont& font);

    // The text shown for a glyph of a symbol face.
    static QString SymbolText(const QString& face, int nSymbol);

    int m_nSymbol = kDefaultSymbol;
    LOGFONTW m_logFont{};

private:
    void BuildLogFont(int nHeight);
    void ApplyFont();
};
