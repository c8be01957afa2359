// UnitTypeEnum: the host's length units.
//
// The values are fixed so that every layer agrees on them (see UnitUtil for the scale of
// each). 0 means "not given". The type is 32 bits wide and a variable may hold a value
// that names no unit; such values are unknown to UnitUtil.
#pragma once

#include <cstdint>

namespace ZYL
{

enum UnitTypeEnum : int32_t
{
    eUnitNone = 0,
    eUnitKilometer = 8,
    eUnitMeter = 11,
    eUnitDecimeter = 12,
    eUnitCentimeter = 13,
    eUnitMillimeter = 14,
    eUnitMicrometer = 15,
    eUnitMil = 28,
    eUnitMile = 29,
    eUnitInch = 31,
    eUnitFoot = 32,
    eUnitYard = 33,
};

} // namespace ZYL
