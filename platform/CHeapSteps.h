#pragma once

#include <cstddef>

// The steps in which the C library's allocator grows and keeps its heaps.
// The program's command starts the program with heaps that grow in large
// steps (launcher.cpp): a project loads much faster so. Every heap keeps
// such a step free at its end, however, and a trim does not reach what the
// heaps of other threads keep there, so memory freed after the load (a
// period change frees all the months it replaced) would stay with the
// program. The large step therefore holds only while a project loads; at
// other times the allocator's own default step holds. Without a step given
// at start, nothing is changed: setting one turns off the allocator's own
// tuning of when it maps large blocks.
class CHeapSteps
{
public:
    // The large step as the program was started with it (read once from
    // the allocator's settings in the environment); 0 when none was given.
    static std::size_t GivenStep();
    // The step that holds now.
    static std::size_t CurrentStep();
    // The allocator's default step.
    static constexpr std::size_t kDefaultStep = 128 * 1024;

    // Within the scope a project loads: the given step holds, and the
    // default again after it (scopes may nest).
    class CLoading
    {
    public:
        CLoading();
        ~CLoading();
        CLoading(const CLoading&) = delete;
        CLoading& operator=(const CLoading&) = delete;
    };

    // Back to the default step now, and the free pages of every heap given
    // back to the system (the start calls it once its project is shown).
    static void SettleAfterLoading();
    // Gives the free pages of every heap back to the system.
    static void GiveBackFreePages();
    // The same once the event loop has been idle for a moment: a person
    // then sees the window painted first (giving back the pages of a
    // replaced project period takes about a tenth of a second).
    static void GiveBackFreePagesSoon();
    // How often pages were given back, for tests.
    static int GiveBackCount();

    // For tests: the step the program was given, instead of the
    // environment's.
    static void SetGivenStep(std::size_t step);
};
