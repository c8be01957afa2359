/*
 * Checks how a box grows from points and from other boxes, and what a matrix does to it. The two
 * helpers state the two conditions looked for: valid with given corners, or invalid with both
 * corners at the origin. The validity flag carries the difference, because a box around the origin
 * alone would have the same corners as an invalid one.
 */
#include "export/JTBoundingBox3d.h"

#include "platform/host/memory/MemoryModel.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

void ExpectBox(const JTBoundingBox3d& box, const Position& min, const Position& max)
{
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.Min(), min);
    EXPECT_EQ(box.Max(), max);
}

void ExpectDefault(const JTBoundingBox3d& box)
{
    EXPECT_FALSE(box.IsValid());
    EXPECT_EQ(box.Min(), Position(0, 0, 0));
    EXPECT_EQ(box.Max(), Position(0, 0, 0));
}

TEST(JTBoundingBox3dTest, StartsInvalidAndTheFirstPointIsTheWholeBox)
{
    JTBoundingBox3d box;
    ExpectDefault(box);

    // The first point replaces the zeros; it does not grow a box from the origin.
    box.Add(1, 2, 3);
    ExpectBox(box, Position(1, 2, 3), Position(1, 2, 3));

    box.Add(Position(-1, 5, 3));
    box.Add(Position(0, 4, 7));
    ExpectBox(box, Position(-1, 2, 3), Position(1, 5, 7));
}

TEST(JTBoundingBox3dTest, TwoPointsMakeTheBoxOfBoth)
{
    // Neither argument is the low corner: the minimum takes x = -3 from the second point and y =
    // -1 from the first, so the corners must be sorted per axis.
    ExpectBox(JTBoundingBox3d(Position(4, -1, 2), Position(-3, 6, 2)), Position(-3, -1, 2),
              Position(4, 6, 2));
}

TEST(JTBoundingBox3dTest, MergingGrowsByBothCornersAndAnInvalidBoxChangesNothing)
{
    JTBoundingBox3d box(Position(0, 0, 0), Position(1, 1, 1));
    box.Merge(JTBoundingBox3d());
    ExpectBox(box, Position(0, 0, 0), Position(1, 1, 1));

    // Low x drops to -2 and high z rises to 3; y keeps 0..1, since the merged box lies inside it
    // there.
    box.Merge(JTBoundingBox3d(Position(-2, 0.5, 0.5), Position(0.5, 0.5, 3)));
    ExpectBox(box, Position(-2, 0, 0), Position(1, 1, 3));

    JTBoundingBox3d empty;
    empty.Merge(JTBoundingBox3d(Position(5, 5, 5), Position(6, 6, 6)));
    ExpectBox(empty, Position(5, 5, 5), Position(6, 6, 6));
}

TEST(JTBoundingBox3dTest, TransformingMovesAllEightCorners)
{
    const JTBoundingBox3d box(Position(0, 0, 0), Position(2, 1, 1));

    // A quarter turn about z followed by a shift: (x, y, z) -> (-y + 10, x, z).
    Matrix3d m = MemoryModel::Translation(10, 0, 0);
    // These four elements, given as row and column, replace the identity's x-y block and leave the
    // shift in place. The corner (0, 0, 0) lands on (10, 0, 0) and (2, 1, 1) on (9, 2, 1), so the
    // old low x becomes the high one and the result has to be sorted again.
    m.SetElement(0, 0, 0);
    m.SetElement(0, 1, -1);
    m.SetElement(1, 0, 1);
    m.SetElement(1, 1, 0);
    ExpectBox(box.Transformed(&m), Position(9, 0, 0), Position(10, 2, 1));

    ExpectBox(box.Transformed(nullptr), Position(0, 0, 0), Position(2, 1, 1));
}

TEST(JTBoundingBox3dTest, TransformingAnInvalidBoxGivesTheDefaultBox)
{
    const Matrix3d shift = MemoryModel::Translation(1, 2, 3);
    ExpectDefault(JTBoundingBox3d().Transformed(&shift));

    // Left-over coordinates of an invalid box are not carried along either.
    JTBoundingBox3d stale(Position(4, 4, 4), Position(5, 5, 5));
    // Clearing the flag by hand leaves the corners 4 and 5 in the object, so zeros in the result
    // show that they were dropped.
    stale.valid = false;
    ExpectDefault(stale.Transformed(&shift));
    EXPECT_FALSE(stale.Transformed(nullptr).IsValid());
}

} // namespace
} // namespace ZYL
