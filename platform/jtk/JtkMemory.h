// JtkMemory: accounting of the memory the toolkit hands out to its callers.
//
// Every buffer the toolkit gives away (string buffers, per-set float arrays, colour arrays, file
// images) comes from here and is tracked until it comes back through
// JtkEntityFactory::deleteMemory. A pointer that the toolkit never handed out, or one already
// given back, is reported on the message log and left alone instead of being freed twice.
// Whatever is still outstanding when the process ends is freed then.
#pragma once

#include <cstddef>

class JtkMemory
{
public:
    // A new tracked buffer of bytes bytes (at least one byte is allocated). Never null.
    static void* allocate(size_t bytes);
    // A new tracked copy of count floats (null for a count of 0 or a null source).
    static float* copyFloats(const float* source, size_t count);
    // Gives a tracked buffer back. Returns false (and reports) for a foreign or already
    // released pointer; null is accepted and ignored.
    static bool release(void* buffer);

    static bool isOutstanding(const void* buffer);
    static size_t outstandingCount();
    static size_t allocationCount();
    static size_t releaseCount();
    static size_t badReleaseCount();
    // Forgets the counters (outstanding buffers stay tracked).
    static void resetCounters();
    // Frees everything still outstanding; run once at process exit.
    static void releaseAll();
};
