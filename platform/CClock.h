#pragma once

#include <QtGlobal>

// The only source of "now" and "today" in the program. Tests pin it to a fixed
// moment so that dates, due checks, backups and time stamps are repeatable.
class CClock
{
public:
    // Seconds since 1970 (UTC), from the system clock unless pinned.
    static qint64 NowSeconds();

    static void SetFixed(qint64 secondsSinceEpoch);
    static void UseSystemClock();
    static bool IsFixed();
};
