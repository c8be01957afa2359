/*
 * Fills a primitive record, wraps it as extension data content and reads it back. AddSet copies
 * the arrays it is given, and the content holds the record as it was when wrapped, so later
 * changes to the arrays or to the record do not reach a reader.
 */
#include "platform/host/JTPrimData.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

using JTPrimExtensionData::JTPrimData;

TEST(JTPrimDataTest, TheRecordComesBackFromItsContentWithCopiesOfTheArrays)
{
    JTPrimData data;
    data.SetTypeIdName("JtkPrimitiveSetShape");
    data.SetBindings(1, 0);
    std::vector<float> params = {1, 2, 3, 4, 5, 6};
    std::vector<float> colours = {0.5f, 0.25f, 0};
    // Each list comes as a pointer with a count. The null second one reads back as an empty list,
    // so the third keeps its place.
    data.AddSet(params.data(), 6, nullptr, 0, colours.data(), 3);
    data.SetPrimLODIndex(2);

    ExtensionDataContent content = data.AsExtensionDataContent();
    params.assign(6, -1.0f); // the caller frees its arrays right after
    data.SetPrimLODIndex(9); // and the content does not follow later changes

    EXPECT_EQ(content.TypeId(), UTF8String("236E1DB2-08BE-48F6-8292-A8D08955DF23"));
    const JTPrimData* back = JTPrimData::FromExtensionDataContent(content);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TypeIdName(), UTF8String("JtkPrimitiveSetShape"));
    EXPECT_EQ(back->FirstBinding(), 1);
    EXPECT_EQ(back->SecondBinding(), 0);
    // Still 2, the value at the time of wrapping, although the source record now says 9.
    EXPECT_EQ(back->PrimLODIndex(), 2u);
    ASSERT_EQ(back->SetCount(), 1u);
    EXPECT_EQ(back->SetAt(0).first, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(back->SetAt(0).second.empty());
    EXPECT_EQ(back->SetAt(0).third, colours);

    // Copies of a content share the record; an empty content holds none.
    ExtensionDataContent copy;
    EXPECT_EQ(JTPrimData::FromExtensionDataContent(copy), nullptr);
    copy = content;
    EXPECT_EQ(JTPrimData::FromExtensionDataContent(copy), back);
}

TEST(JTPrimDataTest, NegativeCountsAndNullArraysGiveEmptyLists)
{
    JTPrimData data;
    const float one = 1.0f;
    // Covers both bad pairs at once: a valid pointer with count -3 and a null pointer with count 5
    // each give an empty list, while the good third pair still stores its one value.
    data.AddSet(&one, -3, nullptr, 5, &one, 1);
    EXPECT_TRUE(data.SetAt(0).first.empty());
    EXPECT_TRUE(data.SetAt(0).second.empty());
    EXPECT_EQ(data.SetAt(0).third.size(), 1u);
}

} // namespace
} // namespace ZYL
