// One reset for every process-wide seam of the host stand-in, for tests to call between
// cases: the value layer's counters and answers (HostTesting.h), the switchboard, the
// temporary-folder seams, the bridge's attribute definition and the semantic PMI log. Polygon
// counters are totals since the process started and are read as differences, so they are left
// alone.
#pragma once

namespace ZYL
{
namespace testing
{

void ResetHostStandIn();

} // namespace testing
} // namespace ZYL
