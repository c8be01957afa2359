#include "platform/jtk/format/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace jt
{

namespace
{

std::atomic<unsigned> gLimit{0}; // 0: not limited by SetWorkerThreads

unsigned DefaultThreads()
{
    static const unsigned threads = []
    {
        if (const char* text = std::getenv("ZYL_JT_THREADS"))
        {
            char* end = nullptr;
            const unsigned long n = std::strtoul(text, &end, 10);
            if (end != text && *end == '\0' && n > 0)
                return static_cast<unsigned>(std::min<unsigned long>(n, 1024));
        }
        const unsigned machine = std::thread::hardware_concurrency();
        return machine == 0 ? 1u : machine;
    }();
    return threads;
}

} // namespace

unsigned WorkerThreads()
{
    const unsigned limit = gLimit.load(std::memory_order_relaxed);
    return limit > 0 ? limit : DefaultThreads();
}

void SetWorkerThreads(unsigned threads)
{
    gLimit.store(std::min(threads, 1024u), std::memory_order_relaxed);
}

void ParallelFor(size_t count, const std::function<void(size_t)>& work)
{
    const size_t threads = std::min<size_t>(WorkerThreads(), count);
    if (threads <= 1)
    {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    // Small batches keep the threads busy to the end when items differ in size.
    const size_t batch = std::max<size_t>(1, count / (threads * 16));
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failedLock;
    size_t failedItem = count;
    std::exception_ptr failure;
    auto run = [&]
    {
        while (!stop.load(std::memory_order_relaxed))
        {
            const size_t first = next.fetch_add(batch, std::memory_order_relaxed);
            if (first >= count)
                return;
            const size_t last = std::min(count, first + batch);
            for (size_t i = first; i < last; ++i)
            {
                try
                {
                    work(i);
                }
                catch (...)
                {
                    std::lock_guard<std::mutex> hold(failedLock);
                    if (i < failedItem)
                    {
                        failedItem = i;
                        failure = std::current_exception();
                    }
                    stop.store(true, std::memory_order_relaxed);
                    return;
                }
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try
    {
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(run);
    }
    catch (...)
    {
        // No thread to be had: the threads already started and this one do the work.
    }
    run();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace jt
