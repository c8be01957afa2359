#include "platform/host/TransformUtil.h"

#include "platform/host/HostTesting.h"
#include "platform/host/MathUtil.h"
#include "platform/host/Util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ZYL
{
namespace
{

void ExpectNear(const Position& actual, const Position& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

struct FrameCase
{
    const char* name;
    Position origin;
    Vector xDirection;
    Vector normal;
    // The unit axes of the frame the change must use.
    Vector x;
    Vector y;
    Vector z;
};

class CoordChangeTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(CoordChangeTest, MapsTheFrameToPlaneCoordinatesAndBack)
{
    const FrameCase& c = GetParam();
    const Matrix3d toPlane = TransformUtil::CoordChangeTransform(c.origin, c.xDirection, c.normal);
    const Matrix3d toModel = TransformUtil::InverseMatrix(toPlane);

    ExpectNear(MathUtil::TransformPosition(toPlane, c.origin), Position(0, 0, 0));
    ExpectNear(MathUtil::TransformPosition(toPlane, c.origin + c.x), Position(1, 0, 0));
    ExpectNear(MathUtil::TransformPosition(toPlane, c.origin + c.y), Position(0, 1, 0));
    ExpectNear(MathUtil::TransformPosition(toPlane, c.origin + c.z), Position(0, 0, 1));
    // Plane coordinates (u, v, w) go back to origin + u X + v Y + w Z.
    ExpectNear(MathUtil::TransformPosition(toModel, Position(2, -3, 0.5)),
               c.origin + c.x * 2.0 + c.y * -3.0 + c.z * 0.5);
}

const double kHalf = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Frames, CoordChangeTest,
    ::testing::Values(
        FrameCase{"Model", Position(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1), Vector(1, 0, 0),
                  Vector(0, 1, 0), Vector(0, 0, 1)},
        // Y = N x X: for the normal +y and x direction +x, Y points along -z.
        FrameCase{"NormalY", Position(1, 2, 3), Vector(1, 0, 0), Vector(0, 2, 0), Vector(1, 0, 0),
                  Vector(0, 0, -1), Vector(0, 1, 0)},
        // An x direction not in the plane is made orthogonal to the normal.
        FrameCase{"SlantedX", Position(5, 0, 0), Vector(1, 0, 1), Vector(0, 0, 1), Vector(1, 0, 0),
                  Vector(0, 1, 0), Vector(0, 0, 1)},
        FrameCase{"Tilted", Position(0, 0, 1), Vector(kHalf, kHalf, 0), Vector(0, 0, -1),
                  Vector(kHalf, kHalf, 0), Vector(kHalf, -kHalf, 0), Vector(0, 0, -1)},
        // A missing x direction falls back to the model axis least aligned with the normal.
        FrameCase{"NoX", Position(0, 0, 0), Vector(0, 0, 0), Vector(0, 0, 1), Vector(1, 0, 0),
                  Vector(0, 1, 0), Vector(0, 0, 1)},
        FrameCase{"XAlongNormal", Position(0, 0, 0), Vector(3, 0, 0), Vector(1, 0, 0),
                  Vector(0, 1, 0), Vector(0, 0, 1), Vector(1, 0, 0)}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

TEST(TransformUtilTest, InverseOfASingularMatrixIsTheIdentityAndCallsTheAssertionHook)
{
    testing::ResetAssertCallCount();
    Matrix3d singular;
    singular.SetScalingTransf(0.0);
    EXPECT_TRUE(TransformUtil::InverseMatrix(singular).IsIdentity());
    EXPECT_EQ(testing::AssertCallCount(), 1u);

    Matrix3d shift = Matrix3d();
    shift.SetTranslationTransf(1, 2, 3);
    ExpectNear(MathUtil::TransformPosition(TransformUtil::InverseMatrix(shift), Position(1, 2, 3)),
               Position(0, 0, 0));
}

TEST(UtilTest, ProjectsABoxIntoPlaneCoordinatesOfTheSameFrame)
{
    const double min[3] = {0, 0, 0};
    const double max[3] = {10, 20, 5};
    const double origin[3] = {1, 2, 3};
    const double normal[3] = {0, 1, 0};
    const double xDirection[3] = {1, 0, 0};
    // u = x - 1 over [0, 10]; v = -(z - 3) over z in [0, 5].
    EXPECT_EQ(Util::ProjectBoundingBox(min, max, origin, normal, xDirection),
              BoundingBox2D(-1, 9, -2, 3));
}

TEST(UtilTest, ProjectedCornersTakenBackToTheModelLieOnThePlaneAroundTheBox)
{
    // The way a work plane is sized: project, walk the corners, map them back.
    const double min[3] = {-4, -1, 2};
    const double max[3] = {6, 3, 9};
    const double origin[3] = {0, 0, 5};
    const double normal[3] = {1, 1, 1};
    const double xDirection[3] = {1, -1, 0};
    const BoundingBox2D b = Util::ProjectBoundingBox(min, max, origin, normal, xDirection);
    const Matrix3d toModel = TransformUtil::InverseMatrix(
        TransformUtil::CoordChangeTransform(origin, xDirection, normal));
    const Position corners[4] = {Position(b[0], b[3], 0), Position(b[1], b[3], 0),
                                 Position(b[1], b[2], 0), Position(b[0], b[2], 0)};
    const Vector n = Vector(1, 1, 1).Normalised();
    for (const Position& corner : corners)
    {
        const Position p = MathUtil::TransformPosition(toModel, corner);
        EXPECT_NEAR((p - Position(0, 0, 5)) % n, 0.0, 1e-12);
    }
    // Every box corner projects inside the rectangle.
    const Matrix3d toPlane = TransformUtil::CoordChangeTransform(origin, xDirection, normal);
    for (int k = 0; k < 8; ++k)
    {
        const Position q = MathUtil::TransformPosition(
            toPlane,
            Position(k & 1 ? max[0] : min[0], k & 2 ? max[1] : min[1], k & 4 ? max[2] : min[2]));
        EXPECT_GE(q.x, b[0] - 1e-12);
        EXPECT_LE(q.x, b[1] + 1e-12);
        EXPECT_GE(q.y, b[2] - 1e-12);
        EXPECT_LE(q.y, b[3] + 1e-12);
    }
}

} // namespace
} // namespace ZYL
