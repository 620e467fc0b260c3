#pragma once

// Work a thread does ahead of time, that nothing waits for yet (the digest
// of a project's file, an index built before its first use), gives way to
// the window's thread: on a machine with few cores it would otherwise take
// the time of the window's first show and paint. It still runs whenever a
// core is free, and at once when the window's thread waits for it.
namespace BackgroundWork {

// Lowers the calling thread's scheduling priority for the rest of its life.
void GiveWayToTheWindow();

} // namespace BackgroundWork
