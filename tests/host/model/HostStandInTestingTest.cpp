/*
 * Changes the switchboard, the temporary folder settings with their removal record, and the
 * attribute definition, then checks that a single ResetHostStandIn restores them all and leaves
 * the assertion count at zero.
 */
#include "platform/host/HostStandInTesting.h"
#include "platform/host/AssertOption.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/HostTesting.h"
#include "platform/host/IOUtil.h"
#include "platform/host/ParasolidBridgeUtility.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

TEST(HostStandInTestingTest, OneResetClearsEverySeamOfTheStandIn)
{
    AssertOption::IsAssertEnabled();
    HostSwitchboard::ForceNotSpecified("IView::DisplayEntryAt");
    IOUtil::SetFixedTempFolderForTesting("/nonexistent/zyl");
    IOUtil::RemoveAll("");
    ParasolidBridgeUtility::SetPSAttribDefinitionForTesting(42);

    testing::ResetHostStandIn();

    EXPECT_EQ(testing::AssertCallCount(), 0u);
    EXPECT_FALSE(HostSwitchboard::Forced("IView::DisplayEntryAt", "v"));
    EXPECT_TRUE(IOUtil::RemoveAllCalls().empty());
    // With the fixed path gone, this call creates a real folder, which the test removes again
    // below so that nothing stays on disk.
    const UTF8String folder = IOUtil::ZYLTempFolderPath().ToUTF8String();
    EXPECT_NE(folder, UTF8String("/nonexistent/zyl"));
    EXPECT_TRUE(IOUtil::RemoveAll(folder));
    EXPECT_EQ(ParasolidBridgeUtility::PSAttribDefinition(),
              ParasolidBridgeUtility::kEntityNameAttribDefinition);
}

} // namespace
} // namespace ZYL
