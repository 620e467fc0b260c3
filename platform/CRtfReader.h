#pragma once

#include "platform/CRtfDocument.h"

#include <QByteArray>
#include <QStringView>

#include <atomic>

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
};
