// Testing seams of the host value layer: what tests observe and set, kept out of the
// public API of the value classes. Every counter is process-wide and thread-safe.
#pragma once

#include <functional>

namespace ZYL
{
namespace testing
{

// Calls of AssertOption::IsAssertEnabled since the last reset.
unsigned long AssertCallCount();
void ResetAssertCallCount();
// The answer IsAssertEnabled gives (false unless set).
void SetAssertAnswer(bool answer);

// Calls of ParasolidBridgeSession::Start and Stop since the last reset.
unsigned long BridgeStartCount();
unsigned long BridgeStopCount();
void ResetBridgeSessionCounts();
// Called on every Start (true) and Stop (false), after counting, so that a test can merge
// the bridge calls into one ordered log with the calls of other components. Empty by default.
void SetBridgeSessionObserver(std::function<void(bool start)> observer);

// Resets every seam above to its initial state.
void ResetHostValueSeams();

} // namespace testing
} // namespace ZYL
