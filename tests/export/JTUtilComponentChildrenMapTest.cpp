/*
 * Checks the ordered map that files a style, visibility and path entry under a CAD type and id.
 * Order, lookup, replacement and removal must agree on what makes two keys equal, and the key's
 * third number must count in none of them.
 */
#include "export/JTUtilComponentChildrenMap.h"

#include "platform/host/memory/MemoryObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace ZYL
{
namespace
{

using Key = JTUtilComponentChildrenMap::Key;
using Entry = JTUtilComponentChildrenMap::Entry;

// Makes an entry with one style and a path of one id; the tests use that id to recognise the
// entry.
Entry MakeEntry(const char* styleId, bool visible, const char* objectId)
{
    Entry entry;
    entry.styleIds = MakeIdSet({styleId});
    entry.visible = visible;
    entry.occurrencePath = MakeIdSet({objectId});
    return entry;
}

TEST(JTUtilComponentChildrenMapTest, KeysOrderByCadTypeThenIdAndIgnoreTheSpareNumber)
{
    JTUtilComponentChildrenMap map;
    // Added in reverse of the expected order: type 100 comes before 112, and within 100 id 2 comes
    // before 9, which gives a, b, c.
    map.Add(Key(112, 1), MakeEntry("s", true, "c"));
    map.Add(Key(100, 9), MakeEntry("s", true, "b"));
    map.Add(Key(100, 2), MakeEntry("s", true, "a"));

    std::vector<UTF8String> order;
    for (const auto& item : map)
        order.push_back(item.second.occurrencePath[0]);
    EXPECT_EQ(order, (std::vector<UTF8String>{"a", "b", "c"}));

    // A key that differs only in its spare number finds, and replaces, the same entry.
    const Entry* found = map.Find(Key(100, 9, 77));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->occurrencePath, MakeIdSet({"b"}));
    EXPECT_EQ(Key(100, 9, 77), Key(100, 9));
    map.Add(Key(100, 9, 5), MakeEntry("t", false, "b2"));
    EXPECT_EQ(map.Size(), 3u);
    Entry out;
    ASSERT_TRUE(map.Find(Key(100, 9), out));
    EXPECT_EQ(out.styleIds, MakeIdSet({"t"}));
    EXPECT_FALSE(out.visible);
    EXPECT_EQ(out.occurrencePath, MakeIdSet({"b2"}));
}

TEST(JTUtilComponentChildrenMapTest, AnAbsentKeyIsNotFoundAndLeavesTheOutputAlone)
{
    JTUtilComponentChildrenMap map;
    map.Add(Key(100, 1), MakeEntry("s", true, "a"));

    // Same id under another CAD type is another key.
    EXPECT_EQ(map.Find(Key(103, 1)), nullptr);
    // Filled beforehand so that a failed lookup that wrote to its output would show.
    Entry out = MakeEntry("keep", true, "keep");
    EXPECT_FALSE(map.Find(Key(100, 2), out));
    EXPECT_EQ(out.styleIds, MakeIdSet({"keep"}));

    // Removal ignores the spare number 3 as well, so this takes out the stored entry and the next
    // call finds nothing.
    EXPECT_TRUE(map.Remove(Key(100, 1, 3)));
    EXPECT_FALSE(map.Remove(Key(100, 1)));
    EXPECT_TRUE(map.IsEmpty());
}

} // namespace
} // namespace ZYL
