// HugePages: a hint that a large block of memory is best backed by huge pages.
//
// Large tables and arrays that are written from end to end once (or probed anywhere) cost one
// page fault per small page and miss the address translation cache on nearly every access; with
// huge pages that is one fault per 2 MB. Only the part of the block that covers whole huge pages
// is marked. The system takes it as a hint, or ignores it where it has no such pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

namespace jt
{

constexpr size_t kHugePageSize = size_t(2) << 20;

inline void AdviseHugePages(void* data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes < 2 * kHugePageSize)
        return;
    const uintptr_t begin =
        (reinterpret_cast<uintptr_t>(data) + kHugePageSize - 1) & ~uintptr_t(kHugePageSize - 1);
    const uintptr_t end =
        (reinterpret_cast<uintptr_t>(data) + bytes) & ~uintptr_t(kHugePageSize - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace jt
