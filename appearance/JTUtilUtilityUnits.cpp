// Length units of JTUtilUtility: the one table that pairs host units with toolkit units, the
// scaling between two host units, and the units in force at a JT node.
#include "appearance/JTUtilUtility.h"

#include "platform/host/AssertOption.h"
#include "platform/host/IUnit.h"
#include "platform/host/MathUtil.h"
#include "platform/host/UnitUtil.h"
#include "platform/jtk/JtkAssembly.h"

namespace ZYL
{

namespace
{

constexpr JtkUnits kNoUnits = 0;
constexpr JtkUnits kJtkMetres = 5;
constexpr UnitTypeEnum kHostMetres = eUnitMeter;
constexpr double kUnitScaleTolerance = 0.001;

struct UnitPair
{
    UnitTypeEnum host;
    JtkUnits jtk;
};

// One to one, so a value converted there and back comes back unchanged.
constexpr UnitPair kUnitTable[] = {
    {eUnitMicrometer, 1}, {eUnitMillimeter, 2}, {eUnitCentimeter, 3}, {eUnitDecimeter, 4},
    {eUnitMeter, 5},      {eUnitKilometer, 6},  {eUnitMil, 7},        {eUnitInch, 8},
    {eUnitFoot, 9},       {eUnitYard, 10},      {eUnitMile, 11},
};

JtkUnits UnitsOf(JtkHierarchy* node)
{
    auto* withUnits = dynamic_cast<JtkUnitHierarchy*>(node);
    return withUnits != nullptr ? withUnits->getUnits() : kNoUnits;
}

// The units of the only child of a root assembly, or 0.
JtkUnits OnlyChildUnits(JtkHierarchy* node)
{
    auto* assembly = dynamic_cast<JtkAssembly*>(node);
    if (assembly == nullptr || assembly->numChildren() != 1)
        return kNoUnits;
    return UnitsOf(assembly->getChild(0));
}

} // namespace

Matrix3d JTUtilUtility::UnitScaleTransform(const Matrix3d* matrix, UnitTypeEnum fromUnit,
                                           UnitTypeEnum toUnit)
{
    if (fromUnit == toUnit || fromUnit == eUnitNone || toUnit == eUnitNone)
        return matrix != nullptr ? *matrix : Matrix3d();
    const double factor = UnitUtil::ScaleFactorToCM(fromUnit) / UnitUtil::ScaleFactorToCM(toUnit);
    Matrix3d scaling;
    scaling.SetScalingTransf(factor);
    if (matrix != nullptr)
        scaling.Transform(*matrix);
    return scaling;
}

JtkUnits JTUtilUtility::GetJtkUnitsFromIUnit(IUnit* unit)
{
    UnitTypeEnum length = eUnitNone;
    if (unit == nullptr || unit->LengthUnit(length) != eValueSpecified)
        return kJtkMetres;
    for (const UnitPair& pair : kUnitTable)
    {
        if (pair.host == length)
            return pair.jtk;
    }
    AssertOption::IsAssertEnabled();
    return kJtkMetres;
}

UnitTypeEnum JTUtilUtility::GetUnitTypeEnumFromJtkUnits(const JtkUnits& units)
{
    for (const UnitPair& pair : kUnitTable)
    {
        if (pair.jtk == units)
            return pair.host;
    }
    return kHostMetres;
}

JtkUnits JTUtilUtility::GetParentUnits(JtkHierarchy* node)
{
    // Walked as a loop: the hierarchy cannot hold cycles, but its depth is the caller's.
    while (node != nullptr)
    {
        JtkHierarchy* parent = node->getParent();
        if (dynamic_cast<JtkUnitHierarchy*>(parent) == nullptr)
            return kNoUnits;
        const JtkUnits units = UnitsOf(parent);
        if (units != kNoUnits)
            return units;
        node = parent;
    }
    return kNoUnits;
}

void JTUtilUtility::GetLengthUnitType(JtkHierarchy* const node, UnitTypeEnum& result, double scale)
{
    result = eUnitNone;
    if (dynamic_cast<JtkUnitHierarchy*>(node) == nullptr)
        return;
    JtkUnits units = UnitsOf(node);
    if (units == kNoUnits)
        units = GetParentUnits(node);
    if (units == kNoUnits && node->getParent() == nullptr)
    {
        if (MathUtil::IsEqual(scale, 1.0, kUnitScaleTolerance))
            units = OnlyChildUnits(node);
        else
            AssertOption::IsAssertEnabled();
    }
    result = GetUnitTypeEnumFromJtkUnits(units);
}

} // namespace ZYL
