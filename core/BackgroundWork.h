#pragma once

// Work a thread does ahead of time, that nothing waits for yet (the digest
// of a project's file, an index built before its first use), gives way to
// the window's thread: on a machine with few cores it would otherwise take
// the time of the window's first show and paint. It still runs whenever a
// core is free, and at once when the window's thread waits for it (after
// the start's hold, see HoldUntilShown).
namespace BackgroundWork {

// Lowers the calling thread's scheduling priority for the rest of its life;
// while the start holds the work back (HoldUntilShown), it first waits until
// the window is shown.
void GiveWayToTheWindow();

// The start's first update, show and paint of the window come right after
// the project's open, which starts the work: with two threads of it beside
// the window's, one shares the window's core even at a lower priority. The
// start holds the work from before the open until the window is painted
// (Shown), and never longer than kHoldLimitMs, whatever the window does.
constexpr int kHoldLimitMs = 500;
void HoldUntilShown();
void Shown();

} // namespace BackgroundWork
