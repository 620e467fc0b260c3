#pragma once

#include <QtGlobal>

#include <cmath>

// Bounds on what the program takes in, typed, pasted, imported or read from a
// file. They lie far above any household's money and texts, so a real
// project never meets them; they keep a hostile or damaged input from
// turning into infinities, endless loops or gigabytes of memory.
struct Bounds
{
    // Every amount stays strictly below this in magnitude (with the
    // currency's decimals), so sums of a whole project stay exact enough and
    // finite.
    static constexpr double kMaxAmount = 1e13;
    // The longest amount text read: the digits of the largest amount with
    // its decimals, every thousands separator and some blanks around it.
    static constexpr qsizetype kMaxAmountTextLength = 40;
    // A transaction's name, as the name box takes it.
    static constexpr qsizetype kMaxNameLength = 60;
    // Descriptions, notes and other free texts.
    static constexpr qsizetype kMaxTextLength = 64 * 1024;
    // An import file, and one line of it.
    static constexpr qint64 kMaxImportFileSize = 256LL * 1024 * 1024;
    static constexpr qsizetype kMaxImportLineLength = 64 * 1024;

    // Rows of the tables that nothing else bounds, so that loading them
    // stays within memory: a shopping list is typed by hand, and the
    // currency list holds one row per three-letter code at most (the
    // program writes about 160).
    static constexpr qint64 kMaxShoppingRows = 1000000;
    static constexpr qint64 kMaxCurrencyRows = 26 * 26 * 26;
    // The largest working database a project file may unpack to: far above
    // a lifetime of household transactions, and small enough that a file
    // which inflates to gigabytes is refused before it fills the disk.
    static constexpr qint64 kMaxDatabaseBytes = 1024LL * 1024 * 1024;

    static bool IsAmountInBounds(double value) { return std::isfinite(value) && std::fabs(value) < kMaxAmount; }
};
