#pragma once

#include <QString>

// A reversible shift of every 16-bit unit by a key unit and its position.
// It hides text from a casual look; it is not encryption.
class CTextScrambler
{
public:
    QString Scramble(const QString& text, const QString& key) const;
    QString Unscramble(const QString& text, const QString& key) const;

private:
    static QString Walk(const QString& text, const QString& key, int direction);
};
