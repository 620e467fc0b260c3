#include "controls/CTextAdvance.h"

#include <QFontMetricsF>
#include <QHash>

#include <memory>
#include <vector>

namespace {

// A longer text is laid out: figures are far shorter, and the pairs of a
// long text would each be asked once more.
constexpr qsizetype kLongestText = 64;
// Bounds of what a thread keeps: fonts (sizes of a fitted figure count
// apart), and characters and pairs of one font.
constexpr size_t kMostFonts = 64;
constexpr qsizetype kMostEntries = 4096;

// What is kept of one font.
struct CFontAdvances
{
    explicit CFontAdvances(const QFont& f) : font(f), metrics(f) {}
    QFont font;
    QFontMetricsF metrics;
    QHash<char16_t, double> chars;
    // Whether the two characters' advance laid out together is the sum of
    // their own.
    QHash<quint32, bool> pairs;
};

// A character whose laid-out advance can only depend on its neighbours:
// left to right, spacing, of the scripts figures and their currencies use.
bool Plain(QChar c)
{
    if (c.isSurrogate() || c.isNonCharacter())
        return false;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        break;
    default:
        return false;
    }
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return true;
    default:
        return false;
    }
}

CFontAdvances& Kept(const QFont& font)
{
    thread_local std::vector<std::unique_ptr<CFontAdvances>> fonts;
    thread_local CFontAdvances* pLast = nullptr;
    if (pLast && pLast->font == font)
        return *pLast;
    for (const auto& kept : fonts)
        if (kept->font == font)
            return *(pLast = kept.get());
    if (fonts.size() >= kMostFonts)
        fonts.clear();
    fonts.push_back(std::make_unique<CFontAdvances>(font));
    return *(pLast = fonts.back().get());
}

// The value kept for the key, or the one made now and kept; a full hash
// starts over.
template <class Key, class Value, class Make> Value Remembered(QHash<Key, Value>& kept, Key key, const Make& make)
{
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return *found;
    const Value value = make();
    if (kept.size() >= kMostEntries)
        kept.clear();
    kept.insert(key, value);
    return value;
}

double CharAdvance(CFontAdvances& kept, QChar c)
{
    // Measured as a text, as the whole text is: a single character has a
    // shorter way through the metrics that need not agree.
    return Remembered(kept.chars, c.unicode(), [&] { return kept.metrics.horizontalAdvance(QString(c)); });
}

bool Additive(CFontAdvances& kept, QChar a, QChar b)
{
    return Remembered(kept.pairs, (quint32(a.unicode()) << 16) | b.unicode(), [&] {
        const QChar pair[2] = {a, b};
        return kept.metrics.horizontalAdvance(QString(pair, 2)) == CharAdvance(kept, a) + CharAdvance(kept, b);
    });
}

} // namespace

double CTextAdvance::Of(const QFont& font, const QString& text)
{
    CFontAdvances& kept = Kept(font);
    if (text.size() > kLongestText)
        return kept.metrics.horizontalAdvance(text);
    double sum = 0.0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!Plain(c) || (i > 0 && !Additive(kept, text.at(i - 1), c)))
            return kept.metrics.horizontalAdvance(text);
        sum += CharAdvance(kept, c);
    }
    return sum;
}

int CTextAdvance::Whole(const QFont& font, const QString& text)
{
    return qRound(Of(font, text));
}
