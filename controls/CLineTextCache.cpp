#include "controls/CLineTextCache.h"

#include "controls/CTextAdvance.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <iterator>

namespace {

constexpr size_t kElidedFonts = 4;
constexpr qsizetype kMaxAdvances = 4000;
constexpr qsizetype kMaxTextAdvances = 20000;

} // namespace

struct CLineTextCache::CLine
{
    CLine(const QString& text, const QFont& lineFont) : font(lineFont), layout(text, lineFont) {}
    QFont font;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QTextLayout layout;
};

CLineTextCache::CLineTextCache(size_t maxLines) : m_nMaxLines(maxLines) {}
CLineTextCache::~CLineTextCache() = default;
CLineTextCache::CLineTextCache(const CLineTextCache& other) : m_nMaxLines(other.m_nMaxLines) {}

CLineTextCache& CLineTextCache::operator=(const CLineTextCache& other)
{
    if (this != &other) {
        Clear();
        m_nMaxLines = other.m_nMaxLines;
    }
    return *this;
}

void CLineTextCache::Clear()
{
    m_elided.clear();
    m_advances.clear();
    m_textAdvances.clear();
    m_lines.clear();
}

qreal CLineTextCache::Advance(const QFont& font, const QString& text)
{
    if (!(font == m_textAdvanceFont)) {
        m_textAdvances.clear();
        m_textAdvanceFont = font;
    }
    const auto found = m_textAdvances.constFind(text);
    if (found != m_textAdvances.constEnd())
        return *found;
    if (m_textAdvances.size() >= kMaxTextAdvances)
        m_textAdvances.clear();
    return *m_textAdvances.insert(text, CTextAdvance::Of(font, text));
}

const QString& CLineTextCache::Elided(const QFont& font, const QString& text, int width)
{
    // A list draws its rows in two or three fonts (a bold total above the
    // plain rows): each keeps its elisions while the others are asked for.
    auto kept = std::find_if(m_elided.begin(), m_elided.end(),
                             [&](const CElisions& elisions) { return elisions.font == font; });
    if (kept == m_elided.end()) {
        if (m_elided.size() >= kElidedFonts)
            m_elided.erase(m_elided.begin());
        m_elided.push_back(CElisions{font, {}, 0});
        kept = std::prev(m_elided.end());
    }
    QHash<int, QString>& widths = kept->texts[text];
    const auto found = widths.constFind(width);
    if (found != widths.constEnd())
        return *found;
    // Elisions per font: two and a half for each laid-out line kept.
    if (kept->nCount >= m_nMaxLines * 5 / 2) {
        kept->texts.clear();
        kept->nCount = 0;
        return kept->texts[text][width] = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    }
    ++kept->nCount;
    return widths[width] = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

bool CLineTextCache::IsPlain(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\r':
        case u'\n':
        case u'\t':
        case 0x9c: // the separator of a text's length variants
        case 0x2028:
        case 0x2029:
            return false;
        default:
            break;
        }
    }
    return true;
}

CLineTextCache::CLine* CLineTextCache::Kept(const QFont& font, Qt::LayoutDirection direction, const QString& text)
{
    const auto found = m_lines.find(text);
    if (found != m_lines.end() && found->second->direction == direction && found->second->font == font)
        return found->second.get();
    return nullptr;
}

CLineTextCache::CLine* CLineTextCache::Line(const QFont& font, Qt::LayoutDirection direction, const QString& text)
{
    if (CLine* pKept = Kept(font, direction, text))
        return pKept;
    if (m_lines.size() >= m_nMaxLines)
        m_lines.clear();
    // The layout QPainter::drawText makes for a line: in the painter's
    // direction (here always left to right for the text), left aligned (the
    // alignment is applied when drawn), no width limit.
    auto line = std::make_unique<CLine>(text, font);
    line->direction = direction;
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    line->layout.setTextOption(option);
    line->layout.setCacheEnabled(true);
    line->layout.beginLayout();
    QTextLine first = line->layout.createLine();
    first.setLineWidth(0x01000000);
    first.setPosition(QPointF(0, 0));
    line->layout.endLayout();
    CLine* pLine = line.get();
    m_lines[text] = std::move(line);
    return pLine;
}

void CLineTextCache::DrawElided(QPainter& g, const QFont& font, const QRectF& rect, int flags, const QString& text)
{
    const int width = int(rect.width());
    // A text plainly narrower than the width is drawn whole: its own
    // layout, kept for the drawing, says so without measuring it again.
    // Close to the width, or with spaces at its end (which the line's width
    // leaves out), the text is measured as elidedText measures it. Only for
    // a font sized in pixels, the same on every device. A text far wider
    // than the width goes to the elision at once: laying it out whole first
    // would only shape it twice, and the elided text is what is drawn. A
    // text already laid out needs no such guess: its width is known.
    if (SameMetrics(font, g.font()) && !text.isEmpty() && !text.back().isSpace() && DrawableWith(g, flags)) {
        const CLine* pLine = Kept(g.font(), g.layoutDirection(), text);
        if (!pLine && DrawableText(g, text) && !FarWider(font, text, width))
            pLine = Line(g.font(), g.layoutDirection(), text);
        if (pLine) {
            const QTextLine line = pLine->layout.lineAt(0);
            if (line.isValid() && line.naturalTextWidth() < width - 1) {
                DrawLine(g, rect, flags, line);
                return;
            }
        }
    }
    Draw(g, rect, flags, Elided(font, text, width));
}

bool CLineTextCache::FarWider(const QFont& font, const QString& text, int width)
{
    // Only a guess, from the advances of the single characters: kerning
    // and shaping move a line of text by far less than a quarter of its
    // width. A wrong guess costs time, never pixels: the elision gives back
    // a text that fits unchanged.
    if (!(font == m_advanceFont)) {
        m_advances.clear();
        m_advanceFont = font;
    }
    qreal sum = 0.0;
    const qreal limit = width * 1.25 + 8.0;
    for (const QChar c : text) {
        if (c.isSurrogate() || c.isMark() || c.category() == QChar::Other_Format)
            return false;
        auto found = m_advances.constFind(c.unicode());
        if (found == m_advances.constEnd()) {
            if (m_advances.size() >= kMaxAdvances)
                m_advances.clear();
            found = m_advances.insert(c.unicode(), QFontMetricsF(font).horizontalAdvance(c));
        }
        sum += *found;
        if (sum > limit)
            return true;
    }
    return false;
}

bool CLineTextCache::SameMetrics(const QFont& font, const QFont& painterFont)
{
    // The painter's font is the font completed from the device's: what
    // decides the glyphs' advances must be the font's own.
    return font.pixelSize() > 0 && painterFont.pixelSize() == font.pixelSize() &&
           painterFont.families() == font.families() && painterFont.family() == font.family() &&
           painterFont.styleName() == font.styleName() && painterFont.weight() == font.weight() &&
           painterFont.italic() == font.italic() && painterFont.stretch() == font.stretch() &&
           painterFont.letterSpacing() == font.letterSpacing() &&
           painterFont.letterSpacingType() == font.letterSpacingType() &&
           painterFont.wordSpacing() == font.wordSpacing() && painterFont.kerning() == font.kerning() &&
           painterFont.capitalization() == font.capitalization() &&
           painterFont.hintingPreference() == font.hintingPreference() &&
           painterFont.styleStrategy() == font.styleStrategy() && painterFont.styleHint() == font.styleHint() &&
           painterFont.fixedPitch() == font.fixedPitch();
}

bool CLineTextCache::DrawableWith(const QPainter& g, int flags)
{
    constexpr int kHandled = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter |
                             Qt::TextSingleLine | Qt::TextDontClip;
    const QFont& font = g.font();
    const int horizontal = flags & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    const int vertical = flags & (Qt::AlignTop | Qt::AlignVCenter);
    return (flags & ~kHandled) == 0 &&
           (horizontal == 0 || horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight ||
            horizontal == Qt::AlignHCenter) &&
           vertical != (Qt::AlignTop | Qt::AlignVCenter) && !font.underline() && !font.strikeOut() && !font.overline();
}

bool CLineTextCache::DrawableText(const QPainter& g, const QString& text)
{
    return IsPlain(text) && (g.layoutDirection() == Qt::LeftToRight ||
                             (g.layoutDirection() == Qt::LayoutDirectionAuto && !text.isRightToLeft()));
}

void CLineTextCache::Draw(QPainter& g, const QRectF& rect, int flags, const QString& text)
{
    // A kept line was laid out only for a text drawable in its direction.
    const CLine* pLine = DrawableWith(g, flags) ? Kept(g.font(), g.layoutDirection(), text) : nullptr;
    if (!pLine && !(DrawableWith(g, flags) && DrawableText(g, text))) {
        g.drawText(rect, flags, text);
        return;
    }
    if (!pLine)
        pLine = Line(g.font(), g.layoutDirection(), text);
    const QTextLine line = pLine->layout.lineAt(0);
    if (!line.isValid()) {
        g.drawText(rect, flags, text);
        return;
    }
    DrawLine(g, rect, flags, line);
}

void CLineTextCache::DrawLine(QPainter& g, const QRectF& rect, int flags, QTextLine line)
{
    const int horizontal = flags & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    const qreal width = line.naturalTextWidth();
    qreal boundsOffset = 0.0;
    if (horizontal == Qt::AlignRight)
        boundsOffset = rect.width() - width;
    else if (horizontal == Qt::AlignHCenter)
        boundsOffset = (rect.width() - width) / 2;
    // Centred as drawText centres a line: by its height without rounding.
    const qreal top = flags & Qt::AlignVCenter ? (rect.height() - (line.ascent() + line.descent())) / 2 : 0.0;
    const QRectF bounds(rect.x() + boundsOffset, rect.y() + top, width,
                        flags & Qt::AlignVCenter ? line.ascent() + line.descent() : line.height());
    // Clipped to the rectangle only when it sticks out, as drawText does.
    const bool clip = !(flags & Qt::TextDontClip) && !rect.contains(bounds);
    if (clip) {
        g.save();
        g.setClipRect(rect, Qt::IntersectClip);
    }
    qreal x = 0.0;
    if (horizontal == Qt::AlignRight)
        x = rect.width() - line.horizontalAdvance();
    else if (horizontal == Qt::AlignHCenter)
        x = (rect.width() - line.horizontalAdvance()) / 2;
    line.draw(&g, QPointF(rect.x() + x, rect.y() + top));
    if (clip)
        g.restore();
}
