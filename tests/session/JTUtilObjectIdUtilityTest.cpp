#include "session/JTUtilObjectIdUtility.h"

#include <gtest/gtest.h>

namespace ZYL
{

// Lets the test put the counter just before its wrap without four billion calls.
struct JTUtilObjectIdUtilityTestAccess
{
    static void Set(uint32_t value) { JTUtilObjectIdUtility::s_objectId = value; }
};

} // namespace ZYL

using ZYL::JTUtilObjectIdUtility;

TEST(JTUtilObjectIdUtilityTest, CountsFromOneAfterInit)
{
    JTUtilObjectIdUtility::InitObjectId();
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_1");
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_2");
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_3");
}

TEST(JTUtilObjectIdUtilityTest, ContinuesWithoutInit)
{
    JTUtilObjectIdUtility::InitObjectId();
    JTUtilObjectIdUtility::NewObjectId();
    JTUtilObjectIdUtility::NewObjectId();
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_3");
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_4");
}

TEST(JTUtilObjectIdUtilityTest, WrapsAfterThirtyTwoBits)
{
    ZYL::JTUtilObjectIdUtilityTestAccess::Set(4294967294u);
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_4294967295");
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_0");
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_1");
}
