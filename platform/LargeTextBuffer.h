#pragma once

#include <QString>

// Room for a text of many megabytes. The pages of a fresh allocation are
// each faulted in when first written, and on a virtual machine tens of
// megabytes of them cost more than the writing itself; the room is asked to
// be backed by large pages, which cut the faults by hundreds. The request is
// only a hint: where large pages are not to be had, nothing changes.
namespace LargeTextBuffer {

// Bytes from which a room gets the hint. The C library maps a block this
// large on its own and unmaps it when it is freed; a smaller one may come
// from its heap, where large pages would stay behind once it is freed.
constexpr qsizetype kLargeFrom = 32 * 1024 * 1024;

// Reserves room for size characters in text (as QString::reserve does) and,
// for a room of kLargeFrom bytes or more, asks for large pages for the part
// of it not yet written.
void Reserve(QString& text, qsizetype size);

} // namespace LargeTextBuffer
