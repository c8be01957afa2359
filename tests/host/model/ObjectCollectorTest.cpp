/*
 * Checks that a collector takes ownership of the heap objects handed to it and finds them again by
 * id or by position. Probe adds to a counter owned by the test when it is destroyed, so a test can
 * tell when the deletes happen. That counter has to be declared before the collector, because the
 * probes still write to it while the collector is being destroyed.
 */
#include "platform/host/ObjectCollector.h"

#include "platform/host/IObject.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

// An object that reports its destruction, so ownership can be observed.
class Probe : public IObject
{
public:
    Probe(const UTF8String& id, int& deaths) : id_(id), deaths_(deaths) {}
    ~Probe() override { ++deaths_; }
    UTF8String Id() const override { return id_; }
    UTF16String Label() const override { return UTF16String(); }

private:
    UTF8String id_;
    int& deaths_;
};

TEST(ObjectCollectorTest, OwnsEveryObjectItIsGivenAndDeletesEachOnce)
{
    int deaths = 0;
    {
        ObjectCollector collector;
        Probe* a = new Probe("a", deaths);
        collector.AddObject(a);
        collector.AddObject(a); // the same object again is kept once
        collector.AddObject(new Probe("", deaths));
        collector.AddObject(new Probe("a", deaths));
        collector.AddObject(nullptr);
        // Five calls leave three entries: the repeat of a and the null are dropped, while the
        // other probe with the id "a" is kept, so sameness goes by address and not by id.
        EXPECT_EQ(collector.ObjectCount(), 3u);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 3);
}

TEST(ObjectCollectorTest, FindsTheFirstObjectAddedUnderAnIdAndKeepsInsertionOrder)
{
    int deaths = 0;
    ObjectCollector collector;
    Probe* first = new Probe("style:1", deaths);
    Probe* second = new Probe("style:1", deaths);
    Probe* unnamed = new Probe("", deaths);
    collector.AddObject(first);
    collector.AddObject(unnamed);
    collector.AddObject(second);

    EXPECT_TRUE(collector.HasObject("style:1"));
    // second has the same id and is reached only by position, through ObjectAt(2).
    EXPECT_EQ(collector.QueryObject("style:1"), first);
    EXPECT_FALSE(collector.HasObject(""));
    EXPECT_EQ(collector.QueryObject(""), nullptr);
    EXPECT_EQ(collector.QueryObject("style:2"), nullptr);
    ASSERT_EQ(collector.ObjectCount(), 3u);
    EXPECT_EQ(collector.ObjectAt(0), first);
    EXPECT_EQ(collector.ObjectAt(1), unnamed);
    EXPECT_EQ(collector.ObjectAt(2), second);
}

} // namespace
} // namespace ZYL
