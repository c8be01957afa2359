/*
 * Checks the path from host annotation data to toolkit PMI entities. Participants are handed to
 * the registry one at a time, which collects them; ExportPMI then turns the collected callouts
 * into entities on a part and records them in a children map. The order of handing over matters,
 * because a callout takes the graphics visited since the previous callout. The tests cover entity
 * type, name, description, graphics, frames and visibility, and also what happens when ids are
 * unknown, data is unusable or creation is refused.
 */
#include "pmi/JTUtilPMIExporter.h"
#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "export/JTUtilHelper.h"
#include "platform/host/HostTesting.h"
#include "platform/host/SemanticPMITesting.h"
#include "platform/host/memory/MemoryModel.h"

#include "PMITestFixture.h"

#include <cmath>

namespace ZYL
{
namespace
{

using namespace PMI3DAExtensionData;
using Key = JTUtilComponentChildrenMap::Key;

// The model holds the host objects, the registry collects them and the children map receives the
// result. Tests can call Export() repeatedly, and the entities add up on the same part.
class JTUtilPMIExporterTest : public PMITest
{
protected:
    // A callout drawn by one triangle and one two-point line, through one element, lying on
    // the work plane "plane" when planeId is given. Its participants are handed to the
    // registry in the host's order: graphics, element, callout.
    MemoryAnnotationCallout& AddCallout(const std::string& id, const UTF16String& label,
                                        const std::string& planeId = "")
    {
        MemoryPolygonMesh& mesh =
            model.AddMesh(id + "-mesh", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
        MemoryCurve& curve = model.AddPolylineCurve(id + "-line", {0, 0, 0, 2, 0, 0});
        MemoryAnnotationCalloutElement& element = model.AddCalloutElement(id + "-element");
        // The element refers to its graphics by id only, so the mesh and the curve still have to
        // be handed over themselves before they can be drawn.
        element.AddChild(mesh.Id()).AddChild(curve.Id());
        MemoryAnnotationCallout& callout = model.AddCallout(id);
        callout.AddChild(element.Id()).SetLabel(label);
        if (!planeId.empty())
            callout.SetAnnotationPlaneId(planeId);
        return callout;
    }
    // Finds the parts by the id suffixes that AddCallout uses, so it suits only callouts made
    // there. Graphics must come before their element and the element before the callout: the
    // element picks up graphics already seen, and the callout closes the group.
    void Hand(MemoryAnnotationCallout& callout)
    {
        const std::string id = callout.Id().str();
        registry.AddPMIParticipant(model.Find(id + "-mesh"));
        registry.AddPMIParticipant(model.Find(id + "-line"));
        registry.AddPMIParticipant(model.Find(id + "-element"));
        registry.AddPMIParticipant(&callout);
    }
    void Export() { registry.ExportPMI(part.get(), children); }

    // Counting uses type code 93 while Annotation() fetches with 96, so the tests rely on both
    // codes listing the same entities. Annotation() gives null if the entity found is not an
    // annotation.
    int PMICount(int kind = 93) const { return part->numPMI(kind); }
    JtkPMIAnnotation* Annotation(int index = 0) const
    {
        return dynamic_cast<JtkPMIAnnotation*>(part->getPMI(96, index));
    }

    MemoryModel model;
    JTUtilHelper registry;
    JTUtilComponentChildrenMap children;
};

TEST_F(JTUtilPMIExporterTest, GraphicsOnlyCalloutBecomesANamedStyledNote)
{
    MemoryRenderStyle& red = model.AddStyle("red", Color(255, 0, 0));
    red.SetCurveStyleFont(IRenderStyle::eCurveFontDashed);
    // The element names its style by id, so the style has to be in the cache for the colours below
    // to be found.
    registry.RenderStyleCache().AddRenderStyle(&red);
    MemoryAnnotationCallout& callout = AddCallout("note", u"Surface finish \u221a");
    static_cast<MemoryAnnotationCalloutElement*>(model.Find("note-element"))->AddStyle("red");
    // The element's graphics were registered as ordinary geometry; they leave it.
    JtkEntityPtr<JtkPointSet> stray = JtkEntityFactory::createPointSet();
    registry.AddJTEntity("note-mesh", stray.get(), false);
    Hand(callout);
    // Already gone before Export() runs: handing over the participants is what takes the mesh's
    // entity out of the registry.
    EXPECT_EQ(registry.FindEntity("note-mesh"), nullptr);
    Export();

    ASSERT_EQ(PMICount(), 1);
    JtkPMIAnnotation* note = Annotation();
    ASSERT_NE(note, nullptr);
    // A callout with graphics but no semantic data becomes type 112. Its name comes from the
    // label, and its description stays empty because only semantic data supplies one.
    EXPECT_EQ(note->typeID(), 112);
    EXPECT_EQ(note->getName().utf16(), u"Surface finish \u221a");
    EXPECT_TRUE(note->getDescription().isEmpty());
    ASSERT_EQ(note->visualPolygonData().size(), 1u);
    // One style, two layouts: polygons carry three floats per vertex, so red appears three times,
    // while polylines carry four doubles per line including alpha.
    EXPECT_EQ(note->visualPolygonData()[0].colors, (std::vector<float>{1, 0, 0, 1, 0, 0, 1, 0, 0}));
    ASSERT_EQ(note->visualPolylines().size(), 1u);
    EXPECT_EQ(note->visualPolylines()[0].colors, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(note->visualPolylines()[0].styles,
              (std::vector<JtkPMIPolylineStyle>{JtkPMIPolylineDashed}));
    EXPECT_TRUE(note->visualFrames().empty()); // no annotation plane
    EXPECT_EQ(note->getBlanked(), 0);

    ASSERT_EQ(children.Size(), 1u);
    // Entries are keyed by entity type and id together, so a lookup with the wrong type finds
    // nothing.
    const JTUtilComponentChildrenMap::Entry* entry = children.Find(Key(112, note->getId()));
    ASSERT_NE(entry, nullptr);
    // The style was spent on the graphics and is not passed on through the children map.
    EXPECT_TRUE(entry->styleIds.IsEmpty());
    EXPECT_TRUE(entry->visible);
    EXPECT_EQ(entry->occurrencePath, MakeIdSet({"note"}));
}

TEST_F(JTUtilPMIExporterTest, BlankedFollowsTheCalloutsVisibility)
{
    MemoryAnnotationCallout& shown = AddCallout("a-shown", u"shown");
    MemoryAnnotationCallout& hidden = AddCallout("b-hidden", u"hidden");
    hidden.SetVisibility(false);
    Hand(shown);
    Hand(hidden);
    Export();
    ASSERT_EQ(PMICount(), 2);
    // Callouts are exported in id order.
    EXPECT_EQ(Annotation(0)->getName().utf8(), "shown");
    // The log holds the values given to the setter, so this also proves that blanking is set
    // exactly once, and explicitly to 0 for a visible callout.
    EXPECT_EQ(Annotation(0)->blankedLog(), std::vector<int>{0});
    EXPECT_EQ(Annotation(1)->blankedLog(), std::vector<int>{1});
    // A hidden callout still gets its entity and its entry; only the flag differs.
    EXPECT_FALSE(children.Find(Key(112, Annotation(1)->getId()))->visible);
}

// Taking graphics also uses them up. If the first mesh were still available, the second annotation
// would have 6 vertices instead of 3.
TEST_F(JTUtilPMIExporterTest, EachCalloutTakesOnlyTheGraphicsVisitedSinceThePreviousOne)
{
    MemoryAnnotationCallout& first = AddCallout("first", u"1");
    // The second callout's element also names the first one's mesh, which is gone by then.
    MemoryAnnotationCallout& second = AddCallout("second", u"2");
    static_cast<MemoryAnnotationCalloutElement*>(model.Find("second-element"))
        ->AddChild("first-mesh");
    Hand(first);
    Hand(second);
    Export();
    ASSERT_EQ(PMICount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(Annotation(i)->visualPolygonData().size(), 1u);
        EXPECT_EQ(Annotation(i)->visualPolygonData()[0].numVertices, 3);
        // Two offsets, start and end, mean a single polyline.
        EXPECT_EQ(Annotation(i)->visualPolylines()[0].numOffsets, 2);
    }
}

TEST_F(JTUtilPMIExporterTest, AMeshIdSeenTwiceKeepsTheFirstGraphics)
{
    MemoryAnnotationCallout& callout = AddCallout("c", u"c");
    MemoryModel other;
    // The twin shares the id but has four vertices and two triangles, so the vertex count tells
    // which mesh was kept.
    MemoryPolygonMesh& twin =
        other.AddMesh("c-mesh", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{0, 1, 2}, {1, 3, 2}});
    registry.AddPMIParticipant(model.Find("c-mesh"));
    registry.AddPMIParticipant(&twin);
    registry.AddPMIParticipant(model.Find("c-element"));
    registry.AddPMIParticipant(&callout);
    Export();
    ASSERT_EQ(PMICount(), 1);
    EXPECT_EQ(Annotation()->visualPolygonData().at(0).numVertices, 3);
    EXPECT_TRUE(Annotation()->visualPolylines().empty()); // the line was never handed over
}

// The kinds of semantic id are walked in a fixed order, whatever order they were added in, and ids
// without an object are passed over. Here "missing" is skipped and "location" is taken before the
// size and the tolerance.
TEST_F(JTUtilPMIExporterTest, SemanticCalloutTakesTheFirstEntityInWalkOrder)
{
    MemoryAnnotationCallout& callout = AddCallout("c", u"Bore");
    SemanticPMIRecord pmi;
    pmi.AddObject<DimensionalSize>("size", u"size text");
    pmi.AddObject<DimensionalLocation>("location", u"25 +/-0.1");
    pmi.AddObject<GeometricTolerance>("tolerance", u"0.05 A");
    // Listed size first, but locations are walked before sizes.
    pmi.AddCalloutData("c")
        .AddGeometricToleranceId("tolerance")
        .AddDimensionalSizeId("size")
        .AddDimensionalLocationId("missing")
        .AddDimensionalLocationId("location");
    MemoryBrep& body = model.AddBrep("body").SetSemanticPMI(pmi);
    const long cachesBefore = ZYL::testing::LiveSemanticCaches();
    registry.AddPMIParticipant(&body);
    // The first participant with semantic data brings a cache into being, and exporting releases
    // it again, as the second count shows.
    EXPECT_EQ(ZYL::testing::LiveSemanticCaches(), cachesBefore + 1);
    Hand(callout);
    Export();
    EXPECT_EQ(ZYL::testing::LiveSemanticCaches(), cachesBefore);

    ASSERT_EQ(PMICount(), 1);
    JtkPMIAnnotation* dimension = Annotation();
    EXPECT_EQ(dimension->typeID(), 100);
    EXPECT_EQ(dimension->getName().utf8(), "Bore");
    // Sizes and locations both give type 100, so only the description tells which of the two was
    // chosen.
    EXPECT_EQ(dimension->getDescription().utf8(), "25 +/-0.1");
    EXPECT_EQ(dimension->visualPolygonData().size(), 1u);
    EXPECT_NE(children.Find(Key(100, dimension->getId())), nullptr);
}

// The type follows from the stored object, not from the list that names it: each id is added as a
// shape aspect, yet five objects give five types.
TEST_F(JTUtilPMIExporterTest, SemanticKindsChooseTheirEntityTypes)
{
    struct Case
    {
        const char* id;
        // A plain function pointer is enough because the lambdas capture nothing; each one fixes
        // the object class at compile time.
        void (*add)(SemanticPMIRecord&, const UTF8String&);
        int type;
    };
    const Case cases[] = {
        {"k1",
         [](SemanticPMIRecord& r, const UTF8String& id) { r.AddObject<DimensionalSize>(id, u"d"); },
         100},
        {"k2",
         [](SemanticPMIRecord& r, const UTF8String& id)
         { r.AddObject<GeometricTolerance>(id, u"d"); },
         103},
        {"k3", [](SemanticPMIRecord& r, const UTF8String& id) { r.AddObject<Datum>(id, u"d"); },
         104},
        {"k4",
         [](SemanticPMIRecord& r, const UTF8String& id) { r.AddObject<DatumTarget>(id, u"d"); },
         105},
        {"k5",
         [](SemanticPMIRecord& r, const UTF8String& id) { r.AddObject<SimpleNote>(id, u"d"); },
         112},
    };
    SemanticPMIRecord pmi;
    for (const Case& c : cases)
    {
        const UTF8String semanticId = std::string("s-") + c.id;
        c.add(pmi, semanticId);
        pmi.AddCalloutData(c.id).AddShapeAspectId(semanticId);
    }
    // The semantic data may ride on the callouts themselves.
    for (const Case& c : cases)
    {
        MemoryAnnotationCallout& callout = model.AddCallout(c.id);
        callout.SetSemanticPMI(pmi);
        registry.AddPMIParticipant(&callout);
    }
    Export();
    ASSERT_EQ(PMICount(), 5);
    // Index i matches case i because callouts are exported in id order and k1 to k5 sort the same
    // way as the table.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(Annotation(i)->typeID(), cases[i].type) << cases[i].id;
        EXPECT_TRUE(Annotation(i)->visualPolygonData().empty());
    }
    // Every callout fed the one cache.
    EXPECT_EQ(ZYL::testing::SemanticInitLog().size(), 5u);
}

// Semantic data alone is enough for an entity. The callout has no graphics, so there is no extent
// to place a frame on, and none is set even though its plane is known.
TEST_F(JTUtilPMIExporterTest, SemanticEntityIsMadeAndNamedWithoutGraphics)
{
    SemanticPMIRecord pmi;
    pmi.AddObject<GeometricTolerance>("t", u"\u2300 0.1 A B");
    pmi.AddCalloutData("bare").AddGeometricToleranceId("t");
    MemoryAnnotationCallout& callout = model.AddCallout("bare");
    callout.SetLabel(u"Position").SetAnnotationPlaneId("plane");
    registry.AddPMIParticipant(&model.AddWorkPlane("plane", Position(), Vector(0, 0, 1)));
    registry.AddPMIParticipant(&model.AddBrep("body").SetSemanticPMI(pmi));
    registry.AddPMIParticipant(&callout);
    Export();
    ASSERT_EQ(PMICount(), 1);
    JtkPMIAnnotation* tolerance = Annotation();
    EXPECT_EQ(tolerance->typeID(), 103);
    EXPECT_EQ(tolerance->getName().utf8(), "Position");
    EXPECT_EQ(tolerance->getDescription().utf16(), u"\u2300 0.1 A B");
    EXPECT_TRUE(tolerance->visualPolylines().empty());
    EXPECT_TRUE(tolerance->visualFrames().empty());
}

// A shape aspect has no entity type of its own and the note id leads nowhere, so neither callout
// gets a semantic entity. The one with graphics falls back to a 112 note; the one without leaves
// neither an entity nor a children entry.
TEST_F(JTUtilPMIExporterTest, UnusableSemanticDataFallsBackToGraphicsOrNothing)
{
    SemanticPMIRecord pmi;
    pmi.AddObject<ShapeAspect>("aspect", u"face");
    pmi.AddCalloutData("drawn").AddShapeAspectId("aspect").AddSimpleNoteId("missing");
    pmi.AddCalloutData("undrawn").AddShapeAspectId("aspect");
    registry.AddPMIParticipant(&model.AddBrep("body").SetSemanticPMI(pmi));
    Hand(AddCallout("drawn", u"drawn"));
    registry.AddPMIParticipant(&model.AddCallout("undrawn"));
    Export();
    ASSERT_EQ(PMICount(), 1);
    EXPECT_EQ(Annotation()->typeID(), 112);
    EXPECT_EQ(Annotation()->getName().utf8(), "drawn");
    EXPECT_EQ(children.Size(), 1u);
}

// Without a given x direction, the world axis least aligned with the normal is crossed with the
// normal to give x, and y is normal cross x. For normal (r, r, r) all dots tie, so z is used: z
// cross normal = (-r, r, 0), which normalises to (-h, h, 0).
TEST_F(JTUtilPMIExporterTest, PlaneFramesChooseTheirXAxisWithTiesToTheLaterAxis)
{
    const double r = 1.0 / std::sqrt(3.0);
    const double h = 1.0 / std::sqrt(2.0);
    struct Case
    {
        Vector normal;
        bool hasX;
        Vector xDirection;
        Vector xAxis;
        Vector yAxis;
    };
    const Case cases[] = {
        // Dots 0, 0, 1: the tie of x and y goes to y; x = y cross z.
        {Vector(0, 0, 1), false, Vector(), Vector(1, 0, 0), Vector(0, 1, 0)},
        // All dots equal: z wins.
        {Vector(r, r, r), false, Vector(), Vector(-h, h, 0),
         Vector(-1 / std::sqrt(6.0), -1 / std::sqrt(6.0), 2 / std::sqrt(6.0))},
        // Dots 1, 0, 0 (normal not normalised): the tie of y and z goes to z.
        {Vector(5, 0, 0), false, Vector(), Vector(0, 1, 0), Vector(0, 0, 1)},
        // A given x direction is normalised; y = normal cross x.
        {Vector(0, 0, 2), true, Vector(0, 3, 0), Vector(0, 1, 0), Vector(-1, 0, 0)},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index);
        const std::string id = "c" + std::to_string(index);
        // The increment comes after both ids are built, so from here on index - 1 names the
        // current case. Each round adds one annotation to the same part, which makes it the newest
        // one as well.
        const std::string planeId = "plane" + std::to_string(index++);
        MemoryWorkPlane& plane = model.AddWorkPlane(planeId, Position(1, 2, 3), c.normal);
        if (c.hasX)
            plane.SetXDirection(c.xDirection);
        registry.AddPMIParticipant(&plane);
        Hand(AddCallout(id, u"framed", planeId));
        Export();
        JtkPMIAnnotation* note = Annotation(index - 1);
        ASSERT_NE(note, nullptr);
        ASSERT_EQ(note->visualFrames().size(), 1u);
        const JtkPMIVisualEntity::Frame& f = note->visualFrames()[0];
        // A frame is nine numbers: the origin, a point along x and a point along y. Subtracting
        // the origin leaves the axes, so its position plays no part in this test.
        const Vector x(f[3] - f[0], f[4] - f[1], f[5] - f[2]);
        const Vector y(f[6] - f[0], f[7] - f[1], f[8] - f[2]);
        EXPECT_NEAR(x.x, c.xAxis.x, 1e-12);
        EXPECT_NEAR(x.y, c.xAxis.y, 1e-12);
        EXPECT_NEAR(x.z, c.xAxis.z, 1e-12);
        EXPECT_NEAR(y.x, c.yAxis.x, 1e-12);
        EXPECT_NEAR(y.y, c.yAxis.y, 1e-12);
        EXPECT_NEAR(y.z, c.yAxis.z, 1e-12);
    }
}

TEST_F(JTUtilPMIExporterTest, UnknownPlanesAndStylesLeaveFrameAndColoursOut)
{
    MemoryAnnotationCallout& callout = AddCallout("c", u"c", "unknown-plane");
    static_cast<MemoryAnnotationCalloutElement*>(model.Find("c-element"))->AddStyle("unknown");
    // Counted as a difference, so that earlier asserts do not matter. Only the unknown style
    // raises the hook; the unknown plane just yields no frame.
    const unsigned long assertsBefore = ZYL::testing::AssertCallCount();
    Hand(callout);
    Export();
    EXPECT_EQ(ZYL::testing::AssertCallCount(), assertsBefore + 1); // the style cache's miss
    ASSERT_EQ(PMICount(), 1);
    EXPECT_TRUE(Annotation()->visualFrames().empty());
    ASSERT_EQ(Annotation()->visualPolylines().size(), 1u);
    // An unresolved style leaves polylines without a colour array, while polygons keep the white
    // they start with: 3 vertices of 3 components make 9 ones.
    EXPECT_FALSE(Annotation()->visualPolylines()[0].hasColors);
    EXPECT_EQ(Annotation()->visualPolygonData().at(0).colors, std::vector<float>(9, 1.0f));
}

TEST_F(JTUtilPMIExporterTest, ContainersTakeTheVisibilityOfTheirMembersAway)
{
    // A callout grouped in a geometric set, visited after it, is looked up under the set:
    // its entity is made but neither blanked nor entered in the children map.
    MemoryAnnotationCallout& grouped = AddCallout("grouped", u"g");
    MemoryAnnotationCallout& sketched = AddCallout("sketched", u"s");
    MemoryAnnotationCallout& loose = AddCallout("loose", u"l");
    Hand(grouped);
    Hand(sketched);
    Hand(loose);
    // The set also names a member that was never handed over, which must not disturb the handling
    // of "grouped". The empty sketch below checks a container with nothing to take.
    registry.AddPMIParticipant(
        &model.AddGeometricSet("set").AddChild("nothing").AddChild("grouped"));
    registry.AddPMIParticipant(&model.AddSketch("sketch").AddPoint("sketched"));
    registry.AddPMIParticipant(&model.AddSketch("empty"));
    Export();
    ASSERT_EQ(PMICount(), 3);
    ASSERT_EQ(children.Size(), 1u);
    for (int i = 0; i < 3; ++i)
    {
        // Told apart by name because id order puts "loose" between "grouped" and "sketched".
        const bool isLoose = Annotation(i)->getName().utf8() == "l";
        // An empty log means that the setter was not called at all, which is different from being
        // called with 0.
        EXPECT_EQ(Annotation(i)->blankedLog().size(), isLoose ? 1u : 0u);
        EXPECT_EQ(children.Find(Key(112, Annotation(i)->getId())) != nullptr, isLoose);
    }
}

// Exporting empties the collection. If "first" were kept, the second call would put two entities
// on the other part instead of one.
TEST_F(JTUtilPMIExporterTest, ExportPMIExportsWhatWasHandedOverSinceTheLastCall)
{
    Export(); // nothing handed over: nothing happens
    EXPECT_EQ(PMICount(), 0);
    EXPECT_TRUE(children.IsEmpty());

    Hand(AddCallout("first", u"1"));
    Export();
    JtkEntityPtr<JtkPart> other = JtkEntityFactory::createPart("other", 0, -1);
    Hand(AddCallout("second", u"2"));
    JTUtilComponentChildrenMap otherChildren;
    registry.ExportPMI(other.get(), otherChildren);
    EXPECT_EQ(PMICount(), 1);
    ASSERT_EQ(other->numPMI(93), 1);
    EXPECT_EQ(static_cast<JtkPMIEntity*>(other->getPMI(93, 0))->getName().utf8(), "2");
    EXPECT_EQ(otherChildren.Size(), 1u);
}

TEST_F(JTUtilPMIExporterTest, ARefusedEntityIsSkipped)
{
    Hand(AddCallout("a", u"a"));
    Hand(AddCallout("b", u"b"));
    JtkTesting::failCreate("createPMI", 1);
    Export();
    EXPECT_EQ(PMICount(), 0);
    // An entity that could not be created must not leave an entry behind, since an entry is keyed
    // by the entity's own id.
    EXPECT_TRUE(children.IsEmpty());
}

TEST_F(JTUtilPMIExporterTest, TheExporterOwnsWhatItCollected)
{
    // Participants collected but never exported go with the registry.
    auto scoped = std::make_unique<JTUtilHelper>();
    SemanticPMIRecord pmi;
    pmi.AddObject<SimpleNote>("n", u"n");
    const long cachesBefore = ZYL::testing::LiveSemanticCaches();
    scoped->AddPMIParticipant(&model.AddBrep("body").SetSemanticPMI(pmi));
    // Handing over the result of a lookup for an unknown id leaves the cache count at one more
    // than before.
    scoped->AddPMIParticipant(model.Find("missing"));
    EXPECT_EQ(ZYL::testing::LiveSemanticCaches(), cachesBefore + 1);
    scoped.reset();
    EXPECT_EQ(ZYL::testing::LiveSemanticCaches(), cachesBefore);
}

} // namespace
} // namespace ZYL
