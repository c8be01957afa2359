/*
 * Two constant tables drive linear searches that turn command-line text into a unit or a version
 * option, and a unit back into text. A failed parse returns false and leaves the caller's output
 * argument as it was.
 */
#include "tools/zyl-jt/Units.h"

#include <cctype>

namespace zyljt
{

namespace
{

// The first name is the one UnitName prints, so order matters; a row with fewer than three would
// hold a null pointer that ParseUnit compares against.
struct UnitEntry
{
    ZYL::UnitTypeEnum unit;
    const char* names[3];
};

const UnitEntry kUnits[] = {
    {ZYL::eUnitMicrometer, {"um", "micrometre", "micrometer"}},
    {ZYL::eUnitMillimeter, {"mm", "millimetre", "millimeter"}},
    {ZYL::eUnitCentimeter, {"cm", "centimetre", "centimeter"}},
    {ZYL::eUnitDecimeter, {"dm", "decimetre", "decimeter"}},
    {ZYL::eUnitMeter, {"m", "metre", "meter"}},
    {ZYL::eUnitKilometer, {"km", "kilometre", "kilometer"}},
    {ZYL::eUnitMil, {"mil", "mils", "thou"}},
    {ZYL::eUnitInch, {"in", "inch", "inches"}},
    {ZYL::eUnitFoot, {"ft", "foot", "feet"}},
    {ZYL::eUnitYard, {"yd", "yard", "yards"}},
    {ZYL::eUnitMile, {"mi", "mile", "miles"}},
};

struct VersionEntry
{
    const char* name;
    int option;
};

const VersionEntry kVersions[] = {{"8.1", 19}, {"9.5", 21}, {"10.0", 23}, {"10", 23}, {"10.5", 25}};

} // namespace

bool ParseUnit(const std::string& text, ZYL::UnitTypeEnum& unit)
{
    std::string name = text;
    // Table names are lower case, so "MM" must become "mm" first; std::tolower is undefined for
    // negative char values, hence the unsigned cast.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const UnitEntry& entry : kUnits)
        for (const char* candidate : entry.names)
            if (name == candidate)
            {
                unit = entry.unit;
                return true;
            }
    return false;
}

std::string UnitName(ZYL::UnitTypeEnum unit)
{
    for (const UnitEntry& entry : kUnits)
        if (entry.unit == unit)
            return entry.names[0];
    return "?";
}

bool ParseJtVersion(const std::string& version, int& option)
{
    // The match is on exact text: "10" and "10.0" both give 23, but "10.00" finds nothing.
    for (const VersionEntry& entry : kVersions)
        if (version == entry.name)
        {
            option = entry.option;
            return true;
        }
    return false;
}

} // namespace zyljt
