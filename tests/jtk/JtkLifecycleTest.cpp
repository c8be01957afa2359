/*
 * Checks when the toolkit counts as started, which objects live past its shutdown, and how its
 * logs, options and message filters behave. The fixture only resets the toolkit and does not start
 * it, so each test begins at level 0 and makes its own init and fini calls. Creation depends on
 * that level, and what the calls did is then read back through JtkTesting. The state is
 * process-wide, which is why it is reset both before and after each test.
 */
#include "platform/jtk/JtkBoundedLog.h"
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkConfig.h"
#include "platform/jtk/JtkEnvironment.h"
#include "platform/jtk/JtkInfo.h"

#include "JtkTestFixture.h"

namespace
{

class JtkLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override { JtkTesting::reset(); }
    void TearDown() override { JtkTesting::reset(); }
};

TEST_F(JtkLifecycleTest, LevelCountsInitsAndFinisAndNeverGoesBelowZero)
{
    EXPECT_EQ(JtkEntityFactory::initCount(), 0);
    // At level 0 fini still reports success and the level stays at 0.
    EXPECT_EQ(JtkEntityFactory::fini(), 1);
    EXPECT_EQ(JtkEntityFactory::initCount(), 0);
    JtkEntityFactory::init(1, 0, nullptr);
    JtkEntityFactory::init(1, 0, nullptr);
    EXPECT_EQ(JtkEntityFactory::initCount(), 2);
    JtkEntityFactory::fini();
    EXPECT_EQ(JtkEntityFactory::initCount(), 1);
    JtkEntityFactory::fini();
    JtkEntityFactory::fini();
    EXPECT_EQ(JtkEntityFactory::initCount(), 0);
    EXPECT_EQ(JtkTesting::initCalls(), 2);
    // All four calls count, including the two that found the level already at 0.
    EXPECT_EQ(JtkTesting::finiCalls(), 4);

    // Two inits and four finis make six entries; reading the level is not logged. Entry 0 is the
    // fini made before the first init, so that init is entry 1, with its null pointer recorded as
    // 0.
    const auto calls = JtkTesting::calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].name, "JtkEntityFactory::init");
    EXPECT_EQ(calls[1].arguments, (std::vector<long>{1, 0, 0}));
    EXPECT_LT(calls[1].sequence, calls[2].sequence);
}

TEST_F(JtkLifecycleTest, CreationNeedsAStartedToolkitButEntitiesOutliveTheLevel)
{
    EXPECT_EQ(JtkEntityFactory::createPart("p", 0, -1), nullptr);
    EXPECT_EQ(JtkEntityFactory::createCADExporter(), nullptr);
    // Each refused creation is counted, and its message names the factory method that was called.
    EXPECT_EQ(JtkTesting::refusedBelowLevelOne(), 2);
    EXPECT_TRUE(JtkTesting::hasMessage("createPart: the toolkit is not initialised"));

    JtkEntityFactory::init(1, 0, nullptr);
    JtkEntityPtr<JtkPart> part(JtkEntityFactory::createPart("p", 0, -1));
    ASSERT_TRUE(part);
    JtkEntityFactory::fini();
    // Shut down, the toolkit leaves referenced entities alone.
    EXPECT_TRUE(JtkTesting::isLive(part.get()));
    EXPECT_EQ(part->getName().utf8(), "p");
}

TEST_F(JtkLifecycleTest, ToolkitOwnedObjectsGoWithTheSessionTheyWereMadeIn)
{
    // Made in a nested session, the exporter, importer and configuration go when it ends; one
    // made in the outer session stays until that one ends too.
    JtkEntityFactory::init(1, 0, nullptr);
    JtkCADExporter* outer = JtkEntityFactory::createCADExporter();
    JtkEntityFactory::init(1, 0, nullptr);
    // Kept in creation order, because the check of lastExporter below relies on the exporter being
    // entry 0.
    const JtkEntity* made[] = {JtkEntityFactory::createCADExporter(),
                               JtkEntityFactory::createCADImporter(),
                               JtkEntityFactory::createConfig()};
    for (const JtkEntity* entity : made)
        ASSERT_TRUE(JtkTesting::isLive(entity));
    ASSERT_EQ(JtkTesting::lastExporter(), made[0]);
    JtkEntityFactory::fini();
    // These pointers may dangle by now, so they are only handed to isLive and not dereferenced.
    for (const JtkEntity* entity : made)
        EXPECT_FALSE(JtkTesting::isLive(entity));
    // Once the last exporter is gone the answer is null; it does not fall back to the outer one,
    // although that is still alive.
    EXPECT_EQ(JtkTesting::lastExporter(), nullptr);
    EXPECT_TRUE(JtkTesting::isLive(outer));
    JtkEntityFactory::fini();
    EXPECT_FALSE(JtkTesting::isLive(outer));
}

TEST_F(JtkLifecycleTest, TheToolkitsLogsKeepTheirNewestEntries)
{
    JtkEntityFactory::init(1, 0, nullptr);
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    ASSERT_NE(exporter, nullptr);
    for (int i = 0; i < 1000; ++i)
        exporter->setOption(i % 2 == 0 ? JtkCADExporter::kMonolithic : JtkCADExporter::kPerPart);
    // The 1001st value differs from the two alternating ones, so it marks the newest end of the
    // log.
    exporter->setOption(JtkCADExporter::kVersion95);
    // Of the 1001 values, the newest 256 are kept: the oldest kept is value 745, an odd one.
    ASSERT_EQ(kJtkObjectLogLimit, 256u);
    ASSERT_EQ(exporter->optionLog().size(), 256u);
    EXPECT_EQ(exporter->optionLog().back(), JtkCADExporter::kVersion95);
    EXPECT_EQ(exporter->optionLog().front(), JtkCADExporter::kPerPart);
    EXPECT_EQ(exporter->optionLog()[1], JtkCADExporter::kMonolithic);

    // Filters affect only what is echoed, so this keeps the loop below quiet on stderr while the
    // log still takes each message.
    for (int stream : {0x1, 0x10, 0x100, 0x1000})
        JtkInfo::setFilter(stream);
    // The loop runs one step past the limit, so exactly one message is pushed out: number 0 goes
    // and number 1 becomes the oldest.
    for (size_t i = 0; i <= kJtkProcessLogLimit; ++i)
        JtkMessageLog::post(JtkMessageLog::kInfo, "message " + std::to_string(i));
    const std::vector<JtkMessage> messages = JtkTesting::messages();
    ASSERT_EQ(messages.size(), kJtkProcessLogLimit);
    EXPECT_EQ(messages.back().text, "message " + std::to_string(kJtkProcessLogLimit));
    EXPECT_EQ(messages.front().text, "message 1");
    JtkEntityFactory::fini();
}

TEST_F(JtkLifecycleTest, EnvironmentOptionsAreProcessWideAndObservable)
{
    // Starts at -1 so that reading 0 proves getOption wrote the default for an option nobody has
    // set.
    int value = -1;
    JtkEnvironment::getOption(28, value);
    EXPECT_EQ(value, 0);
    JtkTesting::setInitialOption(28, 7);
    JtkEnvironment::getOption(28, value);
    EXPECT_EQ(value, 7);
    JtkEnvironment::setOption(28, 1);
    JtkEnvironment::setOption(12, 63);
    EXPECT_EQ(JtkTesting::option(28), 1);
    EXPECT_EQ(JtkTesting::option(12), 63);
    // Only the two sets and two gets were logged; the initial value was not a set.
    const auto calls = JtkTesting::calls();
    ASSERT_EQ(calls.size(), 4u);
    // The two gets are entries 0 and 1, which makes entry 2 the first set. Reading through
    // JtkTesting::option adds no entry.
    EXPECT_EQ(calls[2].name, "JtkEnvironment::setOption");
    EXPECT_EQ(calls[2].arguments, (std::vector<long>{28, 1}));
}

TEST_F(JtkLifecycleTest, FiltersAccumulateAndDecideWhatIsEchoed)
{
    // Posts one message and returns what reached stderr meanwhile, so an empty string means the
    // message was not echoed.
    auto echoedOf = [](int stream, const char* text)
    {
        ::testing::internal::CaptureStderr();
        JtkMessageLog::post(stream, text);
        return ::testing::internal::GetCapturedStderr();
    };
    EXPECT_NE(echoedOf(JtkMessageLog::kWarning, "loud").find("loud"), std::string::npos);

    // A filter silences its stream and does not select it: after 0x10 warnings are quiet while
    // errors still appear.
    JtkInfo::setFilter(0x10);
    EXPECT_EQ(echoedOf(JtkMessageLog::kWarning, "quiet warning"), "");
    EXPECT_NE(echoedOf(JtkMessageLog::kError, "still shown").find("still shown"),
              std::string::npos);
    for (int s : {0x1, 0x100, 0x1000})
        JtkInfo::setFilter(s);
    EXPECT_EQ(echoedOf(JtkMessageLog::kError, "quiet error"), "");
    EXPECT_EQ(JtkTesting::filterLog(), (std::vector<int>{0x10, 0x1, 0x100, 0x1000}));
    // Each call adds its bit and keeps the earlier ones: 0x10, 0x1, 0x100 and 0x1000 together give
    // 0x1111.
    EXPECT_EQ(JtkTesting::filter(), 0x1111);
    // The log keeps every message whatever the filter.
    EXPECT_TRUE(JtkTesting::hasMessage("quiet warning"));
    EXPECT_TRUE(JtkTesting::hasMessage("quiet error"));
}

TEST_F(JtkLifecycleTest, SequenceSourceCanBeShared)
{
    long shared = 100;
    // The lambda holds a reference to the local counter, so the counter must live for as long as
    // calls are logged through it.
    JtkCallLog::setSequenceSource([&shared] { return ++shared; });
    JtkEntityFactory::init(1, 0, nullptr);
    ++shared; // another stand-in's call in between
    JtkEntityFactory::fini();
    const auto calls = JtkTesting::calls();
    ASSERT_EQ(calls.size(), 2u);
    // init takes 101, the increment in between uses up 102, and fini takes 103. The gap shows
    // where the other call fell.
    EXPECT_EQ(calls[0].sequence, 101);
    EXPECT_EQ(calls[1].sequence, 103);
}

} // namespace
