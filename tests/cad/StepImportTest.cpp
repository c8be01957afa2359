// JT files to STEP: the file Open CASCADE reads back has the JT's placements and names, the
// parts' B-rep as solids (or, without it, one planar face per triangle in faceted shells whose
// neighbouring faces share their edges), the colours, and the JT's placed bounding box; a
// broken B-rep falls back to facets; a CAx-IF assembly goes STEP -> JT -> STEP with its tree.
#include "tests/cad/CadTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRunner.h"

#include "tools/zyl-jt/StepBrep.h"
#include "tools/zyl-jt/StepWriter.h"

#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Quantity_ColorRGBA.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TDF_LabelSequence.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <map>
#include <set>

namespace
{

using namespace cadtest;

// What Open CASCADE reads from a STEP file.
struct StepContent
{
    size_t placements = 0;                       // placed parts
    size_t faces = 0;                            // faces of the placed parts
    std::map<std::string, size_t> unsharedEdges; // by part name: edges used by one face only
    std::multiset<std::string> names;
    std::set<std::array<int, 3>> colors;
    Bnd_Box box;
    double mmPerUnit = 0;
};

class StepReader
{
public:
    bool Read(const std::string& path, StepContent& out)
    {
        QuietOcct();
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc_);
        STEPCAFControl_Reader reader;
        reader.SetColorMode(true);
        reader.SetNameMode(true);
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || !reader.Transfer(doc_))
            return false;
        XCAFDoc_DocumentTool::GetLengthUnit(doc_, out.mmPerUnit,
                                            UnitsMethods_LengthUnit_Millimeter);
        colors_ = XCAFDoc_DocumentTool::ColorTool(doc_->Main());
        TDF_LabelSequence free;
        XCAFDoc_DocumentTool::ShapeTool(doc_->Main())->GetFreeShapes(free);
        for (int i = 1; i <= free.Length(); ++i)
            Walk(free(i), TopLoc_Location(), out);
        return true;
    }

private:
    void Colour(const TDF_Label& label, StepContent& out)
    {
        Quantity_ColorRGBA c;
        if (colors_->GetColor(label, XCAFDoc_ColorSurf, c))
            out.colors.insert(Bytes(c.GetRGB().Red(), c.GetRGB().Green(), c.GetRGB().Blue()));
    }

    void Walk(const TDF_Label& label, const TopLoc_Location& where, StepContent& out)
    {
        if (XCAFDoc_ShapeTool::IsAssembly(label))
        {
            TDF_LabelSequence components;
            XCAFDoc_ShapeTool::GetComponents(label, components);
            for (int i = 1; i <= components.Length(); ++i)
            {
                TDF_Label referred;
                if (XCAFDoc_ShapeTool::GetReferredShape(components(i), referred))
                    Walk(referred, where * XCAFDoc_ShapeTool::GetLocation(components(i)), out);
            }
            return;
        }
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
        ++out.placements;
        Handle(TDataStd_Name) name;
        std::string text;
        if (label.FindAttribute(TDataStd_Name::GetID(), name))
            text = TCollection_AsciiString(name->Get()).ToCString();
        out.names.insert(text);
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
            ++out.faces;
        TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
        TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
        for (int e = 1; e <= edgeFaces.Extent(); ++e)
            out.unsharedEdges[text] += edgeFaces(e).Extent() == 1 ? 1 : 0;
        Colour(label, out);
        TDF_LabelSequence subs;
        XCAFDoc_ShapeTool::GetSubShapes(label, subs);
        for (int i = 1; i <= subs.Length(); ++i)
            Colour(subs(i), out);
        // The exact box, not that of the B-spline control points.
        BRepBndLib::AddOptimal(shape.Moved(where), out.box, Standard_False, Standard_False);
    }

    Handle(TDocStd_Document) doc_;
    Handle(XCAFDoc_ColorTool) colors_;
};

void Names(const zyljt::SceneNode& node, std::multiset<std::string>& names)
{
    if (!node.meshes.empty())
        names.insert(node.name);
    for (const zyljt::SceneNode& child : node.children)
        Names(child, names);
}

TEST(StepImport, JtToStepKeepsPlacementsNamesTrianglesColoursAndBox)
{
    TempFolder temp;
    // A red block placed twice, the second time green, and a cylinder with a blue top.
    StepModel model;
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 20, 10).Shape();
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 30).Shape();
    TDF_Label b = model.Part(block, "block");
    TDF_Label c = model.Part(cylinder, "cylinder");
    model.Color(b, 1, 0, 0);
    TopoDS_Shape top;
    for (TopExp_Explorer f(cylinder, TopAbs_FACE); f.More(); f.Next())
    {
        Bnd_Box box;
        BRepBndLib::Add(f.Current(), box);
        if (box.CornerMin().Z() > 29.9)
            top = f.Current();
    }
    model.ColorFace(c, top, 0, 0, 1);
    TDF_Label bench = model.Assembly("bench");
    gp_Trsf there, turned;
    there.SetTranslation(gp_Vec(100, 0, 0));
    turned.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), M_PI / 2);
    turned.SetTranslationPart(gp_Vec(20, 10, 10));
    model.Place(bench, b, gp_Trsf());
    model.Color(model.Place(bench, b, there), 0, 1, 0);
    model.Place(bench, c, turned);
    const std::string step = temp.file("bench.step");
    ASSERT_TRUE(model.Write(step));

    const std::string jt = temp.file("bench.jt");
    zyljt::CadReadOptions options;
    Export(step, jt, options);
    zyljt::Progress progress;
    zyljt::MeshScene scene;
    zyljt::ImportReport report;
    std::string error;
    ASSERT_TRUE(zyljt::ImportJtFile(jt, ZYL::eLODFirst, progress, scene, report, error)) << error;

    // Without the parts' B-rep: faceted shells, one face per triangle.
    const std::string faceted = temp.file("faceted.step");
    ASSERT_TRUE(zyljt::WriteStepFile(scene, 1.0, faceted, progress, error)) << error;
    StepContent content;
    ASSERT_TRUE(StepReader().Read(faceted, content));
    EXPECT_EQ(content.mmPerUnit, 1.0);
    EXPECT_EQ(content.placements, 3u);
    EXPECT_EQ(content.faces, zyljt::PlacedTriangleCount(scene, scene.root));
    // A closed mesh of one colour comes back as a closed shell.
    EXPECT_EQ(content.unsharedEdges["block"], 0u);
    std::multiset<std::string> names;
    Names(scene.root, names);
    EXPECT_EQ(content.names, names);
    EXPECT_EQ(content.names.count("block"), 2u);
    // The block red, then green, the cylinder's top blue, the rest of it the default grey.
    const std::set<std::array<int, 3>> colours = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {204, 204, 204}};
    for (const std::array<int, 3> color : colours)
        EXPECT_TRUE(content.colors.count(color)) << color[0] << " " << color[1] << " " << color[2];

    Box3 jtBox;
    PlacedBox(scene, scene.root, zyljt::kIdentity16, jtBox);
    auto sameBox = [&](const StepContent& c, double margin)
    {
        double lo[3], hi[3];
        c.box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(lo[k], jtBox.min[k], margin) << "axis " << k;
            EXPECT_NEAR(hi[k], jtBox.max[k], margin) << "axis " << k;
        }
    };
    // Open CASCADE's box has the shapes' tolerance as a margin.
    sameBox(content, 1e-3);

    // The tool writes the parts' B-rep: solids with the STEP's faces (6 per block, 3 for the
    // cylinder), every edge shared by two faces, the cylinder's top face blue.
    const std::string back = temp.file("back.step");
    tooltest::ToolRun r = tooltest::run({"import", jt, "-o", back});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, back + "\n");
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    StepContent exact;
    ASSERT_TRUE(StepReader().Read(back, exact));
    EXPECT_EQ(exact.placements, 3u);
    EXPECT_EQ(exact.faces, 2u * 6u + 3u);
    EXPECT_EQ(exact.unsharedEdges["block"], 0u);
    EXPECT_EQ(exact.unsharedEdges["cylinder"], 0u);
    EXPECT_EQ(exact.names, names);
    EXPECT_EQ(exact.colors, colours);

    // The exact shapes' box is the STEP's: the mesh's vertices lie on it, within the
    // mesher's chordal tolerance (the default: the diagonal / 1000).
    sameBox(exact, 0.2);
}

// Broken B-rep elements give a reason and no shape; a part whose B-rep makes no shape goes
// out as facets, with a warning.
TEST(StepImport, BrokenBrepFallsBackToFacets)
{
    TempFolder temp;
    StepModel model;
    model.Part(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), "cube");
    const std::string step = temp.file("cube.step");
    ASSERT_TRUE(model.Write(step));
    const std::string jt = temp.file("cube.jt");
    Export(step, jt, zyljt::CadReadOptions());
    zyljt::Progress progress;
    zyljt::MeshScene scene;
    zyljt::ImportReport report;
    zyljt::PartBreps breps;
    std::string error;
    ASSERT_TRUE(zyljt::ImportJtFile(jt, ZYL::eLODFirst, progress, scene, report, error,
                                    zyljt::kDefaultMaxInput, &breps))
        << error;
    ASSERT_EQ(breps.elements.size(), 1u);
    ASSERT_EQ(breps.byMeshes.size(), 1u);
    zyljt::BrepShapeCounts counts;
    std::string why;
    EXPECT_FALSE(zyljt::BrepElementShape(breps.elements[0], counts, why).IsNull()) << why;
    EXPECT_EQ(counts.solids, 1u);
    EXPECT_EQ(counts.faces, 6u);

    using Break = void (*)(jt::brep::BrepElement&);
    const struct
    {
        const char* name;
        Break damage;
    } cases[] = {
        {"a face names a surface it does not hold",
         [](jt::brep::BrepElement& e) { e.faces[0].surface = 99; }},
        {"a loop runs past the coedges",
         [](jt::brep::BrepElement& e) { e.loops[0].coedges.last = 1000; }},
        {"knots that go down",
         [](jt::brep::BrepElement& e) {
             e.surfaces[0].uKnots = {1, 1, 0, 0};
         }},
        {"a weight short", [](jt::brep::BrepElement& e) { e.xyzCurves[0].weights = {1.0}; }},
        {"a surface without control points",
         [](jt::brep::BrepElement& e) { e.surfaces[0].points.clear(); }},
        {"no regions", [](jt::brep::BrepElement& e) { e.regions.clear(); }},
    };
    for (const auto& c : cases)
    {
        jt::brep::BrepElement broken = breps.elements[0];
        c.damage(broken);
        why.clear();
        EXPECT_TRUE(zyljt::BrepElementShape(broken, counts, why).IsNull()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        EXPECT_EQ(why.find('\n'), std::string::npos) << c.name;
    }

    zyljt::PartBreps damaged = breps;
    damaged.elements[0].faces[0].surface = 99;
    const std::string out = temp.file("fallback.step");
    zyljt::StepWriteReport written;
    ASSERT_TRUE(zyljt::WriteStepFile(scene, 1.0, out, progress, error, &damaged, &written))
        << error;
    EXPECT_EQ(written.exactParts, 0u);
    EXPECT_EQ(written.facetedParts, 1u);
    ASSERT_EQ(written.warnings.size(), 1u);
    EXPECT_NE(written.warnings[0].find("\"cube\""), std::string::npos) << written.warnings[0];
    EXPECT_NE(written.warnings[0].find("written as facets"), std::string::npos);
    StepContent content;
    ASSERT_TRUE(StepReader().Read(out, content));
    EXPECT_EQ(content.faces, zyljt::PlacedTriangleCount(scene, scene.root));

    // The sound B-rep, placed once more mirrored: both solids keep the cube's volume.
    zyljt::SceneNode mirrored = scene.root;
    mirrored.name = "mirrored";
    mirrored.transform = zyljt::kIdentity16;
    mirrored.transform[0] = -1;
    zyljt::SceneNode both;
    both.name = "both";
    both.children = {scene.root, mirrored};
    scene.root = both;
    const std::string twice = temp.file("twice.step");
    ASSERT_TRUE(zyljt::WriteStepFile(scene, 1.0, twice, progress, error, &breps, &written))
        << error;
    EXPECT_EQ(written.exactParts, 2u);
    EXPECT_TRUE(written.warnings.empty());
    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    STEPCAFControl_Reader reader;
    ASSERT_EQ(reader.ReadFile(twice.c_str()), IFSelect_RetDone);
    ASSERT_TRUE(reader.Transfer(doc));
    TDF_LabelSequence free;
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->GetFreeShapes(free);
    ASSERT_EQ(free.Length(), 1);
    size_t solids = 0;
    for (TopExp_Explorer s(XCAFDoc_ShapeTool::GetShape(free(1)), TopAbs_SOLID); s.More();
         s.Next(), ++solids)
    {
        GProp_GProps props;
        BRepGProp::VolumeProperties(s.Current(), props);
        EXPECT_NEAR(props.Mass(), 1000.0, 1e-6);
    }
    EXPECT_EQ(solids, 2u);
}

TEST(StepImport, UnitsBecomeMillimetresAndMirrorsAreBakedIn)
{
    // A scene in inches whose second placement mirrors its part, which no STEP placement
    // carries.
    zyljt::MeshScene scene;
    zyljt::SceneMesh mesh;
    mesh.name = "tri";
    mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.indices = {0, 1, 2};
    scene.meshes.push_back(mesh);
    scene.root.name = "root";
    zyljt::SceneNode plain, mirrored;
    plain.name = "plain";
    plain.meshes = {0};
    mirrored.name = "mirrored";
    mirrored.meshes = {0};
    mirrored.transform = zyljt::kIdentity16;
    mirrored.transform[0] = -1; // x -> -x
    scene.root.children = {plain, mirrored};
    TempFolder temp;
    const std::string path = temp.file("inch.stp");
    zyljt::Progress progress;
    std::string error;
    ASSERT_TRUE(zyljt::WriteStepFile(scene, 25.4, path, progress, error)) << error;
    StepContent content;
    ASSERT_TRUE(StepReader().Read(path, content));
    EXPECT_EQ(content.placements, 2u);
    EXPECT_EQ(content.faces, 2u);
    double lo[3], hi[3];
    content.box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    EXPECT_NEAR(lo[0], -25.4, 1e-3);
    EXPECT_NEAR(hi[0], 25.4, 1e-3);
    EXPECT_NEAR(hi[1], 25.4, 1e-3);

    // A scene without triangles writes nothing.
    zyljt::MeshScene empty;
    const std::string none = temp.file("none.stp");
    EXPECT_FALSE(zyljt::WriteStepFile(empty, 1.0, none, progress, error));
    EXPECT_NE(error.find("no triangles"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(none));
}

TEST(StepImport, CaxIfAssemblyGoesToJtAndBackWithItsTree)
{
    const fs::path folder = CaxIfFolder();
    if (folder.empty())
        GTEST_SKIP() << "the CAx-IF models of occt-import-js were not fetched (scripts/test-data)";
    TempFolder temp;
    const std::string source = (folder / "as1-oc-214.stp").string();
    StepContent original;
    ASSERT_TRUE(StepReader().Read(source, original));
    const std::string jt = temp.file("as1.jt");
    Export(source, jt, zyljt::CadReadOptions());
    const std::string back = temp.file("as1.step");
    tooltest::ToolRun r = tooltest::run({"import", jt, "-o", back});
    ASSERT_EQ(r.status, 0) << r.err;
    StepContent content;
    ASSERT_TRUE(StepReader().Read(back, content));
    EXPECT_EQ(content.placements, original.placements);
    EXPECT_EQ(content.names, original.names);
    EXPECT_EQ(content.colors, original.colors);
}

} // namespace

namespace
{

// The volume a closed triangle mesh encloses (the sum of its triangles' signed tetrahedra).
double MeshVolume(const zyljt::MeshScene& scene, const zyljt::SceneNode& node,
                  const zyljt::Matrix16& parent)
{
    const zyljt::Matrix16 m = zyljt::Multiply(parent, node.transform);
    double volume = 0;
    for (unsigned index : node.meshes)
    {
        const zyljt::SceneMesh& mesh = scene.meshes[index];
        auto at = [&](uint32_t v)
        {
            const float* p = &mesh.positions[3 * size_t(v)];
            return gp_Pnt(m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                          m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]);
        };
        for (size_t t = 0; t < mesh.TriangleCount(); ++t)
        {
            const gp_Vec a(at(mesh.indices[3 * t]).XYZ()), b(at(mesh.indices[3 * t + 1]).XYZ()),
                c(at(mesh.indices[3 * t + 2]).XYZ());
            volume += a.Dot(b.Crossed(c)) / 6.0;
        }
    }
    for (const zyljt::SceneNode& child : node.children)
        volume += MeshVolume(scene, child, m);
    return volume;
}

// Real JT files with B-rep from another producer (their B-rep keeps no vertices): each part
// comes out as one valid solid with the JT B-rep's faces, enclosing what its finest mesh
// encloses (within 1%: the mesh's chords cut inside curved faces).
TEST(StepImport, RealBrepSamplesBecomeSolids)
{
    const fs::path folder(ZYL_BREP_SAMPLES_DIR);
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "the JT B-rep samples are not at " << folder;
    TempFolder temp;
    for (const char* name : {"body", "button", "drag_knob", "spool"})
    {
        SCOPED_TRACE(name);
        const std::string jt = (folder / (std::string(name) + ".jt")).string();
        zyljt::Progress progress;
        zyljt::MeshScene scene;
        zyljt::ImportReport report;
        zyljt::PartBreps breps;
        std::string error;
        ASSERT_TRUE(zyljt::ImportJtFile(jt, ZYL::eLODFirst, progress, scene, report, error,
                                        zyljt::kDefaultMaxInput, &breps))
            << error;
        ASSERT_EQ(breps.elements.size(), 1u);
        const size_t faces = breps.elements[0].faces.size();
        const std::string step = temp.file(std::string(name) + ".step");
        tooltest::ToolRun r = tooltest::run({"import", jt, "-o", step});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("written as facets"), std::string::npos) << r.err;
        Handle(TDocStd_Document) doc;
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
        STEPCAFControl_Reader reader;
        ASSERT_EQ(reader.ReadFile(step.c_str()), IFSelect_RetDone);
        ASSERT_TRUE(reader.Transfer(doc));
        TDF_LabelSequence free;
        XCAFDoc_DocumentTool::ShapeTool(doc->Main())->GetFreeShapes(free);
        size_t solids = 0, solidFaces = 0;
        double volume = 0;
        for (int i = 1; i <= free.Length(); ++i)
        {
            const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(free(i));
            EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
            for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next(), ++solids)
            {
                for (TopExp_Explorer f(s.Current(), TopAbs_FACE); f.More(); f.Next())
                    ++solidFaces;
                GProp_GProps props;
                BRepGProp::VolumeProperties(s.Current(), props, 1e-9);
                volume += props.Mass();
            }
        }
        EXPECT_EQ(solids, 1u);
        EXPECT_EQ(solidFaces, faces);
        // The STEP is in millimetres, the scene in the file's unit.
        const double metres = zyljt::MetresPerJtUnit(report.rootUnits);
        const double mm = metres > 0 ? metres * 1000 : 1.0;
        const double meshVolume = MeshVolume(scene, scene.root, zyljt::kIdentity16) * mm * mm * mm;
        EXPECT_NEAR(volume, meshVolume, 0.01 * std::fabs(meshVolume));
        std::printf("[ figures  ] %s: %zu faces, volume %.6g mm3, its mesh's %.6g\n", name,
                    solidFaces, volume, meshVolume);
    }
}

} // namespace
