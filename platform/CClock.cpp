#include "platform/CClock.h"

#include <atomic>
#include <ctime>

namespace {
// Read from worker threads (save time stamps) as well as the UI thread.
std::atomic<bool> s_bFixed {false};
std::atomic<qint64> s_nFixed {0};
} // namespace

qint64 CClock::NowSeconds()
{
    if (s_bFixed.load())
        return s_nFixed.load();
    return static_cast<qint64>(std::time(nullptr));
}

void CClock::SetFixed(qint64 secondsSinceEpoch)
{
    s_nFixed.store(secondsSinceEpoch);
    s_bFixed.store(true);
}

void CClock::UseSystemClock()
{
    s_bFixed.store(false);
}

bool CClock::IsFixed()
{
    return s_bFixed.load();
}
