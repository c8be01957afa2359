/*
 * Tests the switchboard by itself, without any host object. Force and its shorthands arm a switch,
 * and Forced is asked with a query name, an object id and an index to see whether one applies.
 * Switches are static state, so the fixture resets them around each test.
 */
#include "platform/host/HostSwitchboard.h"
#include "platform/host/GeneralException.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

class HostSwitchboardTest : public ::testing::Test
{
protected:
    void SetUp() override { HostSwitchboard::Reset(); }
    void TearDown() override { HostSwitchboard::Reset(); }
};

TEST_F(HostSwitchboardTest, ASwitchFiresOnlyForItsQueryObjectAndIndex)
{
    EXPECT_FALSE(HostSwitchboard::Forced("IView::DisplayEntryAt", "v", 0));
    HostSwitchboard::Force("IView::DisplayEntryAt", 7, "v", 2);

    EXPECT_FALSE(HostSwitchboard::Forced("IView::DisplayEntryAt", "v", 1));
    EXPECT_FALSE(HostSwitchboard::Forced("IView::DisplayEntryAt", "w", 2));
    EXPECT_FALSE(HostSwitchboard::Forced("IView::CameraIds", "v", 2));
    EXPECT_EQ(HostSwitchboard::Forced("IView::DisplayEntryAt", "v", 2), 7);
    // The misses above do not count; only the matching call raises the number.
    EXPECT_EQ(HostSwitchboard::FiredCount("IView::DisplayEntryAt"), 1u);
}

TEST_F(HostSwitchboardTest, TheLatestMatchingSwitchWinsAndResetClearsAll)
{
    HostSwitchboard::ForceNotSpecified("IRenderStyle::Shininess");
    // Both switches match object s, and the later one gives 1. Object t matches only the general
    // switch before it and gets 0.
    HostSwitchboard::ForceFailure("IRenderStyle::Shininess", "s");
    EXPECT_EQ(HostSwitchboard::Forced("IRenderStyle::Shininess", "s"), 1);
    EXPECT_EQ(HostSwitchboard::Forced("IRenderStyle::Shininess", "t"), 0);

    HostSwitchboard::ForceThrow("IPolygonMesh::PolygonAt", "Invalid polygon index.", "", 3);
    try
    {
        HostSwitchboard::Forced("IPolygonMesh::PolygonAt", "m", 3);
        FAIL() << "the switch should throw";
    }
    catch (const GeneralException& e)
    {
        EXPECT_EQ(e.Message(), UTF8String("Invalid polygon index."));
    }
    // The throwing switch was set for index 3, so the same object at index 2 gets no forced
    // answer.
    EXPECT_FALSE(HostSwitchboard::Forced("IPolygonMesh::PolygonAt", "m", 2));

    HostSwitchboard::Reset();
    EXPECT_FALSE(HostSwitchboard::Forced("IRenderStyle::Shininess", "s"));
    EXPECT_EQ(HostSwitchboard::FiredCount("IRenderStyle::Shininess"), 0u);
}

} // namespace
} // namespace ZYL
