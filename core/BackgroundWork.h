#pragma once

#include <chrono>
#include <future>
#include <utility>

// Work a thread does ahead of time, that nothing waits for yet (the digest
// of a project's file, an index built before its first use), gives way to
// the window's thread: on a machine with few cores it would otherwise take
// the time of the window's first show and paint. It still runs whenever a
// core is free, and at once when the window's thread waits for it (which
// ends the start's hold, see HoldUntilShown).
namespace BackgroundWork {

// Lowers the calling thread's scheduling priority for the rest of its life;
// while the start holds the work back (HoldUntilShown), it first waits until
// the window is shown.
void GiveWayToTheWindow();

// The start's first update, show and paint of the window come right after
// the project's open, which starts the work: with two threads of it beside
// the window's, one shares the window's core even at a lower priority. The
// start holds the work from before the open until the window is painted,
// and never longer than kHoldLimitMs after the window is shown
// (StartHoldLimit), whatever the window does. The limit counts from the
// show, not from the hold: on cores that other programs keep busy the open
// alone can outlast it, and the work would then run beside the open's end
// and the first paint, the very stretch the hold keeps free.
constexpr int kHoldLimitMs = 500;
void HoldUntilShown();
// The window is about to be shown: from now on the hold lasts at most
// kHoldLimitMs.
void StartHoldLimit();
// Ends the hold: the window is painted, or its thread is about to wait for
// held work (a result asked for, or a future of the work let go, which waits
// for the work to end): holding it then would only make that wait longer.
void Release();
// Whether the start holds the work and nothing ended the hold yet (the
// limit aside).
bool Held();

// The result of such work (a std::future or std::shared_future): asking for
// it, or letting go of it before the work ended (which waits for the work),
// ends the start's hold first.
template <class Future>
class CResult
{
public:
    CResult() = default;
    CResult(Future future) : m_future(std::move(future)) {}
    CResult(const CResult&) = default;
    CResult(CResult&&) noexcept = default;
    CResult& operator=(CResult other)
    {
        LetGo();
        m_future = std::move(other.m_future);
        return *this;
    }
    ~CResult() { LetGo(); }

    bool valid() const { return m_future.valid(); }
    decltype(auto) get()
    {
        Release();
        return m_future.get();
    }
    decltype(auto) get() const
    {
        Release();
        return m_future.get();
    }

private:
    void LetGo() const
    {
        if (m_future.valid() && m_future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            Release();
    }

    Future m_future;
};

// Runs work on a thread of its own that gives way to the window.
template <class Work>
auto Start(Work work)
{
    return std::async(std::launch::async, [work = std::move(work)]() mutable {
        GiveWayToTheWindow();
        return work();
    });
}

} // namespace BackgroundWork
