#include "core/BackgroundWork.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace BackgroundWork {

namespace {

// Low enough that a busy window thread keeps nearly a whole core, not so low
// that the work starves while other programs keep the machine busy.
constexpr int kNiceness = 10;

struct CHold
{
    std::mutex mutex;
    std::condition_variable shown;
    bool bHeld = false;
    // No end until the window is about to be shown.
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max();
};

CHold& Hold()
{
    static CHold hold;
    return hold;
}

} // namespace

void GiveWayToTheWindow()
{
    // On Linux a thread's niceness is its own: set through its thread id,
    // it leaves the process's other threads as they are. A thread already
    // started lower stays there. A failure leaves the thread as it was,
    // which is only slower to show the window.
    const id_t thread = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current < kNiceness)
        (void)setpriority(PRIO_PROCESS, thread, kNiceness);

    CHold& hold = Hold();
    std::unique_lock<std::mutex> lock(hold.mutex);
    // The limit may be set while the thread waits (StartHoldLimit wakes it
    // to take it in).
    while (hold.bHeld && std::chrono::steady_clock::now() < hold.until) {
        if (hold.until == std::chrono::steady_clock::time_point::max())
            hold.shown.wait(lock);
        else
            hold.shown.wait_until(lock, hold.until);
    }
}

void HoldUntilShown()
{
    CHold& hold = Hold();
    const std::lock_guard<std::mutex> lock(hold.mutex);
    hold.bHeld = true;
    hold.until = std::chrono::steady_clock::time_point::max();
}

void StartHoldLimit()
{
    CHold& hold = Hold();
    {
        const std::lock_guard<std::mutex> lock(hold.mutex);
        if (!hold.bHeld)
            return;
        hold.until = std::min(hold.until, std::chrono::steady_clock::now() + std::chrono::milliseconds(kHoldLimitMs));
    }
    hold.shown.notify_all();
}

void Release()
{
    CHold& hold = Hold();
    {
        const std::lock_guard<std::mutex> lock(hold.mutex);
        if (!hold.bHeld)
            return;
        hold.bHeld = false;
    }
    hold.shown.notify_all();
}

bool Held()
{
    CHold& hold = Hold();
    const std::lock_guard<std::mutex> lock(hold.mutex);
    return hold.bHeld;
}

} // namespace BackgroundWork
