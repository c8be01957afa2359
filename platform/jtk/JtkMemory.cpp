/*
 * Hands out malloc buffers and records each one in a table keyed by address. release frees a
 * pointer only if the table still lists it; otherwise it counts and reports a bad release. One
 * mutex guards the table and the counters, and a static object made by the first allocation frees
 * the remainder at exit.
 */
#include "platform/jtk/JtkMemory.h"

#include "platform/jtk/JtkMessageLog.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sstream>
#include <unordered_map>

namespace
{

struct MemoryState
{
    std::mutex mutex;
    std::unordered_map<const void*, size_t> outstanding;
    size_t allocations = 0;
    size_t releases = 0;
    size_t badReleases = 0;
};

// Never destroyed, so that buffers given back during static destruction still find it.
MemoryState& state()
{
    static MemoryState* s = new MemoryState;
    return *s;
}

struct ExitRelease
{
    ~ExitRelease() { JtkMemory::releaseAll(); }
};

} // namespace

void* JtkMemory::allocate(size_t bytes)
{
    // Constructed on the first call, which registers its destructor to run at process exit.
    static ExitRelease exitRelease;
    // malloc(0) may return null, which would be mistaken for failure here. The table still records
    // the requested size of 0.
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr)
        throw std::bad_alloc();
    MemoryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.outstanding[p] = bytes;
    ++s.allocations;
    return p;
}

float* JtkMemory::copyFloats(const float* source, size_t count)
{
    if (source == nullptr || count == 0)
        return nullptr;
    auto* out = static_cast<float*>(allocate(count * sizeof(float)));
    std::memcpy(out, source, count * sizeof(float));
    return out;
}

bool JtkMemory::release(void* buffer)
{
    if (buffer == nullptr)
        return true;
    MemoryState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.outstanding.find(buffer);
        if (it != s.outstanding.end())
        {
            // With the entry gone, a second release of this address is refused, unless malloc has
            // handed the same address out again in the meantime.
            s.outstanding.erase(it);
            ++s.releases;
            std::free(buffer);
            return true;
        }
        ++s.badReleases;
    }
    // The lock is already dropped here, so the message log's mutex is not taken while this one is
    // held.
    std::ostringstream text;
    text << "deleteMemory: " << buffer
         << " was not handed out by the toolkit or was already released; ignored";
    JtkMessageLog::post(JtkMessageLog::kError, text.str());
    return false;
}

bool JtkMemory::isOutstanding(const void* buffer)
{
    MemoryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.outstanding.count(buffer) != 0;
}

size_t JtkMemory::outstandingCount()
{
    MemoryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.outstanding.size();
}

size_t JtkMemory::allocationCount()
{
    MemoryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.allocations;
}

size_t JtkMemory::releaseCount()
{
    MemoryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.releases;
}

size_t JtkMemory::badReleaseCount()
{
    MemoryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.badReleases;
}

void JtkMemory::resetCounters()
{
    MemoryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Live buffers are not recounted: with three outstanding, a reset and one release give 0
    // allocations, 1 release and 2 outstanding.
    s.allocations = 0;
    s.releases = 0;
    s.badReleases = 0;
}

void JtkMemory::releaseAll()
{
    MemoryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto& entry : s.outstanding)
        std::free(const_cast<void*>(entry.first));
    // Emptied so that a later release of a freed address is reported instead of freeing it again.
    // These frees do not add to the release counter.
    s.outstanding.clear();
}
