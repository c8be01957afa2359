// What tests observe of the assertion hook and the bridge session.
#include "platform/host/AssertOption.h"
#include "platform/host/HostTesting.h"
#include "platform/host/ParasolidBridgeSession.h"

#include <gtest/gtest.h>

#include <string>

namespace ZYL
{
namespace
{

TEST(HostSeams, AssertHookCountsCallsAndAnswersFalseByDefault)
{
    // The call counts, the answer and the observer are shared by the whole process, so an earlier
    // test could leave values behind.
    testing::ResetHostValueSeams();
    EXPECT_FALSE(AssertOption::IsAssertEnabled());
    EXPECT_FALSE(AssertOption::IsAssertEnabled());
    EXPECT_EQ(testing::AssertCallCount(), 2u);
    testing::SetAssertAnswer(true);
    EXPECT_TRUE(AssertOption::IsAssertEnabled());
    testing::ResetHostValueSeams();
    // The count is read before the next IsAssertEnabled, because asking is itself a counted call.
    EXPECT_EQ(testing::AssertCallCount(), 0u);
    EXPECT_FALSE(AssertOption::IsAssertEnabled());
}

TEST(HostSeams, BridgeSessionAcceptsUnbalancedCallsAndReportsThemInOrder)
{
    testing::ResetHostValueSeams();
    std::string log;
    // The observer holds a reference to the local log, so it must be removed before the test ends;
    // the second reset does that.
    testing::SetBridgeSessionObserver([&log](bool start) { log += start ? 'S' : 'T'; });

    EXPECT_TRUE(ParasolidBridgeSession::Stop()); // a stop without a start is accepted
    EXPECT_TRUE(ParasolidBridgeSession::Start());
    EXPECT_TRUE(ParasolidBridgeSession::Start());
    EXPECT_TRUE(ParasolidBridgeSession::Stop());
    EXPECT_EQ(testing::BridgeStartCount(), 2u);
    EXPECT_EQ(testing::BridgeStopCount(), 2u);
    EXPECT_EQ(log, "TSST");

    testing::ResetHostValueSeams();
    EXPECT_EQ(testing::BridgeStartCount(), 0u);
    // The count rises to 1 while the log stays as it was, so counting does not depend on an
    // observer.
    ParasolidBridgeSession::Start();
    EXPECT_EQ(log, "TSST"); // the reset removed the observer
    EXPECT_EQ(testing::BridgeStartCount(), 1u);
}

} // namespace
} // namespace ZYL
