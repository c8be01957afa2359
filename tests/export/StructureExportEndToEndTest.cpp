// The host framework's whole export run, in code, on the sample model: a session, one output
// stream, one registry filled with styles, objects and layers, the geometry exported through
// the mesh, body, point set and sketch exporters, then parts, instances and assemblies from
// the bottom of the structure up, the camera and the view, and the file written as JT 8.1. The
// toolkit's importer reads the file back, and the test looks at what came back: nodes, names,
// transforms, units, properties, materials, triangles and points.
#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilAssemblyExporter.h"
#include "export/JTUtilHelper.h"
#include "export/JTUtilInstanceExporter.h"
#include "export/JTUtilPartExporter.h"
#include "geometry/JTUtilBodyExporter.h"
#include "geometry/JTUtilMeshExporter.h"
#include "geometry/JTUtilPointSetExporter.h"
#include "geometry/JTUtilSketchExporter.h"
#include "platform/host/memory/SampleModel.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkLayer.h"
#include "platform/jtk/JtkLayerManager.h"
#include "platform/jtk/JtkPMIModelView.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"
#include "platform/jtk/JtkPointSet.h"
#include "pmi/JTUtilCameraExporter.h"
#include "pmi/JTUtilViewExporter.h"
#include "session/JTUtilOutputStream.h"
#include "session/JTUtilSession.h"
#include "tests/support/StartedToolkitTest.h"
#include "tests/support/TempFolder.h"

#include <filesystem>

using namespace ZYL;

namespace
{

using S = SampleModel;

// The box of a mesh's vertices, as the host registers it for the mesh before the part.
JTBoundingBox3d MeshBox(const IPolygonMesh& mesh)
{
    JTBoundingBox3d box;
    for (unsigned i = 0; i < mesh.VertexCount(); ++i)
    {
        const PolygonVertex v = mesh.VertexAt(i);
        box.Add(v.x, v.y, v.z);
    }
    return box;
}

class StructureEndToEndTest : public StartedToolkitTest
{
protected:
    // Steps 1 to 8 of an export run. Returns the written file's path, or empty.
    std::string ExportSample()
    {
        JTUtilSession session;
        JTUtilOutputStream stream(UTF16String(folder.file("machine.jt")));
        stream.SetVersion(JtkCADExporter::kVersion81);
        stream.SetStructure(JtkCADExporter::kMonolithic);
        stream.SetGeometry(JtkCADExporter::kBrepAndTessellation);
        stream.SetXTBrep(false);

        registry = std::make_unique<JTUtilHelper>();
        for (size_t i = 0; i < model.ObjectCount(); ++i)
        {
            IObject* object = model.ObjectAt(i);
            registry->AddObject(object->Id(), object);
            if (auto* style = dynamic_cast<IRenderStyle*>(object))
                registry->RenderStyleCache().AddRenderStyle(style);
            if (auto* layer = dynamic_cast<ILayer*>(object))
                registry->MapObjectsToLayer(layer);
        }

        auto* mesh = model.FindAs<IPolygonMesh>(S::kBoltMesh);
        JtkPolygonSet* polygons = nullptr;
        JTUtilMeshExporter(mesh, false, &colors, &stream).Export(polygons);
        registry->AddJTEntity(S::kBoltMesh, polygons, true);
        registry->AddBoundingBox(S::kBoltMesh, MeshBox(*mesh));
        JTUtilBodyExporter(*registry, model.FindAs<IBrep>(S::kBoltOutline)).Export();
        for (const char* point : {S::kBoltTip, S::kBoltMark})
            JTUtilPointSetExporter(*registry, model.FindAs<IPoint>(point)).Export();
        JTUtilSketchExporter(model.FindAs<ISketch>(S::kBoltSketch), registry.get(), &stream)
            .Export();

        JTUtilPartExporter(model.FindAs<IPart>(S::kBolt), *registry, &stream, u"Bolt").Export();
        ExportInstances({S::kPin});
        JTUtilAssemblyExporter(model.FindAs<IAssembly>(S::kBracket), *registry, u"Bracket", &stream)
            .Export();
        ExportInstances({S::kLeft, S::kRight, S::kBoltA, S::kBoltB});
        JTUtilAssemblyExporter machine(model.FindAs<IAssembly>(S::kMachine), *registry, u"Machine",
                                       &stream);
        machine.Export();
        JTUtilCameraExporter(model.FindAs<ICamera>(S::kCamera), *registry).Export();
        EXPECT_TRUE(JTUtilViewExporter(model.FindAs<IView>(S::kView), *registry).Export());

        stream.SetRoot(machine.JTHierarchy());
        if (!stream.ExportFile())
            return {};
        return folder.file("Machine.jt");
    }

    void ExportInstances(std::initializer_list<const char*> ids)
    {
        for (const char* id : ids)
            EXPECT_TRUE(JTUtilInstanceExporter(model.FindAs<IInstance>(id), *registry).Export())
                << id;
    }

    // The node child i of assembly places, and the node that places it (with the transform).
    static const JtkUnitHierarchy* Placed(const JtkAssembly& assembly, int i)
    {
        const JtkHierarchy* child = assembly.getChild(i);
        if (const auto* instance = dynamic_cast<const JtkInstance*>(child))
            child = instance->getOriginal();
        return dynamic_cast<const JtkUnitHierarchy*>(child);
    }

    static std::string Text(const JtkHierarchy& node, const std::string& key)
    {
        for (int i = 0; i < node.numProperties(); ++i)
            if (node.getProperty(i)->getKey().utf8() == key)
                return node.getProperty(i)->getText().utf8();
        return "<none>";
    }

    // Scale (the first diagonal element) and translation of the transform placing child i.
    static std::array<double, 4> Placement(const JtkAssembly& assembly, int i)
    {
        const JtkTransform* t = assembly.getChild(i)->getTransform();
        if (t == nullptr)
            return {1, 0, 0, 0};
        const std::array<double, 16>& m = t->elements();
        return {m[0], m[12], m[13], m[14]};
    }

    // Override materials on node, with the number of nodes on their paths.
    static std::vector<std::pair<const JtkMaterial*, const JtkEntityList*>>
    Overrides(const JtkHierarchy& node)
    {
        std::vector<std::pair<const JtkMaterial*, const JtkEntityList*>> out;
        for (int i = 0; i < node.numAttribs(); ++i)
        {
            const auto* m = dynamic_cast<const JtkMaterial*>(node.getAttrib(i));
            if (m != nullptr && m->numReferences() > 0)
                out.emplace_back(m, m->getReference(0)->getPath());
        }
        return out;
    }

    void SetUp() override
    {
        StartedToolkitTest::SetUp();
        S::Build(model);
        S::FillColorCache(colors);
    }
    void TearDown() override
    {
        registry.reset();
        StartedToolkitTest::TearDown();
    }

    TempFolder folder;
    MemoryModel model;
    ParasolidBridgeRenderStyleCache colors;
    std::unique_ptr<JTUtilHelper> registry;
};

TEST_F(StructureEndToEndTest, TheSampleRunBuildsTheSceneTheHostDescribes)
{
    ASSERT_FALSE(ExportSample().empty());
    // Nothing of the structure was left out on the way to the file.
    for (const JtkMessage& m : JtkTesting::messages())
        EXPECT_EQ(m.text.find("left out"), std::string::npos) << m.text;
    auto* machine = dynamic_cast<JtkAssembly*>(registry->FindEntity(S::kMachine));
    auto* bolt = dynamic_cast<JtkPart*>(registry->FindEntity(S::kBolt));
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(bolt, nullptr);
    // The work plane is reference geometry under the part, sized with the cube.
    ASSERT_EQ(bolt->numPMI(JtkEntity::kPMIReferencePlane), 1);
    // The part is on its layer.
    JtkLayer* layer = nullptr;
    ASSERT_EQ(JtkEntityFactory::getLayerManager()->findLayer(S::kLayerId, layer), 1);
    EXPECT_TRUE(layer->contains(bolt));
    // The override names the right-hand bracket's pin by its JT nodes.
    const auto overrides = Overrides(*machine);
    ASSERT_EQ(overrides.size(), 1u);
    ASSERT_EQ(overrides[0].second->numEntities(), 2);
    EXPECT_EQ(overrides[0].second->getEntity(0), registry->FindEntity(S::kRight));
    EXPECT_EQ(overrides[0].second->getEntity(1), registry->FindEntity(S::kPin));
}

TEST_F(StructureEndToEndTest, TheFileReadsBackAsTheSampleWithItsOverride)
{
    const std::string path = ExportSample();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(std::filesystem::exists(path));
    JtkCADImporter* importer = JtkEntityFactory::createCADImporter();
    ASSERT_NE(importer, nullptr);
    JtkEntityPtr<JtkHierarchy> root(importer->importFromFile(JtkString(path.c_str())));
    auto* machine = dynamic_cast<JtkAssembly*>(root.get());
    ASSERT_NE(machine, nullptr);

    EXPECT_EQ(machine->getName().utf8(), "Machine");
    EXPECT_EQ(machine->getUnits(), 5);
    EXPECT_EQ(Text(*machine, "Title"), "Machine");
    EXPECT_EQ(Text(*machine, "Author"), "Sample Author");
    EXPECT_EQ(Text(*machine, "Revision"), "A");
    ASSERT_EQ(machine->numChildren(), 4);

    // The file keeps transforms in single precision.
    const double kFloat = 1e-7;
    // Left, right, boltA, boltB: millimetre components in a metre assembly, scaled, with the
    // translations in metres.
    const std::array<std::array<double, 4>, 4> placements = {
        {{0.001, 0, 0, 0}, {0.001, 0.1, 0, 0}, {0.001, 0, 0.05, 0}, {0.001, 0, 0.1, 0}}};
    const char* names[] = {"Bracket", "Bracket", "Bolt", "Bolt"};
    for (int i = 0; i < 4; ++i)
    {
        const JtkUnitHierarchy* placed = Placed(*machine, i);
        ASSERT_NE(placed, nullptr) << i;
        EXPECT_EQ(placed->getName().utf8(), names[i]) << i;
        EXPECT_EQ(placed->getUnits(), 2) << i;
        EXPECT_EQ(Text(*placed, "Title"), names[i]) << i;
        const std::array<double, 4> p = Placement(*machine, i);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(p[static_cast<size_t>(k)], placements[static_cast<size_t>(i)][k], kFloat)
                << i << " " << k;
    }

    // Each bracket places the bolt 20 mm up, unscaled.
    const auto* left = dynamic_cast<const JtkAssembly*>(Placed(*machine, 0));
    const auto* right = dynamic_cast<const JtkAssembly*>(Placed(*machine, 1));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    for (const JtkAssembly* bracket : {left, right})
    {
        ASSERT_EQ(bracket->numChildren(), 1);
        const std::array<double, 4> p = Placement(*bracket, 0);
        EXPECT_NEAR(p[0], 1.0, 1e-12);
        EXPECT_NEAR(p[3], 20.0, 1e-12);
    }

    // Only the right-hand bracket's pin is signal red; the left one has no override.
    EXPECT_TRUE(Overrides(*left).empty());
    const auto overrides = Overrides(*right);
    ASSERT_EQ(overrides.size(), 1u);
    ASSERT_NE(overrides[0].second, nullptr);
    ASSERT_EQ(overrides[0].second->numEntities(), 1);
    EXPECT_EQ(overrides[0].second->getEntity(0), right->getChild(0));
    ASSERT_TRUE(overrides[0].first->diffuse().has_value());
    const JtkMaterial::Rgba red = *overrides[0].first->diffuse();
    EXPECT_NEAR(red[0], 220 / 255.0, 1e-6);
    EXPECT_NEAR(red[1], 30 / 255.0, 1e-6);
    EXPECT_NEAR(red[2], 30 / 255.0, 1e-6);

    // The bolt: twelve triangles, every vertex steel-coloured.
    const auto* bolt = dynamic_cast<const JtkPart*>(Placed(*machine, 2));
    ASSERT_NE(bolt, nullptr);
    ASSERT_EQ(bolt->numPolyLODs(), 1);
    int triangles = 0;
    for (int s = 0; s < bolt->numPolyShapes(0); ++s)
    {
        JtkShape* shape = nullptr;
        bolt->getPolyShape(0, s, shape);
        ASSERT_NE(shape, nullptr);
        if (shape->typeID() == JtkEntity::kPointSet)
            continue;
        for (const JtkShapeSet& set : shape->sets())
        {
            const int vertices = static_cast<int>(set.vertices.size() / 3);
            triangles += shape->typeID() == JtkEntity::kTriStripSet ? vertices - 2 : vertices / 3;
            ASSERT_EQ(set.colours.size(), set.vertices.size());
            EXPECT_NEAR(set.colours[0], 170 / 255.0, 1e-2);
            EXPECT_NEAR(set.colours[2], 185 / 255.0, 1e-2);
        }
    }
    EXPECT_EQ(triangles, S::kBoltTriangles);
}

// The point sets of the part's finest level, in order.
std::vector<const JtkPointSet*> PointSets(const JtkPart& part)
{
    std::vector<const JtkPointSet*> sets;
    for (int s = 0; s < part.numPolyShapes(0); ++s)
    {
        JtkShape* shape = nullptr;
        part.getPolyShape(0, s, shape);
        if (const auto* points = dynamic_cast<const JtkPointSet*>(shape))
            sets.push_back(points);
    }
    return sets;
}

const JtkPMIModelView* OnlyModelView(const JtkUnitHierarchy& node)
{
    if (node.numPMI(JtkEntity::kPMIModelView) != 1)
        return nullptr;
    return dynamic_cast<const JtkPMIModelView*>(node.getPMI(JtkEntity::kPMIModelView, 0));
}

TEST_F(StructureEndToEndTest, PointsSketchAndViewReachTheScene)
{
    ASSERT_FALSE(ExportSample().empty());
    auto* machine = dynamic_cast<JtkAssembly*>(registry->FindEntity(S::kMachine));
    auto* bolt = dynamic_cast<JtkPart*>(registry->FindEntity(S::kBolt));
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(bolt, nullptr);

    // The sketch took over the outline's three wires and the mark's point set.
    std::vector<JtkEntityPtr<JtkEntity>> sketch;
    ASSERT_TRUE(registry->FindJTEntityList(S::kBoltSketch, sketch));
    ASSERT_EQ(sketch.size(), 4u);
    EXPECT_TRUE(sketch[0]->isOfType(JtkEntity::kWire));
    EXPECT_TRUE(sketch[3]->isOfType(JtkEntity::kPointSet));
    EXPECT_EQ(registry->FindEntity(S::kBoltMark), nullptr);
    // The part shows the tip and the mark, and its B-rep holds the outline.
    EXPECT_EQ(PointSets(*bolt).size(), 2u);
    ASSERT_NE(bolt->getBrep(), nullptr);
    EXPECT_EQ(bolt->getBrep()->numWires(), 3);

    // Both components show the front view with the front camera, in their own units.
    const JtkPMIModelView* machineView = OnlyModelView(*machine);
    const JtkPMIModelView* boltView = OnlyModelView(*bolt);
    ASSERT_NE(machineView, nullptr);
    ASSERT_NE(boltView, nullptr);
    EXPECT_EQ(machineView->getName().utf8(), "Front");
    EXPECT_EQ(machineView->getBActive(), 1);
    EXPECT_EQ(machineView->getCameraType(), 1);
    EXPECT_NEAR(*machineView->getViewportDiameter(), 0.15, 1e-12);
    EXPECT_NEAR((*boltView->getEyePosition())[1], -1000.0, 1e-9);
    EXPECT_NEAR((*boltView->getTargetPoint())[1], 0.0, 1e-9);
    EXPECT_NEAR(*boltView->getViewportDiameter(), 150.0, 1e-9);
    // Looking along +y with +z up measures the roll from -z: upside down.
    EXPECT_NEAR((*boltView->getEyeDirection())[3], 180.0, 1e-9);
    // The bolt's work plane is a member of its view; the machine has no PMI of its own.
    ASSERT_EQ(boltView->numMembers(), 1);
    EXPECT_EQ(boltView->getMember(0)->cadType, JtkEntity::kPMIReferencePlane);
    EXPECT_EQ(machineView->numMembers(), 0);
}

TEST_F(StructureEndToEndTest, TheFileReadsBackWithTheBoltsPoints)
{
    const std::string path = ExportSample();
    ASSERT_FALSE(path.empty());
    JtkCADImporter* importer = JtkEntityFactory::createCADImporter();
    ASSERT_NE(importer, nullptr);
    JtkEntityPtr<JtkHierarchy> root(importer->importFromFile(JtkString(path.c_str())));
    auto* machine = dynamic_cast<JtkAssembly*>(root.get());
    ASSERT_NE(machine, nullptr);
    const auto* bolt = dynamic_cast<const JtkPart*>(Placed(*machine, 2));
    ASSERT_NE(bolt, nullptr);

    const std::vector<const JtkPointSet*> points = PointSets(*bolt);
    ASSERT_EQ(points.size(), 2u);
    std::vector<std::vector<float>> vertices;
    for (const JtkPointSet* set : points)
    {
        ASSERT_EQ(set->numSets(), 1);
        vertices.push_back(set->sets()[0].vertices);
    }
    EXPECT_EQ(vertices, (std::vector<std::vector<float>>{{5, 5, 10}, {10, 10, 10}}));
    JtkMaterial* tip = nullptr;
    ASSERT_EQ(points[0]->getMaterial(tip), 1);
    ASSERT_TRUE(tip->diffuse().has_value());
    EXPECT_NEAR((*tip->diffuse())[0], 220 / 255.0, 1e-6);
}

} // namespace
