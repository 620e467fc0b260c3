#include "core/CTextScrambler.h"

QString CTextScrambler::Scramble(const QString& text, const QString& key) const
{
    return Walk(text, key, +1);
}

QString CTextScrambler::Unscramble(const QString& text, const QString& key) const
{
    return Walk(text, key, -1);
}

QString CTextScrambler::Walk(const QString& text, const QString& key, int direction)
{
    if (key.isEmpty())
        return text;
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The first 32 units all take the first key unit; from then on the key
        // is walked from its start, one unit per text unit. A shorter key
        // contributes 0 where it has run out.
        const qsizetype j = i < 32 ? 0 : i % 32;
        const quint32 k = j < key.size() ? key.at(j).unicode() : 0u;
        const quint32 t = text.at(i).unicode();
        const quint32 shift = k + quint32(i);
        const quint32 v = direction > 0 ? t + shift : t - shift;
        out[i] = QChar(char16_t(v & 0xFFFF));
    }
    return out;
}
