#include "controls/CCvSmbButton.h"

#include "controls/ControlFonts.h"

#include <array>

namespace {

struct CSymbolGlyph
{
    const char* face;
    int nSymbol;
    char16_t unicode;
};

// The glyphs of the symbol fonts that the dialogs show.
constexpr std::array<CSymbolGlyph, 4> kGlyphs{{
    {"Wingdings", 0xFB, u'\u2717'},   // cross: delete
    {"Wingdings", 233, u'\u2B06'},    // arrow up: move up
    {"Wingdings", 234, u'\u2B07'},    // arrow down: move down
    {"Wingdings 2", 33, u'\u270E'},   // pencil: group edit
}};

// A face that has the symbols above; Qt falls back when it is missing.
const QString kSymbolFace = QStringLiteral("DejaVu Sans");

bool IsSymbolFace(const QString& face)
{
    return face.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive);
}

} // namespace

CCvSmbButton::CCvSmbButton(QWidget* pParent)
    : QPushButton(pParent)
{
    BuildLogFont(kLargeHeight);
    ApplyFont();
}

QString CCvSmbButton::SymbolText(const QString& face, int nSymbol)
{
    for (const CSymbolGlyph& glyph : kGlyphs)
        if (glyph.nSymbol == nSymbol && face.compare(QLatin1String(glyph.face), Qt::CaseInsensitive) == 0)
            return QString(QChar(glyph.unicode));
    // Any other glyph stands for its character code.
    return QString(QChar(char16_t(nSymbol & 0xFF)));
}

void CCvSmbButton::BuildLogFont(int nHeight)
{
    m_logFont = LOGFONTW{};
    m_logFont.lfHeight = -nHeight;
    m_logFont.lfCharSet = 2; // symbol character set
    m_logFont.lfQuality = 5; // smooth edges
    SetFaceName(m_logFont, QStringLiteral("Wingdings"));
}

void CCvSmbButton::ApplyFont()
{
    const QString face = FaceName(m_logFont);
    QFont font = ToQFont(m_logFont);
    if (IsSymbolFace(face))
        font.setFamily(kSymbolFace);
    font.setStyleStrategy(QFont::PreferAntialias);
    setFont(font);
    setText(SymbolText(face, m_nSymbol));
    update();
}

void CCvSmbButton::SetSymbol(int nSymbol)
{
    m_nSymbol = nSymbol;
    BuildLogFont(nSymbol == kDefaultSymbol ? kLargeHeight : kSmallHeight);
    ApplyFont();
}

void CCvSmbButton::SetFontFrom(const QFont& font)
{
    SetFaceName(m_logFont, font.family());
    if (font.pixelSize() > 0)
        m_logFont.lfHeight = -font.pixelSize();
    m_logFont.lfWeight = font.weight();
    m_logFont.lfItalic = font.italic() ? 1 : 0;
    m_logFont.lfQuality = 5;
    ApplyFont();
}
