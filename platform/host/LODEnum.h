// LODEnum: which levels of detail an import walks. JT numbers the levels of a part from 0
// (the finest) upwards. Passed by value as a 32-bit integer; a variable may hold a value that
// names no choice, and each reader says how it takes such a value.
#pragma once

#include <cstdint>

namespace ZYL
{

enum LODEnum : int32_t
{
    // Level 0 only.
    eLODFirst = 0,
    // The coarsest level only.
    eLODLast = 1,
    // Every level, finest first.
    eLODAll = 2,
};

} // namespace ZYL
