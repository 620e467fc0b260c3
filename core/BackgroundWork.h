#pragma once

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
// and never longer than kHoldLimitMs, whatever the window does.
constexpr int kHoldLimitMs = 500;
void HoldUntilShown();
// Ends the hold: the window is painted, or its thread is about to wait for
// held work (a result asked for, or a future of the work let go, which waits
// for the work to end): holding it then would only make that wait longer.
void Release();
// Whether the start holds the work and nothing ended the hold yet (the
// limit aside).
bool Held();

} // namespace BackgroundWork
