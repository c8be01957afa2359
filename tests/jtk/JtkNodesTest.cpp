/*
 * Checks the scene graph: assemblies, parts and instances, and the shapes, properties, topology,
 * transforms and layers attached to them. Ownership runs downwards by reference count: a test
 * holds the top entity in a JtkEntityPtr, and the containers keep their members alive. The link
 * from a child to its parent does not own anything. Methods that add or look up something answer 0
 * or null for bad input and leave the container as it was, which most tests check right after the
 * refusal.
 */
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkLayerManager.h"

#include "JtkTestFixture.h"

namespace
{

using JtkNodesTest = JtkTest;
using F = JtkEntityFactory;

TEST_F(JtkNodesTest, ParentIsTheFirstAssemblyAndCyclesAreRefused)
{
    JtkEntityPtr<JtkAssembly> top(F::createAssembly("top", 0, -1));
    // Plain pointers are enough for the lower nodes, because each is kept alive by the assembly it
    // is added to.
    JtkAssembly* sub = F::createAssembly("sub", 0, -1);
    JtkAssembly* other = F::createAssembly("other", 0, -1);
    JtkPart* part = F::createPart("part", 0, -1);
    ASSERT_EQ(top->addChild(sub), 1);
    ASSERT_EQ(sub->addChild(part), 1);
    ASSERT_EQ(top->addChild(other), 1);
    ASSERT_EQ(other->addChild(part), 1); // a second parent is not recorded
    // The part sits under sub and under other, but sub was first and stays its recorded parent.
    EXPECT_EQ(part->getParent(), sub);
    EXPECT_EQ(sub->getParent(), top.get());
    EXPECT_EQ(top->getParent(), nullptr);

    // Accepting an ancestor would close a loop, top to sub to top, and a walk down the tree would
    // not end.
    EXPECT_EQ(sub->addChild(top.get()), 0); // an ancestor
    EXPECT_EQ(sub->addChild(sub), 0);       // itself
    EXPECT_EQ(sub->addChild(nullptr), 0);
    // The part is still the only child, so the three refused calls added nothing.
    EXPECT_EQ(sub->numChildren(), 1);
    EXPECT_EQ(sub->getChild(1), nullptr);
}

TEST_F(JtkNodesTest, AChildOutlivingItsParentLosesIt)
{
    // The part has its own holder and so survives the inner scope, while top loses its only one
    // there.
    JtkEntityPtr<JtkPart> part(F::createPart("part", 0, -1));
    {
        JtkEntityPtr<JtkAssembly> top(F::createAssembly("top", 0, -1));
        top->addChild(part.get());
        EXPECT_EQ(part->getParent(), top.get());
    }
    // The assembly clears the link when it dies; otherwise the part would be left with a dangling
    // pointer to it.
    EXPECT_EQ(part->getParent(), nullptr);
}

TEST_F(JtkNodesTest, PropertiesKeepOrderKindValueAndTrailingArguments)
{
    JtkEntityPtr<JtkPart> part(F::createPart("p", 0, -1));
    part->addProperty(F::createProperty("Author", JtkString("Ann"), 1, 1));
    part->addProperty(F::createProperty("Count", 3, 1, 1));
    part->addProperty(F::createProperty("Ratio", 0.1f, 1, 1));
    // The int16_t casts give the six date fields the type the date version takes; the three plain
    // integers after them are the trailing arguments.
    part->addProperty(F::createProperty("When", int16_t(2020), int16_t(2), int16_t(5), int16_t(10),
                                        int16_t(20), int16_t(30), 1, 1, 0));
    ASSERT_EQ(part->numProperties(), 4);
    EXPECT_EQ(part->getProperty(0)->getText().utf8(), "Ann");
    EXPECT_EQ(part->getProperty(1)->getInt(), 3);
    EXPECT_EQ(part->getProperty(2)->getFloat(), 0.1f);
    int16_t y, mo, d, h, mi, s;
    part->getProperty(3)->getDate(y, mo, d, h, mi, s);
    EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}),
              (std::array<int, 6>{2020, 2, 5, 10, 20, 30}));
    // The trailing arguments are kept apart from the date and come back in the order they were
    // passed.
    EXPECT_EQ(part->getProperty(3)->trailing(), (std::array<int, 3>{1, 1, 0}));
    EXPECT_EQ(part->getProperty(4), nullptr);
}

TEST_F(JtkNodesTest, PropertyEqualityComparesKeyKindAndValue)
{
    struct Case
    {
        const char* what;
        JtkProperty* a;
        JtkProperty* b;
        bool equal;
    };
    // Each pair differs in one respect. In "int vs float" both values are 1 and only the kind
    // differs, and the two dates differ only in the last field, 6 against 7.
    const Case cases[] = {
        {"same text", F::createProperty("Author", JtkString("x")),
         F::createProperty("Author", JtkString("x")), true},
        {"other text", F::createProperty("Author", JtkString("x")),
         F::createProperty("Author", JtkString("y")), false},
        {"other key", F::createProperty("Author", JtkString("x")),
         F::createProperty("Title", JtkString("x")), false},
        {"int vs float", F::createProperty("n", 1), F::createProperty("n", 1.0f), false},
        {"trailing ignored", F::createProperty("n", 1, 1, 1), F::createProperty("n", 1, 0, 0),
         true},
        {"dates",
         F::createProperty("d", int16_t(1), int16_t(2), int16_t(3), int16_t(4), int16_t(5),
                           int16_t(6)),
         F::createProperty("d", int16_t(1), int16_t(2), int16_t(3), int16_t(4), int16_t(5),
                           int16_t(7)),
         false},
    };
    for (const Case& c : cases)
    {
        // Compared both ways round, so an equality that depends on which side comes first would
        // fail.
        EXPECT_EQ(*c.a == *c.b, c.equal) << c.what;
        EXPECT_EQ(*c.b == *c.a, c.equal) << c.what;
    }
}

TEST_F(JtkNodesTest, PartHoldsShapesPerLodPrimitivesBrepAndXtBodies)
{
    JtkEntityPtr<JtkPart> part(F::createPart("p", 0, -1));
    JtkPolygonSet* fine = F::createPolygonSet(1, 0, 0);
    JtkPolygonSet* coarse = F::createPolygonSet(1, 0, 0);
    EXPECT_EQ(part->addShape(fine, 0), 1);
    // Level 2 is filled without level 1, so the part has three levels, 0 to 2, and the middle one
    // is empty.
    EXPECT_EQ(part->addShape(coarse, 2), 1);
    EXPECT_EQ(part->addShape(nullptr, 0), 0);
    // Valid levels run from 0 to kMaxLODs - 1, so -1 and kMaxLODs itself are the nearest values
    // that must be refused.
    EXPECT_EQ(part->addShape(fine, -1), 0);
    EXPECT_EQ(part->addShape(fine, JtkPart::kMaxLODs), 0);
    EXPECT_EQ(part->numPolyLODs(), 3);
    EXPECT_EQ(part->numPolyShapes(1), 0);
    JtkShape* got = nullptr;
    EXPECT_EQ(part->getPolyShape(2, 0, got), 1);
    EXPECT_EQ(got, coarse);
    // A failed lookup also clears the output, which still held the coarse set from the call
    // before.
    EXPECT_EQ(part->getPolyShape(2, 1, got), 0);
    EXPECT_EQ(got, nullptr);

    JtkPrimShape* prim = F::createPrimShape("JtkPrimBox", 0, 0);
    part->addPrimShape(prim, 1);
    JtkPrimShape* gotPrim = nullptr;
    // Primitive shapes have levels of their own: the highest used is 1, so there are two, although
    // the polygon shapes have three.
    EXPECT_EQ(part->numPrimLODs(), 2);
    EXPECT_EQ(part->getPrimShape(1, 0, gotPrim), 1);
    EXPECT_EQ(gotPrim, prim);

    EXPECT_EQ(part->getBrep(), nullptr);
    JtkBrep* brep = F::createBrep(-1);
    part->setBrep(brep);
    EXPECT_EQ(brep->addRegion(F::createRegion(-1)), 1);
    EXPECT_EQ(brep->addShell(F::createShell(-1)), 1);
    EXPECT_EQ(brep->addWire(F::createWire(-1)), 1);
    EXPECT_EQ(brep->addRegion(nullptr), 0);
    // One region, one shell and one wire make 3, so the null region was not counted. The part
    // returns the same brep that was set, not a copy.
    EXPECT_EQ(part->getBrep()->numRegions() + brep->numShells() + brep->numWires(), 3);
    EXPECT_EQ(brep->getWire(0)->isOfType(12), 1);

    EXPECT_EQ(part->addXTBody(40), 1);
    EXPECT_EQ(part->addXTBody(12), 1);
    // Bodies keep the order of the calls and are not sorted by number.
    EXPECT_EQ(part->xtBodies(), (std::vector<int>{40, 12}));

    // A body the toolkit refuses is not recorded; the part keeps taking the next ones.
    JtkTesting::failCreate("addXTBody");
    EXPECT_EQ(part->addXTBody(7), 0);
    JtkTesting::stopFailing("addXTBody");
    EXPECT_EQ(part->addXTBody(8), 1);
    EXPECT_EQ(part->xtBodies(), (std::vector<int>{40, 12, 8}));
}

TEST_F(JtkNodesTest, TopologyAcceptsOnlyItsOwnMembers)
{
    JtkEntityPtr<JtkRegion> region(F::createRegion(-1));
    JtkShell* shell = F::createShell(-1);
    EXPECT_EQ(region->addShell(shell), 1);
    EXPECT_EQ(region->getShell(0), shell);
    // The members are checked by type at run time, as the call compiles for any entity.
    EXPECT_EQ(shell->addFace(F::createRegion(-1)), 0); // a region is no face
    JtkEntityPtr<JtkWire> wire(F::createWire(-1));
    EXPECT_EQ(wire->addCurve(F::createMaterial(1)), 0); // nor is a material a curve
    EXPECT_EQ(wire->numCurves(), 0);
}

TEST_F(JtkNodesTest, UnitsAttributesAndPmiAttachOnce)
{
    JtkEntityPtr<JtkAssembly> node(F::createAssembly("a", 0, -1));
    EXPECT_EQ(node->getUnits(), 0);
    node->setUnits(2);
    EXPECT_EQ(node->getUnits(), 2);

    JtkMaterial* m = F::createMaterial(1);
    node->addAttrib(m);
    // Adding the same attribute again has no effect, so the count stays at one.
    node->addAttrib(m);
    EXPECT_EQ(node->numAttribs(), 1);
    EXPECT_EQ(node->addPMI(F::createMaterial(1)), 0); // not PMI
    EXPECT_EQ(node->numPMI(93), 0);
    EXPECT_EQ(node->getPMI(93, 0), nullptr);
}

TEST_F(JtkNodesTest, AnInstanceRefersToItsOriginalAndCarriesItsOwnTransform)
{
    JtkEntityPtr<JtkPart> part(F::createPart("bolt", 0, -1));
    // The two matrices differ only in elements 12 to 14, which hold the translation in
    // column-major order: 1, 2, 3 for the part and 9, 9, 9 for the instance.
    const double own[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const double placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 9, 9, 1};
    part->setTransform(F::createTransform(own));
    JtkEntityPtr<JtkInstance> instance(F::createInstance(part.get(), -1));
    instance->setTransform(F::createTransform(placed));
    EXPECT_EQ(instance->getOriginal(), part.get());
    // The instance was given no name and answers with that of its original.
    EXPECT_EQ(instance->getName().utf8(), "bolt");
    EXPECT_EQ(instance->getTransform()->elements()[12], 9);
    EXPECT_EQ(part->getTransform()->elements()[12], 1); // the original keeps its own
    // One reference is the test's own pointer and the other is the instance's, so the original
    // cannot disappear while an instance refers to it.
    EXPECT_EQ(part->refCount(), 2);
    EXPECT_EQ(F::createInstance(nullptr, -1), nullptr);
}

TEST_F(JtkNodesTest, TransformsAreColumnMajorAndNullIsIdentity)
{
    double m[16];
    // Each element holds its own index, so a transposed or shifted copy would show: element 13
    // must still read 13.
    for (int i = 0; i < 16; ++i)
        m[i] = i;
    JtkEntityPtr<JtkTransform> t(F::createTransform(m));
    double out[16];
    t->getElements(out);
    EXPECT_EQ(out[13], 13);
    EXPECT_FALSE(t->isIdentity());
    JtkEntityPtr<JtkTransform> identity(F::createTransform(nullptr));
    EXPECT_TRUE(identity->isIdentity());
}

TEST_F(JtkNodesTest, EntityListsAndLayersKeepTheirMembers)
{
    JtkEntityPtr<JtkEntityList> list(F::createEntityList(0));
    JtkPart* part = F::createPart("p", 0, -1);
    list->append(part);
    EXPECT_EQ(list->append(nullptr), 0);
    EXPECT_EQ(list->numEntities(), 1);
    // The list is the part's only holder, since a new entity starts without references.
    EXPECT_EQ(part->refCount(), 1);

    JtkLayerManager* manager = F::getLayerManager();
    ASSERT_NE(manager, nullptr);
    JtkLayer* found = nullptr;
    // Looking up a layer does not create it.
    EXPECT_EQ(manager->findLayer(5, found), 0);
    EXPECT_EQ(found, nullptr);
    JtkLayer* layer = manager->createLayer(5);
    // Creating a layer whose number is taken returns the existing one, so its members are not
    // lost.
    EXPECT_EQ(manager->createLayer(5), layer);
    EXPECT_EQ(manager->findLayer(5, found), 1);
    EXPECT_EQ(found, layer);
    layer->addEntity(part);
    layer->addEntity(part);
    EXPECT_EQ(layer->numEntities(), 1);
    // One reference from the list and one from the layer; adding the part to the layer twice did
    // not count twice.
    EXPECT_EQ(part->refCount(), 2);

    list->removeAll();
    EXPECT_EQ(list->numEntities(), 0);
    // Emptying the list gives up its reference, so the layer alone now keeps the part alive.
    EXPECT_EQ(part->refCount(), 1);
    JtkTesting::reset(); // drops the layers, and with them the last reference
    EXPECT_FALSE(JtkTesting::isLive(part));
}

TEST_F(JtkNodesTest, FailureSwitchesRefuseAChosenCreationFromItsNthCall)
{
    // The 2 is the first call to fail: "a" is created, and "b" and "c" are both refused, because
    // the failure lasts until stopFailing.
    JtkTesting::failCreate("createPart", 2);
    JtkEntityPtr<JtkPart> first(F::createPart("a", 0, -1));
    EXPECT_TRUE(first);
    EXPECT_EQ(F::createPart("b", 0, -1), nullptr);
    EXPECT_EQ(F::createPart("c", 0, -1), nullptr);
    // Refused calls count as well, so three attempts give 3 although one part was made.
    EXPECT_EQ(JtkTesting::createCalls("createPart"), 3);
    JtkEntityPtr<JtkAssembly> unaffected(F::createAssembly("x", 0, -1));
    EXPECT_TRUE(unaffected);
    JtkTesting::stopFailing("createPart");
    JtkEntityPtr<JtkPart> again(F::createPart("d", 0, -1));
    EXPECT_TRUE(again);

    JtkTesting::failCreate("createCADExporter");
    EXPECT_EQ(F::createCADExporter(), nullptr);
    // The switch goes by the factory method's name and so also covers getLayerManager, which
    // returns null in the same way.
    JtkTesting::failCreate("getLayerManager");
    EXPECT_EQ(F::getLayerManager(), nullptr);
}

} // namespace
