/*
 * Looks length units up in one fixed table that the scale factor and the length-unit test share,
 * so a row added there changes both answers.
 */
#include "platform/host/UnitUtil.h"

#include "platform/host/AssertOption.h"

namespace ZYL
{
namespace
{

struct UnitScale
{
    UnitTypeEnum unit;
    double centimetres;
};

constexpr UnitScale kScales[] = {
    {eUnitMicrometer, 0.0001}, {eUnitMillimeter, 0.1}, {eUnitCentimeter, 1.0},
    {eUnitDecimeter, 10.0},    {eUnitMeter, 100.0},    {eUnitKilometer, 100000.0},
    {eUnitMil, 0.00254},       {eUnitInch, 2.54},      {eUnitFoot, 30.48},
    {eUnitYard, 91.44},        {eUnitMile, 160934.4},
};

const UnitScale* Find(UnitTypeEnum unit)
{
    for (const UnitScale& scale : kScales)
        if (scale.unit == unit)
            return &scale;
    return nullptr;
}

} // namespace

double UnitUtil::ScaleFactorToCM(UnitTypeEnum unit)
{
    // eUnitNone has no row in the table, so it must be answered before Find, or it would reach the
    // assertion hook below.
    if (unit == eUnitNone)
        return 1.0;
    const UnitScale* scale = Find(unit);
    if (!scale)
    {
        AssertOption::IsAssertEnabled();
        return 1.0;
    }
    return scale->centimetres;
}

bool UnitUtil::IsLengthUnit(UnitTypeEnum unit)
{
    return Find(unit) != nullptr;
}

} // namespace ZYL
