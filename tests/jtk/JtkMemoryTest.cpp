/*
 * Checks the accounting behind each buffer the toolkit hands out: allocation and copying count it
 * as outstanding, and deleteMemory takes it off again. Releases of unknown pointers are counted
 * apart, so callers' mistakes can be seen in tests.
 */
#include "platform/jtk/JtkMemory.h"

#include "JtkTestFixture.h"

namespace
{

using JtkMemoryTest = JtkTest;

TEST_F(JtkMemoryTest, EveryBufferIsAccountedUntilReleasedOnce)
{
    const size_t before = JtkTesting::outstandingBuffers();
    void* a = JtkMemory::allocate(16);
    float values[3] = {1, 2, 3};
    float* b = JtkMemory::copyFloats(values, 3);
    // Compared with the count at the start, so buffers that were already outstanding do not
    // matter.
    EXPECT_EQ(JtkTesting::outstandingBuffers(), before + 2);
    EXPECT_EQ(JtkTesting::buffersHandedOut(), 2u);
    EXPECT_EQ(b[2], 3.0f);

    EXPECT_EQ(JtkEntityFactory::deleteMemory(a), 1);
    EXPECT_EQ(JtkEntityFactory::deleteMemory(b), 1);
    EXPECT_EQ(JtkTesting::buffersReleased(), 2u);
    EXPECT_EQ(JtkTesting::outstandingBuffers(), before);
    EXPECT_EQ(JtkTesting::badReleases(), 0u);
}

TEST_F(JtkMemoryTest, DoubleAndForeignReleasesAreReportedNotFreed)
{
    void* a = JtkMemory::allocate(4);
    ASSERT_EQ(JtkEntityFactory::deleteMemory(a), 1);
    EXPECT_EQ(JtkEntityFactory::deleteMemory(a), 0); // already released

    int onTheStack = 0;
    EXPECT_EQ(JtkEntityFactory::deleteMemory(&onTheStack), 0); // never handed out

    // The second release and the stack address are the two bad ones; only the first release counts
    // as real.
    EXPECT_EQ(JtkTesting::badReleases(), 2u);
    EXPECT_EQ(JtkTesting::buffersReleased(), 1u);
    EXPECT_TRUE(
        JtkTesting::hasMessage("was not handed out by the toolkit or was already released"));
}

TEST_F(JtkMemoryTest, NullIsIgnoredAndEmptyCopiesAreNull)
{
    // Releasing null succeeds and is counted neither as a release nor as a mistake.
    EXPECT_EQ(JtkEntityFactory::deleteMemory(nullptr), 1);
    EXPECT_EQ(JtkMemory::copyFloats(nullptr, 3), nullptr);
    float one = 1;
    EXPECT_EQ(JtkMemory::copyFloats(&one, 0), nullptr);
    EXPECT_EQ(JtkTesting::badReleases(), 0u);
    EXPECT_EQ(JtkTesting::buffersHandedOut(), 0u);
}

} // namespace
