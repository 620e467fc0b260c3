#pragma once

#include <QString>

#include <optional>

class CSettings;

// The one reading of an amount text, whether typed into a dialog, pasted,
// imported or read from a file: an optional sign, digits and at most one
// decimal mark, nothing else. "." and "," are decimal marks, and so is the
// given decimal mark; the thousands separators before the decimal mark are
// dropped first, so a mark that is the thousands separator is none, and one
// after it refuses the text ("1.234,50" where "," groups). Blanks around the number (tabs,
// no-break spaces and line ends among them) are ignored. A text that is not such a number ("1.2.3", "abc", ".", "",
// "1e5", "NaN", "inf"), that is longer than any amount is written, or whose
// value lies outside the amount bound gives nothing: it is never read as 0,
// nor as the part of it that looks like a number.
class CAmountText
{
public:
    static std::optional<double> Read(QStringView text, QStringView decimalMark = {},
                                      QStringView thousandsSeparator = {});
    // With the separators of the settings.
    static std::optional<double> Read(QStringView text, const CSettings& settings);
    // A free text that may hold an amount, such as a shopping list's price:
    // true unless it is a plain number (an optional sign, digits and at most
    // one "." or ",", blanks around it) whose value lies outside the amount
    // bound. Words, currency signs and grouped numbers are text and pass.
    static bool IsFreeTextInBounds(QStringView text);
};
