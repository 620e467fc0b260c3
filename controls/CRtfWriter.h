#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>

class CCompactReport;
class QIODevice;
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
    // How far a long write has come: the parts of the report written of
    // all of them.
    using CProgress = std::function<void(size_t partsDone, size_t parts)>;
    // Writes the whole report to the device a run of its parts at a time,
    // in the memory of one run however long it is: what writing a document
    // of the whole would write. The text waits in a scratch file in the
    // folder until the runs are written; the progress is told after each
    // run. False when a write failed or the cancel flag was set.
    static bool Write(const CCompactReport& report, QIODevice* out, const QString& scratchFolder,
                      const std::atomic<bool>* pCancel = nullptr, const CProgress& progress = {});
};
