// Length units of JTUtilUtility: the host/toolkit pairing, scaling matrices, and the units in
// force at a JT node.
#include "appearance/JTUtilUtility.h"

#include "platform/host/HostTesting.h"
#include "platform/host/memory/MemoryPart.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "tests/support/StartedToolkitTest.h"

#include <gtest/gtest.h>

using ZYL::JTUtilUtility;
using ZYL::Matrix3d;
using ZYL::MemoryPart;
using ZYL::UnitTypeEnum;

namespace
{

class UnitsTest : public StartedToolkitTest
{
};

struct UnitRow
{
    UnitTypeEnum host;
    JtkUnits jtk;
};

// The numbers are the toolkit's unit codes, 1 to 11 without a gap. The pairing is one to one,
// which is what lets the same table check both directions.
const UnitRow kTable[] = {
    {ZYL::eUnitMicrometer, 1}, {ZYL::eUnitMillimeter, 2}, {ZYL::eUnitCentimeter, 3},
    {ZYL::eUnitDecimeter, 4},  {ZYL::eUnitMeter, 5},      {ZYL::eUnitKilometer, 6},
    {ZYL::eUnitMil, 7},        {ZYL::eUnitInch, 8},       {ZYL::eUnitFoot, 9},
    {ZYL::eUnitYard, 10},      {ZYL::eUnitMile, 11},
};

TEST_F(UnitsTest, EveryRowOfTheTableConvertsBothWaysWithoutTheAssertionHook)
{
    for (const UnitRow& row : kTable)
    {
        MemoryPart part("p");
        part.SetLengthUnit(row.host);
        EXPECT_EQ(JTUtilUtility::GetJtkUnitsFromIUnit(&part), row.jtk) << row.host;
        JtkUnits units = row.jtk;
        EXPECT_EQ(JTUtilUtility::GetUnitTypeEnumFromJtkUnits(units), row.host) << row.jtk;
    }
    EXPECT_EQ(ZYL::testing::AssertCallCount(), 0u);
}

// Both directions fall back to metres, code 5 in the table, but only a host unit that is set and
// not in the table goes through the assertion hook.
TEST_F(UnitsTest, UnitsOutsideTheTableFallBackToMetres)
{
    MemoryPart unspecified("none");
    EXPECT_EQ(JTUtilUtility::GetJtkUnitsFromIUnit(&unspecified), 5);
    EXPECT_EQ(ZYL::testing::AssertCallCount(), 0u) << "an unspecified unit is no fault";

    MemoryPart unknown("odd");
    unknown.SetLengthUnit(static_cast<UnitTypeEnum>(7));
    EXPECT_EQ(JTUtilUtility::GetJtkUnitsFromIUnit(&unknown), 5);
    EXPECT_EQ(ZYL::testing::AssertCallCount(), 1u) << "an out-of-table host unit is reported";

    // 0 and 12 lie just outside the valid range of 1 to 11; the others are far off on either side.
    for (JtkUnits units : {0, 12, -1, 1000})
        EXPECT_EQ(JTUtilUtility::GetUnitTypeEnumFromJtkUnits(units), ZYL::eUnitMeter) << units;
    EXPECT_EQ(ZYL::testing::AssertCallCount(), 1u) << "toolkit units never call the hook";
}

Matrix3d Translated(double x, double y, double z)
{
    Matrix3d m;
    m.SetTranslationTransf(x, y, z);
    return m;
}

TEST_F(UnitsTest, ScalingIsSkippedForEqualOrMissingUnits)
{
    // A placement other than identity, so that returning it unchanged can be told apart from
    // returning an identity matrix.
    const Matrix3d placed = Translated(1, 2, 3);
    const struct
    {
        UnitTypeEnum from, to;
    } cases[] = {{ZYL::eUnitInch, ZYL::eUnitInch},
                 {ZYL::eUnitNone, ZYL::eUnitMillimeter},
                 {ZYL::eUnitMillimeter, ZYL::eUnitNone}};
    // Runs each pair with and without a placement: the placement comes back as it was, and a
    // missing one gives identity. A unit missing on either side counts as no scaling, not as
    // metres.
    for (const auto& c : cases)
    {
        EXPECT_EQ(JTUtilUtility::UnitScaleTransform(&placed, c.from, c.to), placed);
        EXPECT_TRUE(JTUtilUtility::UnitScaleTransform(nullptr, c.from, c.to).IsIdentity());
    }
}

// A point is scaled first and then placed: (1, 0, 0) dm becomes (10, 0, 0) cm and ends at (11, 2,
// 3). In the other order the translation would be scaled as well, to (10, 20, 30).
TEST_F(UnitsTest, ScalingBetweenUnitsComesBeforeThePlacement)
{
    const Matrix3d placed = Translated(1, 2, 3);
    const Matrix3d m =
        JTUtilUtility::UnitScaleTransform(&placed, ZYL::eUnitDecimeter, ZYL::eUnitCentimeter);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(m.Element(i, i), 10.0);
    // The placement's translation stays in the parent's unit.
    EXPECT_DOUBLE_EQ(m.Element(0, 3), 1.0);
    EXPECT_DOUBLE_EQ(m.Element(1, 3), 2.0);
    EXPECT_DOUBLE_EQ(m.Element(2, 3), 3.0);

    // Without a placement the result is the bare scale, 0.001 from millimetres to metres.
    const Matrix3d alone =
        JTUtilUtility::UnitScaleTransform(nullptr, ZYL::eUnitMillimeter, ZYL::eUnitMeter);
    EXPECT_NEAR(alone.Element(0, 0), 0.001, 1e-15);
    EXPECT_DOUBLE_EQ(alone.Element(0, 3), 0.0);
}

TEST_F(UnitsTest, LengthUnitOfNodes)
{
    // Preset to a unit that none of the calls should return, so the test notices if the output
    // isn't written.
    UnitTypeEnum result = ZYL::eUnitInch;
    JTUtilUtility::GetLengthUnitType(nullptr, result, 1.0);
    EXPECT_EQ(result, ZYL::eUnitNone);

    JtkEntityPtr<JtkPart> part = JtkEntityFactory::createPart(JtkString("p"), 0, -1);
    JtkEntityPtr<JtkInstance> instance = JtkEntityFactory::createInstance(part.get(), -1);
    result = ZYL::eUnitInch;
    JTUtilUtility::GetLengthUnitType(instance.get(), result, 1.0);
    EXPECT_EQ(result, ZYL::eUnitNone) << "an instance carries no units";

    // A part can carry units, so when neither it nor a parent has any, the answer is metres and
    // not "none" as for an instance or a null node.
    JTUtilUtility::GetLengthUnitType(part.get(), result, 1.0);
    EXPECT_EQ(result, ZYL::eUnitMeter) << "no units anywhere";

    part->setUnits(2);
    JTUtilUtility::GetLengthUnitType(part.get(), result, 1.0);
    EXPECT_EQ(result, ZYL::eUnitMillimeter) << "the node's own units";
}

TEST_F(UnitsTest, LengthUnitComesFromTheNearestAncestorWithUnits)
{
    JtkEntityPtr<JtkAssembly> top = JtkEntityFactory::createAssembly(JtkString("top"), 0, -1);
    JtkAssembly* middle = JtkEntityFactory::createAssembly(JtkString("middle"), 0, -1);
    JtkPart* part = JtkEntityFactory::createPart(JtkString("p"), 0, -1);
    top->addChild(middle);
    middle->addChild(part);
    // The middle assembly has no units yet, so the search from the part must pass it and reach the
    // 8 at the top. Once the middle has 3, it is nearer and wins.
    top->setUnits(8);
    EXPECT_EQ(JTUtilUtility::GetParentUnits(part), 8);
    middle->setUnits(3);
    EXPECT_EQ(JTUtilUtility::GetParentUnits(part), 3);
    // The top node has units itself, but only the nodes above it are searched, and there are none;
    // 0 stands for not found.
    EXPECT_EQ(JTUtilUtility::GetParentUnits(top.get()), 0);
    EXPECT_EQ(JTUtilUtility::GetParentUnits(nullptr), 0);

    UnitTypeEnum result = ZYL::eUnitNone;
    // The part has no units of its own, so the 3 found at its parent is used and converted to
    // centimetres.
    JTUtilUtility::GetLengthUnitType(part, result, 1.0);
    EXPECT_EQ(result, ZYL::eUnitCentimeter);
}

TEST_F(UnitsTest, ARootAssemblyWithoutUnitsTakesThoseOfItsOnlyChildAtScaleOne)
{
    JtkEntityPtr<JtkAssembly> root = JtkEntityFactory::createAssembly(JtkString("r"), 0, -1);
    JtkPart* part = JtkEntityFactory::createPart(JtkString("p"), 0, -1);
    part->setUnits(9);
    root->addChild(part);

    UnitTypeEnum result = ZYL::eUnitNone;
    // The scale is compared with a tolerance: 1.0005 still counts as one, so the child's 9 is
    // taken and read as feet.
    JTUtilUtility::GetLengthUnitType(root.get(), result, 1.0005);
    EXPECT_EQ(result, ZYL::eUnitFoot);
    EXPECT_EQ(ZYL::testing::AssertCallCount(), 0u);

    JTUtilUtility::GetLengthUnitType(root.get(), result, 2.0);
    EXPECT_EQ(result, ZYL::eUnitMeter) << "another scale does not look at the child";
    // Falling back to metres at a scale other than one is reported through the assertion hook,
    // unlike the lookup before it.
    EXPECT_EQ(ZYL::testing::AssertCallCount(), 1u);

    // The first child still has feet, but with a second child present its units no longer speak
    // for the whole root.
    root->addChild(JtkEntityFactory::createPart(JtkString("q"), 0, -1));
    JTUtilUtility::GetLengthUnitType(root.get(), result, 1.0);
    EXPECT_EQ(result, ZYL::eUnitMeter) << "two children: no single unit to take";
}

} // namespace
