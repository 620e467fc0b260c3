#pragma once

#include "platform/CRtfDocument.h"

#include <QByteArray>
#include <QStringView>

#include <atomic>
#include <functional>
#include <memory>

// Reads RTF text into the small document model. The reader never fails:
// unknown control words are skipped, and malformed input (unbalanced braces,
// huge numbers, truncated escapes) ends the document cleanly with what was
// read so far. Groups are kept on an explicit stack of bounded depth, so no
// input can exhaust the call stack.
class CRtfReader
{
public:
    // Deeper groups are skipped whole.
    static constexpr int kMaxDepth = 200;

    // The text as the program holds it: characters beyond ASCII that stand
    // as they are (not escaped) are taken as literal text.
    static CRtfDocument Read(QStringView text);
    // The same, stopping soon after cancel is set: what was read so far
    // comes back, and the caller throws it away.
    static CRtfDocument Read(QStringView text, const std::atomic<bool>* pCancel);
    // A file's bytes: UTF-8 when they are valid UTF-8, else one character per
    // byte, so the RTF escapes decide the characters.
    static CRtfDocument ReadBytes(const QByteArray& bytes);

    // The code page that the \fcharset number stands for; 0 when the
    // character set names none (then the document's \ansicpg applies).
    static int CodePageOfCharset(int charset);

    // A long text read a part at a time, so that no model of the whole need
    // be kept: a part ends after every so many rows of a table (counted from
    // the table's first row), and any part read again alone gives what
    // reading the whole gave there.
    class CResume;
    struct CPart
    {
        qsizetype from = 0; // where its text begins
        // The reader as it stood there; null at the text's beginning.
        std::shared_ptr<const CResume> resume;
    };
    // Gets each part's model, in order, and where it begins; false stops.
    using CPartSink = std::function<bool(CRtfDocument&& part, const CPart& where)>;
    // Reads the whole text, handing on each part as it is read; false when
    // stopped (by the sink or the cancel flag).
    static bool ReadParts(QStringView text, size_t rows, const CPartSink& onPart,
                          const std::atomic<bool>* pCancel = nullptr);
    // Reads one part again: the text from where it begins up to `to`, where
    // the next one begins (the text's end for the last).
    static CRtfDocument ReadPart(QStringView text, const CPart& part, qsizetype to,
                                 const std::atomic<bool>* pCancel = nullptr);

    // Reads a text that comes a piece at a time, each going on where the
    // one before ended, into the parts ReadParts gives for the whole text:
    // each part is handed on with its own text (where.from 0) once the
    // text after it has come, the last at Finish. Only the text of the part
    // not yet ended is kept. Pieces should end after a whole row or
    // paragraph, as a text cut inside a control word is read as two words.
    using CTextPartSink = std::function<bool(CRtfDocument&& part, const CPart& where, QStringView text)>;
    class CPartStream
    {
    public:
        CPartStream(size_t rows, CTextPartSink onPart);
        // False when stopped (by the sink or the cancel flag).
        bool Add(QStringView piece, const std::atomic<bool>* pCancel = nullptr);
        bool Finish(const std::atomic<bool>* pCancel = nullptr);

    private:
        bool Read(QStringView text, bool last, const std::atomic<bool>* pCancel);

        size_t m_nRows;
        CTextPartSink m_onPart;
        // The text of the part not yet ended, and the reader where it begins.
        QString m_pending;
        std::shared_ptr<const CResume> m_resume;
    };
};
