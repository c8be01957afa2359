/*
 * Exports in-memory host curves through JTUtilCurveExporter and checks the toolkit curves that
 * come out, by way of the general ExportCurve and of ExportXYZCurve, which gives NURBS data.
 * Single tests pin down the result per curve kind, and two parameterized suites then break one
 * host read or toolkit creation at a time. HostSwitchboard and JtkTesting hold process-wide state:
 * failures have to be armed before the export runs, and live counts are compared with a baseline
 * taken just before it. On failure the tests expect false, an untouched out pointer and no toolkit
 * objects left behind.
 */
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
#include <vector>

namespace ZYL
{
namespace
{

using CurveExporterTest = GeometryTest;

// Cosine of 45 degrees, the middle weight that makes a quadratic with a right-angled control
// polygon an exact quarter circle.
constexpr double kW = 0.7071067811865476;

// A quarter circle of radius 1 in the xy plane as a rational quadratic arc.
NurbsCurveForm QuarterArc()
{
    NurbsCurveForm form;
    form.degree = 2;
    // A clamped knot vector has points + degree + 1 entries: 3 + 2 + 1 = 6.
    form.knots = {0, 0, 0, 1, 1, 1};
    // Flat x, y, z triples without the weight multiplied in: (1,0,0), (1,1,0), (0,1,0).
    form.points = {1, 0, 0, 1, 1, 0, 0, 1, 0};
    form.weights = {1, kW, 1};
    return form;
}

// A non-rational cubic: weights stay empty, and 4 points with degree 3 need 4 + 3 + 1 = 8 knots.
// Tests change the knot list of a copy to get a count that does not fit.
NurbsCurveForm Cubic()
{
    NurbsCurveForm form;
    form.degree = 3;
    form.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    form.points = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 1};
    return form;
}

// A quarter arc around (1,2,3) from parameter 0 to pi/2, with the major axis along x. It starts at
// x = 1 + majorLength and ends at y = 2 + ratio * majorLength, so the end points expected below
// can be worked out from the two arguments.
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
    // The exporter's own address serves as a non-null marker that is compared but never
    // dereferenced. Starting from nullptr would hide an exporter that writes null on failure.
    JtkCurve* curve = reinterpret_cast<JtkCurve*>(&exporter);
    JtkXYZCurve* xyz = reinterpret_cast<JtkXYZCurve*>(&exporter);
    // Curves of earlier tests in the same process stay alive until it exits: count new ones.
    const size_t curves = JtkTesting::liveEntities(JtkEntity::kCurve);
    EXPECT_FALSE(exporter.ExportCurve(curve));
    EXPECT_FALSE(exporter.ExportXYZCurve(xyz));
    EXPECT_EQ(curve, reinterpret_cast<JtkCurve*>(&exporter));
    EXPECT_EQ(xyz, reinterpret_cast<JtkXYZCurve*>(&exporter));
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kCurve), curves);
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
    // The line needs two distinct point objects; sharing one would collapse the start onto the
    // end.
    ASSERT_NE(made->getStart(), made->getEnd());
    EXPECT_EQ(made->getStart()->x(), 0.0);
    EXPECT_EQ(made->getEnd()->x(), 10.0);
    EXPECT_EQ(made->getEnd()->y(), 0.0);
    EXPECT_EQ(JtkTesting::createCalls("createPoint"), 2);

    JtkXYZCurve* xyz = nullptr;
    // A straight curve is refused here although ExportCurve accepts it, so a caller that needs
    // NURBS data has to handle false for lines.
    EXPECT_FALSE(exporter.ExportXYZCurve(xyz));
    EXPECT_EQ(xyz, nullptr);
}

TEST_F(CurveExporterTest, EllipseWithRatioOneIsACircleAndOtherwiseAnEllipse)
{
    // Ratio 1 with major radius 2 puts the start at x = 1 + 2 = 3 and the end at (1, 2 + 2) = (1,
    // 4).
    MemoryEllipseData circle = Ellipse(1.0, 2.0);
    JtkCurve* curve = nullptr;
    ASSERT_TRUE(JTUtilCurveExporter(&circle).ExportCurve(curve));
    ASSERT_EQ(curve->typeID(), JtkEntity::kCircleCurve);
    auto* arc = static_cast<JtkCircleCurve*>(curve);
    EXPECT_EQ(arc->getCenter()->x(), 1.0);
    EXPECT_EQ(arc->getCenter()->z(), 3.0);
    EXPECT_DOUBLE_EQ(arc->getStart()->x(), 3.0);
    // Compared with a tolerance because the cosine of M_PI / 2 is a tiny non-zero number in
    // floating point.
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
    // The axis is handed over at its full length of 4, not as a unit vector.
    EXPECT_EQ(elliptic->getMajorAxis(), (std::array<double, 3>{4, 0, 0}));
    EXPECT_DOUBLE_EQ(elliptic->getStart()->x(), 5.0);
    EXPECT_DOUBLE_EQ(elliptic->getEnd()->y(), 4.0); // minor radius 2 above the centre
}

// With major radius 2, a ratio of 1 + 5e-6 leaves the two radii 1e-5 apart, which falls in the gap
// between the two tolerances.
TEST_F(CurveExporterTest, RatioCloseToOneWithinParameterButNotLinearToleranceFails)
{
    // The dispatch takes it for a circle, the circle check refuses it, and no ellipse is tried.
    MemoryEllipseData almost = Ellipse(1.0 + 5.0e-6, 2.0);
    JtkCurve* curve = nullptr;
    EXPECT_FALSE(JTUtilCurveExporter(&almost).ExportCurve(curve));
    EXPECT_EQ(curve, nullptr);
    // Zero calls for both kinds show that the refusal comes before the toolkit is asked, not from
    // a creation that failed.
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
    // The coordinates are multiplied by the weight and the weight follows as fourth value: the
    // middle point (1,1,0) with weight kW becomes kW, kW, 0, kW. The end points have weight 1 and
    // keep their coordinates.
    EXPECT_EQ(xyz->getControlPoints(), Doubles({1, 0, 0, 1, kW, kW, 0, kW, 0, 1, 0, 1}));
    // The flag has to be set explicitly, even though its value is 0; checking the value alone
    // would not tell a curve where it was never set.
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
    // Both entry points have to reach the same NURBS conversion, so the pass with analytic false
    // uses ExportXYZCurve and the other ExportCurve.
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
    // Two ways to have no usable approximation: one that is a straight curve instead of NURBS, and
    // none at all. Both must end in false, even for the straight one, which ExportCurve would
    // accept on its own.
    MemoryIntCurveData straight(std::make_unique<MemoryStraightData>(root, direction));
    MemoryIntCurveData none(nullptr);
    for (MemoryIntCurveData* curve : {&straight, &none})
    {
        JtkCurve* out = nullptr;
        JtkXYZCurve* xyz = nullptr;
        EXPECT_FALSE(JTUtilCurveExporter(curve).ExportCurve(out));
        EXPECT_FALSE(JTUtilCurveExporter(curve).ExportXYZCurve(xyz));
    }
    // The two calls are those of the loop over the NURBS approximation; the four refused exports
    // add none.
    EXPECT_EQ(JtkTesting::createCalls("createXYZCurve"), 2);
    // An intersection curve that cannot be converted is an ordinary refusal, unlike the
    // unsupported kinds in the next test, which do trigger the assertion hook.
    EXPECT_EQ(testing::AssertCallCount(), 0u);
}

TEST_F(CurveExporterTest, KindsWithoutToolkitFormAreRefusedWithTheAssertionHook)
{
    const double axis[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    MemoryHelixData helix(axis, up, 2.0, 1.0, 3.0);
    MemoryPolyLineData polyline({0, 0, 0, 1, 0, 0});
    const size_t curves = JtkTesting::liveEntities(JtkEntity::kCurve);
    // The list type is spelled out because the two addresses have different pointer types, from
    // which a braced list cannot deduce a common one.
    for (const ICurveData* curve : std::initializer_list<const ICurveData*>{&helix, &polyline})
    {
        JtkCurve* out = nullptr;
        // Read anew in each pass, since the count grows by one per refused curve.
        const unsigned long asserts = testing::AssertCallCount();
        EXPECT_FALSE(JTUtilCurveExporter(curve).ExportCurve(out));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(testing::AssertCallCount(), asserts + 1);
        JtkXYZCurve* xyz = nullptr;
        EXPECT_FALSE(JTUtilCurveExporter(curve).ExportXYZCurve(xyz));
        // Still one above the start: ExportCurve raised the assertion, while ExportXYZCurve
        // refuses the same curve quietly.
        EXPECT_EQ(testing::AssertCallCount(), asserts + 1);
    }
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kCurve), curves);
}

// Each failing host read or refused creation ends the conversion of its kind with false.
enum class Kind
{
    // The enumerators index the curves arrays in both parameterized tests, from Nurbs = 0 to
    // Intersection = 4. Reordering them or adding one means changing those arrays in step.
    Nurbs,
    Circle,
    Ellipse,
    Line,
    Intersection
};

// One way to break a conversion. The rows below fill in either query or function and leave the
// other null, so a failing test points to a single cause.
struct FailureCase
{
    // Becomes the last part of the test name, so it must be unique within the suite and made of
    // letters, digits or underscores.
    const char* label;
    Kind kind;
    const char* query;    // host query to fail, or null
    const char* function; // toolkit function to refuse, or null
};

class CurveExporterFailureTest : public GeometryTest,
                                 public ::testing::WithParamInterface<FailureCase>
{
};

// Arms one failure, builds a curve of each kind and exports the one the case selects. ExportCurve
// is the entry point throughout, so the NURBS and intersection cases also cover its dispatch to
// the XYZ conversion.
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
    MemoryIntCurveData intersection(std::make_unique<MemoryNurbsCurveData>(Cubic()));
    const ICurveData* curves[] = {&nurbs, &circle, &ellipse, &line, &intersection};
    // Counted after the curves are built, so that only the export can change it. The kRefCounted
    // level takes in points as well as curves, which a count of kCurve would miss.
    const size_t live = JtkTesting::liveEntities(JtkEntity::kRefCounted);
    JtkCurve* out = nullptr;
    EXPECT_FALSE(JTUtilCurveExporter(curves[static_cast<int>(c.kind)]).ExportCurve(out));
    EXPECT_EQ(out, nullptr);
    // Points made for a curve that was then refused go with it.
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kRefCounted), live);
}

// Circle and ellipse repeat the same host queries because each has its own path to check.
// IEllipseData::RadiusRatio has no row: its failure does not end the conversion, as
// UnreadableRadiusRatioExportsACircle shows.
INSTANTIATE_TEST_SUITE_P(
    Reads, CurveExporterFailureTest,
    ::testing::Values(
        FailureCase{"Degree", Kind::Nurbs, "INurbsCurveData::Degree", nullptr},
        FailureCase{"PointCount", Kind::Nurbs, "INurbsCurveData::ControlPointCount", nullptr},
        FailureCase{"KnotCount", Kind::Nurbs, "INurbsCurveData::KnotCount", nullptr},
        FailureCase{"Approximation", Kind::Intersection, "IIntCurveData::NurbsApproximation",
                    nullptr},
        FailureCase{"ApproximationKnot", Kind::Intersection, "INurbsCurveData::KnotAt", nullptr},
        FailureCase{"CircleStart", Kind::Circle, "ICurveData::StartPoint_ex", nullptr},
        FailureCase{"CircleEnd", Kind::Circle, "ICurveData::EndPoint_ex", nullptr},
        FailureCase{"EllipseCentre", Kind::Ellipse, "IEllipseData::Center", nullptr},
        FailureCase{"EllipseNormal", Kind::Ellipse, "IEllipseData::PlaneNormal", nullptr},
        FailureCase{"EllipseStart", Kind::Ellipse, "ICurveData::StartPoint_ex", nullptr},
        FailureCase{"LineEnd", Kind::Line, "ICurveData::EndPoint_ex", nullptr},
        FailureCase{"EllipsePoint", Kind::Ellipse, nullptr, "createPoint"},
        FailureCase{"ApproximationCurve", Kind::Intersection, nullptr, "createXYZCurve"},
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

// The host is read in a fixed order and the first failing read ends the conversion: with two
// reads failing, only the earlier one is ever asked.
struct ReadOrderCase
{
    const char* label;
    Kind kind;
    // Host queries in the order the exporter must make them; neighbours are tested as pairs, so a
    // list needs at least two entries to check anything.
    std::vector<const char*> reads;
};

class CurveExporterReadOrderTest : public GeometryTest,
                                   public ::testing::WithParamInterface<ReadOrderCase>
{
};

// Fails two neighbouring reads together and expects just the earlier to fire. The overlapping
// pairs chain into the whole order: the four circle reads give three pairs, Center before
// StartPoint_ex, that before EndPoint_ex, that before PlaneNormal.
TEST_P(CurveExporterReadOrderTest, StopsAtTheFirstFailingRead)
{
    const ReadOrderCase& c = GetParam();
    MemoryNurbsCurveData nurbs(QuarterArc());
    MemoryEllipseData circle = Ellipse(1.0, 2.0);
    MemoryEllipseData ellipse = Ellipse(0.5, 2.0);
    const double root[3] = {0, 0, 0};
    const double direction[3] = {1, 0, 0};
    MemoryStraightData line(root, direction);
    MemoryIntCurveData intersection(std::make_unique<MemoryNurbsCurveData>(QuarterArc()));
    const ICurveData* curves[] = {&nurbs, &circle, &ellipse, &line, &intersection};
    // Written as k + 1 < size because size() - 1 would wrap around for an empty list.
    for (size_t k = 0; k + 1 < c.reads.size(); ++k)
    {
        // Clears the pair of the previous pass. Otherwise its earlier read would still fail first,
        // and reads[k] would never be reached.
        HostSwitchboard::Reset();
        HostSwitchboard::ForceFailure(c.reads[k]);
        HostSwitchboard::ForceFailure(c.reads[k + 1]);
        JtkCurve* out = nullptr;
        EXPECT_FALSE(JTUtilCurveExporter(curves[static_cast<int>(c.kind)]).ExportCurve(out));
        EXPECT_EQ(HostSwitchboard::FiredCount(c.reads[k]), 1u) << c.reads[k];
        EXPECT_EQ(HostSwitchboard::FiredCount(c.reads[k + 1]), 0u) << c.reads[k + 1];
    }
}

// The intersection row stops at Degree because from there on the approximation is read as a NURBS
// curve, whose order the Nurbs row covers.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CurveExporterReadOrderTest,
    ::testing::Values(
        ReadOrderCase{"Line", Kind::Line, {"ICurveData::StartPoint_ex", "ICurveData::EndPoint_ex"}},
        ReadOrderCase{"Circle",
                      Kind::Circle,
                      {"IEllipseData::Center", "ICurveData::StartPoint_ex",
                       "ICurveData::EndPoint_ex", "IEllipseData::PlaneNormal"}},
        ReadOrderCase{"Ellipse",
                      Kind::Ellipse,
                      {"IEllipseData::Center", "ICurveData::StartPoint_ex",
                       "ICurveData::EndPoint_ex", "IEllipseData::PlaneNormal",
                       "IEllipseData::MajorAxis"}},
        ReadOrderCase{"Nurbs",
                      Kind::Nurbs,
                      {"INurbsCurveData::Degree", "INurbsCurveData::ControlPointCount",
                       "INurbsCurveData::IsRational", "INurbsCurveData::KnotCount",
                       "INurbsCurveData::KnotAt", "INurbsCurveData::ControlPointAt"}},
        ReadOrderCase{"Intersection",
                      Kind::Intersection,
                      {"IIntCurveData::NurbsApproximation", "INurbsCurveData::Degree"}}),
    [](const ::testing::TestParamInfo<ReadOrderCase>& info) { return info.param.label; });

TEST_F(CurveExporterTest, UnreadableRadiusRatioExportsACircle)
{
    // The ratio starts at 1 and whether it could be read is not asked: an ellipse whose ratio
    // cannot be read goes as the circle of its major radius.
    MemoryEllipseData ellipse = Ellipse(0.5, 4.0);
    HostSwitchboard::ForceFailure("IEllipseData::RadiusRatio");
    JtkCurve* curve = nullptr;
    ASSERT_TRUE(JTUtilCurveExporter(&ellipse).ExportCurve(curve));
    ASSERT_NE(curve, nullptr);
    // The stored ratio of 0.5 would give an ellipse if it were read, so a circle here can only
    // come from the starting value of 1.
    EXPECT_EQ(curve->typeID(), JtkEntity::kCircleCurve);
    EXPECT_EQ(JtkTesting::createCalls("createEllipseCurve"), 0);
}

// A non-rational curve whose host still hands out weights other than 1.
class WeightedButNotRational : public MemoryNurbsCurveData
{
public:
    using MemoryNurbsCurveData::MemoryNurbsCurveData;
    // Reports success with false while the weights of the base class stay in place, so flag and
    // weights contradict each other.
    DataReturnCodeEnum IsRational(bool& rational) const override
    {
        rational = false;
        return eDataSuccess;
    }
};

TEST_F(CurveExporterTest, NonRationalCurveIgnoresTheWeightsItsHostGives)
{
    WeightedButNotRational curve(QuarterArc());
    JtkXYZCurve* xyz = nullptr;
    ASSERT_TRUE(JTUtilCurveExporter(&curve).ExportXYZCurve(xyz));
    EXPECT_EQ(xyz->getDoublesPerPoint(), 3);
    // Had the weight been applied, the middle point would be (kW, kW, 0) instead of (1, 1, 0).
    EXPECT_EQ(xyz->getControlPoints(), QuarterArc().points);
}

TEST_F(CurveExporterTest, KnotCountThatDoesNotFitTheControlPointsIsAFailure)
{
    // One knot too few: the toolkit refuses the knots, and a curve without knots is not handed
    // on (nor kept). One knot too many cannot belong to the curve at all: it is refused before
    // a single knot is read or a curve made.
    NurbsCurveForm fewer = Cubic();
    // Leaves 7 knots where 4 points of degree 3 need 8.
    fewer.knots.pop_back();
    MemoryNurbsCurveData shortKnots(fewer, "short");
    const size_t live = JtkTesting::liveEntities(JtkEntity::kRefCounted);
    JtkXYZCurve* xyz = nullptr;
    EXPECT_FALSE(JTUtilCurveExporter(&shortKnots).ExportXYZCurve(xyz));
    EXPECT_EQ(xyz, nullptr);
    // The message shows that the export got as far as setKnots, so a curve already existed; the
    // live count below then proves it was released.
    EXPECT_TRUE(JtkTesting::hasMessage("setKnots"));
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kRefCounted), live);

    NurbsCurveForm more = Cubic();
    // Makes 9 knots, one more than the 8 that fit.
    more.knots.push_back(1.0);
    MemoryNurbsCurveData longKnots(more, "long");
    HostSwitchboard::ForceFailure("INurbsCurveData::KnotAt", "long"); // counts the reads
    // Taken as a baseline because the short-knot export above has already created a curve, so the
    // count is not zero here.
    const int made = JtkTesting::createCalls("createXYZCurve");
    EXPECT_FALSE(JTUtilCurveExporter(&longKnots).ExportXYZCurve(xyz));
    EXPECT_EQ(xyz, nullptr);
    EXPECT_EQ(HostSwitchboard::FiredCount("INurbsCurveData::KnotAt"), 0u);
    EXPECT_EQ(JtkTesting::createCalls("createXYZCurve"), made);
}

} // namespace
} // namespace ZYL
