// WorkerPool: runs independent pieces of work of one file (decoding its shape segments,
// encoding the shapes of a scene) on the machine's cores.
//
// The pool's size is the machine's hardware threads unless limited: by the environment variable
// ZYL_JT_THREADS (a positive count, read once) or by SetWorkerThreads (which wins over it). One
// thread runs everything on the caller's thread, in order. The work items write their results
// into slots of their own; the caller assembles them in item order, so the outcome does not
// depend on the number of threads or on which item finished first.
#pragma once

#include <cstddef>
#include <functional>

namespace jt
{

// The number of threads the pool uses: at least 1.
unsigned WorkerThreads();
// Limits the pool to threads threads; 0 returns to the default (ZYL_JT_THREADS or the machine).
void SetWorkerThreads(unsigned threads);

// Calls work(i) for every i in [0, count), on up to WorkerThreads() threads (the caller's
// included), and returns when all calls have returned. Items are handed out in order, a few at
// a time. An exception thrown by an item stops the handing out; the one of the lowest item
// among those that threw is rethrown here once every thread has stopped.
void ParallelFor(size_t count, const std::function<void(size_t)>& work);

} // namespace jt
