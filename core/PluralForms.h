#pragma once

#include <QString>

// The plural forms of the interface languages, for texts that put a count
// into words: "1 transaction", "2 transactions", and in Russian three forms
// ("1 операция", "2 операции", "5 операций"). Such a text holds one variant
// per form of its language, separated by "|", in the order of the forms.
namespace PluralForms {

// Languages by their index, that of the language files and of the text
// tables: 0 English, 1 German, 2 Portuguese (Brazil), 3 Spanish, 4 Russian.
// Any other index takes the English rules.

// How many forms the language has: 2, or 3 in Russian.
int FormCount(int language);

// The form a count takes: 0 the form of one (English, German and Spanish:
// 1; Portuguese: 0 and 1; Russian: 1, 21, 31, 101, but not 11); 1 every
// other count, in Russian only the "few" (2-4, 22-24, but not 12-14); 2 the
// rest, in Russian only.
int Form(int language, qint64 n);

// The variant of the text for the count, with the count put for %1. A text
// without "|" serves every count; a text with fewer variants than its
// language has forms gives its last one for the forms it lacks.
QString Counted(const QString& variants, int language, qint64 n);

} // namespace PluralForms
