#pragma once

#include <QString>

// The form in which the program keeps a text that comes in from outside:
// typed, pasted, imported or read from an older file. Every way in goes
// through here, so that a project only ever holds texts the writers would
// write themselves.
namespace StoredText {

// The text with every control character other than tab, line feed and
// carriage return (NUL, ESC, form feed, DEL, the C1 controls...) turned
// into a blank. Such characters come from other programs' files and
// clipboards; they show as nothing or as boxes and break line-based files
// written from the project.
QString Cleaned(const QString& text);

// A one-line text (a name, a number, a symbol) as Cleaned keeps it, with
// tabs and line ends turned into blanks too: pasted from another program's
// table or lines they would make a list's row twice as high or break its
// columns, and no field of one line can show them.
QString OneLine(const QString& text);

// Whether the text holds no character that Cleaned changes.
bool IsClean(const QString& text);

} // namespace StoredText
