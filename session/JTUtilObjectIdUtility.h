// JTUtilObjectIdUtility: ids for host objects made from JT data, unique within the process.
//
// Ids are "jt_obj_" followed by a process-wide counter in decimal: jt_obj_1, jt_obj_2, ... The
// counter is 32 bits on every platform and wraps after 4294967295 to 0. It is neither locked nor
// atomic: ids are unique only while one thread at a time creates them.
#pragma once

#include "platform/host/UTF8String.h"

#include <cstdint>

namespace ZYL
{

class JTUtilObjectIdUtility
{
public:
    // Sets the counter back to 0, so the next id is jt_obj_1.
    static void InitObjectId();
    // Adds one to the counter and forms the id from the new value.
    static UTF8String NewObjectId();

private:
    static uint32_t s_objectId;
};

} // namespace ZYL
