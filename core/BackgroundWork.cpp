#include "core/BackgroundWork.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace BackgroundWork {

namespace {

// Low enough that a busy window thread keeps nearly a whole core, not so low
// that the work starves while other programs keep the machine busy.
constexpr int kNiceness = 10;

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
}

} // namespace BackgroundWork
