#include "session/JTUtilObjectIdUtility.h"

#include <gtest/gtest.h>

namespace
{

// Lets the test put the counter just before its wrap without four billion calls. The counter
// stays private to the library: an explicit instantiation may name a private member, and this
// one hands the test the counter's address.
template <uint32_t* Counter> struct CounterAddress
{
    friend uint32_t* ObjectIdCounter() { return Counter; }
};
uint32_t* ObjectIdCounter();
template struct CounterAddress<&ZYL::JTUtilObjectIdUtility::s_objectId>;

} // namespace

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
    *ObjectIdCounter() = 4294967294u;
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_4294967295");
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_0");
    EXPECT_EQ(JTUtilObjectIdUtility::NewObjectId().str(), "jt_obj_1");
}
