// UnitUtil: scale factors of the host's length units.
#pragma once

#include "platform/host/UnitTypeEnum.h"

namespace ZYL
{

class UnitUtil
{
public:
    // Centimetres per unit: micrometre 0.0001, millimetre 0.1, centimetre 1, decimetre 10,
    // metre 100, kilometre 100000, mil 0.00254, inch 2.54, foot 30.48, yard 91.44,
    // mile 160934.4. eUnitNone answers 1 quietly; any other value answers 1 and calls the
    // assertion hook.
    static double ScaleFactorToCM(UnitTypeEnum unit);
    // Whether unit is one of the eleven length units above.
    static bool IsLengthUnit(UnitTypeEnum unit);
};

} // namespace ZYL
