#pragma once

#include <QString>

// Notes and descriptions edited in a plain-text field. Projects of older
// versions store their line ends as "\r\n"; the field shows every line end
// as "\n" (and a non-breaking space as a space), so its text differs from
// the stored one although nobody typed anything.
namespace NoteText {

// What to store for the field's text: the stored text itself while the
// field still shows what it showed when the text was put in; otherwise the
// edited text, with "\r\n" line ends when the stored text had them.
inline QString Stored(const QString& edited, const QString& shownAtStart, const QString& stored)
{
    if (edited == shownAtStart)
        return stored;
    if (!stored.contains(QStringLiteral("\r\n")))
        return edited;
    QString withWindowsEnds = edited;
    withWindowsEnds.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return withWindowsEnds;
}

} // namespace NoteText
