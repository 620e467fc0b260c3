/*
 * Switches the allocator's growth step between the one given at start and the default, and hands
 * free pages back to the system. The given step, the current step and the count of open loads are
 * shared under s_heapMutex; the first CLoading sets the large step and the last one to close sets
 * the default.
 */
#include "platform/CHeapSteps.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <climits>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::mutex s_heapMutex;
bool s_bGivenRead = false;
std::size_t s_nGiven = 0;
std::size_t s_nCurrent = 0;
int s_nLoading = 0;
std::atomic<int> s_nGivenBack{0};
// Long enough for the window to paint what the change left.
constexpr int kGiveBackDelayMs = 300;

// The "glibc.malloc.top_pad" the program was started with.
std::size_t StepInEnvironment()
{
    // The variable is a list such as "glibc.malloc.top_pad=0x4000000:other=1"; base 0 accepts the
    // hexadecimal form, here 67108864, as well as a decimal one.
    for (const QByteArray& setting : qgetenv("GLIBC_TUNABLES").split(':')) {
        const qsizetype equals = setting.indexOf('=');
        if (equals < 0 || setting.left(equals) != "glibc.malloc.top_pad")
            continue;
        bool ok = false;
        const qulonglong step = setting.mid(equals + 1).toULongLong(&ok, 0);
        return ok ? std::size_t(step) : 0;
    }
    return 0;
}

// Under s_heapMutex.
std::size_t GivenLocked()
{
    if (!s_bGivenRead) {
        s_nGiven = StepInEnvironment();
        s_nCurrent = s_nGiven;
        s_bGivenRead = true;
    }
    return s_nGiven;
}

// Under s_heapMutex.
void SetStepLocked(std::size_t step)
{
    // GivenLocked comes first because it also fills s_nCurrent, which the comparison needs.
    if (GivenLocked() == 0 || step == s_nCurrent)
        return;
    s_nCurrent = step;
#if defined(__GLIBC__)
    // mallopt takes an int, so a larger step is cut to INT_MAX instead of wrapping round.
    mallopt(M_TOP_PAD, int(qMin<std::size_t>(step, std::size_t(INT_MAX))));
#endif
}

} // namespace

std::size_t CHeapSteps::GivenStep()
{
    std::lock_guard<std::mutex> lock(s_heapMutex);
    return GivenLocked();
}

std::size_t CHeapSteps::CurrentStep()
{
    std::lock_guard<std::mutex> lock(s_heapMutex);
    GivenLocked();
    return s_nCurrent;
}

void CHeapSteps::SetGivenStep(std::size_t step)
{
    std::lock_guard<std::mutex> lock(s_heapMutex);
    s_bGivenRead = true;
    s_nGiven = step;
    s_nCurrent = step;
}

CHeapSteps::CLoading::CLoading()
{
    std::lock_guard<std::mutex> lock(s_heapMutex);
    if (s_nLoading++ == 0)
        SetStepLocked(GivenLocked());
}

CHeapSteps::CLoading::~CLoading()
{
    std::lock_guard<std::mutex> lock(s_heapMutex);
    if (--s_nLoading == 0)
        SetStepLocked(kDefaultStep);
}

void CHeapSteps::SettleAfterLoading()
{
    {
        std::lock_guard<std::mutex> lock(s_heapMutex);
        if (s_nLoading == 0)
            SetStepLocked(kDefaultStep);
    }
    GiveBackFreePages();
}

void CHeapSteps::GiveBackFreePages()
{
    ++s_nGivenBack;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void CHeapSteps::GiveBackFreePagesSoon()
{
    // One pending give-back serves any number of requests before it.
    static bool s_bPending = false;
    if (s_bPending || !QCoreApplication::instance())
        return;
    s_bPending = true;
    // The application is the timer's context object, so a give-back still waiting when it is
    // destroyed does not run.
    QTimer::singleShot(kGiveBackDelayMs, QCoreApplication::instance(), [] {
        s_bPending = false;
        GiveBackFreePages();
    });
}

int CHeapSteps::GiveBackCount()
{
    return s_nGivenBack;
}
