/*
 * Counts bridge starts and stops in process-wide atomics and reports each to one optional
 * observer, which tests install through the testing functions.
 */
#include "platform/host/ParasolidBridgeSession.h"

#include "platform/host/HostTesting.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace ZYL
{
namespace
{
std::atomic<unsigned long> g_starts{0};
std::atomic<unsigned long> g_stops{0};
std::mutex g_observerMutex;
std::function<void(bool)> g_observer;

void Notify(bool start)
{
    // The observer is copied under the lock and called after its release, so it may itself replace
    // the observer without deadlock.
    std::function<void(bool)> observer;
    {
        std::lock_guard<std::mutex> lock(g_observerMutex);
        observer = g_observer;
    }
    if (observer)
        observer(start);
}
} // namespace

bool ParasolidBridgeSession::Start()
{
    // Counted before notifying, so the observer already sees this start in BridgeStartCount.
    g_starts.fetch_add(1, std::memory_order_relaxed);
    Notify(true);
    return true;
}

bool ParasolidBridgeSession::Stop()
{
    g_stops.fetch_add(1, std::memory_order_relaxed);
    Notify(false);
    return true;
}

namespace testing
{
unsigned long BridgeStartCount()
{
    return g_starts.load();
}
unsigned long BridgeStopCount()
{
    return g_stops.load();
}
void ResetBridgeSessionCounts()
{
    // Only the counts are reset; an installed observer stays.
    g_starts.store(0);
    g_stops.store(0);
}
void SetBridgeSessionObserver(std::function<void(bool start)> observer)
{
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observer = std::move(observer);
}
} // namespace testing

} // namespace ZYL
