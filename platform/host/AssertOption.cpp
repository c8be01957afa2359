/*
 * Counts how often the assertion hook is asked and gives back a settable answer, both held in
 * process-wide atomics.
 */
#include "platform/host/AssertOption.h"

#include "platform/host/HostTesting.h"

#include <atomic>

namespace ZYL
{
namespace
{
std::atomic<unsigned long> g_assertCalls{0};
std::atomic<bool> g_assertAnswer{false};
} // namespace

bool AssertOption::IsAssertEnabled()
{
    // Relaxed order is enough, since the counter guards no other data.
    g_assertCalls.fetch_add(1, std::memory_order_relaxed);
    return g_assertAnswer.load(std::memory_order_relaxed);
}

namespace testing
{
unsigned long AssertCallCount()
{
    return g_assertCalls.load();
}
void ResetAssertCallCount()
{
    g_assertCalls.store(0);
}
void SetAssertAnswer(bool answer)
{
    g_assertAnswer.store(answer);
}
} // namespace testing

} // namespace ZYL
