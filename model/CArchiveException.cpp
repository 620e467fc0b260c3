/*
 * Keeps the cause and position of a failed archive read and builds the message text only when it
 * is asked for.
 */
#include "model/CArchiveException.h"

#include "core/EngineTexts.h"

CArchiveException::CArchiveException(Cause cause, qint64 position) : m_cause(cause), m_nPosition(position) {}

QString CArchiveException::GetMessage() const
{
    switch (m_cause) {
    case EndOfFile:
        return EngineTexts::Get(EngineTexts::ArchiveEndsEarly).arg(m_nPosition);
    case BadLength:
        return EngineTexts::Get(EngineTexts::ArchiveBadLength)
            .arg(m_nPosition);
    case BadCount:
        return EngineTexts::Get(EngineTexts::ArchiveBadCount)
            .arg(m_nPosition);
    case BadValue:
        return EngineTexts::Get(EngineTexts::ArchiveBadValue).arg(m_nPosition);
    }
    // Reached when the cause is none of the listed values; the general text still reports the
    // position.
    return EngineTexts::Get(EngineTexts::ArchiveUnreadable).arg(m_nPosition);
}
