/*
 * Stores each message in a shared list under a mutex, then echoes it to standard error unless its
 * stream is filtered. Filtering affects the echo alone, so messages() and contains() also see
 * silenced messages.
 */
#include "platform/jtk/JtkMessageLog.h"

#include "platform/jtk/JtkBoundedLog.h"
#include "platform/jtk/JtkInfo.h"

#include <cstdio>
#include <mutex>

namespace
{

struct LogState
{
    std::mutex mutex;
    std::vector<JtkMessage> messages;
};

LogState& state()
{
    // Allocated once and not deleted, so messages posted during static destruction still have a
    // list.
    static LogState* s = new LogState;
    return *s;
}

const char* streamName(int stream)
{
    switch (stream)
    {
    case JtkMessageLog::kError:
        return "error";
    case JtkMessageLog::kWarning:
        return "warning";
    case JtkMessageLog::kInfo:
        return "info";
    default:
        return "debug";
    }
}

} // namespace

void JtkMessageLog::post(int stream, const std::string& text)
{
    {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        JtkAppendBounded(s.messages, JtkMessage{stream, text}, kJtkProcessLogLimit);
    }
    // Runs after the lock is released, so slow output does not block other threads. With filter
    // 0x11, stream 0x10 is silent and 0x100 is printed.
    if ((JtkInfo::getFilter() & stream) == 0)
        std::fprintf(stderr, "jtk %s: %s\n", streamName(stream), text.c_str());
}

std::vector<JtkMessage> JtkMessageLog::messages()
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.messages;
}

bool JtkMessageLog::contains(const std::string& text)
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const JtkMessage& m : s.messages)
    {
        // A case-sensitive substring match.
        if (m.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

void JtkMessageLog::clear()
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.messages.clear();
}
