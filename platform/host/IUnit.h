// IUnit: the length and display units of an object.
//
// LengthUnit is the first virtual operation (callers rely on the slot). Each query writes the
// unit and answers specified, or answers not specified and leaves the unit alone; the host
// default specifies nothing.
#pragma once

#include "platform/host/IsValueSpecifiedEnum.h"
#include "platform/host/UnitTypeEnum.h"

namespace ZYL
{

class IUnit
{
public:
    virtual ~IUnit() = default;

    // The unit the object's coordinates are given in.
    virtual IsValueSpecifiedEnum LengthUnit(UnitTypeEnum&) const { return eValueNotSpecified; }
    // The unit angles are shown in.
    virtual IsValueSpecifiedEnum DisplayAngleUnit(UnitTypeEnum&) const
    {
        return eValueNotSpecified;
    }
    // The unit lengths are shown in.
    virtual IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum&) const
    {
        return eValueNotSpecified;
    }
};

} // namespace ZYL
