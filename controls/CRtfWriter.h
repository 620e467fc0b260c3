#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a QTextDocument as RTF that our reader and other RTF readers
// understand: a font and a colour table, paragraphs with alignment,
// indents and spacing, runs with their character formats, tables with
// cell edges, shading and borders, and pictures as PNG. The result is
// plain ASCII; other characters are written as \uN escapes.
class CRtfWriter
{
public:
    static QByteArray Write(const QTextDocument* doc);
};
