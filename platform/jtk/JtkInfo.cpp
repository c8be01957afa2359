/*
 * Keeps the process-wide mask of silenced streams and, beside it, a list of each value passed to
 * setFilter. The mask is atomic, so reading it takes no lock; the list has its own mutex.
 */
#include "platform/jtk/JtkInfo.h"

#include "platform/jtk/JtkCallLog.h"

#include <atomic>
#include <mutex>

namespace
{

std::atomic<int> g_filter{0};

struct FilterLog
{
    std::mutex mutex;
    std::vector<int> values;
};

FilterLog& filterLogState()
{
    static FilterLog* s = new FilterLog;
    return *s;
}

} // namespace

int JtkInfo::setFilter(Streams streams)
{
    JtkCallLog::record("JtkInfo::setFilter", {streams});
    // Bits are only added: 0x1 followed by 0x100 leaves 0x101.
    g_filter |= streams;
    FilterLog& s = filterLogState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values.push_back(streams);
    return 1;
}

JtkInfo::Streams JtkInfo::getFilter()
{
    return g_filter.load();
}

std::vector<JtkInfo::Streams> JtkInfo::filterLog()
{
    FilterLog& s = filterLogState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.values;
}

void JtkInfo::resetFilter()
{
    g_filter = 0;
    FilterLog& s = filterLogState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values.clear();
}
