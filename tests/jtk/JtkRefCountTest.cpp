/*
 * Pins down who owns a toolkit entity and when it is deleted. An entity starts with a count of
 * zero, a JtkEntityPtr or a parent adds one reference, and the release that brings the count back
 * to zero deletes it. Parents pass this on to what they hold, so dropping the root releases a
 * whole graph. The tests watch counts through refCount, and deletion through isLive and the number
 * of live entities, since a deleted entity can no longer be asked.
 */
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkEntityPtr.h"

#include "JtkTestFixture.h"

#include <map>
#include <vector>

namespace
{

using JtkRefCountTest = JtkTest;

TEST_F(JtkRefCountTest, TheLastUnrefDeletesANewEntityStartsUnreferenced)
{
    JtkMaterial* m = JtkEntityFactory::createMaterial(1);
    // Creation hands over no reference. Two ref calls and one unref therefore leave 1, and the
    // second unref reaches zero and deletes.
    EXPECT_EQ(JtkTesting::refCount(m), 0);
    m->ref();
    m->ref();
    m->unref();
    EXPECT_TRUE(JtkTesting::isLive(m));
    EXPECT_EQ(JtkTesting::refCount(m), 1);
    m->unref();
    EXPECT_FALSE(JtkTesting::isLive(m));
}

TEST_F(JtkRefCountTest, EntityPtrHoldsExactlyOneReferencePerHolder)
{
    JtkPart* part = JtkEntityFactory::createPart("p", 0, -1);
    {
        JtkEntityPtr<JtkPart> a(part);
        EXPECT_EQ(part->refCount(), 1);
        JtkEntityPtr<JtkPart> b = a;
        EXPECT_EQ(part->refCount(), 2);
        JtkEntityPtr<JtkHierarchy> up = a; // converting copy
        EXPECT_EQ(part->refCount(), 3);
        // A move passes b's reference on without touching the count and leaves b empty.
        JtkEntityPtr<JtkPart> moved = std::move(b);
        EXPECT_EQ(part->refCount(), 3);
        EXPECT_FALSE(b);
        // The braces build temporaries that are copied into the containers and destroyed at the
        // end of each statement, so each container adds exactly one: 3 becomes 5.
        std::vector<JtkEntityPtr<JtkEntity>> list{JtkEntityPtr<JtkEntity>(part)};
        std::map<int, JtkEntityPtr<JtkPart>> byId{{1, a}};
        EXPECT_EQ(part->refCount(), 5);
        a = a; // self-assignment keeps the count
        EXPECT_EQ(part->refCount(), 5);
        up = nullptr;
        EXPECT_EQ(part->refCount(), 4);
    }
    // Four holders were left at the end of the block: a, moved, list and byId. Their release takes
    // the count from 4 to 0.
    EXPECT_FALSE(JtkTesting::isLive(part));
}

TEST_F(JtkRefCountTest, TopologyListsConvertElementWise)
{
    std::vector<JtkEntityPtr<JtkTopology>> topology{JtkEntityFactory::createRegion(-1),
                                                    JtkEntityFactory::createWire(-1)};
    JtkTopology* region = topology[0].get();
    // The iterator range converts each element to the base pointer type, and each copy takes its
    // own reference, so the region is held twice until topology is cleared.
    std::vector<JtkEntityPtr<JtkEntity>> entities(topology.begin(), topology.end());
    EXPECT_EQ(region->refCount(), 2);
    topology.clear();
    EXPECT_EQ(region->refCount(), 1);
    EXPECT_EQ(entities[0]->isOfType(39), 1);
}

TEST_F(JtkRefCountTest, ToolkitOwnedKindsAreHeldWithoutAReference)
{
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    {
        JtkEntityPtr<JtkEntity> held(exporter);
        // A count of -1 marks an entity that is not counted: holding it leaves the number alone,
        // and letting go does not delete it.
        EXPECT_EQ(JtkTesting::refCount(exporter), -1);
    }
    EXPECT_TRUE(JtkTesting::isLive(exporter)); // released only at process exit
}

TEST_F(JtkRefCountTest, AParentKeepsWhatItHoldsAndReleasesItWithItself)
{
    const size_t before = JtkTesting::liveEntities();
    JtkAssembly* top = JtkEntityFactory::createAssembly("top", 0, -1);
    // The only reference to top from outside the graph. The entities made below start at zero and
    // are kept alive solely by the parent they are handed to.
    JtkEntityPtr<JtkAssembly> root(top);
    JtkPart* part = JtkEntityFactory::createPart("part", 0, -1);
    JtkPolygonSet* shape = JtkEntityFactory::createPolygonSet(1, 0, 0);
    JtkMaterial* material = JtkEntityFactory::createMaterial(1);
    const double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    shape->setMaterial(material);
    part->addShape(shape, 0);
    part->setTransform(JtkEntityFactory::createTransform(t));
    part->addProperty(JtkEntityFactory::createProperty("k", 1, 1, 1));
    top->addChild(part);
    top->addChild(JtkEntityFactory::createInstance(part, -1));
    part->setBrep(JtkEntityFactory::createBrep(-1));
    part->getBrep()->addRegion(JtkEntityFactory::createRegion(-1));
    // The nine are the assembly, part, polygon set, material, transform, property, instance, brep
    // and region.
    EXPECT_EQ(JtkTesting::liveEntities(), before + 9);
    EXPECT_EQ(part->refCount(), 2); // the assembly and the instance

    root = nullptr;
    // The part goes only when both the assembly and the instance have let go of it, so a missed
    // release on either side would show here.
    EXPECT_EQ(JtkTesting::liveEntities(), before);
}

TEST_F(JtkRefCountTest, RepeatedBuildAndReleaseDoesNotGrowTheLiveCount)
{
    auto once = []
    {
        JtkEntityPtr<JtkPart> part(JtkEntityFactory::createPart("p", 0, -1));
        JtkPolygonSet* set = JtkEntityFactory::createPolygonSet(1, 1, 0);
        const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        set->addPolygon(v, 3, v, 3, v, 3, nullptr, 0, 0);
        part->addShape(set, 0);
        float* vertices = nullptr;
        float* normals = nullptr;
        float* colours = nullptr;
        float* tex = nullptr;
        int nv, nn, nc, nt;
        // getSet hands out buffers that the caller must give back through deleteMemory;
        // outstandingBuffers would rise with each round if one were kept.
        set->getSet(0, vertices, nv, normals, nn, colours, nc, tex, nt);
        JtkEntityFactory::deleteMemory(vertices);
        JtkEntityFactory::deleteMemory(normals);
        JtkEntityFactory::deleteMemory(colours);
    };
    // One run before measuring, so that anything allocated only on first use belongs to the
    // baseline and does not look like growth.
    once();
    const size_t live = JtkTesting::liveEntities();
    const size_t buffers = JtkTesting::outstandingBuffers();
    for (int i = 0; i < 20; ++i)
        once();
    EXPECT_EQ(JtkTesting::liveEntities(), live);
    EXPECT_EQ(JtkTesting::outstandingBuffers(), buffers);
}

// Entities still alive when the process ends are freed then, whatever holds them: a graph
// with shared children, an unreferenced orphan and a reference held by a static object that is
// destroyed after the toolkit reclaimed everything. The child process must end cleanly (under the
// sanitizer build a double free or use after free would fail it).
TEST_F(JtkRefCountTest, ProcessExitFreesWhatIsStillAlive)
{
    // The block runs in a child process and must leave through std::exit, which runs static
    // destructors and exit handlers. Returning or aborting would skip the teardown being tested.
    EXPECT_EXIT(
        {
            static std::vector<JtkEntityPtr<JtkEntity>> heldByAStatic;
            JtkAssembly* top = JtkEntityFactory::createAssembly("top", 0, -1);
            JtkPart* part = JtkEntityFactory::createPart("part", 0, -1);
            top->addChild(part);
            top->addChild(JtkEntityFactory::createInstance(part, -1));
            heldByAStatic.emplace_back(top);
            heldByAStatic.emplace_back(part);
            JtkEntityFactory::createMaterial(1); // never referenced
            JtkEntityFactory::createCADExporter();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
