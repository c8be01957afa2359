/*
 * Exports model parts and checks the resulting node, its B-rep, shapes, bodies and PMI, together
 * with what is filed in the registry under the part's id. Children are plain ids: what becomes of
 * each depends on the registry table that holds it, so the tests register children before they
 * export the part. The stream's XT switch decides whether bodies go over as integer tags or as JT
 * topology. Toolkit failures are set by call name ahead of the export they are meant to hit.
 */
#include "export/JTUtilPartExporter.h"

#include "export/JTUtilComponentChildrenMap.h"
#include "platform/host/FileProperties.h"
#include "platform/host/memory/MemoryAnnotationCallout.h"
#include "platform/host/memory/MemoryAnnotationCalloutElement.h"
#include "platform/jtk/JtkLayer.h"
#include "platform/jtk/JtkLayerManager.h"
#include "platform/jtk/JtkPMIAnnotation.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"
#include "session/JTUtilOutputStream.h"
#include "tests/export/StructureTestFixture.h"

#include <algorithm>
#include <memory>

using namespace ZYL;

namespace
{

class PartExporterTest : public StructureTest
{
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        // Each test gets its own stream, so switching XT on in one test does not reach the next.
        stream = std::make_unique<JTUtilOutputStream>(UTF16String("out.jt"));
    }
    void TearDown() override
    {
        // Released before the base tear-down, in the reverse order of SetUp.
        stream.reset();
        StructureTest::TearDown();
    }

    // Exports part and answers its node (null when none was made).
    JtkPart* ExportPart(MemoryPart& part)
    {
        JTUtilPartExporter exporter(&part, registry, stream.get(), UTF16String("Bolt"));
        // An EXPECT and not an ASSERT, because a fatal assertion needs a function that returns
        // void. A failed export is reported here, and the caller still gets whatever node there
        // is.
        EXPECT_TRUE(exporter.Export());
        return dynamic_cast<JtkPart*>(exporter.JTHierarchy());
    }

    // A body's JT entity list: two regions and one polygon set.
    void RegisterBody(const UTF8String& id, JtkRegion*& first)
    {
        // Hands the raw pointer back so that a test can recognise this region later. The
        // registered list is what keeps it alive.
        first = JtkEntityFactory::createRegion(-1);
        registry.AddJTEntityList(
            id,
            {JtkEntityPtr<JtkEntity>(first),
             JtkEntityPtr<JtkEntity>(JtkEntityFactory::createRegion(-1)),
             JtkEntityPtr<JtkEntity>(JtkEntityFactory::createPolygonSet(1, 0, 0))},
            false);
    }

    // Counts level 0 alone, so a shape attached at another level would be missing from the number.
    int ShapeCount(const JtkPart* part) const { return part->numPolyShapes(0); }

    std::unique_ptr<JTUtilOutputStream> stream;
};

TEST_F(PartExporterTest, APartWithoutChildrenIsANamedRegisteredNodeWithUnitsAndProperties)
{
    FileProperties properties("bolt");
    properties.SetAuthor(UTF16String("Ada"));
    MemoryPart& part = model.AddPart("bolt").SetLengthUnit(eUnitMillimeter);
    part.SetFileProperties(properties).AddModelView("front");
    model.AddLayer("layer", -7).AddObject("bolt");
    // The layer mapping has to be known before the export, since the node is put on its layer in
    // the course of it.
    registry.MapObjectsToLayer(model.FindAs<ILayer>("layer"));

    JtkPart* node = ExportPart(part);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(registry.FindEntity("bolt"), node);
    EXPECT_EQ(node->getName().utf8(), "Bolt");
    EXPECT_EQ(node->getUnits(), 2); // millimetres

    JTBoundingBox3d box;
    ASSERT_TRUE(registry.FindBoundingBox("bolt", box));
    // Without children there is nothing to unite. A box is filed all the same, so finding one does
    // not mean that it is valid.
    EXPECT_FALSE(box.IsValid());
    UnitTypeEnum unit = eUnitNone;
    ASSERT_TRUE(registry.FindLengthUnit("bolt", unit));
    EXPECT_EQ(unit, eUnitMillimeter);
    JTUtilComponentChildrenMap children;
    ASSERT_TRUE(registry.QueryComponentChildrenMap("bolt", children));
    // A childless part files an empty map, so the query succeeds and emptiness has to be asked
    // separately.
    EXPECT_TRUE(children.IsEmpty());
    std::set<UTF8String> shown;
    ASSERT_TRUE(registry.FindComponentsForView("front", shown));
    EXPECT_EQ(shown.count("bolt"), 1u);

    // Guards the two reads of property 0 that follow.
    ASSERT_GT(node->numProperties(), 0);
    EXPECT_EQ(node->getProperty(0)->getKey().utf8(), "Author");
    EXPECT_EQ(node->getProperty(0)->getText().utf8(), "Ada");

    JtkLayer* layer = nullptr;
    // The model layer was numbered -7 and is found here as 7, so the sign is dropped on the way to
    // the toolkit.
    ASSERT_EQ(JtkEntityFactory::getLayerManager()->findLayer(7, layer), 1);
    EXPECT_TRUE(layer->contains(node));
}

TEST_F(PartExporterTest, AnUnsetLengthUnitIsRegisteredAsZeroAndTheNodeGetsMetres)
{
    MemoryPart& part = model.AddPart("bolt");
    JtkPart* node = ExportPart(part);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getUnits(), 5);
    // Starts as inch, so the unset unit expected below can come from nowhere but the lookup. The
    // registry keeps it unset even though the node was given metres.
    UnitTypeEnum unit = eUnitInch;
    ASSERT_TRUE(registry.FindLengthUnit("bolt", unit));
    EXPECT_EQ(unit, eUnitNone);
}

TEST_F(PartExporterTest, JTBodiesShareOneBrepAndTheirShapesGoToTheFinestLevel)
{
    JtkRegion* firstRegion = nullptr;
    JtkRegion* secondBodyRegion = nullptr;
    RegisterBody("body1", firstRegion);
    RegisterBody("body2", secondBodyRegion);
    // A list without topology still makes the part's (empty) B-rep.
    MemoryPart& shapesOnly = model.AddPart("other").AddChild("shapes");
    registry.AddJTEntityList(
        "shapes", {JtkEntityPtr<JtkEntity>(JtkEntityFactory::createPolygonSet(1, 0, 0))}, false);
    MemoryPart& part = model.AddPart("bolt").AddChildren({"body1", "body2"});

    JtkPart* node = ExportPart(part);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getBrep(), nullptr);
    // Each body brings two regions, added in the order of the children: body1 fills 0 and 1, and
    // body2 fills 2 and 3. The polygon sets in the lists are not counted here.
    EXPECT_EQ(node->getBrep()->numRegions(), 4);
    EXPECT_EQ(node->getBrep()->getRegion(0), firstRegion);
    EXPECT_EQ(node->getBrep()->getRegion(2), secondBodyRegion);
    EXPECT_EQ(ShapeCount(node), 2);
    // Has to be checked before the second part is exported, because that part makes a B-rep of its
    // own.
    EXPECT_EQ(JtkTesting::createCalls("createBrep"), 1);

    JtkPart* other = ExportPart(shapesOnly);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->getBrep(), nullptr);
    EXPECT_EQ(other->getBrep()->numRegions(), 0);
    EXPECT_EQ(ShapeCount(other), 1);
}

TEST_F(PartExporterTest, WithXTBrepBodiesGoAsTagsAndAJTListGivesOnlyItsShapes)
{
    stream->SetXTBrep(true);
    ASSERT_TRUE(stream->XTBrep());
    registry.AddPSEntityList("xtBody", {41, 17, 99});
    // A body with an empty tag list adds no tags and must not keep the children after it from
    // being handled.
    registry.AddPSEntityList("emptyBody", {});
    JtkRegion* region = nullptr;
    RegisterBody("jtBody", region);
    MemoryPart& part = model.AddPart("bolt").AddChildren({"xtBody", "emptyBody", "jtBody"});

    JtkPart* node = ExportPart(part);
    ASSERT_NE(node, nullptr);
    // The tags keep their registered order and are not sorted, and the empty body leaves no gap.
    EXPECT_EQ(node->xtBodies(), (std::vector<int>{41, 17, 99}));
    // With XT on, the two regions of jtBody are left out and no B-rep is made for them; just its
    // polygon set is attached.
    EXPECT_EQ(node->getBrep(), nullptr);
    EXPECT_EQ(ShapeCount(node), 1);
}

TEST_F(PartExporterTest, RegisteredShapesAreAttachedButNodesAreNot)
{
    JtkPolygonSet* mesh = JtkEntityFactory::createPolygonSet(1, 0, 0);
    JtkPointSet* points = JtkEntityFactory::createPointSet();
    JtkLineStripSet* lines = JtkEntityFactory::createLineStripSet();
    registry.AddJTEntity("mesh", mesh, false);
    registry.AddJTEntity("points", points, false);
    registry.AddJTEntity("lines", lines, false); // only point and polygon sets stand alone
    RegisterPartNode("otherPart");
    registry.AddJTEntity("assembly", JtkEntityFactory::createAssembly(JtkString("a"), 0, -1),
                         false);
    // The children that give no shape stand between and after the two that do, so skipping one
    // must not end the walk over the rest.
    MemoryPart& part = model.AddPart("bolt").AddChildren(
        {"mesh", "otherPart", "points", "assembly", "lines", "unknown"});

    JtkPart* node = ExportPart(part);
    ASSERT_NE(node, nullptr);
    // Of six children, mesh and points are attached, in their order; the part, the assembly, the
    // line strips and the unknown id add nothing.
    ASSERT_EQ(ShapeCount(node), 2);
    JtkShape* shape = nullptr;
    node->getPolyShape(0, 0, shape);
    EXPECT_EQ(shape, mesh);
    node->getPolyShape(0, 1, shape);
    EXPECT_EQ(shape, points);
    EXPECT_EQ(node->getBrep(), nullptr);
    EXPECT_EQ(node->numPMI(JtkEntity::kPMIEntity), 0);
}

TEST_F(PartExporterTest, TheBoxIsTheUnionOfTheChildrenBoxes)
{
    registry.AddJTEntity("a", JtkEntityFactory::createPointSet(), false);
    registry.AddBoundingBox("a", JTBoundingBox3d(Position(-1, 0, 0), Position(1, 1, 1)));
    // This child has a box but no entity and still widens the union, so the boxes are gathered
    // apart from the attaching. The child "noBox" has neither and is passed over.
    registry.AddBoundingBox("b", JTBoundingBox3d(Position(0, 0, 0), Position(3, 2, 5)));
    MemoryPart& part = model.AddPart("bolt").AddChildren({"a", "b", "noBox"});
    ASSERT_NE(ExportPart(part), nullptr);
    JTBoundingBox3d box;
    ASSERT_TRUE(registry.FindBoundingBox("bolt", box));
    ASSERT_TRUE(box.IsValid());
    // Taken axis by axis: the minimum x is -1 from "a", while the maximum of 3, 2, 5 comes
    // entirely from "b".
    EXPECT_EQ(box.Min(), Position(-1, 0, 0));
    EXPECT_EQ(box.Max(), Position(3, 2, 5));
}

TEST_F(PartExporterTest, APartExportedAgainKeepsItsFirstNodeAndChildrenMap)
{
    // Once by the same exporter, once by another: the part's node and its children map stay
    // those of the first export, and no second node is made to be left alive.
    MemoryPart& part = model.AddPart("bolt");
    // Taken before the export, so the check further down measures the growth and does not depend
    // on parts that already exist.
    const size_t live = JtkTesting::liveEntities(JtkEntity::kPart);
    JTUtilPartExporter exporter(&part, registry, stream.get(), UTF16String("Bolt"));
    ASSERT_TRUE(exporter.Export());
    JtkUnitHierarchy* first = exporter.JTHierarchy();
    JTUtilComponentChildrenMap filed;
    ASSERT_TRUE(registry.QueryComponentChildrenMap("bolt", filed));
    // A mark on the filed map shows whether a later export files one of its own.
    JTUtilComponentChildrenMap marked = filed;
    marked.Add(JTUtilComponentChildrenMap::Key(112, 1), JTUtilComponentChildrenMap::Entry());
    // This table replaces its value on a second add, so the marked map takes the place of the
    // filed one. A later export that filed its own map would wipe out the mark in the same way.
    registry.AddComponentChildrenMap("bolt", marked);

    EXPECT_TRUE(exporter.Export());
    EXPECT_EQ(exporter.JTHierarchy(), first);
    JTUtilPartExporter other(&part, registry, stream.get(), UTF16String("Other"));
    // A different exporter with another name still succeeds. It finds the part registered and
    // makes no second node.
    EXPECT_TRUE(other.Export());
    EXPECT_EQ(registry.FindEntity("bolt"), first);
    EXPECT_EQ(JtkTesting::createCalls("createPart"), 1);
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kPart), live + 1);
    JTUtilComponentChildrenMap kept;
    ASSERT_TRUE(registry.QueryComponentChildrenMap("bolt", kept));
    // One more than was filed: the mark is still there, so neither repeated export wrote a map.
    EXPECT_EQ(kept.Size(), filed.Size() + 1);
}

TEST_F(PartExporterTest, NoPartNodeMeansNothingIsRegistered)
{
    JtkTesting::failCreate("createPart");
    MemoryPart& part = model.AddPart("bolt");
    JTUtilPartExporter exporter(&part, registry, stream.get(), UTF16String("Bolt"));
    EXPECT_FALSE(exporter.Export());
    EXPECT_EQ(exporter.JTHierarchy(), nullptr);
    EXPECT_EQ(registry.FindEntity("bolt"), nullptr);
    JTBoundingBox3d box;
    // A successful export files a box even when it is invalid, so finding none shows that the
    // export stopped before it filed anything.
    EXPECT_FALSE(registry.FindBoundingBox("bolt", box));
}

} // namespace

namespace
{

TEST_F(PartExporterTest, WorkFeaturesBecomeReferenceGeometrySizedWithThePartsBox)
{
    registry.AddBoundingBox("body", JTBoundingBox3d(Position(0, 0, 0), Position(10, 4, 2)));
    // The work features are registered as objects and not as entities. Their toolkit counterparts
    // are made during the part's export and can then be found as entities under the same ids.
    registry.AddObject("plane", &model.AddWorkPlane("plane", Position(0, 0, 1), Vector(0, 0, 1)));
    registry.AddObject("axis", &model.AddWorkAxis("axis", Position(0, 0, 0), Position(0, 0, 5)));
    // Reference geometry made before for another node is attached as it is.
    JtkPart* holder = RegisterPartNode("holder");
    JtkPMIEntity* made = JtkEntityFactory::createPMI(JtkEntity::kPMIReferencePoint, holder);
    registry.AddJTEntity("made", made, false);
    MemoryPart& part = model.AddPart("bolt").AddChildren({"body", "plane", "axis", "made"});

    JtkPart* node = ExportPart(part);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->numPMI(JtkEntity::kPMIReferenceGeometry), 3);
    // The existing point is the last child, so it comes after the plane and the axis, at index 2.
    EXPECT_EQ(node->getPMI(JtkEntity::kPMIReferenceGeometry, 2), made);
    auto* plane = dynamic_cast<JtkPMIReferencePlane*>(registry.FindEntity("plane"));
    ASSERT_NE(plane, nullptr);
    ASSERT_TRUE(plane->getPlane().has_value());
    // The extremes start the wrong way round, so the first corner sets all four.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int corner = 0; corner < 4; ++corner)
    {
        // The corners are packed as x, y, z triples, so corner 2 has its x at index 6 and its y at
        // index 7.
        const double x = (*plane->getPlane())[static_cast<size_t>(3 * corner)];
        const double y = (*plane->getPlane())[static_cast<size_t>(3 * corner + 1)];
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // The plane has to cover the box of "body", 0 to 10 in x and 0 to 4 in y. It may reach
    // further, which is why these are inequalities and not exact values.
    EXPECT_LE(minX, 0.0);
    EXPECT_GE(maxX, 10.0);
    EXPECT_LE(minY, 0.0);
    EXPECT_GE(maxY, 4.0);
    // The two exported here are in the part's children map.
    JTUtilComponentChildrenMap children;
    ASSERT_TRUE(registry.QueryComponentChildrenMap("bolt", children));
    EXPECT_EQ(children.Size(), 2u);
}

} // namespace

namespace
{

TEST_F(PartExporterTest, ABodyTheToolkitCannotTakeAsXTIsLeftOutAndTheRestGoesOn)
{
    stream->SetXTBrep(true);
    registry.AddPSEntityList("xtBody", {41, 17, 99});
    registry.AddJTEntity("points", JtkEntityFactory::createPointSet(), false);
    MemoryPart& part = model.AddPart("bolt").AddChildren({"xtBody", "points"});
    // Lets the first call through and refuses from the second on: 41 goes in, while 17 and 99 are
    // turned down.
    JtkTesting::failCreate("addXTBody", 2);

    JtkPart* node = ExportPart(part);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->xtBodies(), (std::vector<int>{41}));
    // Every tag was offered, and the child after the body is still attached.
    EXPECT_EQ(JtkTesting::createCalls("addXTBody"), 3);
    EXPECT_EQ(ShapeCount(node), 1);
}

TEST_F(PartExporterTest, WithoutABrepABodyStillGivesItsShapesAndOtherEntitiesAreSkipped)
{
    JtkPolygonSet* mesh = JtkEntityFactory::createPolygonSet(1, 0, 0);
    // Sits between the region and the polygon set, so the walk over the list has to step past it
    // and go on.
    JtkFace* face = JtkEntityFactory::createFace(-1); // not top-level topology, not a shape
    registry.AddJTEntityList("body",
                             {JtkEntityPtr<JtkEntity>(JtkEntityFactory::createRegion(-1)),
                              JtkEntityPtr<JtkEntity>(face), JtkEntityPtr<JtkEntity>(mesh)},
                             false);
    MemoryPart& withBrep = model.AddPart("bolt").AddChild("body");
    // Both parts name the same registered list, so the two exports differ in nothing but whether a
    // B-rep can be made.
    MemoryPart& withoutBrep = model.AddPart("nut").AddChild("body");

    JtkPart* node = ExportPart(withBrep);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getBrep(), nullptr);
    EXPECT_EQ(node->getBrep()->numRegions(), 1);
    // Shows that the face was not put into the B-rep in some other role.
    EXPECT_EQ(node->getBrep()->numShells() + node->getBrep()->numWires(), 0);
    ASSERT_EQ(ShapeCount(node), 1);

    // The toolkit gives no B-rep: the body falls through to the shapes of its list.
    JtkTesting::failCreate("createBrep");
    JtkPart* bare = ExportPart(withoutBrep);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getBrep(), nullptr);
    ASSERT_EQ(ShapeCount(bare), 1);
    JtkShape* shape = nullptr;
    bare->getPolyShape(0, 0, shape);
    // The same polygon set that the first part received, as both take it from the one list.
    EXPECT_EQ(shape, mesh);
}

TEST_F(PartExporterTest, ThePMIHandedOverBeforeThePartGoesUnderItAndIntoItsChildrenMap)
{
    MemoryPolygonMesh& mesh = model.AddMesh("c-mesh", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    MemoryAnnotationCalloutElement& element = model.AddCalloutElement("c-element");
    element.AddChild(mesh.Id());
    MemoryAnnotationCallout& callout = model.AddCallout("c");
    callout.AddChild(element.Id()).SetLabel(u"Note");
    // Handed over from the inside out, each after the one it refers to by id: the mesh, the
    // element that holds it, then the callout that holds the element.
    registry.AddPMIParticipant(&mesh);
    registry.AddPMIParticipant(&element);
    registry.AddPMIParticipant(&callout);
    registry.AddObject("plane", &model.AddWorkPlane("plane", Position(0, 0, 0), Vector(0, 0, 1)));
    MemoryPart& part = model.AddPart("bolt").AddChild("plane");

    JtkPart* node = ExportPart(part);
    ASSERT_NE(node, nullptr);
    // Three participants give one annotation, since the mesh and the element belong to the callout
    // and do not become notes of their own.
    ASSERT_EQ(node->numPMI(JtkEntity::kPMIAnnotation), 1);
    auto* note = dynamic_cast<JtkPMIEntity*>(node->getPMI(JtkEntity::kPMIAnnotation, 0));
    ASSERT_NE(note, nullptr);
    JTUtilComponentChildrenMap children;
    ASSERT_TRUE(registry.QueryComponentChildrenMap("bolt", children));
    // The work plane and the callout share the one map.
    EXPECT_EQ(children.Size(), 2u);
    // The key is built from the note's own CAD type and id, so an entry can be found again from
    // the toolkit entity alone.
    EXPECT_NE(children.Find(JTUtilComponentChildrenMap::Key(note->getCadType(), note->getId())),
              nullptr);

    // What was handed over went to the part before; the next part gets none of it.
    JtkPart* next = ExportPart(model.AddPart("nut"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->numPMI(JtkEntity::kPMIEntity), 0);
    // The query replaces what the variable still held from "bolt", so the emptiness checked next
    // is that of the new part's own map.
    ASSERT_TRUE(registry.QueryComponentChildrenMap("nut", children));
    EXPECT_TRUE(children.IsEmpty());
}

} // namespace
