// STEP -> JT -> STEP where the JT carries B-rep: the STEP written back holds as many solids as the
// original, and every solid the same number of faces and the same volume (Open CASCADE's GProp)
// within 1e-6 relative: on generated solids and on the CAx-IF models (one of which, s1-c5-214, is
// not closed well enough for its volume to be known to 1e-6; see there).
#include "tests/cad/CadTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRunner.h"

#include "tools/zyl-jt/StepWriter.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TDF_LabelSequence.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>

namespace
{

using namespace cadtest;

struct SolidFigures
{
    size_t faces = 0;
    // The volume of the geometry the file states (see RestateFlatPcurves).
    double volume = 0;
    // The volume of the solid as Open CASCADE reads it.
    double readVolume = 0;
    // The volume of the solid with every surface and curve converted to B-splines, as the
    // export states them.
    double bsplineVolume = 0;
};

// The adaptive integration, tight: the fixed one is not exact on B-spline faces, and a looser
// bound leaves errors of 1e-5 on some CAx-IF solids.
double Volume(const TopoDS_Shape& solid)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(solid, props, 1e-12);
    return props.Mass();
}

// Open CASCADE's STEP reader makes the p-curves that a file leaves out by approximation, and on
// a flat B-spline patch its approximation can stray from the edge's 3-D curve far beyond the
// edge's tolerance; GProp integrates over the p-curves, so the volume it gives is then that of the
// approximation, not of the file. dm1-id-214 (no p-curves, flat faces as bilinear patches) reads
// so: a disc bounded by an exact circle of radius 5 comes out 78.540323 mm2 instead of 25 pi, its
// p-curve up to 2.3e-3 mm off the circle at a stated tolerance of 1e-7, and its solids up to
// 2.2e-6 off the volume of their own geometry. On a patch that is a flat parallelogram the exact
// p-curve of a B-spline curve in its plane is the curve itself, mapped back through the patch's
// affine map: the same knots and weights, each pole at the (u, v) of the 3-D pole. Every such
// p-curve is put back in that form here; nothing else is changed. Returns how many.
size_t RestateFlatPcurves(const TopoDS_Shape& shape)
{
    size_t restated = 0;
    BRep_Builder builder;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        TopLoc_Location surfaceAt;
        Handle(Geom_BSplineSurface) s =
            Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face, surfaceAt));
        if (s.IsNull() || s->UDegree() != 1 || s->VDegree() != 1 || s->NbUPoles() != 2 ||
            s->NbVPoles() != 2 || s->IsURational() || s->IsVRational())
            continue;
        const gp_Pnt p00 = s->Pole(1, 1), p10 = s->Pole(2, 1), p01 = s->Pole(1, 2),
                     p11 = s->Pole(2, 2);
        const gp_Vec a(p00, p10), b(p00, p01);
        const double size = std::max(a.Magnitude(), b.Magnitude());
        if (gp_Vec(p11.XYZ() - p10.XYZ() - p01.XYZ() + p00.XYZ()).Magnitude() > 1e-12 * size)
            continue;
        const double aa = a.Dot(a), ab = a.Dot(b), bb = b.Dot(b), det = aa * bb - ab * ab;
        if (!(det > 1e-18 * size * size * size * size))
            continue;
        const double u0 = s->UKnot(1), u1 = s->UKnot(2), v0 = s->VKnot(1), v1 = s->VKnot(2);
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            TopLoc_Location curveAt;
            double first = 0, last = 0;
            Handle(Geom_BSplineCurve) c =
                Handle(Geom_BSplineCurve)::DownCast(BRep_Tool::Curve(edge, curveAt, first, last));
            if (c.IsNull() || BRep_Tool::IsClosed(edge, face))
                continue;
            // 3-D poles into the surface's own frame, then (u, v) by the patch's inverse map.
            const gp_Trsf toSurface =
                surfaceAt.Transformation().Inverted() * curveAt.Transformation();
            TColgp_Array1OfPnt2d poles(1, c->NbPoles());
            TColStd_Array1OfReal weights(1, c->NbPoles());
            for (int i = 1; i <= c->NbPoles(); ++i)
            {
                const gp_Vec d(p00, c->Pole(i).Transformed(toSurface));
                const double da = d.Dot(a), db = d.Dot(b);
                poles(i) = gp_Pnt2d(u0 + (bb * da - ab * db) / det * (u1 - u0),
                                    v0 + (aa * db - ab * da) / det * (v1 - v0));
                weights(i) = c->Weight(i);
            }
            TColStd_Array1OfReal knots(1, c->NbKnots());
            TColStd_Array1OfInteger mults(1, c->NbKnots());
            c->Knots(knots);
            c->Multiplicities(mults);
            Handle(Geom2d_BSplineCurve) pcurve =
                c->IsRational()
                    ? new Geom2d_BSplineCurve(poles, weights, knots, mults, c->Degree(),
                                              c->IsPeriodic())
                    : new Geom2d_BSplineCurve(poles, knots, mults, c->Degree(), c->IsPeriodic());
            builder.UpdateEdge(edge, pcurve, face, BRep_Tool::Tolerance(edge));
            ++restated;
        }
    }
    return restated;
}

// The solids of every placed part of a STEP file (a part placed twice counts twice), and the
// faces outside solids.
struct StepSolids
{
    std::vector<SolidFigures> solids;
    size_t looseFaces = 0;
    size_t restatedPcurves = 0;
};

void Collect(const TDF_Label& label, StepSolids& out, bool bspline, int depth)
{
    if (depth > 100)
        return;
    if (XCAFDoc_ShapeTool::IsAssembly(label))
    {
        TDF_LabelSequence components;
        XCAFDoc_ShapeTool::GetComponents(label, components);
        for (int i = 1; i <= components.Length(); ++i)
        {
            TDF_Label referred;
            if (XCAFDoc_ShapeTool::GetReferredShape(components(i), referred))
                Collect(referred, out, bspline, depth + 1);
        }
        return;
    }
    const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
    for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next())
    {
        SolidFigures figures;
        for (TopExp_Explorer f(s.Current(), TopAbs_FACE); f.More(); f.Next())
            ++figures.faces;
        figures.readVolume = Volume(s.Current());
        if (bspline)
            figures.bsplineVolume =
                Volume(BRepBuilderAPI_NurbsConvert(s.Current(), Standard_True).Shape());
        // A copy: a part placed twice shares its edges.
        const TopoDS_Shape exact = BRepBuilderAPI_Copy(s.Current()).Shape();
        out.restatedPcurves += RestateFlatPcurves(exact);
        figures.volume = Volume(exact);
        out.solids.push_back(figures);
    }
    for (TopExp_Explorer f(shape, TopAbs_FACE, TopAbs_SOLID); f.More(); f.Next())
        ++out.looseFaces;
}

bool ReadSolids(const std::string& path, StepSolids& out, bool bspline)
{
    QuietOcct();
    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    STEPCAFControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || !reader.Transfer(doc))
        return false;
    TDF_LabelSequence free;
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->GetFreeShapes(free);
    for (int i = 1; i <= free.Length(); ++i)
        Collect(free(i), out, bspline, 0);
    return true;
}

// The largest relative volume differences of a round trip, solid by solid.
struct RoundTripFigures
{
    double worst = 0;            // to the geometry the file states
    double worstRead = 0;        // to the solids as Open CASCADE reads them
    double worstForm = 0;        // to the original's B-spline form
    std::vector<double> volumes; // of the solids written back
};

// Sends path through JT and back to STEP with the tool, and compares the solids, in the order
// the assembly places them: the same faces, and the volume of the original within limit. The
// figures printed also give the difference to the original as Open CASCADE reads it, and to its
// B-spline form (Open CASCADE's plain conversion, near what the export writes) with that form's
// own difference.
RoundTripFigures RoundTrip(const std::string& name, const std::string& path, TempFolder& temp,
                           double limit = 1e-6)
{
    RoundTripFigures figures;
    StepSolids original;
    EXPECT_TRUE(ReadSolids(path, original, true)) << name;
    const std::string jt = temp.file(name + ".jt");
    const std::string back = temp.file(name + "-back.step");
    tooltest::ToolRun to = tooltest::run({"export", path, "-o", jt});
    EXPECT_EQ(to.status, 0) << name << ": " << to.err;
    tooltest::ToolRun from = tooltest::run({"import", jt, "-o", back});
    EXPECT_EQ(from.status, 0) << name << ": " << from.err;
    // Every part's B-rep made a shape: no part fell back to facets.
    EXPECT_EQ(from.err.find("written as facets"), std::string::npos) << name << ": " << from.err;
    StepSolids result;
    EXPECT_TRUE(ReadSolids(back, result, false)) << name;
    EXPECT_EQ(result.solids.size(), original.solids.size()) << name;
    EXPECT_EQ(result.looseFaces, original.looseFaces) << name;
    double worstConversion = 0;
    size_t faces = 0;
    double volume = 0;
    const auto relative = [](double x, double reference)
    { return std::fabs(x - reference) / std::fabs(reference); };
    for (size_t i = 0; i < std::min(result.solids.size(), original.solids.size()); ++i)
    {
        const SolidFigures& a = original.solids[i];
        const SolidFigures& b = result.solids[i];
        EXPECT_EQ(b.faces, a.faces) << name << " solid " << i;
        EXPECT_LE(relative(b.volume, a.volume), limit)
            << name << " solid " << i << ": " << a.volume << " became " << b.volume;
        figures.worst = std::max(figures.worst, relative(b.volume, a.volume));
        figures.worstRead = std::max(figures.worstRead, relative(b.volume, a.readVolume));
        figures.worstForm = std::max(figures.worstForm, relative(b.volume, a.bsplineVolume));
        worstConversion = std::max(worstConversion, relative(a.bsplineVolume, a.readVolume));
        figures.volumes.push_back(b.volume);
        faces += a.faces;
        volume += a.volume;
    }
    std::printf("[ figures  ] %s: %zu solids, %zu faces, volume %.6g; largest volume "
                "difference %.2g relative (%.2g to the solids as read, %zu p-curves restated; "
                "%.2g to the B-spline form, whose own is %.2g)\n",
                name.c_str(), original.solids.size(), faces, volume, figures.worst,
                figures.worstRead, original.restatedPcurves, figures.worstForm, worstConversion);
    return figures;
}

// The largest relative change of a solid's volume when Open CASCADE reads path, writes it as
// STEP again and reads that: how far the model's volume depends on its own restatement.
double RewriteSpread(const std::string& path, TempFolder& temp)
{
    QuietOcct();
    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    STEPCAFControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || !reader.Transfer(doc))
        return -1;
    const std::string again = temp.file("rewritten.step");
    STEPCAFControl_Writer writer;
    if (!writer.Transfer(doc, STEPControl_AsIs) || writer.Write(again.c_str()) != IFSelect_RetDone)
        return -1;
    StepSolids before, after;
    if (!ReadSolids(path, before, false) || !ReadSolids(again, after, false) ||
        before.solids.size() != after.solids.size() || before.solids.empty())
        return -1;
    double worst = 0;
    for (size_t i = 0; i < before.solids.size(); ++i)
        worst =
            std::max(worst, std::fabs(after.solids[i].readVolume - before.solids[i].readVolume) /
                                std::fabs(before.solids[i].readVolume));
    return worst;
}

// Every surface and curve of a model as the export states it (the CAD scene), as a flat key:
// kind, degrees, knots, points, weights (unit weights where the entity has none); and the same
// of the B-rep elements read back from the JT. The JT B-rep keeps every one: exactly, but for the
// control points of rational entities, which the toolkit takes with their weights folded in and
// the file holds plain, so that x w / w may come back an ulp away from x.
using GeometryKey = std::vector<double>;

GeometryKey CurveKey(double kind, int degree, const std::vector<double>& knots,
                     const std::vector<double>& points, size_t dimension,
                     const std::vector<double>& weights, size_t stride)
{
    GeometryKey key{kind, double(degree)};
    key.insert(key.end(), knots.begin(), knots.end());
    const size_t count = stride > 0 ? points.size() / stride : 0;
    for (size_t i = 0; i < count; ++i)
    {
        key.insert(key.end(), points.begin() + long(i * stride),
                   points.begin() + long(i * stride + dimension));
        key.push_back(weights.empty() ? 1.0 : weights[i]);
    }
    return key;
}

GeometryKey SurfaceKey(int uDegree, int vDegree, int uCount, int vCount,
                       const std::vector<double>& uKnots, const std::vector<double>& vKnots,
                       const std::vector<double>& points, const std::vector<double>& weights)
{
    GeometryKey key{0, double(uDegree), double(vDegree), double(uCount), double(vCount)};
    key.insert(key.end(), uKnots.begin(), uKnots.end());
    key.insert(key.end(), vKnots.begin(), vKnots.end());
    const GeometryKey poles = CurveKey(0, 0, {}, points, 3, weights, 3);
    key.insert(key.end(), poles.begin() + 2, poles.end());
    return key;
}

void ExpectJtKeepsGeometry(const std::string& name, const std::string& path, TempFolder& temp)
{
    const std::string jt = temp.file(name + "-exact.jt");
    zyljt::CadScene scene;
    Export(path, jt, zyljt::CadReadOptions(), &scene);
    std::vector<GeometryKey> stated, read;
    for (const zyljt::CadPart& part : scene.parts)
        for (const zyljt::CadBody& body : part.bodies)
        {
            for (const zyljt::CadEdge& edge : body.edges)
                if (edge.hasCurve)
                    stated.push_back(CurveKey(3, edge.curve.degree, edge.curve.knots,
                                              edge.curve.points, 3, edge.curve.weights, 3));
            for (const zyljt::CadLump& lump : body.lumps)
                for (const zyljt::CadShell& shell : lump.shells)
                    for (const zyljt::CadFace& face : shell.faces)
                    {
                        const zyljt::CadNurbsSurface& f = face.surface;
                        stated.push_back(SurfaceKey(f.uDegree, f.vDegree, f.uCount, f.vCount,
                                                    f.uKnots, f.vKnots, f.points, f.weights));
                        for (const zyljt::CadLoop& loop : face.loops)
                            for (const zyljt::CadCoedge& coedge : loop.coedges)
                                if (coedge.hasPcurve)
                                    stated.push_back(CurveKey(
                                        2, coedge.pcurve.degree, coedge.pcurve.knots,
                                        coedge.pcurve.points, 2, coedge.pcurve.weights, 3));
                    }
        }
    zyljt::Progress progress;
    zyljt::MeshScene mesh;
    zyljt::ImportReport report;
    zyljt::PartBreps breps;
    std::string error;
    ASSERT_TRUE(zyljt::ImportJtFile(jt, ZYL::eLODFirst, progress, mesh, report, error,
                                    zyljt::kDefaultMaxInput, &breps))
        << name << ": " << error;
    for (const jt::brep::BrepElement& e : breps.elements)
    {
        for (const jt::brep::Surface& f : e.surfaces)
            read.push_back(SurfaceKey(f.uDegree, f.vDegree, f.uCount, f.vCount, f.uKnots, f.vKnots,
                                      f.points, f.weights));
        for (const jt::brep::Curve& c : e.xyzCurves)
            read.push_back(CurveKey(3, c.degree, c.knots, c.points, 3, c.weights, 3));
        for (const jt::brep::Curve& c : e.uvCurves)
            read.push_back(CurveKey(2, c.degree, c.knots, c.points, 2, c.weights, 2));
    }
    // The export adds entities of its own (the degenerate edges at poles): every stated one must
    // be there, not the other way round.
    EXPECT_FALSE(stated.empty()) << name;
    EXPECT_GE(read.size(), stated.size()) << name;
    std::sort(read.begin(), read.end());
    const auto same = [](const GeometryKey& a, const GeometryKey& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && !(std::fabs(a[i] - b[i]) <=
                                  4 * std::numeric_limits<double>::epsilon() * std::fabs(a[i])))
                return false;
        return true;
    };
    size_t lost = 0;
    for (const GeometryKey& key : stated)
    {
        // Candidates share kind and degree (the first two values, never rounded).
        auto at = std::lower_bound(read.begin(), read.end(), GeometryKey{key[0], key[1]});
        bool found = false;
        for (; !found && at != read.end() && (*at)[0] == key[0] && (*at)[1] == key[1]; ++at)
            found = same(key, *at);
        lost += found ? 0 : 1;
    }
    EXPECT_EQ(lost, 0u) << name << ": " << lost << " of " << stated.size()
                        << " surfaces and curves changed on their way through JT";
}

TEST(StepRoundTrip, GeneratedSolidsKeepTheirFacesAndVolumes)
{
    TempFolder temp;
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 20, 10).Shape();
    const TopoDS_Shape drilled =
        BRepAlgoAPI_Cut(
            block,
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 10, -1), gp_Dir(0, 0, 1)), 4, 12).Shape())
            .Shape();
    const struct
    {
        const char* name;
        TopoDS_Shape shape;
    } cases[] = {
        {"box", block},
        {"cylinder", BRepPrimAPI_MakeCylinder(5, 30).Shape()},
        {"sphere", BRepPrimAPI_MakeSphere(8).Shape()},
        {"cone", BRepPrimAPI_MakeCone(6, 2, 9).Shape()},
        {"torus", BRepPrimAPI_MakeTorus(10, 3).Shape()},
        {"drilled", drilled},
    };
    for (const auto& c : cases)
    {
        StepModel model;
        model.Part(c.shape, c.name);
        const std::string path = temp.file(std::string(c.name) + ".step");
        ASSERT_TRUE(model.Write(path));
        RoundTrip(c.name, path, temp);
    }
}

// A cylinder whose flat ends are bilinear B-spline patches bounded by rational circles, in a STEP
// file without p-curves, as dm1-id-214 is written: Open CASCADE's plain reading of it misses the
// cylinder's volume, its p-curves only approximating the circles, while the geometry the file
// states and the round trip (whose ends come back as planes, on which the reader projects the
// circles exactly) keep it.
TEST(StepRoundTrip, FlatBsplineEndsWithoutPcurvesKeepTheExactVolume)
{
    TempFolder temp;
    const double r = 5, h = 10, exact = M_PI * r * r * h;
    StepModel model;
    model.Part(
        BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeCylinder(r, h).Shape(), Standard_True).Shape(),
        "can");
    const std::string path = temp.file("can.step");
    ASSERT_TRUE(model.Write(path, false));
    StepSolids original;
    ASSERT_TRUE(ReadSolids(path, original, false));
    ASSERT_EQ(original.solids.size(), 1u);
    EXPECT_EQ(original.restatedPcurves, 2u); // the circles, each on its end
    EXPECT_GT(std::fabs(original.solids[0].readVolume - exact), 1e-7 * exact)
        << "the reader no longer approximates these p-curves: the fixture shows nothing";
    EXPECT_NEAR(original.solids[0].volume, exact, 1e-8 * exact);
    const RoundTripFigures figures = RoundTrip("can", path, temp);
    ASSERT_EQ(figures.volumes.size(), 1u);
    EXPECT_NEAR(figures.volumes[0], exact, 1e-8 * exact);
}

// The JT B-rep carries the export's surfaces and curves unchanged (knots, control points and
// weights), on solids of every surface kind and on flat B-spline faces bounded by rational
// curves: no single precision, no knots made again, no curve derived anew on the way.
TEST(StepRoundTrip, JtKeepsEverySurfaceAndCurve)
{
    TempFolder temp;
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 20, 10).Shape();
    const struct
    {
        const char* name;
        TopoDS_Shape shape;
        bool pcurves;
    } cases[] = {
        {"drilled",
         BRepAlgoAPI_Cut(
             block,
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 10, -1), gp_Dir(0, 0, 1)), 4, 12).Shape())
             .Shape(),
         true},
        {"sphere", BRepPrimAPI_MakeSphere(8).Shape(), true},
        {"torus", BRepPrimAPI_MakeTorus(10, 3).Shape(), true},
        {"can",
         BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeCylinder(5, 10).Shape(), Standard_True)
             .Shape(),
         false},
    };
    for (const auto& c : cases)
    {
        StepModel model;
        model.Part(c.shape, c.name);
        const std::string path = temp.file(std::string(c.name) + ".step");
        ASSERT_TRUE(model.Write(path, c.pcurves));
        ExpectJtKeepsGeometry(c.name, path, temp);
    }
}

// The batch takes STEP, IGES and BREP files through the CAD reader (and, to STEP, back through
// the B-rep): every file converted, each solid's volume kept.
TEST(StepRoundTrip, BatchConvertsCadFilesThroughTheCadPath)
{
    TempFolder temp;
    const fs::path in = temp.file("in"), out = temp.file("out");
    fs::create_directories(in / "sub");
    {
        StepModel model;
        model.Part(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), "box");
        ASSERT_TRUE(model.Write((in / "box.step").string()));
    }
    ASSERT_TRUE(BRepTools::Write(BRepPrimAPI_MakeSphere(5).Shape(),
                                 (in / "sub" / "ball.brep").string().c_str()));
    {
        Handle(TDocStd_Document) doc;
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
        XCAFDoc_DocumentTool::ShapeTool(doc->Main())
            ->AddShape(BRepPrimAPI_MakeCylinder(4, 10).Shape());
        IGESCAFControl_Writer writer;
        ASSERT_TRUE(writer.Transfer(doc));
        ASSERT_TRUE(writer.Write((in / "can.igs").string().c_str()));
    }
    tooltest::ToolRun r =
        tooltest::run({"batch", in.string(), out.string(), "--to", "step", "--jobs", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream manifest(out / "manifest.jsonl");
    std::string line;
    size_t done = 0;
    while (std::getline(manifest, line))
        done += line.find("\"status\":\"done\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(done, 3u);
    // IGES states the cylinder as three faces, not as a solid.
    const struct
    {
        const char* output;
        size_t solids;
        size_t looseFaces;
        double volume;
    } kCases[] = {{"box.step", 1, 0, 6000.0},
                  {"sub/ball.step", 1, 0, 4.0 / 3.0 * M_PI * 125.0},
                  {"can.step", 0, 3, 0}};
    for (const auto& c : kCases)
    {
        StepSolids solids;
        ASSERT_TRUE(ReadSolids((out / c.output).string(), solids, false)) << c.output;
        ASSERT_EQ(solids.solids.size(), c.solids) << c.output;
        EXPECT_EQ(solids.looseFaces, c.looseFaces) << c.output;
        if (c.solids == 1)
        {
            EXPECT_NEAR(solids.solids[0].volume, c.volume, 1e-6 * c.volume) << c.output;
        }
    }
}

// The models of the export sweep: the top files of the multi-file ones name their parts.
const char* const kCaxIfModels[] = {"as1-oc-214.stp",          "as1-tu-203.stp",
                                    "as1_pe_203.stp",          "dm1-id-214.stp",
                                    "dm1-oc-214.stp",          "dm1-pe-214.stp",
                                    "io1-cm-214.stp",          "io1-tu-203.stp",
                                    "sg1-c5-214.stp",          "as1-oc-214/as1-oc-214.stp",
                                    "s1-c5-214/s1-c5-214.stp", "s1-tu-203/s1-tu-203.stp",
                                    "s1_pe_214/s1_pe_214.stp"};

// A model's name for messages and scratch files: its path without extension, '/' as '_'.
std::string CaxIfName(const char* model)
{
    std::string name = fs::path(model).replace_extension().string();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

TEST(StepRoundTrip, CaxIfModelsKeepTheirSolidsFacesAndVolumes)
{
    const fs::path folder = CaxIfFolder();
    if (folder.empty())
        GTEST_SKIP() << "the CAx-IF models of occt-import-js were not fetched (scripts/test-data)";
    TempFolder temp;
    for (const char* model : kCaxIfModels)
    {
        const std::string name = CaxIfName(model);
        // One model whose volume is not known to 1e-6: s1-c5-214's faces meet only within up
        // to 0.069 mm (its edges' tolerances; s1-tu-203, the same model from another producer,
        // within 5e-4), so its solids' volumes depend on how their faces are trimmed, and every
        // step that derives p-curves again within those tolerances moves them: Open CASCADE
        // alone, reading it, writing it as STEP and reading that, moves a solid 6.8e-6; making
        // its edges same-parameter again, 1.7e-5; its B-spline conversion, 1.2e-4. The round
        // trip lands within 7.9e-6. The model's own spread is measured here, so that the bound
        // stays tied to its reason.
        double limit = 1e-6;
        if (name == "s1-c5-214_s1-c5-214")
        {
            const double spread = RewriteSpread((folder / model).string(), temp);
            EXPECT_GT(spread, 1e-6) << name << " is now closed well enough for 1e-6";
            std::printf("[ figures  ] %s: Open CASCADE's own STEP -> STEP moves a solid %.2g\n",
                        name.c_str(), spread);
            limit = 2e-5;
        }
        RoundTrip(name, (folder / model).string(), temp, limit);
    }
}

// The CAx-IF models reach JT with every surface and curve of the export unchanged.
TEST(StepRoundTrip, CaxIfModelsReachJtWithEverySurfaceAndCurve)
{
    const fs::path folder = CaxIfFolder();
    if (folder.empty())
        GTEST_SKIP() << "the CAx-IF models of occt-import-js were not fetched (scripts/test-data)";
    TempFolder temp;
    for (const char* model : kCaxIfModels)
    {
        const std::string name = CaxIfName(model);
        ExpectJtKeepsGeometry(name, (folder / model).string(), temp);
    }
}

} // namespace
