/*
 * Replaces refused control characters one for one, so a text keeps its length; IsClean and Cleaned
 * ask the same predicate and so cannot disagree.
 */
#include "core/StoredText.h"

#include <algorithm>

namespace {

bool IsRefusedControl(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\r')
        return false;
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

} // namespace

namespace StoredText {

bool IsClean(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), IsRefusedControl);
}

QString Cleaned(const QString& text)
{
    // A text with nothing to replace goes back as it is, sharing its data instead of being copied
    // by the loop below.
    if (IsClean(text))
        return text;
    QString cleaned = text;
    for (QChar& c : cleaned)
        if (IsRefusedControl(c))
            c = QLatin1Char(' ');
    return cleaned;
}

QString OneLine(const QString& text)
{
    QString line = Cleaned(text);
    for (QChar& c : line)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = QLatin1Char(' ');
    return line;
}

} // namespace StoredText
