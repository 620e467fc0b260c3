#pragma once

#include <QString>

// What reading an older archive stream throws when the stream cannot be read
// any further: it ends inside a field, or a length or count claims more than
// the bytes that are left. The reading stops there; the record being loaded
// keeps what it held before.
class CArchiveException
{
public:
    enum Cause
    {
        EndOfFile = 1,
        BadLength = 2,
        BadCount = 3,
        // A field whose value the program cannot work with (a date that
        // cannot be one).
        BadValue = 4,
    };

    CArchiveException(Cause cause, qint64 position);
    virtual ~CArchiveException() = default;

    Cause GetCause() const { return m_cause; }
    // Byte offset in the stream where the failing read started.
    qint64 GetPosition() const { return m_nPosition; }
    QString GetMessage() const;

private:
    Cause m_cause;
    qint64 m_nPosition;
};
