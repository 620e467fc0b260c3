#include "model/CArchiveException.h"

CArchiveException::CArchiveException(Cause cause, qint64 position) : m_cause(cause), m_nPosition(position) {}

QString CArchiveException::GetMessage() const
{
    switch (m_cause) {
    case EndOfFile:
        return QStringLiteral("The archive ends early (at byte %1).").arg(m_nPosition);
    case BadLength:
        return QStringLiteral("The archive holds a text longer than the rest of the file (at byte %1).")
            .arg(m_nPosition);
    case BadCount:
        return QStringLiteral("The archive holds a count larger than the rest of the file (at byte %1).")
            .arg(m_nPosition);
    case BadValue:
        return QStringLiteral("The archive holds a value that cannot be read (at byte %1).").arg(m_nPosition);
    }
    return QStringLiteral("The archive cannot be read (at byte %1).").arg(m_nPosition);
}
