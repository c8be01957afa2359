// MemoryPolyLineData: in-memory polyline curve data, from a flat x, y, z array.
//
// The data answers the switchboard under its name (give the owning curve's id, or any name a
// test chooses): "IPolyLineData::PointCount", "IPolyLineData::PointAt" (per point index),
// "IPolyLineData::IsDegenerate".
#pragma once

#include "platform/host/IPolyLineData.h"
#include "platform/host/UTF8String.h"

#include <vector>

namespace ZYL
{

class MemoryPolyLineData : public IPolyLineData
{
public:
    // xyz holds three doubles per point (a trailing partial point is dropped).
    explicit MemoryPolyLineData(const std::vector<double>& xyz, const UTF8String& name = {});

    DataReturnCodeEnum IsDegenerate(bool& degenerate) const override;
    DataReturnCodeEnum PointCount(unsigned& count) const override;
    DataReturnCodeEnum PointAt(unsigned index, double& x, double& y, double& z) const override;

private:
    std::vector<double> xyz_;
    UTF8String name_;
};

} // namespace ZYL
