#include "platform/jtk/JtkSwitchboard.h"

#include <mutex>

namespace
{

struct Switch
{
    int failFrom = 0; // call number (1-based, since the switch was set) from which to fail
    int callsSinceSet = 0;
};

struct SwitchState
{
    std::mutex mutex;
    std::map<std::string, int> calls;
    std::map<std::string, Switch> switches;
    int exportResult = -1;
    bool emptyBuffer = false;
    bool configReadFailure = false;
};

SwitchState& state()
{
    static SwitchState* s = new SwitchState;
    return *s;
}

} // namespace

bool JtkSwitchboard::refuse(const std::string& function)
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.calls[function];
    auto it = s.switches.find(function);
    if (it == s.switches.end())
        return false;
    ++it->second.callsSinceSet;
    return it->second.callsSinceSet >= it->second.failFrom;
}

void JtkSwitchboard::failFrom(const std::string& function, int fromCall)
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.switches[function] = Switch{fromCall < 1 ? 1 : fromCall, 0};
}

void JtkSwitchboard::stopFailing(const std::string& function)
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.switches.erase(function);
}

int JtkSwitchboard::calls(const std::string& function)
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.calls.find(function);
    return it == s.calls.end() ? 0 : it->second;
}

std::map<std::string, int> JtkSwitchboard::allCalls()
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

void JtkSwitchboard::forceExportResult(int result)
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.exportResult = result;
}

int JtkSwitchboard::forcedExportResult()
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.exportResult;
}

void JtkSwitchboard::forceEmptyBuffer(bool on)
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.emptyBuffer = on;
}

bool JtkSwitchboard::emptyBufferForced()
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.emptyBuffer;
}

void JtkSwitchboard::forceConfigReadFailure(bool on)
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.configReadFailure = on;
}

bool JtkSwitchboard::configReadFailureForced()
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.configReadFailure;
}

void JtkSwitchboard::reset()
{
    SwitchState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    s.switches.clear();
    s.exportResult = -1;
    s.emptyBuffer = false;
    s.configReadFailure = false;
}
