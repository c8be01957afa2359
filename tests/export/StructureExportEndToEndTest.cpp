// The host framework's whole export run, in code, on the sample model: a session, one output
// stream, one registry filled with styles, objects and layers, the geometry exported through
// the mesh, body, point set and sketch exporters, then parts, instances and assemblies from
// the bottom of the structure up, the camera and the view, and the file written as JT 8.1. The
// toolkit's importer reads the file back, and the test looks at what came back: nodes, names,
// transforms, units, properties, materials, triangles and points, and the bolt's PMI: its
// work plane, annotations of each semantic kind and the front view with its camera.
#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilAssemblyExporter.h"
#include "export/JTUtilHelper.h"
#include "export/JTUtilInstanceExporter.h"
#include "export/JTUtilPartExporter.h"
#include "geometry/JTUtilBodyExporter.h"
#include "geometry/JTUtilMeshExporter.h"
#include "geometry/JTUtilPointSetExporter.h"
#include "geometry/JTUtilSketchExporter.h"
#include "platform/host/SemanticPMIRecord.h"
#include "platform/host/memory/SampleModel.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkLayer.h"
#include "platform/jtk/JtkLayerManager.h"
#include "platform/jtk/JtkPMIAnnotation.h"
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
#include <set>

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
    std::string ExportSample(JtkCADExporter::Options version = JtkCADExporter::kVersion81)
    {
        JTUtilSession session;
        JTUtilOutputStream stream(UTF16String(folder.file("machine.jt")));
        stream.SetVersion(version);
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

        // The bolt's part exporter takes the callouts handed over since the last part.
        for (const std::string& id : callouts)
        {
            for (const char* piece : {"-mesh", "-line", "-element", ""})
                registry->AddPMIParticipant(model.Find(id + piece));
        }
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
    std::vector<std::string> callouts; // callouts of the model that the bolt shows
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

// Callouts of each semantic kind, each drawn by a triangle and a polyline, on the bolt; the
// exported file (in each version written) gives back the toolkit entities that went out: kinds,
// names, texts, blanked states, polylines (to F32 precision), the work plane and its look, the
// active front view with its camera and its member.
TEST_F(StructureEndToEndTest, TheBoltsPmiAndFrontViewComeBackFromTheFile)
{
    using namespace PMI3DAExtensionData;
    PMI3DAExtensionData::SemanticPMIRecord pmi;
    pmi.AddObject<DimensionalSize>("s-size", u"10 +/-0.1");
    pmi.AddObject<GeometricTolerance>("s-flat", u"flatness 0.05");
    pmi.AddObject<Datum>("s-datum", u"A");
    pmi.AddObject<DatumTarget>("s-target", u"A1");
    pmi.AddObject<SimpleNote>("s-note", u"break edges");
    const char* const kinds[] = {"size", "flat", "datum", "target", "note"};
    for (int i = 0; i < 5; ++i)
    {
        const std::string id = std::string("callout-") + kinds[i];
        pmi.AddCalloutData(id).AddShapeAspectId(std::string("s-") + kinds[i]);
        const double x = 0.01 * i;
        model.AddMesh(id + "-mesh", {x, 0, 0, x + 1, 0, 0, x, 1, 0}, {{0, 1, 2}});
        model.AddPolylineCurve(id + "-line", {x, 0.125, 0.5, x + 2, 0.25, 0.75, x + 3, 1e-3, 1});
        model.AddCalloutElement(id + "-element").AddChild(id + "-mesh").AddChild(id + "-line");
        model.AddCallout(id).AddChild(id + "-element").SetLabel(UTF16String(kinds[i]));
        callouts.push_back(id);
    }
    for (const std::string& id : callouts)
        model.FindAs<MemoryAnnotationCallout>(id)->SetSemanticPMI(pmi);

    // JT 8.1, 9.5 and 10.0, each with the PMI layout of its generation.
    for (JtkCADExporter::Options version :
         {JtkCADExporter::kVersion81, JtkCADExporter::kVersion95, JtkCADExporter::kVersion100})
    {
        SCOPED_TRACE(version);
        const std::string path = ExportSample(version);
        ASSERT_FALSE(path.empty());
        const auto* sent = dynamic_cast<const JtkPart*>(registry->FindEntity(S::kBolt));
        ASSERT_NE(sent, nullptr);
        JtkCADImporter* importer = JtkEntityFactory::createCADImporter();
        ASSERT_NE(importer, nullptr);
        JtkEntityPtr<JtkHierarchy> root(importer->importFromFile(JtkString(path.c_str())));
        auto* machine = dynamic_cast<JtkAssembly*>(root.get());
        ASSERT_NE(machine, nullptr);
        const auto* back = dynamic_cast<const JtkPart*>(Placed(*machine, 2));
        ASSERT_NE(back, nullptr);

        // Annotations of the five kinds, in the order they went out.
        ASSERT_EQ(sent->numPMI(JtkEntity::kPMIAnnotation), 5);
        ASSERT_EQ(back->numPMI(JtkEntity::kPMIAnnotation), 5);
        std::set<int> types;
        for (int i = 0; i < 5; ++i)
        {
            const auto* a = dynamic_cast<const JtkPMIAnnotation*>(sent->getPMI(96, i));
            const auto* b = dynamic_cast<const JtkPMIAnnotation*>(back->getPMI(96, i));
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            types.insert(b->typeID());
            EXPECT_EQ(b->typeID(), a->typeID());
            EXPECT_EQ(b->getName().utf8(), a->getName().utf8());
            EXPECT_EQ(b->getDescription().utf8(), a->getDescription().utf8());
            EXPECT_FALSE(b->getDescription().utf8().empty());
            EXPECT_EQ(b->getBlanked(), a->getBlanked());
            ASSERT_EQ(a->visualPolylines().size(), 1u);
            ASSERT_EQ(b->visualPolylines().size(), 1u);
            const JtkPMIVisualEntity::Polylines& pa = a->visualPolylines()[0];
            const JtkPMIVisualEntity::Polylines& pb = b->visualPolylines()[0];
            EXPECT_EQ(pb.offsets, pa.offsets);
            EXPECT_EQ(pb.groups, pa.groups);
            ASSERT_EQ(pb.points.size(), pa.points.size());
            ASSERT_FALSE(pa.points.empty());
            for (size_t k = 0; k < pa.points.size(); ++k)
                EXPECT_NEAR(pb.points[k], pa.points[k], 1e-6) << i << " " << k;
            EXPECT_EQ(pb.hasColors, pa.hasColors);
            if (pa.hasColors)
            {
                EXPECT_EQ(pb.colors, pa.colors);
            }
        }

        EXPECT_EQ(types, (std::set<int>{100, 103, 104, 105, 112}));

        // The work plane, with its corners, look and visibility.
        ASSERT_EQ(back->numPMI(JtkEntity::kPMIReferencePlane), 1);
        const auto* planeOut = dynamic_cast<const JtkPMIReferencePlane*>(
            sent->getPMI(JtkEntity::kPMIReferencePlane, 0));
        const auto* planeBack = dynamic_cast<const JtkPMIReferencePlane*>(
            back->getPMI(JtkEntity::kPMIReferencePlane, 0));
        ASSERT_NE(planeOut, nullptr);
        ASSERT_NE(planeBack, nullptr);
        EXPECT_EQ(planeBack->getName().utf8(), planeOut->getName().utf8());
        ASSERT_TRUE(planeOut->getPlane().has_value());
        ASSERT_TRUE(planeBack->getPlane().has_value());
        for (size_t k = 0; k < 12; ++k)
            EXPECT_NEAR((*planeBack->getPlane())[k], (*planeOut->getPlane())[k], 1e-6) << k;
        EXPECT_EQ(planeBack->visibility(), planeOut->visibility());
        EXPECT_EQ(planeBack->drawStyleType(), planeOut->drawStyleType());
        EXPECT_EQ(planeBack->materialDiffuseColour(), planeOut->materialDiffuseColour());

        // The front view: active, with its camera, showing the plane.
        const JtkPMIModelView* viewOut = OnlyModelView(*sent);
        const JtkPMIModelView* viewBack = OnlyModelView(*back);
        ASSERT_NE(viewOut, nullptr);
        ASSERT_NE(viewBack, nullptr);
        EXPECT_EQ(viewBack->getName().utf8(), "Front");
        EXPECT_EQ(viewBack->getBActive(), 1);
        EXPECT_EQ(viewBack->getCameraType(), viewOut->getCameraType());
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_NEAR((*viewBack->getEyePosition())[k], (*viewOut->getEyePosition())[k], 1e-3);
            EXPECT_NEAR((*viewBack->getTargetPoint())[k], (*viewOut->getTargetPoint())[k], 1e-3);
        }
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR((*viewBack->getEyeDirection())[k], (*viewOut->getEyeDirection())[k], 1e-6);
        EXPECT_NEAR(*viewBack->getViewportDiameter(), *viewOut->getViewportDiameter(), 1e-4);
        // Its members name the entities that came back, kind for kind.
        ASSERT_EQ(viewBack->numMembers(), viewOut->numMembers());
        std::set<int> backIds;
        for (int i = 0; i < back->numPMI(JtkEntity::kPMIEntity); ++i)
            backIds.insert(dynamic_cast<const JtkPMIEntity*>(back->getPMI(93, i))->getId());
        bool showsPlane = false;
        for (int m = 0; m < viewBack->numMembers(); ++m)
        {
            EXPECT_EQ(viewBack->getMember(m)->cadType, viewOut->getMember(m)->cadType);
            EXPECT_EQ(backIds.count(viewBack->getMember(m)->id), 1u);
            showsPlane = showsPlane || viewBack->getMember(m)->id == planeBack->getId();
        }
        EXPECT_TRUE(showsPlane);

        // The machine keeps its own view.
        const JtkPMIModelView* machineView = OnlyModelView(*machine);
        ASSERT_NE(machineView, nullptr);
        EXPECT_EQ(machineView->getName().utf8(), "Front");
    }
}

} // namespace
