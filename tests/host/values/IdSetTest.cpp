// IdSet, IdSetSet and the single-segment id rule.
#include "platform/host/IdSet.h"
#include "platform/host/GeneralException.h"
#include "platform/host/IdSetSet.h"
#include "platform/host/ObjectIdUtil.h"
#include "platform/host/StringUtil.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

namespace ZYL
{
namespace
{

// Adds without the check, so that repeated ids and their order stay as written: Ids({"a", "a"})
// holds two ids.
IdSet Ids(std::initializer_list<const char*> ids)
{
    IdSet set;
    for (const char* id : ids)
        set.AddWithoutUniquenessCheck(id);
    return set;
}

TEST(IdSet, UniquenessCheckKeepsFirstOccurrenceAndOrder)
{
    IdSet set;
    EXPECT_TRUE(set.AddWithUniquenessCheck("b"));
    EXPECT_TRUE(set.AddWithUniquenessCheck("a"));
    EXPECT_FALSE(set.AddWithUniquenessCheck("b"));
    // The unchecked call appends an id that is already there, which is why the size below is 3 and
    // "a" stands at both 1 and 2.
    set.AddWithoutUniquenessCheck("a");
    ASSERT_EQ(set.Size(), 3u);
    EXPECT_EQ(set[0], UTF8String("b"));
    EXPECT_EQ(set[1], UTF8String("a"));
    EXPECT_EQ(set.At(2), UTF8String("a"));
    EXPECT_EQ(set.First(), UTF8String("b"));
}

TEST(IdSet, CheckedAccessThrowsPastTheEnd)
{
    const IdSet empty;
    EXPECT_TRUE(empty.IsEmpty());
    // First on an empty set throws the same exception as an index past the end.
    EXPECT_THROW(empty.First(), GeneralException);
    // With one id the valid index is 0, so 1 is the smallest index that must throw.
    EXPECT_THROW(Ids({"a"}).At(1), GeneralException);
}

TEST(IdSet, EqualityIsOrderSensitiveAndOrderIsLexicographic)
{
    EXPECT_EQ(Ids({"a", "b"}), Ids({"a", "b"}));
    EXPECT_NE(Ids({"a", "b"}), Ids({"b", "a"}));
    EXPECT_NE(Ids({"a"}), Ids({"a", "a"}));

    EXPECT_LT(Ids({}), Ids({"a"}));
    EXPECT_LT(Ids({"a"}), Ids({"a", "a"}));   // a prefix sorts first
    EXPECT_LT(Ids({"a", "z"}), Ids({"b"}));   // the first difference decides
    EXPECT_LT(Ids({"z"}), Ids({"\xC3\xA9"})); // ids compare by unsigned bytes
    EXPECT_FALSE(Ids({"a", "b"}) < Ids({"a", "b"}));

    // A strict weak order: usable as a map key.
    const std::set<IdSet> keys = {Ids({"b"}), Ids({"a", "b"}), Ids({"a"}), Ids({"a", "b"})};
    // Four keys go in, but {"a", "b"} is there twice. Neither copy is less than the other, so
    // std::set takes them as one key.
    EXPECT_EQ(keys.size(), 3u);
}

TEST(IdSetSet, QueryFindsEqualSetAndLeavesIndexOnMiss)
{
    IdSetSet sets;
    EXPECT_TRUE(sets.IsEmpty());
    EXPECT_TRUE(sets.AddWithUniquenessCheck(Ids({"red"})));
    EXPECT_TRUE(sets.AddWithUniquenessCheck(Ids({"red", "tex"})));
    // The refused set leaves the collection as it was, so the indexes handed out earlier still
    // hold.
    EXPECT_FALSE(sets.AddWithUniquenessCheck(Ids({"red"})));
    ASSERT_EQ(sets.Size(), 2u);
    // Indexes follow the order of adding, not the sort order.
    EXPECT_EQ(sets.At(1), Ids({"red", "tex"}));
    EXPECT_EQ(sets[0], Ids({"red"}));
    EXPECT_THROW(sets.At(2), GeneralException);

    // With two sets stored, 99 cannot come from a hit, so the test can tell an untouched index
    // from a written one.
    size_t index = 99;
    EXPECT_TRUE(sets.Query(Ids({"red", "tex"}), index));
    EXPECT_EQ(index, 1u);
    index = 99;
    // The same ids in another order make a different set, because the lookup goes by the
    // order-sensitive equality.
    EXPECT_FALSE(sets.Query(Ids({"tex", "red"}), index));
    EXPECT_EQ(index, 99u);
}

TEST(ObjectIdUtil, JoinsInOrderAndEscapesSoDifferentSetsDiffer)
{
    EXPECT_EQ(ObjectIdUtil::ComposeSingleSegmentId(Ids({"1.000", "0.500", "0.250"})),
              UTF8String("1.000|0.500|0.250"));
    EXPECT_EQ(ObjectIdUtil::ComposeSingleSegmentId(Ids({"only"})), UTF8String("only"));
    // A set without ids gives an empty text and is not an error.
    EXPECT_EQ(ObjectIdUtil::ComposeSingleSegmentId(Ids({})), UTF8String(""));

    // Sets that naive joining would confuse.
    const IdSet tricky[] = {Ids({"a|b"}),      Ids({"a", "b"}),  Ids({"a\\", "b"}),
                            Ids({"a", "\\b"}), Ids({"a\\|b"}),   Ids({"a", "", "b"}),
                            Ids({"a", "|b"}),  Ids({"", "a|b"}), Ids({"a|", "b"})};
    // std::set drops repeated texts, so two inputs with the same text would make the final count
    // smaller than the nine inputs. Joining without escapes would already give "a|b" for both
    // {"a|b"} and {"a", "b"}.
    std::set<std::string> texts;
    for (const IdSet& set : tricky)
        texts.insert(ObjectIdUtil::ComposeSingleSegmentId(set).str());
    EXPECT_EQ(texts.size(), sizeof tricky / sizeof tricky[0]);
}

TEST(ObjectIdUtil, IntegerAndThreeDecimalStyleIdsNeverCoincide)
{
    // The two ways the library builds colour style ids: 0-255 components as "%d", and
    // fractions as "%.3f" (with or without a texture id after them).
    std::set<std::string> integerIds;
    // The steps 15, 17 and 51 each divide 255, so both ends of the range are reached with 18 * 16
    // * 6 = 1728 combinations instead of 16 million.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51)
                integerIds.insert(ObjectIdUtil::ComposeSingleSegmentId(
                                      Ids({StringUtil::FromInt(r, "%d").c_str(),
                                           StringUtil::FromInt(g, "%d").c_str(),
                                           StringUtil::FromInt(b, "%d").c_str()}))
                                      .str());
    // 255.0 and 17.0 are no real fractions. They are here because their whole parts also occur
    // among the integer ids, so only the decimals keep "255.000" apart from "255".
    const double fractions[] = {0.0, 1.0, 0.5, 1.0 / 255.0, 255.0, 17.0};
    for (double r : fractions)
        for (double g : fractions)
            for (double b : fractions)
                for (const char* texture : {"", "texture:1", "1"})
                {
                    IdSet set;
                    set.AddWithoutUniquenessCheck(StringUtil::FromDouble(r, "%.3f"));
                    set.AddWithoutUniquenessCheck(StringUtil::FromDouble(g, "%.3f"));
                    set.AddWithoutUniquenessCheck(StringUtil::FromDouble(b, "%.3f"));
                    // An empty texture stands for no texture id. Adding it would make a fourth,
                    // empty id instead of the three-part form.
                    if (*texture)
                        set.AddWithoutUniquenessCheck(texture);
                    const std::string text = ObjectIdUtil::ComposeSingleSegmentId(set).str();
                    EXPECT_EQ(integerIds.count(text), 0u) << text;
                }
}

} // namespace
} // namespace ZYL
