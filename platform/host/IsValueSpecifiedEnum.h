// IsValueSpecifiedEnum: the answer of host queries. Only eValueSpecified (1) means that the
// out-parameter was written; every other value, including ones not named here, means it
// was not.
#pragma once

#include <cstdint>

namespace ZYL
{

enum IsValueSpecifiedEnum : int32_t
{
    eValueNotSpecified = 0,
    eValueSpecified = 1,
};

inline bool IsSpecified(IsValueSpecifiedEnum answer)
{
    return answer == eValueSpecified;
}

} // namespace ZYL
