/*
 * Pins down the numeric type tree that the toolkit's entities answer to, since other code relies
 * on the numbers themselves. A table gives a maker, a type number and the ancestors for each kind,
 * and one test creates each entity and compares its answers with the table. A second test asks the
 * static functions about numbers directly, including ones for which the table has no entity. The
 * remaining tests cover allocation indices and the names of primitive shapes.
 */
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkConfig.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkLayerManager.h"

#include "JtkTestFixture.h"

#include <functional>
#include <set>
#include <vector>

namespace
{

using JtkEntityTest = JtkTest;

// A row of the expected tree. A new kind needs its full chain of ancestors here, because a number
// left out is treated as unrelated when it is among the probes.
struct Kind
{
    const char* name;
    std::function<JtkEntity*()> make;
    int type;
    std::vector<int> ancestors; // every type the entity is a sub-type of, itself excluded
};

std::vector<Kind> kinds()
{
    using F = JtkEntityFactory;
    // The lambda for the transform captures this array by value, as it runs after this function
    // has returned and a reference would dangle.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return {
        {"JtkPart", [] { return F::createPart("p", 0, -1); }, 35, {1, 2, 3, 4}},
        {"JtkAssembly", [] { return F::createAssembly("a", 0, -1); }, 36, {1, 2, 3, 4}},
        {"JtkInstance",
         [] { return F::createInstance(F::createPart("p", 0, -1), -1); },
         37,
         {1, 2, 3}},
        {"JtkBrep", [] { return F::createBrep(-1); }, 6, {1, 2}},
        {"JtkRegion", [] { return F::createRegion(-1); }, 39, {1, 2, 5}},
        {"JtkShell", [] { return F::createShell(-1); }, 7, {1, 2, 5}},
        {"JtkWire", [] { return F::createWire(-1); }, 12, {1, 2, 5}},
        {"JtkFace", [] { return F::createFace(-1); }, 8, {1, 2, 5}},
        {"JtkLoop", [] { return F::createLoop(-1); }, 9, {1, 2, 5}},
        {"JtkCoedge", [] { return F::createCoedge(-1); }, 10, {1, 2, 5}},
        {"JtkEdge", [] { return F::createEdge(-1); }, 11, {1, 2, 5}},
        {"JtkVertex", [] { return F::createVertex(-1); }, 13, {1, 2, 5}},
        {"JtkPoint", [] { return F::createPoint(); }, 14, {1, 2}},
        {"JtkXYZCurve", [] { return F::createXYZCurve(1, 2); }, 16, {1, 2, 15}},
        {"JtkUVCurve", [] { return F::createUVCurve(1, 2); }, 17, {1, 2, 15}},
        {"JtkLineCurve",
         [] { return F::createLineCurve(F::createPoint(), F::createPoint(1, 0, 0)); },
         18,
         {1, 2, 15}},
        {"JtkNURBSSurface", [] { return F::createNURBSSurface(1, 1, 2, 2); }, 25, {1, 2}},
        {"JtkTriStripSet", [] { return F::createTriStripSet(1, 0, 0); }, 21, {1, 2, 57}},
        {"JtkPointSet", [] { return F::createPointSet(); }, 22, {1, 2, 57}},
        {"JtkLineStripSet", [] { return F::createLineStripSet(); }, 23, {1, 2, 57}},
        {"JtkPolygonSet", [] { return F::createPolygonSet(1, 0, 0); }, 24, {1, 2, 57}},
        {"JtkPrimShape", [] { return F::createPrimShape("", 0, 0); }, 26, {1, 2}},
        {"JtkMaterial", [] { return F::createMaterial(1); }, 28, {1, 2, 27}},
        {"JtkXTMaterial", [] { return F::createXTMaterial(); }, 29, {1, 2, 27}},
        {"JtkTransform", [identity] { return F::createTransform(identity); }, 30, {1, 2, 27}},
        {"JtkTexImage", [] { return F::createTexImage(); }, 31, {1, 2, 27}},
        {"JtkTexImageDescription", [] { return F::createTexImageDescription(); }, 32, {1, 2}},
        {"JtkProperty", [] { return F::createProperty("k", "v", 1, 1); }, 33, {1, 2}},
        {"JtkEntityList", [] { return F::createEntityList(0); }, 38, {1, 2}},
        {"JtkLayer", [] { return F::getLayerManager()->createLayer(3); }, 34, {1, 2}},
        {"JtkLayerManager", [] { return F::getLayerManager(); }, 40, {1}},
        {"JtkCADExporter", [] { return F::createCADExporter(); }, 41, {1}},
        {"JtkCADImporter", [] { return F::createCADImporter(); }, 42, {1}},
        {"JtkConfig", [] { return F::createConfig(); }, 43, {1}},
    };
}

// The numbers the library tests with, beside the kind's own ancestors.
const int kProbes[] = {1,  2,  3,  4,  5,  6,  7,  12, 21, 22, 23,
                       24, 27, 35, 36, 37, 39, 57, 93, 94, 96, 129};

TEST_F(JtkEntityTest, EveryKindAnswersItsPlaceInTheTypeTree)
{
    for (const Kind& k : kinds())
    {
        SCOPED_TRACE(k.name);
        JtkEntity* e = k.make();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->typeID(), k.type);
        EXPECT_EQ(e->typeIDName().utf8(), k.name);
        EXPECT_EQ(e->isOfType(k.type), 1);
        EXPECT_EQ(e->isOfSubType(k.type), 1); // a type is a sub-type of itself
        // The two queries differ on ancestors: isOfSubType accepts them, isOfType accepts the
        // exact number alone. A JtkPart, type 35, is a sub-type of 4 but not of type 4.
        for (int a : k.ancestors)
        {
            EXPECT_EQ(e->isOfSubType(a), 1) << a;
            EXPECT_EQ(e->isOfType(a), 0) << a;
        }
        // The probes are shared by all kinds, so those that are true for this one are left out.
        // For JtkPart, 1 to 4 and 35 are passed over and the others, such as 5 and 57, must be
        // refused.
        const std::set<int> yes(k.ancestors.begin(), k.ancestors.end());
        for (int probe : kProbes)
        {
            if (probe == k.type || yes.count(probe) != 0)
                continue;
            EXPECT_EQ(e->isOfSubType(probe), 0) << probe;
        }
    }
}

TEST_F(JtkEntityTest, ReservedNumbersHoldTheRelationsTheLibraryReliesOn)
{
    using E = JtkEntity;
    // Annotations and reference geometry are visual PMI, apart from each other.
    for (int t : {100, 103, 104, 105, 112})
    {
        // These numbers sit below both 96 and 94, and outside the separate branch under 129.
        EXPECT_TRUE(E::isSubTypeOf(t, 96)) << t;
        EXPECT_TRUE(E::isSubTypeOf(t, 94)) << t;
        EXPECT_FALSE(E::isSubTypeOf(t, 129)) << t;
    }
    for (int t : {130, 131, 132})
    {
        EXPECT_TRUE(E::isSubTypeOf(t, 129)) << t;
        // The branch under 129 still belongs to 93, so a test against 93 covers it together with
        // kinds such as 124, which is below 93 but not below 94.
        EXPECT_TRUE(E::isSubTypeOf(t, 93)) << t;
        EXPECT_FALSE(E::isSubTypeOf(t, 96)) << t;
    }
    EXPECT_TRUE(E::isSubTypeOf(124, 93));
    EXPECT_FALSE(E::isSubTypeOf(124, 94));
    // B-rep faces, loops, coedges, edges, vertices are topology; curves and surfaces are not.
    for (int t : {8, 9, 10, 11, 13})
        EXPECT_TRUE(E::isSubTypeOf(t, 5)) << t;
    for (int t : {16, 17, 18, 19, 20})
        EXPECT_TRUE(E::isSubTypeOf(t, 15)) << t;
    for (int t : {14, 15, 25, 6})
        EXPECT_FALSE(E::isSubTypeOf(t, 5)) << t;
    // Only nodes, PMI and (by exact type) regions are layer-eligible; nothing else is a node.
    for (int t : {5, 6, 7, 8, 12, 14, 15, 21, 22, 23, 24, 25, 26, 28, 34, 38})
    {
        // A wrong yes for 3 or 93 would make one of these kinds pass for a node or for PMI.
        EXPECT_FALSE(E::isSubTypeOf(t, 3)) << t;
        EXPECT_FALSE(E::isSubTypeOf(t, 93)) << t;
    }
    // Everything but the four toolkit-owned kinds is reference counted.
    for (int t : {3, 5, 6, 14, 15, 25, 26, 27, 32, 33, 34, 38, 57, 93})
        EXPECT_TRUE(E::isSubTypeOf(t, 2)) << t;
    // These are the layer manager, exporter, importer and configuration. Code that counts
    // references has to rule them out by this test.
    for (int t : {40, 41, 42, 43})
        EXPECT_FALSE(E::isSubTypeOf(t, 2)) << t;
    // An unknown number belongs nowhere, not even under the root type 1, and its name is an empty
    // string and not null.
    EXPECT_FALSE(E::isSubTypeOf(999, 1));
    EXPECT_STREQ(E::typeName(999), "");
}

TEST_F(JtkEntityTest, AllocIndexIsDistinctAndStable)
{
    std::set<long> seen;
    // Holding all fifty keeps them alive together, so the indices are compared among entities that
    // exist at the same time.
    std::vector<JtkEntityPtr<JtkEntity>> held;
    for (int i = 0; i < 50; ++i)
    {
        // Two kinds take turns, which shows that indices are distinct across kinds and not just
        // within one. The cast gives both branches of the conditional a common pointer type.
        JtkEntity* e = i % 2 ? static_cast<JtkEntity*>(JtkEntityFactory::createMaterial(1))
                             : JtkEntityFactory::createTexImage();
        held.emplace_back(e);
        // The second member of the result is false when the index was already in the set, so a
        // duplicate fails at once.
        EXPECT_TRUE(seen.insert(e->allocIndex()).second);
    }
    EXPECT_EQ(held[7]->allocIndex(), held[7]->allocIndex());
}

TEST_F(JtkEntityTest, PrimitiveShapesNameTheirKind)
{
    // The name given at creation replaces the general one; with an empty name, as in the table
    // above, the entity answers "JtkPrimShape".
    JtkEntityPtr<JtkPrimShape> cylinder(JtkEntityFactory::createPrimShape("JtkPrimCylinder", 1, 0));
    EXPECT_EQ(cylinder->typeIDName().utf8(), "JtkPrimCylinder");
    // Both start at -1, a value not used at creation, so an output left unwritten would be
    // noticed.
    int colour = -1, texture = -1;
    cylinder->getBindings(colour, texture);
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(texture, 0);
}

} // namespace
