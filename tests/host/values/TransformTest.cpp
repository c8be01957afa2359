// Matrix3d and Transf conventions (column vectors, translation in column 3, "first a, then
// b"), inverses, frames, and the vector helpers of MathUtil.
#include "platform/host/HostTesting.h"
#include "platform/host/MathUtil.h"
#include "platform/host/Matrix3d.h"
#include "platform/host/Position.h"
#include "platform/host/Transf.h"
#include "platform/host/UnitVector.h"
#include "platform/host/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ZYL
{
namespace
{

// For results of a few operations on small numbers; the ExpectNear helpers allow 1e-9 because they
// also check longer chains.
constexpr double kEps = 1e-12;

Matrix3d Translation(double x, double y, double z)
{
    Matrix3d m;
    m.SetTranslationTransf(x, y, z);
    return m;
}

// The same factor applies to the three axes. A factor of 0 gives the singular matrix that the
// inverse tests need.
Matrix3d Scaling(double f)
{
    Matrix3d m;
    m.SetScalingTransf(f);
    return m;
}

// Rotation by 90 degrees about +Z: x -> y, y -> -x.
Matrix3d QuarterTurnZ()
{
    // Points are column vectors, so each column is the image of an axis: the first, (0, 1, 0), is
    // where x goes.
    const double rows[4][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    return Matrix3d::FromRows(rows);
}

void ExpectNear(const Position& actual, const Position& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

void ExpectNear(const Vector& actual, const Vector& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

class TransformTest : public ::testing::Test
{
protected:
    // Starts the hook count at 0, so that tests can expect exact numbers of calls.
    void SetUp() override { testing::ResetHostValueSeams(); }
};

TEST_F(TransformTest, DefaultIsIdentityAndTranslationSitsInColumnThree)
{
    Matrix3d m;
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_TRUE(Matrix3d::IsIdentity(m));
    // The identity test is exact: a deviation of 1e-15 in one corner is enough to fail it.
    m.SetElement(3, 3, 1.0 + 1e-15);
    EXPECT_FALSE(m.IsIdentity());

    const Matrix3d t = Translation(1, 2, 3);
    // Element takes the row first, then the column.
    EXPECT_EQ(t.Element(0, 3), 1.0);
    EXPECT_EQ(t.Element(1, 3), 2.0);
    EXPECT_EQ(t.Element(2, 3), 3.0);
    double values[16];
    t.ToColumnMajor(values);
    // Column-major order puts element (row, column) at column * 4 + row, so the translation in
    // column 3 starts at 12.
    EXPECT_EQ(values[12], 1.0);
    EXPECT_EQ(values[13], 2.0);
    EXPECT_EQ(values[14], 3.0);
    EXPECT_EQ(Matrix3d::FromColumnMajor(values), t);
    ExpectNear(MathUtil::TransformPosition(t, Position(1, 1, 1)), Position(2, 3, 4));
}

TEST_F(TransformTest, TransformAppliesTheObjectFirstAndTheArgumentSecond)
{
    // Scaling first, then the placement: the placement's translation stays unscaled.
    Matrix3d scaleThenPlace = Scaling(10);
    scaleThenPlace.Transform(Translation(1, 2, 3));
    // (1, 1, 1) is scaled to (10, 10, 10) and then moved by (1, 2, 3).
    ExpectNear(MathUtil::TransformPosition(scaleThenPlace, Position(1, 1, 1)),
               Position(11, 12, 13));
    // Still 1 and not 10: the scaling came before the translation and does not touch it.
    EXPECT_NEAR(scaleThenPlace.Element(0, 3), 1.0, kEps);

    Matrix3d placeThenScale = Translation(1, 2, 3);
    placeThenScale.Transform(Scaling(10));
    // Here the point is moved to (2, 3, 4) first, so the translation is scaled along with it.
    ExpectNear(MathUtil::TransformPosition(placeThenScale, Position(1, 1, 1)),
               Position(20, 30, 40));

    // Rotation then translation against translation then rotation.
    Matrix3d turnThenMove = QuarterTurnZ();
    turnThenMove.Transform(Translation(5, 0, 0));
    // The turn takes (1, 0, 0) to (0, 1, 0), then the move adds 5 to x. In the opposite order
    // below, (6, 0, 0) is turned to (0, 6, 0).
    ExpectNear(MathUtil::TransformPosition(turnThenMove, Position(1, 0, 0)), Position(5, 1, 0));
    Matrix3d moveThenTurn = Translation(5, 0, 0);
    moveThenTurn.Transform(QuarterTurnZ());
    ExpectNear(MathUtil::TransformPosition(moveThenTurn, Position(1, 0, 0)), Position(0, 6, 0));
}

TEST_F(TransformTest, TransfProductAndPointsTakeTranslationVectorsDoNot)
{
    const Transf turn(QuarterTurnZ());
    const Transf move(Translation(5, 0, 0));
    const Position p(1, 2, 3);
    // Products read from left to right, so a combined transform and two single steps must agree.
    ExpectNear(p * (turn * move), (p * turn) * move);
    // (1, 2, 3) turns to (-2, 1, 3) and is then moved to (3, 1, 3).
    ExpectNear(p * (turn * move), Position(3, 1, 3));

    Position moved = p;
    moved *= move;
    ExpectNear(moved, Position(6, 2, 3));
    // A vector is a direction and ignores the translation, whereas the position with the same
    // components moved to (6, 2, 3).
    ExpectNear(Vector(1, 2, 3) * move, Vector(1, 2, 3));
    ExpectNear(Vector(1, 0, 0) * (turn * move), Vector(0, 1, 0));
}

TEST_F(TransformTest, InverseUndoesAnAffineTransform)
{
    Matrix3d m = Scaling(2.5);
    m.Transform(QuarterTurnZ());
    m.Transform(Translation(-3, 4, 7));
    const Transf t(m);
    const Transf inverse = t.Inverse();
    for (const Position& p : {Position(0, 0, 0), Position(1, -2, 3), Position(100, 0.5, -8)})
        ExpectNear((p * t) * inverse, p);
    // Looks at the sixteen elements as well as at sample points, with a tolerance because the
    // inverse is computed in floating point.
    const Transf both = t * inverse;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(both.Element(r, c), r == c ? 1.0 : 0.0, 1e-12);
    EXPECT_EQ(testing::AssertCallCount(), 0u);
}

TEST_F(TransformTest, SingularInverseIsIdentityAndCallsTheHook)
{
    const Transf flat(Scaling(0.0));
    // Transf::Inverse has no way to report failure other than the hook, so a caller that ignores
    // the hook goes on with the identity.
    EXPECT_TRUE(flat.Inverse().IsIdentity());
    EXPECT_EQ(testing::AssertCallCount(), 1u);

    // Filled with a recognisable value to show that Invert, when it returns false, leaves its
    // output argument as it was.
    Matrix3d inverse = Translation(9, 9, 9);
    EXPECT_FALSE(Scaling(0.0).Invert(inverse));
    EXPECT_EQ(inverse, Translation(9, 9, 9));
}

TEST_F(TransformTest, CoordinateTransfMapsPlaneCoordinatesToModel)
{
    // A y axis that is not orthogonal to x is straightened.
    const Position origin(1, 2, 3);
    // The x axis is only normalised: (2, 0, 0) becomes (1, 0, 0). The y axis (1, 1, 0) loses its
    // part along x and becomes (0, 1, 0), and z is their cross product (0, 0, 1).
    const Transf frame = Transf::CoordinateTransf(origin, Vector(2, 0, 0), Vector(1, 1, 0));
    ExpectNear(Position(0, 0, 0) * frame, origin);
    ExpectNear(Position(1, 0, 0) * frame, Position(2, 2, 3));
    ExpectNear(Position(0, 1, 0) * frame, Position(1, 3, 3));
    ExpectNear(Position(0, 0, 1) * frame, Position(1, 2, 4));
    // Its inverse takes model points into plane coordinates.
    ExpectNear(Position(4, 5, 3) * frame.Inverse(), Position(3, 3, 0));
    EXPECT_EQ(testing::AssertCallCount(), 0u);

    // Parallel axes span no plane. That calls the hook once, but the returned transform still
    // takes the zero point to the origin.
    const Transf degenerate = Transf::CoordinateTransf(origin, Vector(1, 0, 0), Vector(3, 0, 0));
    EXPECT_EQ(testing::AssertCallCount(), 1u);
    ExpectNear(Position(0, 0, 0) * degenerate, origin);
}

// The camera twist of a view: a camera-to-world matrix made of the columns right, up, back
// and eye, inverted, applied to a world direction. Exercises HomogeneousTransf's row
// layout, Inverse, and that directions ignore the eye's translation.
double TwistAngle(const UnitVector& direction, const UnitVector& up, const Position& eye)
{
    // The camera looks along its own negative z axis, so its z column points against the viewing
    // direction.
    const UnitVector back = -direction;
    // Between vectors * is the cross product, and the order matters: up (0, 1, 0) with back (0, 0,
    // 1) gives right (1, 0, 0), while swapped operands would mirror the camera.
    UnitVector right(up * back);
    const Vector e = eye.Vec();
    const double rows[4][4] = {{right.x, up.x, back.x, e.x},
                               {right.y, up.y, back.y, e.y},
                               {right.z, up.z, back.z, e.z},
                               {0, 0, 0, 1}};
    const Transf worldToCamera = Transf::HomogeneousTransf(rows).Inverse();
    // The world's y axis as the camera sees it. It must be a Vector, since a Position would be
    // shifted by the eye.
    Vector r = Vector(0, 1, 0) * worldToCamera;
    // Dropping the depth leaves the direction within the image. It has to be normalised again for
    // acos, so the viewing direction must not run along world y, where nothing would be left.
    r.z = 0;
    r.Normalise();
    const Vector y(0, 1, 0);
    double angle = std::acos(r % y) * 180.0 / 3.141592653589793;
    // acos gives 0 to 180 degrees without a sign; the z of the cross product tells to which side
    // the axis leans.
    if ((r * y).z < 0)
        angle = -angle;
    return angle;
}

TEST_F(TransformTest, HomogeneousTransfServesTheCameraTwist)
{
    const Position eye(5, 6, 7);
    EXPECT_NEAR(TwistAngle(UnitVector(0, 0, -1), UnitVector(0, 1, 0), eye), 0.0, 1e-9);
    // With up along world x, right is (0, -1, 0) and world y appears as (-1, 0, 0). The dot
    // product 0 gives 90 degrees, and the cross product's z of -1 makes it -90.
    EXPECT_NEAR(TwistAngle(UnitVector(0, 0, -1), UnitVector(1, 0, 0), eye), -90.0, 1e-9);
}

TEST_F(TransformTest, VectorProductsAndUnitVectors)
{
    ExpectNear(Vector(1, 0, 0) * Vector(0, 1, 0), Vector(0, 0, 1));
    // Between vectors % is the dot product: 4 - 10 + 18 = 12.
    EXPECT_EQ(Vector(1, 2, 3) % Vector(4, -5, 6), 12.0);
    ExpectNear(MathUtil::CrossProduct(Vector(0, 1, 0), Vector(0, 0, 1)), Vector(1, 0, 0));

    const UnitVector u(3, 0, 4);
    EXPECT_NEAR(u.Length(), 1.0, kEps);
    ExpectNear(-u, Vector(-0.6, 0, -0.8));
    // A default UnitVector is +Z, because a zero vector would break the rule that its length is 1.
    ExpectNear(UnitVector(), Vector(0, 0, 1));

    double x = 0, y = 0, z = 0;
    // A zero vector has no direction: the call returns false and x stays 0 instead of becoming
    // NaN.
    EXPECT_FALSE(MathUtil::Normalize(x, y, z));
    EXPECT_EQ(x, 0.0);
    x = 0, y = 3, z = 4;
    EXPECT_TRUE(MathUtil::Normalize(x, y, z));
    EXPECT_NEAR(y, 0.6, kEps);
    EXPECT_NEAR(z, 0.8, kEps);
    EXPECT_EQ(MathUtil::VectorLength(Vector(2, 3, 6)), 7.0);
}

TEST_F(TransformTest, ToleranceHelpers)
{
    // These numbers are exact in binary, so the difference is precisely 0.5 and the bound itself
    // is being tested.
    EXPECT_TRUE(MathUtil::IsEqual(1.0, 1.5, 0.5)); // the bound is inclusive
    EXPECT_FALSE(MathUtil::IsEqual(1.0, 1.5, 0.25));
    // The circle dispatch may pass a ratio that the stricter linear check refuses.
    EXPECT_LT(MathUtil::kLINEARTOLERANCE, MathUtil::kPARAMTOLERANCE);
    EXPECT_LT(MathUtil::kZEROTOLERANCE, MathUtil::kLINEARTOLERANCE);

    struct Case
    {
        Vector a;
        Vector b;
        // Parallel means the same direction and antiParallel the opposite one, so no row sets
        // both.
        bool parallel;
        bool antiParallel;
    };
    const double tol = MathUtil::kANGULARTOLERANCE;
    // Length plays no part: (0, 7, 0) is parallel to (0, 1, 0). For small tilts the x component is
    // nearly the angle, so tol / 10 lies well inside the tolerance and tol * 10 well outside. A
    // zero vector counts as neither.
    const Case cases[] = {
        {Vector(0, 1, 0), Vector(0, 7, 0), true, false},
        {Vector(0, 1, 0), Vector(0, -0.1, 0), false, true},
        {Vector(0, 1, 0), Vector(1, 0, 0), false, false},
        {Vector(0, 1, 0), Vector(0, 0, 0), false, false},
        {Vector(0, 1, 0), Vector(tol / 10, 1, 0), true, false},
        {Vector(0, 1, 0), Vector(tol * 10, 1, 0), false, false},
        {Vector(0, 1, 0), Vector(tol / 10, -1, 0), false, true},
        {Vector(0, 1, 0), Vector(tol * 10, -1, 0), false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MathUtil::IsParallel(c.a, c.b, tol), c.parallel) << c.b.x << " " << c.b.y;
        EXPECT_EQ(MathUtil::IsAntiParallel(c.a, c.b, tol), c.antiParallel) << c.b.x << " " << c.b.y;
    }
}

} // namespace
} // namespace ZYL
