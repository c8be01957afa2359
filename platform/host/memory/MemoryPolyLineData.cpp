/*
 * Serves polyline points from one flat array that is cut to whole points at construction, so the
 * queries can divide its size by 3 without a remainder. A forced switchboard code ends a query
 * before its outputs are written.
 */
#include "platform/host/memory/MemoryPolyLineData.h"

#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

// Rounds the length down to a multiple of 3: 8 doubles keep 6, which is two points.
MemoryPolyLineData::MemoryPolyLineData(const std::vector<double>& xyz, const UTF8String& name)
    : xyz_(xyz.begin(), xyz.begin() + static_cast<long>(xyz.size() - xyz.size() % 3)), name_(name)
{
}

DataReturnCodeEnum MemoryPolyLineData::IsDegenerate(bool& degenerate) const
{
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("IPolyLineData::IsDegenerate", name_))
        return *forced;
    // Compares every later coordinate with the same axis of the first point, exactly and without
    // tolerance; i = 7 is a y and is checked against entry 1. With no point or a single one the
    // loop never runs and the answer is degenerate.
    bool allEqual = true;
    for (size_t i = 3; i < xyz_.size() && allEqual; ++i)
        allEqual = xyz_[i] == xyz_[i % 3];
    degenerate = allEqual;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryPolyLineData::PointCount(unsigned& count) const
{
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("IPolyLineData::PointCount", name_))
        return *forced;
    count = static_cast<unsigned>(xyz_.size() / 3);
    return eDataSuccess;
}

DataReturnCodeEnum MemoryPolyLineData::PointAt(unsigned index, double& x, double& y,
                                               double& z) const
{
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("IPolyLineData::PointAt", name_, index))
        return *forced;
    if (index >= xyz_.size() / 3)
        return eDataInvalidIndex;
    x = xyz_[3 * index];
    y = xyz_[3 * index + 1];
    z = xyz_[3 * index + 2];
    return eDataSuccess;
}

} // namespace ZYL
