// Units: the length unit and JT version names of the command line.
#pragma once

#include "platform/host/UnitTypeEnum.h"

#include <string>

namespace zyljt
{

// The unit a name stands for, in any case ("mm", "MM", "millimetre", "Millimeter", "in",
// "inch", ...); false for an unknown name.
bool ParseUnit(const std::string& name, ZYL::UnitTypeEnum& unit);
// The short name of a unit ("mm"), or "?" for one outside the table.
std::string UnitName(ZYL::UnitTypeEnum unit);
// The output stream's version option for a JT version ("8.1" gives 19); false when unknown.
bool ParseJtVersion(const std::string& version, int& option);

} // namespace zyljt
