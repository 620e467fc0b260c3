#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QRectF;
class QTextLayout;
class QTextLine;

// Lines of text drawn exactly as QPainter::drawText(rect, flags, text)
// draws a single line at the top or in the middle of the rectangle, aligned
// left, right or centred, but with the text's shaping and line layout kept
// between paints: the month grid and the lists draw the same names and
// amounts on every paint, and shaping them again cost most of a paint.
// Texts elided to a width are kept too.
//
// Copies start empty.
class CLineTextCache
{
public:
    // At most maxLines laid-out texts (and two and a half times as many
    // elisions in each font) are kept; past that the cache starts over. The
    // grid's: more than a few months' worth of different texts.
    explicit CLineTextCache(size_t maxLines = 8000);
    ~CLineTextCache();
    CLineTextCache(const CLineTextCache&);
    CLineTextCache& operator=(const CLineTextCache&);

    // The text elided at the right to the width in the font, as
    // QFontMetrics::elidedText gives it.
    const QString& Elided(const QFont& font, const QString& text, int width);
    // Draws the text with the painter's font and pen. flags: Qt::AlignLeft,
    // Qt::AlignRight or Qt::AlignHCenter with Qt::AlignTop or
    // Qt::AlignVCenter, optionally Qt::TextSingleLine and Qt::TextDontClip;
    // other flags, texts that break into lines or hold tabs, texts that run
    // right to left and painters that lay out right to left are handed to
    // QPainter::drawText unchanged.
    void Draw(QPainter& g, const QRectF& rect, int flags, const QString& text);
    // Draw of the text elided at the right to the rectangle's width in the
    // font, which the painter draws with.
    void DrawElided(QPainter& g, const QFont& font, const QRectF& rect, int flags, const QString& text);
    // QFontMetricsF(font).horizontalAdvance(text), kept: every paint of the
    // grid measures each figure of the month to learn whether it fits.
    qreal Advance(const QFont& font, const QString& text);
    void Clear();

private:
    struct CLine;
    static bool IsPlain(const QString& text);
    // True when the painter's font lays text out as the font does.
    static bool SameMetrics(const QFont& font, const QFont& painterFont);
    // True when Draw lays the text out itself: the flags and the painter's
    // font allow it, and the text does.
    static bool DrawableWith(const QPainter& g, int flags);
    static bool DrawableText(const QPainter& g, const QString& text);
    // The line kept for the text in the font and direction, or null.
    CLine* Kept(const QFont& font, Qt::LayoutDirection direction, const QString& text);
    CLine* Line(const QFont& font, Qt::LayoutDirection direction, const QString& text);
    // Draws a valid line of a kept layout as Draw does.
    static void DrawLine(QPainter& g, const QRectF& rect, int flags, QTextLine line);
    // True when the text, judged by the advances of its characters alone,
    // is far wider than the width in the font: a guess that saves time.
    bool FarWider(const QFont& font, const QString& text, int width);

    struct CElisions
    {
        QFont font;
        QHash<QString, QHash<int, QString>> texts;
        size_t nCount = 0;
    };
    // The fonts last asked for, the newest last.
    std::vector<CElisions> m_elided;
    QFont m_advanceFont;
    QHash<char16_t, qreal> m_advances;
    QFont m_textAdvanceFont;
    QHash<QString, qreal> m_textAdvances;
    std::unordered_map<QString, std::unique_ptr<CLine>> m_lines;
    size_t m_nMaxLines = 8000;
};
