// AssertOption: the host's assertion hook.
//
// Code calls IsAssertEnabled() at points that should not be reached and then carries on
// with a fallback; the answer is advisory. The stand-in counts every call (HostTesting.h
// reads the count) and answers false unless a test asks otherwise, so it never aborts.
#pragma once

namespace ZYL
{

class AssertOption
{
public:
    static bool IsAssertEnabled();
};

} // namespace ZYL
