/*
 * Keeps one process-wide, bounded list of calls behind a mutex.
 */
#include "platform/jtk/JtkCallLog.h"

#include "platform/jtk/JtkBoundedLog.h"

#include <mutex>

namespace
{

struct CallLogState
{
    std::mutex mutex;
    std::vector<JtkCall> calls;
    long counter = 0;
    std::function<long()> source;
};

CallLogState& state()
{
    // Never deleted, so calls made during static destruction still find a live state.
    static CallLogState* s = new CallLogState;
    return *s;
}

} // namespace

void JtkCallLog::record(const std::string& name, std::vector<long> arguments)
{
    CallLogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Runs under the lock, so a source must not call back into this log: the mutex is not
    // recursive. The own counter starts at 1.
    const long sequence = s.source ? s.source() : ++s.counter;
    JtkAppendBounded(s.calls, JtkCall{sequence, name, std::move(arguments)}, kJtkProcessLogLimit);
}

std::vector<JtkCall> JtkCallLog::calls()
{
    CallLogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

std::vector<std::string> JtkCallLog::names()
{
    // Takes no lock itself, because calls() locks and returns a copy.
    std::vector<std::string> out;
    for (const JtkCall& c : calls())
        out.push_back(c.name);
    return out;
}

void JtkCallLog::clear()
{
    CallLogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    // Numbering restarts at 1; a replaced source stays in place.
    s.counter = 0;
}

void JtkCallLog::setSequenceSource(std::function<long()> next)
{
    CallLogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.source = std::move(next);
}
