// ParasolidBridgeSession: start and stop of the host's modelling-kernel bridge.
//
// Both are called on the class. Starts and stops need not balance: a Stop without a Start
// is accepted like any other. The stand-in keeps no session state beyond the call counts
// that HostTesting.h exposes; both answer true.
#pragma once

namespace ZYL
{

class ParasolidBridgeSession
{
public:
    static bool Start();
    static bool Stop();
};

} // namespace ZYL
