// STEP, IGES and BREP files to JT through Open CASCADE and the library's exporters: the JT
// read back holds the parts, placements, names and colours of the file's assembly tree, the
// triangles that Open CASCADE's mesher makes for every placed part, and the file's bounding
// box within the mesher's tolerance; coarser levels of detail, colours of faces and of
// placements; damaged and empty files give one-line errors or what could be read.
#include "tests/cad/CadTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRunner.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <Poly_Triangulation.hxx>
#include <Quantity_ColorRGBA.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <fstream>
#include <map>
#include <set>

namespace
{

using namespace cadtest;

constexpr double kChordal = 0.2;
constexpr double kAngleDeg = 20;

size_t MeshedTriangles(const TopoDS_Shape& shape)
{
    BRepTools::Clean(shape);
    BRepMesh_IncrementalMesh(shape, kChordal, Standard_False, kAngleDeg * M_PI / 180,
                             Standard_False);
    size_t triangles = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    {
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& t =
            BRep_Tool::Triangulation(TopoDS::Face(f.Current()), location);
        if (t.IsNull())
            continue;
        // The triangles that have an area: slivers where a face closes at a pole have none
        // to show, and the JT writer leaves them out.
        for (int i = 1; i <= t->NbTriangles(); ++i)
        {
            int a, b, c;
            t->Triangle(i).Get(a, b, c);
            const gp_Vec u(t->Node(a), t->Node(b));
            const gp_Vec v(t->Node(a), t->Node(c));
            if (u.Crossed(v).Magnitude() >
                1e-12 * std::max(u.SquareMagnitude(), v.SquareMagnitude()))
                ++triangles;
        }
    }
    return triangles;
}

std::string Name(const TDF_Label& label)
{
    Handle(TDataStd_Name) name;
    if (!label.FindAttribute(TDataStd_Name::GetID(), name))
        return std::string();
    TCollection_AsciiString ascii(name->Get());
    return ascii.ToCString();
}

// What a STEP file holds, as Open CASCADE's own document reader and mesher state it.
struct StepFacts
{
    size_t placements = 0; // placed parts (shapes with faces)
    size_t triangles = 0;  // the mesher's triangles, once per placement
    std::set<std::string> names;
    std::set<std::array<int, 3>> colors;
    std::map<std::string, size_t> prototypes; // label entry -> triangles
    Bnd_Box box;
};

class FactFinder
{
public:
    explicit FactFinder(StepFacts& facts) : facts_(facts) { QuietOcct(); }

    bool Read(const std::string& path)
    {
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc_);
        STEPCAFControl_Reader reader;
        reader.SetColorMode(true);
        reader.SetNameMode(true);
        if (reader.ReadFile(fs::absolute(path).c_str()) != IFSelect_RetDone ||
            !reader.Transfer(doc_))
            return false;
        shapes_ = XCAFDoc_DocumentTool::ShapeTool(doc_->Main());
        colors_ = XCAFDoc_DocumentTool::ColorTool(doc_->Main());
        TDF_LabelSequence free;
        shapes_->GetFreeShapes(free);
        for (int i = 1; i <= free.Length(); ++i)
            Walk(free(i), TopLoc_Location());
        return true;
    }

private:
    void Colour(const TDF_Label& label)
    {
        Quantity_ColorRGBA c;
        if (colors_->GetColor(label, XCAFDoc_ColorSurf, c) ||
            colors_->GetColor(label, XCAFDoc_ColorGen, c))
            facts_.colors.insert(Bytes(c.GetRGB().Red(), c.GetRGB().Green(), c.GetRGB().Blue()));
    }

    void Walk(const TDF_Label& label, const TopLoc_Location& where)
    {
        if (XCAFDoc_ShapeTool::IsAssembly(label))
        {
            TDF_LabelSequence components;
            XCAFDoc_ShapeTool::GetComponents(label, components);
            for (int i = 1; i <= components.Length(); ++i)
            {
                TDF_Label referred;
                if (!XCAFDoc_ShapeTool::GetReferredShape(components(i), referred))
                    continue;
                Colour(components(i));
                Walk(referred, where * XCAFDoc_ShapeTool::GetLocation(components(i)));
            }
            return;
        }
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
        if (shape.IsNull() || !TopExp_Explorer(shape, TopAbs_FACE).More())
            return;
        TCollection_AsciiString entry;
        TDF_Tool::Entry(label, entry);
        auto found = facts_.prototypes.find(entry.ToCString());
        if (found == facts_.prototypes.end())
        {
            found = facts_.prototypes.emplace(entry.ToCString(), MeshedTriangles(shape)).first;
            // The colours the faces show: their own, else the part's.
            for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
            {
                Quantity_ColorRGBA c;
                if (colors_->GetColor(f.Current(), XCAFDoc_ColorSurf, c) ||
                    colors_->GetColor(f.Current(), XCAFDoc_ColorGen, c))
                    facts_.colors.insert(
                        Bytes(c.GetRGB().Red(), c.GetRGB().Green(), c.GetRGB().Blue()));
                else
                    Colour(label);
            }
        }
        ++facts_.placements;
        facts_.triangles += found->second;
        facts_.names.insert(Name(label));
        BRepBndLib::AddOptimal(shape.Moved(where), facts_.box, Standard_False, Standard_False);
    }

    StepFacts& facts_;
    Handle(TDocStd_Document) doc_;
    Handle(XCAFDoc_ShapeTool) shapes_;
    Handle(XCAFDoc_ColorTool) colors_;
};

void ShownNames(const zyljt::SceneNode& node, std::set<std::string>& names)
{
    if (!node.meshes.empty())
        names.insert(node.name);
    for (const zyljt::SceneNode& child : node.children)
        ShownNames(child, names);
}

std::set<std::array<int, 3>> SceneColors(const zyljt::MeshScene& scene)
{
    std::set<std::array<int, 3>> colors;
    for (const zyljt::SceneMaterial& m : scene.materials)
        if (m.hasColor)
            colors.insert(Bytes(m.rgba[0], m.rgba[1], m.rgba[2]));
    return colors;
}

zyljt::CadReadOptions Options()
{
    zyljt::CadReadOptions options;
    options.chordal = kChordal;
    options.angleDeg = kAngleDeg;
    return options;
}

bool ReadBack(const std::string& jt, ZYL::LODEnum lod, zyljt::MeshScene& scene,
              zyljt::ImportReport& report)
{
    zyljt::Progress progress;
    std::string error;
    const bool read = zyljt::ImportJtFile(jt, lod, progress, scene, report, error);
    EXPECT_TRUE(read) << error;
    return read;
}

TEST(StepExport, CaxIfModelsKeepTheTreeTheMesherTrianglesColoursAndBox)
{
    const fs::path folder = CaxIfFolder();
    if (folder.empty())
        GTEST_SKIP() << "the CAx-IF models of occt-import-js were not fetched (scripts/test-data)";
    // AP203 and AP214 assemblies, single parts, and the multi-file s1 models.
    const char* const kModels[] = {"as1-oc-214.stp",          "as1-tu-203.stp",
                                   "as1_pe_203.stp",          "dm1-id-214.stp",
                                   "dm1-oc-214.stp",          "dm1-pe-214.stp",
                                   "io1-cm-214.stp",          "io1-tu-203.stp",
                                   "sg1-c5-214.stp",          "as1-oc-214/as1-oc-214.stp",
                                   "s1-c5-214/s1-c5-214.stp", "s1-tu-203/s1-tu-203.stp",
                                   "s1_pe_214/s1_pe_214.stp"};
    TempFolder temp;
    for (const char* model : kModels)
    {
        SCOPED_TRACE(model);
        const std::string path = (folder / model).string();
        StepFacts facts;
        ASSERT_TRUE(FactFinder(facts).Read(path));
        ASSERT_GT(facts.placements, 0u);
        const std::string jt = temp.file("model.jt");
        Export(path, jt, Options());
        zyljt::MeshScene scene;
        zyljt::ImportReport report;
        ASSERT_TRUE(ReadBack(jt, ZYL::eLODFirst, scene, report));

        EXPECT_EQ(report.parts, facts.prototypes.size());
        EXPECT_EQ(report.placements, facts.placements);
        EXPECT_EQ(zyljt::PlacedTriangleCount(scene, scene.root), facts.triangles);
        std::set<std::string> names;
        ShownNames(scene.root, names);
        EXPECT_EQ(names, facts.names);
        const std::set<std::array<int, 3>> colors = SceneColors(scene);
        for (const auto& c : facts.colors)
            EXPECT_TRUE(colors.count(c)) << "colour " << c[0] << " " << c[1] << " " << c[2];

        Box3 box;
        PlacedBox(scene, scene.root, zyljt::kIdentity16, box);
        double lo[3], hi[3];
        facts.box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
        for (int k = 0; k < 3; ++k)
        {
            // Triangle corners lie on the surfaces; float coordinates add their rounding.
            const double tolerance = kChordal + 1e-6 * (std::fabs(lo[k]) + std::fabs(hi[k]));
            EXPECT_NEAR(box.min[k], lo[k], tolerance) << "axis " << k;
            EXPECT_NEAR(box.max[k], hi[k], tolerance) << "axis " << k;
        }
    }
}

// A bench of two parts: a red block placed twice (the second placement green) on the layer
// "frame", and a cylinder with a blue top face.
struct Bench
{
    TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 20, 10).Shape();
    TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 30).Shape();
    TopoDS_Face top;

    bool Write(const std::string& path)
    {
        StepModel model;
        TDF_Label b = model.Part(block, "block");
        TDF_Label c = model.Part(cylinder, "cylinder");
        model.Color(b, 1, 0, 0);
        model.Layer(b, "frame");
        for (TopExp_Explorer f(cylinder, TopAbs_FACE); f.More(); f.Next())
        {
            // The top disc: the face whose every vertex has z = 30.
            Bnd_Box box;
            BRepBndLib::Add(f.Current(), box);
            if (box.CornerMin().Z() > 29.9)
                top = TopoDS::Face(f.Current());
        }
        model.ColorFace(c, top, 0, 0, 1);
        TDF_Label bench = model.Assembly("bench");
        gp_Trsf there, up;
        there.SetTranslation(gp_Vec(100, 0, 0));
        up.SetTranslation(gp_Vec(20, 10, 10));
        model.Place(bench, b, gp_Trsf());
        TDF_Label second = model.Place(bench, b, there);
        model.Color(second, 0, 1, 0);
        model.Place(bench, c, up);
        return model.Write(path);
    }
};

size_t TrianglesOfColor(const zyljt::MeshScene& scene, const zyljt::SceneNode& node,
                        const std::array<int, 3>& color)
{
    size_t count = 0;
    for (unsigned index : node.meshes)
    {
        const zyljt::SceneMesh& mesh = scene.meshes[index];
        const zyljt::SceneMaterial& m = scene.materials.at(size_t(mesh.material));
        if (m.hasColor && Bytes(m.rgba[0], m.rgba[1], m.rgba[2]) == color)
            count += mesh.TriangleCount();
    }
    for (const zyljt::SceneNode& child : node.children)
        count += TrianglesOfColor(scene, child, color);
    return count;
}

const zyljt::SceneNode* FindNode(const zyljt::SceneNode& node, const std::string& name)
{
    if (node.name == name)
        return &node;
    for (const zyljt::SceneNode& child : node.children)
        if (const zyljt::SceneNode* found = FindNode(child, name))
            return found;
    return nullptr;
}

TEST(StepExport, ColoursOfPartsFacesAndPlacementsAndCoarserLevels)
{
    TempFolder temp;
    Bench bench;
    const std::string step = temp.file("bench.step");
    ASSERT_TRUE(bench.Write(step));
    const size_t blockTriangles = MeshedTriangles(bench.block);
    const size_t topTriangles = MeshedTriangles(bench.top);
    ASSERT_GT(topTriangles, 0u);

    const std::string jt = temp.file("bench.jt");
    zyljt::ExportReport exported = Export(step, jt, Options());
    EXPECT_EQ(exported.parts, 2u);
    EXPECT_EQ(exported.instances, 4u); // and the root's placement of the bench
    EXPECT_EQ(exported.bodies, 2u);
    EXPECT_EQ(exported.coarserLods, 4u); // two more levels for each part
    EXPECT_EQ(exported.overrides, 1u);

    zyljt::MeshScene scene;
    zyljt::ImportReport report;
    ASSERT_TRUE(ReadBack(jt, ZYL::eLODFirst, scene, report));
    EXPECT_EQ(TrianglesOfColor(scene, scene.root, {255, 0, 0}), blockTriangles);
    EXPECT_EQ(TrianglesOfColor(scene, scene.root, {0, 255, 0}), blockTriangles);
    EXPECT_EQ(TrianglesOfColor(scene, scene.root, {0, 0, 255}), topTriangles);

    // Every level coarser than the one before, the cylinder's strictly.
    zyljt::MeshScene all;
    ASSERT_TRUE(ReadBack(jt, ZYL::eLODAll, all, report));
    const zyljt::SceneNode* cylinder = FindNode(all.root, "cylinder");
    ASSERT_NE(cylinder, nullptr);
    ASSERT_EQ(cylinder->children.size(), 3u);
    size_t previous = 0;
    for (size_t level = 0; level < 3; ++level)
    {
        const size_t triangles = zyljt::PlacedTriangleCount(all, cylinder->children[level]);
        if (level > 0)
        {
            EXPECT_LT(triangles, previous) << "level " << level;
        }
        previous = triangles;
    }
}

TopoDS_Shape FromBrep(const std::string& path)
{
    TopoDS_Shape shape;
    BRep_Builder builder;
    EXPECT_TRUE(BRepTools::Read(shape, path.c_str(), builder));
    return shape;
}

TEST(StepExport, IgesAndShapeFilesGoTheSameWay)
{
    TempFolder temp;
    Bench bench;
    const std::string brep = temp.file("cylinder.brep");
    ASSERT_TRUE(BRepTools::Write(bench.cylinder, brep.c_str()));
    const std::string iges = temp.file("block.igs");
    {
        Handle(TDocStd_Document) doc;
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
        TDF_Label label = XCAFDoc_DocumentTool::ShapeTool(doc->Main())->AddShape(bench.block);
        XCAFDoc_DocumentTool::ColorTool(doc->Main())
            ->SetColor(label, Quantity_Color(1, 0, 0, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
        IGESCAFControl_Writer writer;
        ASSERT_TRUE(writer.Transfer(doc));
        ASSERT_TRUE(writer.Write(iges.c_str()));
    }
    const struct
    {
        std::string path;
        size_t triangles;
        bool red;
    } kCases[] = {{brep, MeshedTriangles(FromBrep(brep)), false},
                  {iges, MeshedTriangles(bench.block), true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        const std::string jt = temp.file("out.jt");
        Export(c.path, jt, Options());
        zyljt::MeshScene scene;
        zyljt::ImportReport report;
        ASSERT_TRUE(ReadBack(jt, ZYL::eLODFirst, scene, report));
        EXPECT_EQ(report.placements, 1u);
        EXPECT_EQ(zyljt::PlacedTriangleCount(scene, scene.root), c.triangles);
        if (c.red)
        {
            EXPECT_EQ(TrianglesOfColor(scene, scene.root, {255, 0, 0}), c.triangles);
        }
    }
}

TEST(StepExport, BadFilesGiveOneLineErrorsAndCutFilesWhatTheyHold)
{
    TempFolder temp;
    Bench bench;
    const std::string good = temp.file("bench.step");
    ASSERT_TRUE(bench.Write(good));
    std::ifstream in(good, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = text.substr(0, text.find("DATA;") + 5);
    const struct
    {
        const char* name;
        std::string content;
        const char* error; // empty: read, with a warning
    } kCases[] = {
        {"empty.step", "", "the file is empty"},
        {"text.stp", "this is no STEP file\n", "not a readable STEP file"},
        {"nodata.step", header + "\nENDSEC;\nEND-ISO-10303-21;\n", "the file holds no entities"},
        {"point.step",
         header + "\n#1=CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n",
         "none of the file's 1 entities is a shape"},
        {"noise.brep", "DBRep_DrawableShape\nnonsense\n", "not a readable BREP file"},
        {"cut.step", text.substr(0, text.size() * 9 / 10), ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = temp.write(c.name, c.content);
        zyljt::Progress progress;
        zyljt::CadScene scene;
        std::string error;
        const bool read = zyljt::ReadCadFileIsolated(path, Options(), zyljt::DefaultChildLimits(),
                                                     progress, scene, error);
        if (*c.error != '\0')
        {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos);
            continue;
        }
        ASSERT_TRUE(read) << error;
        ASSERT_FALSE(scene.warnings.empty());
        EXPECT_NE(scene.warnings.front().find("ends early"), std::string::npos);
        EXPECT_GT(zyljt::PlacedCadTriangles(scene, scene.root), 0u);
    }
}

TEST(StepExport, TheToolSaysWhatItDid)
{
    TempFolder temp;
    Bench bench;
    const std::string step = temp.file("bench.step");
    ASSERT_TRUE(bench.Write(step));
    const std::string jt = temp.file("bench.jt");
    tooltest::ToolRun ok = tooltest::run({"export", step, "-o", jt, "--lods", "2"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, jt + "\n");
    // Both parts carry their exact geometry as JT B-rep.
    tooltest::ToolRun info = tooltest::run({"info", jt});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("B-rep: 1 regions, 1 shells, 6 faces, 6 loops, 12 edges, 8 vertices"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("B-rep: 1 regions, 1 shells, 3 faces"), std::string::npos) << info.out;

    const struct
    {
        std::vector<std::string> args;
        int status;
        const char* says;
    } kCases[] = {
        {{"export", step, "-o", jt, "--units", "in"}, 2, "states its own unit"},
        {{"export", step, "-o", jt, "--lods", "0"}, 2, "--lods takes"},
        {{"export", step, "-o", jt, "--chordal", "-1"}, 2, "--chordal takes"},
        {{"export", step, "-o", jt, "--angle", "x"}, 2, "--angle takes"},
        {{"export", temp.write("empty.stp", ""), "-o", jt}, 1, "the file is empty"},
    };
    for (const auto& c : kCases)
    {
        tooltest::ToolRun r = tooltest::run(c.args);
        EXPECT_EQ(r.status, c.status) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

} // namespace
