#pragma once

#include "core/CSimpleDate.h"
#include "core/CSimpleTime.h"

#include <QString>

// One file of the backup folder. A backup is named with the project name,
// one separating character, a 19-character stamp "MM.DD.YYYY-hh.mm.ss" of
// the moment it was made and ".tovrin.backup". Names that do not follow the
// pattern keep an empty project name, today's date and the current time.
class CBackupItem
{
public:
    explicit CBackupItem(const QString& fileName);

    // Fills project name, date and time from m_fileName as far as the name
    // follows the pattern. The numbers are read as written, unchecked.
    void ParseFileName();

    QString m_fileName;
    QString m_projectName;
    CSimpleDate m_date;
    CSimpleTime m_time;
    // The stamp was read: the name follows the pattern whole.
    bool m_bStampRead = false;
};
