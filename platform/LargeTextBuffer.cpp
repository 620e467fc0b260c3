/*
 * Reserves room in a string and, on Linux, asks for large pages behind its unwritten part when the
 * room is big enough.
 */
#include "platform/LargeTextBuffer.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace LargeTextBuffer {

void Reserve(QString& text, qsizetype size)
{
    text.reserve(size);
#ifdef MADV_HUGEPAGE
    if (size * qsizetype(sizeof(QChar)) < kLargeFrom)
        return;
    // Only whole large pages of the unwritten part can take the hint.
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    const auto from = reinterpret_cast<std::uintptr_t>(text.constData() + text.size());
    const auto to = reinterpret_cast<std::uintptr_t>(text.constData() + text.capacity());
    // Rounded up here and down for last: with from at 3 MB and to at 9 MB, the hint covers 4 to 8
    // MB.
    const std::uintptr_t first = (from + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = to & ~(kLargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

} // namespace LargeTextBuffer
