#include "geometry/JTUtilCurveExporter.h"

#include "GeometryTestFixture.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/memory/MemoryEllipseData.h"
#include "platform/host/memory/MemoryHelixData.h"
#include "platform/host/memory/MemoryIntCurveData.h"
#include "platform/host/memory/MemoryNurbsCurveData.h"
#include "platform/host/memory/MemoryPolyLineData.h"
#include "platform/host/memory/MemoryStraightData.h"

#include <cmath>
#include <memory>

namespace ZYL
{
namespace
{

using CurveExporterTest = GeometryTest;

constexpr double kW = 0.7071067811865476;

// A quarter circle of radius 1 in the xy plane as a rational quadratic arc.
NurbsCurveForm QuarterArc()
{
    NurbsCurveForm form;
    form.degree = 2;
    form.knots = {0, 0, 0, 1, 1, 1};
    form.points = {1, 0, 0, 1, 1, 0, 0, 1, 0};
    form.weights = {1, kW, 1};
    return form;
}

NurbsCurveForm Cubic()
{
    NurbsCurveForm form;
    form.degree = 3;
    form.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    form.points = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 1};
    return form;
}

MemoryEllipseData Ellipse(double ratio, double majorLength)
{
    const double center[3] = {1, 2, 3};
    const double normal[3] = {0, 0, 1};
    const double major[3] = {majorLength, 0, 0};
    return MemoryEllipseData(center, normal, major, ratio, 0.0, M_PI / 2, "arc");
}

TEST_F(CurveExporterTest, NullCurveGivesNothingAndLeavesOutAlone)
{
    JTUtilCurveExporter exporter(nullptr);
    JtkCurve* curve = reinterpret_cast<JtkCurve*>(&exporter);
    JtkXYZCurve* xyz = reinterpret_cast<JtkXYZCurve*>(&exporter);
    EXPECT_FALSE(exporter.ExportCurve(curve));
    EXPECT_FALSE(exporter.ExportXYZCurve(xyz));
    EXPECT_EQ(curve, reinterpret_cast<JtkCurve*>(&exporter));
    EXPECT_EQ(xyz, reinterpret_cast<JtkXYZCurve*>(&exporter));
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kCurve), 0u);
}

TEST_F(CurveExporterTest, StraightBecomesLineBetweenTwoNewPointsButHasNoNurbsForm)
{
    const double root[3] = {0, 0, 0};
    const double direction[3] = {10, 0, 0};
    MemoryStraightData line(root, direction);
    JTUtilCurveExporter exporter(&line);

    JtkCurve* curve = nullptr;
    ASSERT_TRUE(exporter.ExportCurve(curve));
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->typeID(), JtkEntity::kLineCurve);
    auto* made = static_cast<JtkLineCurve*>(curve);
    ASSERT_NE(made->getStart(), made->getEnd());
    EXPECT_EQ(made->getStart()->x(), 0.0);
    EXPECT_EQ(made->getEnd()->x(), 10.0);
    EXPECT_EQ(made->getEnd()->y(), 0.0);
    EXPECT_EQ(JtkTesting::createCalls("createPoint"), 2);

    JtkXYZCurve* xyz = nullptr;
    EXPECT_FALSE(exporter.ExportXYZCurve(xyz));
    EXPECT_EQ(xyz, nullptr);
}

TEST_F(CurveExporterTest, EllipseWithRatioOneIsACircleAndOtherwiseAnEllipse)
{
    MemoryEllipseData circle = Ellipse(1.0, 2.0);
    JtkCurve* curve = nullptr;
    ASSERT_TRUE(JTUtilCurveExporter(&circle).ExportCurve(curve));
    ASSERT_EQ(curve->typeID(), JtkEntity::kCircleCurve);
    auto* arc = static_cast<JtkCircleCurve*>(curve);
    EXPECT_EQ(arc->getCenter()->x(), 1.0);
    EXPECT_EQ(arc->getCenter()->z(), 3.0);
    EXPECT_DOUBLE_EQ(arc->getStart()->x(), 3.0);
    EXPECT_NEAR(arc->getEnd()->x(), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(arc->getEnd()->y(), 4.0);
    EXPECT_EQ(arc->getNormal(), (std::array<double, 3>{0, 0, 1}));

    MemoryEllipseData ellipse = Ellipse(0.5, 4.0);
    curve = nullptr;
    ASSERT_TRUE(JTUtilCurveExporter(&ellipse).ExportCurve(curve));
    ASSERT_EQ(curve->typeID(), JtkEntity::kEllipseCurve);
    auto* elliptic = static_cast<JtkEllipseCurve*>(curve);
    EXPECT_DOUBLE_EQ(elliptic->getMajorRadius(), 4.0);
    EXPECT_DOUBLE_EQ(elliptic->getMinorRadius(), 2.0);
    EXPECT_EQ(elliptic->getMajorAxis(), (std::array<double, 3>{4, 0, 0}));
    EXPECT_DOUBLE_EQ(elliptic->getStart()->x(), 5.0);
    EXPECT_DOUBLE_EQ(elliptic->getEnd()->y(), 4.0); // minor radius 2 above the centre
}

TEST_F(CurveExporterTest, RatioCloseToOneWithinParameterButNotLinearToleranceFails)
{
    // The dispatch takes it for a circle, the circle check refuses it, and no ellipse is tried.
    MemoryEllipseData almost = Ellipse(1.0 + 5.0e-6, 2.0);
    JtkCurve* curve = nullptr;
    EXPECT_FALSE(JTUtilCurveExporter(&almost).ExportCurve(curve));
    EXPECT_EQ(curve, nullptr);
    EXPECT_EQ(JtkTesting::createCalls("createCircleCurve"), 0);
    EXPECT_EQ(JtkTesting::createCalls("createEllipseCurve"), 0);
}

TEST_F(CurveExporterTest, RationalNurbsFoldsWeightsIntoFourDoublesPerPoint)
{
    MemoryNurbsCurveData arc(QuarterArc());
    JtkXYZCurve* xyz = nullptr;
    ASSERT_TRUE(JTUtilCurveExporter(&arc).ExportXYZCurve(xyz));
    ASSERT_NE(xyz, nullptr);
    EXPECT_EQ(xyz->getDegree(), 2);
    EXPECT_EQ(xyz->getNumControlPoints(), 3);
    EXPECT_EQ(xyz->getKnots(), Doubles({0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(xyz->getDoublesPerPoint(), 4);
    EXPECT_EQ(xyz->getControlPoints(), Doubles({1, 0, 0, 1, kW, kW, 0, kW, 0, 1, 0, 1}));
    EXPECT_TRUE(xyz->isPeriodicSet());
    EXPECT_EQ(xyz->getPeriodic(), 0);

    // Through the analytic entry point a NURBS curve is the same XYZ curve.
    JtkCurve* curve = nullptr;
    ASSERT_TRUE(JTUtilCurveExporter(&arc).ExportCurve(curve));
    EXPECT_EQ(curve->typeID(), JtkEntity::kXYZCurve);
}

TEST_F(CurveExporterTest, NonRationalNurbsKeepsThreeDoublesPerPoint)
{
    MemoryNurbsCurveData cubic(Cubic());
    JtkXYZCurve* xyz = nullptr;
    ASSERT_TRUE(JTUtilCurveExporter(&cubic).ExportXYZCurve(xyz));
    EXPECT_EQ(xyz->getDoublesPerPoint(), 3);
    EXPECT_EQ(xyz->getControlPoints(), Cubic().points);
}

TEST_F(CurveExporterTest, IntersectionCurveConvertsOnlyThroughANurbsApproximation)
{
    MemoryIntCurveData nurbs(std::make_unique<MemoryNurbsCurveData>(Cubic()));
    for (bool analytic : {false, true})
    {
        JtkCurve* curve = nullptr;
        JtkXYZCurve* xyz = nullptr;
        ASSERT_TRUE(analytic ? JTUtilCurveExporter(&nurbs).ExportCurve(curve)
                             : JTUtilCurveExporter(&nurbs).ExportXYZCurve(xyz));
        JtkCurve* made = analytic ? curve : xyz;
        ASSERT_EQ(made->typeID(), JtkEntity::kXYZCurve);
        EXPECT_EQ(static_cast<JtkXYZCurve*>(made)->getControlPoints(), Cubic().points);
    }

    const double root[3] = {0, 0, 0};
    const double direction[3] = {1, 0, 0};
    MemoryIntCurveData straight(std::make_unique<MemoryStraightData>(root, direction));
    MemoryIntCurveData none(nullptr);
    for (MemoryIntCurveData* curve : {&straight, &none})
    {
        JtkCurve* out = nullptr;
        JtkXYZCurve* xyz = nullptr;
        EXPECT_FALSE(JTUtilCurveExporter(curve).ExportCurve(out));
        EXPECT_FALSE(JTUtilCurveExporter(curve).ExportXYZCurve(xyz));
    }
    EXPECT_EQ(JtkTesting::createCalls("createXYZCurve"), 2);
    EXPECT_EQ(testing::AssertCallCount(), 0u);
}

TEST_F(CurveExporterTest, KindsWithoutToolkitFormAreRefusedWithTheAssertionHook)
{
    const double axis[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    MemoryHelixData helix(axis, up, 2.0, 1.0, 3.0);
    MemoryPolyLineData polyline({0, 0, 0, 1, 0, 0});
    for (const ICurveData* curve : std::initializer_list<const ICurveData*>{&helix, &polyline})
    {
        JtkCurve* out = nullptr;
        const unsigned long asserts = testing::AssertCallCount();
        EXPECT_FALSE(JTUtilCurveExporter(curve).ExportCurve(out));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(testing::AssertCallCount(), asserts + 1);
        JtkXYZCurve* xyz = nullptr;
        EXPECT_FALSE(JTUtilCurveExporter(curve).ExportXYZCurve(xyz));
        EXPECT_EQ(testing::AssertCallCount(), asserts + 1);
    }
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kCurve), 0u);
}

// Each failing host read or refused creation ends the conversion of its kind with false.
enum class Kind
{
    Nurbs,
    Circle,
    Ellipse,
    Line
};

struct FailureCase
{
    const char* label;
    Kind kind;
    const char* query;    // host query to fail, or null
    const char* function; // toolkit function to refuse, or null
};

class CurveExporterFailureTest : public GeometryTest,
                                 public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(CurveExporterFailureTest, FailsWithoutWritingOut)
{
    const FailureCase& c = GetParam();
    if (c.query)
        HostSwitchboard::ForceFailure(c.query);
    if (c.function)
        JtkTesting::failCreate(c.function);

    MemoryNurbsCurveData nurbs(QuarterArc());
    MemoryEllipseData circle = Ellipse(1.0, 2.0);
    MemoryEllipseData ellipse = Ellipse(0.5, 2.0);
    const double root[3] = {0, 0, 0};
    const double direction[3] = {1, 0, 0};
    MemoryStraightData line(root, direction);
    const ICurveData* curves[] = {&nurbs, &circle, &ellipse, &line};
    JtkCurve* out = nullptr;
    EXPECT_FALSE(JTUtilCurveExporter(curves[static_cast<int>(c.kind)]).ExportCurve(out));
    EXPECT_EQ(out, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, CurveExporterFailureTest,
    ::testing::Values(
        FailureCase{"Degree", Kind::Nurbs, "INurbsCurveData::Degree", nullptr},
        FailureCase{"Rational", Kind::Nurbs, "INurbsCurveData::IsRational", nullptr},
        FailureCase{"Knot", Kind::Nurbs, "INurbsCurveData::KnotAt", nullptr},
        FailureCase{"ControlPoint", Kind::Nurbs, "INurbsCurveData::ControlPointAt", nullptr},
        FailureCase{"CircleCentre", Kind::Circle, "IEllipseData::Center", nullptr},
        FailureCase{"CircleNormal", Kind::Circle, "IEllipseData::PlaneNormal", nullptr},
        FailureCase{"EllipseAxis", Kind::Ellipse, "IEllipseData::MajorAxis", nullptr},
        FailureCase{"LineStart", Kind::Line, "ICurveData::StartPoint_ex", nullptr},
        FailureCase{"EllipseEnd", Kind::Ellipse, "ICurveData::EndPoint_ex", nullptr},
        FailureCase{"XYZCurve", Kind::Nurbs, nullptr, "createXYZCurve"},
        FailureCase{"LinePoint", Kind::Line, nullptr, "createPoint"},
        FailureCase{"CirclePoint", Kind::Circle, nullptr, "createPoint"},
        FailureCase{"Line", Kind::Line, nullptr, "createLineCurve"},
        FailureCase{"Circle", Kind::Circle, nullptr, "createCircleCurve"},
        FailureCase{"Ellipse", Kind::Ellipse, nullptr, "createEllipseCurve"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

TEST_F(CurveExporterTest, KnotCountThatDoesNotFitTheControlPointsIsAFailure)
{
    // The host claims one knot too many; the toolkit refuses the knots, and a curve without
    // knots is not handed on.
    NurbsCurveForm form = Cubic();
    form.knots.push_back(1.0);
    MemoryNurbsCurveData curve(form);
    JtkXYZCurve* xyz = nullptr;
    EXPECT_FALSE(JTUtilCurveExporter(&curve).ExportXYZCurve(xyz));
    EXPECT_EQ(xyz, nullptr);
    EXPECT_TRUE(JtkTesting::hasMessage("setKnots"));
}

} // namespace
} // namespace ZYL
