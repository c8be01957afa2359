// Centimetres per length unit, and when the assertion hook is called.
#include "platform/host/UnitUtil.h"
#include "platform/host/HostTesting.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

TEST(UnitUtil, ScaleFactorOfEveryLengthUnit)
{
    struct Case
    {
        int unit;
        double centimetres;
    };
    const Case cases[] = {
        {15, 0.0001},  {14, 0.1},  {13, 1.0},   {12, 10.0},  {11, 100.0},    {8, 100000.0},
        {28, 0.00254}, {31, 2.54}, {32, 30.48}, {33, 91.44}, {29, 160934.4},
    };
    testing::ResetAssertCallCount();
    for (const Case& c : cases)
    {
        const auto unit = static_cast<UnitTypeEnum>(c.unit);
        EXPECT_DOUBLE_EQ(UnitUtil::ScaleFactorToCM(unit), c.centimetres) << c.unit;
        EXPECT_TRUE(UnitUtil::IsLengthUnit(unit)) << c.unit;
    }
    EXPECT_EQ(testing::AssertCallCount(), 0u);
}

TEST(UnitUtil, NotGivenIsOneQuietlyAndUnknownIsOneWithTheHook)
{
    testing::ResetAssertCallCount();
    EXPECT_EQ(UnitUtil::ScaleFactorToCM(eUnitNone), 1.0);
    EXPECT_FALSE(UnitUtil::IsLengthUnit(eUnitNone));
    EXPECT_EQ(testing::AssertCallCount(), 0u);

    const int unknown[] = {1, 7, 9, 10, 16, 30, 34, -1, 1000000};
    for (int value : unknown)
    {
        const unsigned long before = testing::AssertCallCount();
        EXPECT_EQ(UnitUtil::ScaleFactorToCM(static_cast<UnitTypeEnum>(value)), 1.0) << value;
        EXPECT_EQ(testing::AssertCallCount(), before + 1) << value;
    }
}

} // namespace
} // namespace ZYL
