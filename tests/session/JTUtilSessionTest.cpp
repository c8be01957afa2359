// Level accounting of toolkit sessions.
//
// The one-time configuration happens once per process, so the first-start scenarios run in a
// fresh process of their own: gtest's "threadsafe" death-test style re-executes this test binary
// for the statement, and the child reports its verdict through its exit code.
#include "session/JTUtilSession.h"
#include "platform/host/HostTesting.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkTesting.h"
#include "session/JTUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using ZYL::JTUtil;
using ZYL::JTUtilSession;

namespace
{

struct Snapshot
{
    int level;
    unsigned long starts;
    unsigned long stops;
};

Snapshot Now()
{
    return {JtkTesting::level(), ZYL::testing::BridgeStartCount(), ZYL::testing::BridgeStopCount()};
}

// Child-process checks: print what failed and remember it.
bool g_childFailed = false;
void Check(bool ok, const char* what)
{
    if (!ok)
    {
        std::fprintf(stderr, "failed: %s\n", what);
        g_childFailed = true;
    }
}
[[noreturn]] void Verdict()
{
    std::exit(g_childFailed ? 1 : 0);
}

void FirstSessionInAFreshProcess()
{
    JtkTesting::setInitialOption(21, 7);
    JtkTesting::setInitialOption(34, 7);
    Check(Now().level == 0, "a fresh process starts at level 0");
    {
        JTUtilSession session;
        Check(Now().level == 2, "the first session leaves the configuration level and its own");
        Check(Now().starts == 2, "the configuration and the session each start the bridge");
    }
    Check(Now().level == 1, "one level stays after the first session");
    Check(Now().stops == 1, "the first session stops the bridge once");
    Check(JtkTesting::filterLog() == std::vector<int>({0x1, 0x10, 0x100, 0x1000}),
          "the four message filters, in order");
    Check(JtkTesting::option(21) == 0 && JtkTesting::option(34) == 0,
          "environment options 21 and 34 set to 0");

    {
        JTUtilSession nested;
        Check(Now().level == 2, "a session on an active toolkit adds one level");
    }
    Check(Now().level == 1 && Now().starts == 2 && Now().stops == 1,
          "a session on an active toolkit leaves the bridge alone");

    JTUtil::FinalizeJTToolkit();
    Check(Now().level == 0 && Now().stops == 2, "finalising releases the extra level once");
    JTUtil::FinalizeJTToolkit();
    Check(Now().level == 0 && Now().stops == 2, "finalising at level 0 does nothing");

    JtkTesting::setInitialOption(21, 7);
    {
        JTUtilSession again;
        Check(Now().level == 1, "after finalising, a session goes 0 -> 1");
        Check(Now().starts == 3, "and starts the bridge once");
    }
    Check(Now().level == 0 && Now().stops == 3, "and goes back to 0 with one stop");
    Check(JtkTesting::filterLog().size() == 4, "the filters are not set a second time");
    Check(JtkTesting::option(21) == 7, "the environment options are not set a second time");
    Verdict();
}

void ConfigurationSkippedWhenTheToolkitIsAlreadyActive()
{
    // Somebody else started the toolkit before the first InitToolkit: the one-time configuration
    // does nothing, and never runs later either; the per-call start still happens.
    JtkEntityFactory::init(1, 0, nullptr);
    JTUtilSession::InitToolkit();
    Check(Now().level == 2, "InitToolkit adds its one level");
    Check(Now().starts == 1, "and starts the bridge once");
    JTUtilSession::FiniToolkit();
    JtkEntityFactory::fini();
    Check(Now().level == 0, "back to level 0");
    {
        JTUtilSession session;
        Check(Now().level == 1, "from level 0 a session goes to 1");
    }
    Check(Now().level == 0, "and back to 0: no configuration level is left");
    Check(JtkTesting::filterLog().empty(), "no filters were ever set");
    Verdict();
}

void AssignmentCopiesTheActiveFlag()
{
    JtkEntityFactory::init(1, 0, nullptr);
    {
        JTUtilSession active; // finds the toolkit active
        JtkEntityFactory::fini();
        JtkEntityFactory::fini();
        JTUtilSession starter; // starts it again: flag false
        starter = active;
    }
    // Both destructors ran with the flag true: neither stopped the bridge.
    Check(Now().stops == 0, "an assigned session takes the other's already-active flag");
    Verdict();
}

} // namespace

class JTUtilSessionFreshProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(JTUtilSessionFreshProcessTest, FirstSessionConfiguresOnceAndLeavesOneLevel)
{
    EXPECT_EXIT(FirstSessionInAFreshProcess(), ::testing::ExitedWithCode(0), "");
}

TEST_F(JTUtilSessionFreshProcessTest, ConfigurationCountsAsDoneWhenTheToolkitWasActive)
{
    EXPECT_EXIT(ConfigurationSkippedWhenTheToolkitIsAlreadyActive(), ::testing::ExitedWithCode(0),
                "");
}

TEST_F(JTUtilSessionFreshProcessTest, CopyAssignmentCopiesOnlyTheFlag)
{
    EXPECT_EXIT(AssignmentCopiesTheActiveFlag(), ::testing::ExitedWithCode(0), "");
}

// The remaining rules hold whatever the process has done before.
TEST(JTUtilSessionTest, FiniToolkitAlwaysLowersAndStops)
{
    while (JtkTesting::level() > 0)
        JtkEntityFactory::fini();
    const int finiBefore = JtkTesting::finiCalls();
    const Snapshot before = Now();
    JTUtilSession::FiniToolkit();
    EXPECT_EQ(JtkTesting::finiCalls(), finiBefore + 1);
    EXPECT_EQ(Now().level, 0);
    EXPECT_EQ(Now().stops, before.stops + 1);
}

TEST(JTUtilSessionTest, InitializeChangesNothing)
{
    const Snapshot before = Now();
    const int initBefore = JtkTesting::initCalls();
    JTUtil::InitializeJTToolkit();
    EXPECT_EQ(Now().level, before.level);
    EXPECT_EQ(Now().starts, before.starts);
    EXPECT_EQ(Now().stops, before.stops);
    EXPECT_EQ(JtkTesting::initCalls(), initBefore);
}

TEST(JTUtilSessionTest, SessionsNestOnAnActiveToolkit)
{
    JtkEntityFactory::init(1, 0, nullptr);
    const Snapshot before = Now();
    {
        JTUtilSession outer;
        {
            JTUtilSession inner;
            EXPECT_EQ(Now().level, before.level + 2);
        }
        EXPECT_EQ(Now().level, before.level + 1);
    }
    EXPECT_EQ(Now().level, before.level);
    EXPECT_EQ(Now().starts, before.starts);
    EXPECT_EQ(Now().stops, before.stops);
    JtkEntityFactory::fini();
}
