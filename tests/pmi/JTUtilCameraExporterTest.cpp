/*
 * Checks how a host camera becomes the plain record that the registry keeps. The tests build a
 * camera in an in-memory model, run the exporter on it and read the record back by the camera's
 * id, so storing and lookup are exercised along with the values. The null-camera test drives the
 * exporter directly, since there is no id to read back. Viewport diameter and twist angle depend
 * on several inputs at once, so they have tables of cases run through the same fixture.
 */
#include "pmi/JTUtilCameraExporter.h"
#include "export/JTUtilCamera.h"
#include "export/JTUtilHelper.h"
#include "platform/host/HostTesting.h"
#include "platform/host/memory/MemoryModel.h"

#include "PMITestFixture.h"

#include <cmath>

namespace ZYL
{
namespace
{

class JTUtilCameraExporterTest : public PMITest
{
protected:
    // Uses EXPECT rather than ASSERT because a gtest ASSERT cannot be used in a function that
    // returns a value. After a failure the caller therefore still gets a record, with whatever the
    // failed query left in it.
    JTUtilCamera Export(MemoryCamera& camera)
    {
        JTUtilCameraExporter exporter(&camera, registry);
        EXPECT_TRUE(exporter.Export());
        JTUtilCamera record;
        EXPECT_TRUE(registry.QueryCamera(camera.Id(), record));
        return record;
    }

    // Members are destroyed in reverse order, so the registry goes before the model that holds the
    // cameras.
    MemoryModel model;
    JTUtilHelper registry;
};

TEST_F(JTUtilCameraExporterTest, RecordTakesTheCameraAndPutsTheTargetAhead)
{
    MemoryCamera& camera = model.AddCamera("cam");
    camera.SetLabel(u"Front")
        .SetEye(Position(1, 2, 3))
        .SetViewDirection(Vector(0, 0, -2))
        .SetTargetDistance(4)
        .SetLengthUnit(eUnitMillimeter);
    const JTUtilCamera record = Export(camera);
    EXPECT_EQ(record.id, UTF8String("cam"));
    EXPECT_EQ(record.label, UTF16String(u"Front"));
    EXPECT_EQ(record.cameraType, 1); // orthographic
    EXPECT_EQ(record.eye, Position(1, 2, 3));
    // The view direction (0, 0, -2) is stored at unit length. The target is the eye plus distance
    // times that unit vector: (1, 2, 3) + 4 * (0, 0, -1) = (1, 2, -1). Using the raw vector would
    // give z = -5.
    EXPECT_EQ(record.direction, Vector(0, 0, -1));
    EXPECT_EQ(record.target, Position(1, 2, -1));
    EXPECT_EQ(record.lengthUnit, eUnitMillimeter);
    // No view extent was set, and -1 is how the record says that the diameter is unknown.
    EXPECT_EQ(record.viewportDiameter, -1.0);

    // Without a target distance the target lies one unit ahead; without a unit none is kept.
    MemoryCamera& plain = model.AddCamera("plain");
    plain.SetEye(Position(5, 0, 0)).SetViewDirection(Vector(-1, 0, 0));
    const JTUtilCamera second = Export(plain);
    EXPECT_EQ(second.target, Position(4, 0, 0));
    EXPECT_EQ(second.lengthUnit, eUnitNone);
}

TEST_F(JTUtilCameraExporterTest, NullCameraStoresNothing)
{
    // Nothing stored under the empty id, and a record already there left as it was.
    JTUtilCamera known;
    known.lengthUnit = eUnitInch;
    registry.AddCamera("known", known);
    JTUtilCameraExporter exporter(nullptr, registry);
    // A null camera counts as success and does not raise the assert hook, whose count is checked
    // at the end.
    EXPECT_TRUE(exporter.Export());
    JTUtilCamera record;
    EXPECT_FALSE(registry.QueryCamera("", record));
    ASSERT_TRUE(registry.QueryCamera("known", record));
    EXPECT_EQ(record.lengthUnit, eUnitInch);
    EXPECT_EQ(ZYL::testing::AssertCallCount(), 0u);
}

struct DiameterCase
{
    const char* name;
    CameraProjectionTypeEnum projection;
    double extent; // negative: not given
    double ratio;  // negative: not given
    int cameraType;
    double diameter;
};

class JTUtilCameraDiameterTest : public JTUtilCameraExporterTest,
                                 public ::testing::WithParamInterface<DiameterCase>
{
};

TEST_P(JTUtilCameraDiameterTest, DiameterIsTheSmallerSideOfAnOrthographicView)
{
    const DiameterCase& c = GetParam();
    MemoryCamera& camera = model.AddCamera("cam");
    camera.SetProjectionType(c.projection);
    // A negative table value leaves the setter uncalled, so the camera really lacks the value
    // instead of carrying a negative one.
    if (c.extent >= 0)
        camera.SetViewExtent(c.extent);
    if (c.ratio >= 0)
        camera.SetExtentRatio(c.ratio);
    const JTUtilCamera record = Export(camera);
    EXPECT_EQ(record.cameraType, c.cameraType);
    EXPECT_DOUBLE_EQ(record.viewportDiameter, c.diameter);
}

// The second side is extent * ratio and the smaller side wins: 10 * 0.5 = 5 for TallView, while 10
// * 2 = 20 leaves 10 for WideView. Without a ratio the extent stands alone; without an extent, or
// in perspective, the diameter is -1. The names become gtest test names, so they must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, JTUtilCameraDiameterTest,
    ::testing::Values(DiameterCase{"TallView", eProjectionOrthographic, 10, 0.5, 1, 5},
                      DiameterCase{"WideView", eProjectionOrthographic, 10, 2, 1, 10},
                      DiameterCase{"NoRatio", eProjectionOrthographic, 10, -1, 1, 10},
                      DiameterCase{"NoExtent", eProjectionOrthographic, -1, 0.5, 1, -1},
                      DiameterCase{"Perspective", eProjectionPerspective, 10, 0.5, 0, -1}),
    [](const ::testing::TestParamInfo<DiameterCase>& info) { return info.param.name; });

struct TwistCase
{
    const char* name;
    Vector direction;
    Vector up;
    double twist;
};

class JTUtilCameraTwistTest : public JTUtilCameraExporterTest,
                              public ::testing::WithParamInterface<TwistCase>
{
};

TEST_P(JTUtilCameraTwistTest, TwistIsMeasuredFromTheWorldReference)
{
    const TwistCase& c = GetParam();
    MemoryCamera& camera = model.AddCamera("cam");
    // The eye's place does not turn the camera.
    camera.SetEye(Position(5, -3, 12)).SetViewDirection(c.direction).SetUpDirection(c.up);
    const JTUtilCamera record = Export(camera);
    // A NaN would fail the comparison below as well; the separate check shows that cause directly.
    EXPECT_FALSE(std::isnan(record.twistAngle));
    EXPECT_NEAR(record.twistAngle, c.twist, 1e-9);
}

// Views nearly along y: direction (0, +-c, -s) with up in the same vertical plane.
const double kC = 0.99999;
// Chosen so that kC and kS form a unit vector; kS is about 0.0045, a tilt of roughly a quarter of
// a degree from the y axis.
const double kS = std::sqrt(1 - kC * kC);

// Angles are in degrees, negative when up leans towards +x while looking along -z. For
// ObliqueRolled, world y made perpendicular to (1, -1, -1) is (1, 2, -1) / sqrt(6); its dot
// product with (1, 1, 0) / sqrt(2) is 3 / sqrt(12) = 0.866, hence 30 degrees, and the lean towards
// +x makes it -30.
INSTANTIATE_TEST_SUITE_P(
    Cases, JTUtilCameraTwistTest,
    ::testing::Values(TwistCase{"Upright", Vector(0, 0, -1), Vector(0, 1, 0), 0},
                      TwistCase{"UpAlongX", Vector(0, 0, -1), Vector(1, 0, 0), -90},
                      TwistCase{"UpAlongMinusX", Vector(0, 0, -1), Vector(-1, 0, 0), 90},
                      TwistCase{"UpsideDown", Vector(0, 0, -1), Vector(0, -1, 0), 180},
                      // Straight along +y the reference is -z, along -y it is +z.
                      TwistCase{"AlongYUpMinusZ", Vector(0, 1, 0), Vector(0, 0, -1), 0},
                      TwistCase{"AlongYUpZ", Vector(0, 1, 0), Vector(0, 0, 1), 180},
                      TwistCase{"AlongMinusYUpZ", Vector(0, -1, 0), Vector(0, 0, 1), 0},
                      TwistCase{"AlongMinusYUpX", Vector(0, -1, 0), Vector(1, 0, 0), 90},
                      // Nearly along +y (0.99998 <= d < 0.999995) the reference is -x; nearly along
                      // -y already +z.
                      TwistCase{"NearlyAlongY", Vector(0, kC, -kS), Vector(0, kS, kC), -90},
                      TwistCase{"NearlyAlongMinusY", Vector(0, -kC, -kS), Vector(0, -kS, kC), 0},
                      // Oblique views keep the world's y as reference.
                      TwistCase{"Oblique", Vector(1, 0, -1), Vector(0, 1, 0), 0},
                      TwistCase{"ObliqueRolled", Vector(1, -1, -1), Vector(1, 1, 0), -30}),
    [](const ::testing::TestParamInfo<TwistCase>& info) { return info.param.name; });

} // namespace
} // namespace ZYL
