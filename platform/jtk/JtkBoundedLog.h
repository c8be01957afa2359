// JtkBoundedLog: the records the toolkit keeps of its own work (messages, calls, options, exports,
// imports) for tests and the command-line tool to read. A host runs for hours: each log keeps
// only its newest entries, so that what the toolkit keeps stays bounded however long it runs.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Appends entry, dropping the oldest entries beyond limit.
template <class T> void JtkAppendBounded(std::vector<T>& log, T entry, size_t limit)
{
    if (limit == 0)
        return;
    if (log.size() >= limit)
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - limit + 1));
    log.push_back(std::move(entry));
}

// How many entries each process-wide log keeps, and each exporter's or importer's own logs.
constexpr size_t kJtkProcessLogLimit = 16384;
constexpr size_t kJtkObjectLogLimit = 256;
