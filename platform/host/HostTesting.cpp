/*
 * Clears the counters, makes the assert answer false and removes the bridge session observer.
 */
#include "platform/host/HostTesting.h"

namespace ZYL
{
namespace testing
{

void ResetHostValueSeams()
{
    ResetAssertCallCount();
    SetAssertAnswer(false);
    ResetBridgeSessionCounts();
    SetBridgeSessionObserver(nullptr);
}

} // namespace testing
} // namespace ZYL
