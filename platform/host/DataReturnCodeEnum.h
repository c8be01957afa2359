// DataReturnCodeEnum: the answer of host data queries. eDataSuccess (0) is the only success;
// out-parameters are written only then.
#pragma once

#include <cstdint>

namespace ZYL
{

enum DataReturnCodeEnum : int32_t
{
    eDataSuccess = 0,
    eDataFailure = 1,
    eDataInvalidIndex = 2,
    eDataNotAvailable = 3,
    // The operation is not offered by this kind of data.
    eDataNotSupported = 5,
};

inline bool IsSuccess(DataReturnCodeEnum code)
{
    return code == eDataSuccess;
}

} // namespace ZYL
