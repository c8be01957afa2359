/*
 * Keeps a process-wide table of integer options behind one mutex. setOption and getOption also
 * record themselves in the call log, while the other functions touch only the table.
 */
#include "platform/jtk/JtkEnvironment.h"

#include "platform/jtk/JtkCallLog.h"

#include <mutex>

namespace
{

struct OptionState
{
    std::mutex mutex;
    std::map<int, int> values;
};

OptionState& state()
{
    // Not deleted, so options can still be read during static destruction.
    static OptionState* s = new OptionState;
    return *s;
}

} // namespace

int JtkEnvironment::setOption(Options option, int value)
{
    JtkCallLog::record("JtkEnvironment::setOption", {option, value});
    OptionState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values[option] = value;
    return 1;
}

int JtkEnvironment::getOption(Options option, int& value)
{
    OptionState& s = state();
    // An option that was never set reads as 0, and find avoids adding an entry for it.
    int current = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.values.find(option);
        if (it != s.values.end())
            current = it->second;
    }
    JtkCallLog::record("JtkEnvironment::getOption", {option, current});
    value = current;
    return 1;
}

void JtkEnvironment::setInitialOption(Options option, int value)
{
    OptionState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values[option] = value;
}

std::map<JtkEnvironment::Options, int> JtkEnvironment::options()
{
    OptionState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Copied while the lock is held, so the caller's map is a snapshot.
    return s.values;
}

void JtkEnvironment::resetOptions()
{
    OptionState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values.clear();
}
