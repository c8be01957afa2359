// HostSwitchboard: failure injection for the host stand-in, off by default.
//
// A test names a query ("Interface::Operation", for example "IWorkPlane::XDirection" or
// "IStraightData::RootPoint") and the answer it should give instead of its own: 0 makes an
// IsValueSpecifiedEnum query answer not specified, a non-zero DataReturnCodeEnum makes a data
// query fail, and for queries that hand out a pointer any forced answer means null. A switch
// may be narrowed to one object id and to one index; a switch can also make a query throw
// GeneralException. Out-parameters are never written when a switch fires.
//
// The in-memory host objects and the host's own concrete classes consult the switchboard on
// each such query. State is process-wide and not locked; Reset() clears every switch.
#pragma once

#include "platform/host/UTF8String.h"

#include <optional>
#include <string>

namespace ZYL
{

class HostSwitchboard
{
public:
    static constexpr long kAnyIndex = -1;

    // From now on, query answers answer (for objectId only unless it is empty, for index only
    // unless it is kAnyIndex).
    static void Force(const std::string& query, int answer, const UTF8String& objectId = {},
                      long index = kAnyIndex);
    // Shorthands: not specified (0), and the failure code eDataFailure (1).
    static void ForceNotSpecified(const std::string& query, const UTF8String& objectId = {},
                                  long index = kAnyIndex);
    static void ForceFailure(const std::string& query, const UTF8String& objectId = {},
                             long index = kAnyIndex);
    // From now on, query throws GeneralException with message.
    static void ForceThrow(const std::string& query, const UTF8String& message,
                           const UTF8String& objectId = {}, long index = kAnyIndex);
    static void Reset();

    // Called by the queries: the forced answer for (query, objectId, index), if a switch
    // matches (the most recent matching switch wins). Throws GeneralException when the
    // matching switch says so.
    static std::optional<int> Forced(const char* query, const UTF8String& objectId,
                                     long index = kAnyIndex);
    // How often a switch fired for query since the last Reset.
    static unsigned long FiredCount(const std::string& query);
};

} // namespace ZYL
