#pragma once

#include <QChar>
#include <QString>

#include <optional>

// The amounts of one imported file. Other programs write numbers in their
// user's locale, so whether "." or "," is the decimal mark is decided once
// per file from the numbers that show it ("1.234,56", "12,5", "0.125"
// beside "1,000.00"); a file whose numbers never show it reads "." as the
// decimal mark, as this program's own exports write it. A number may stand
// in parentheses or end in "-" to be negative, and carry a currency sign
// or code before or after it.
class CFileNumbers
{
public:
    // Takes a number of the file as evidence, before any is read.
    void Observe(const QString& text);
    // The number; nothing when the text holds none ("", "-", "abc", "1e5",
    // "NaN"). A number too long for a double reads as infinity, which the
    // caller refuses by its bounds.
    std::optional<double> Read(const QString& text) const;
    QChar DecimalMark() const;
    // Takes what another part of the file showed as evidence too.
    void Add(const CFileNumbers& other);

private:
    // The digits and marks of the number, its sign; false when the text is
    // no plain number.
    static bool Split(const QString& text, QString& body, bool& negative);

    int m_nPointVotes = 0;
    int m_nCommaVotes = 0;
};
