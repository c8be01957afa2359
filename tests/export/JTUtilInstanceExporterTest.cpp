/*
 * Exports instances of components whose toolkit nodes are already registered and checks which node
 * each placement ends up on. The first visible placement takes the component's own node and sets
 * its transform, while a later one gets an instance node that points to it. The shared registry
 * carries the state from one export to the next, so the component's node, box and unit have to be
 * registered first and the order of the exports matters. A successful placement files a node and a
 * placed box under the instance id, and a refused one files neither.
 */
#include "export/JTUtilInstanceExporter.h"

#include "tests/export/StructureTestFixture.h"

using namespace ZYL;

namespace
{

class InstanceExporterTest : public StructureTest
{
protected:
    // Adds a new model instance and runs a new exporter on the shared registry, so calls in a row
    // act as successive placements. With a null transform the instance is left as the model made
    // it.
    bool ExportInstance(const UTF8String& id, const UTF8String& componentId,
                        const Matrix3d* transform)
    {
        MemoryInstance& instance = model.AddInstance(id, componentId);
        if (transform != nullptr)
            instance.SetTransformMatrix(*transform);
        return JTUtilInstanceExporter(&instance, registry).Export();
    }

    JTBoundingBox3d UnitBox() const
    {
        // With a side of 1 at the origin, the placed minimum equals the translation and the
        // maximum is 1 more on each axis.
        return JTBoundingBox3d(Position(0, 0, 0), Position(1, 1, 1));
    }
};

TEST_F(InstanceExporterTest, FirstPlacementMovesTheComponentNodeLaterOnesMakeInstanceNodes)
{
    const JTBoundingBox3d box = UnitBox();
    JtkPart* part = RegisterPartNode("bolt", &box);
    const Matrix3d first = MemoryModel::Translation(10, 0, 0);
    const Matrix3d second = MemoryModel::Translation(0, 20, 0);

    ASSERT_TRUE(ExportInstance("left", "bolt", &first));
    // The component and its first instance share one node, so a change to it through either id
    // shows in both.
    EXPECT_EQ(registry.FindEntity("left"), part);
    EXPECT_TRUE(registry.IsInstanced(part));
    EXPECT_EQ(TranslationOf(TransformOf(part)), (std::array<double, 3>{10, 0, 0}));

    ASSERT_TRUE(ExportInstance("right", "bolt", &second));
    auto* instance = dynamic_cast<JtkInstance*>(registry.FindEntity("right"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getOriginal(), part);
    EXPECT_EQ(TranslationOf(TransformOf(instance)), (std::array<double, 3>{0, 20, 0}));
    // The second placement leaves the component node where the first put it.
    EXPECT_EQ(TranslationOf(TransformOf(part)), (std::array<double, 3>{10, 0, 0}));

    JTBoundingBox3d placed;
    ASSERT_TRUE(registry.FindBoundingBox("right", placed));
    EXPECT_TRUE(placed.IsValid());
    // The second translation moves y from 0..1 to 20..21. The box follows this placement and not
    // the one already on the component node.
    EXPECT_DOUBLE_EQ(placed.min[1], 20.0);
    EXPECT_DOUBLE_EQ(placed.max[1], 21.0);
    ASSERT_TRUE(registry.FindBoundingBox("left", placed));
    EXPECT_DOUBLE_EQ(placed.min[0], 10.0);
}

TEST_F(InstanceExporterTest, AnInvisibleInstanceLeavesNoTraceAndTheNextVisibleOneIsFirst)
{
    JtkPart* part = RegisterPartNode("bolt");
    MemoryInstance& hidden = model.AddInstance("hidden", "bolt").SetVisibility(false);
    hidden.SetTransformMatrix(MemoryModel::Translation(5, 5, 5));
    // Skipping an invisible instance counts as success, so the result alone does not tell whether
    // a node was filed.
    EXPECT_TRUE(JTUtilInstanceExporter(&hidden, registry).Export());
    EXPECT_EQ(registry.FindEntity("hidden"), nullptr);
    JTBoundingBox3d box;
    EXPECT_FALSE(registry.FindBoundingBox("hidden", box));
    EXPECT_FALSE(registry.IsInstanced(part));
    EXPECT_EQ(part->getTransform(), nullptr);

    ASSERT_TRUE(ExportInstance("shown", "bolt", nullptr));
    EXPECT_EQ(registry.FindEntity("shown"), part);
    // No instance node was asked for, which shows that the hidden instance did not use up the
    // first placement.
    EXPECT_EQ(JtkTesting::createCalls("createInstance"), 0);
    // A component without a registered box gives the instance an invalid one.
    ASSERT_TRUE(registry.FindBoundingBox("shown", box));
    EXPECT_FALSE(box.IsValid());
}

TEST_F(InstanceExporterTest, TheTransformScalesFromTheComponentUnitToTheInstanceUnit)
{
    const JTBoundingBox3d box = UnitBox();
    JtkPart* part = RegisterPartNode("bolt", &box, eUnitMillimeter);
    // No transform: the identity, still scaled from millimetres to metres.
    MemoryInstance& plain = model.AddInstance("plain", "bolt").SetLengthUnit(eUnitMeter);
    ASSERT_TRUE(JTUtilInstanceExporter(&plain, registry).Export());
    const std::array<double, 16> m = TransformOf(part);
    // One millimetre is 0.001 metres, and that factor sits on the three scale elements. The last
    // diagonal element stays 1, or it would scale the result again.
    EXPECT_DOUBLE_EQ(m[0], 0.001);
    EXPECT_DOUBLE_EQ(m[5], 0.001);
    EXPECT_DOUBLE_EQ(m[10], 0.001);
    EXPECT_DOUBLE_EQ(m[15], 1.0);
    JTBoundingBox3d placed;
    ASSERT_TRUE(registry.FindBoundingBox("plain", placed));
    // The box is scaled along with the node: a maximum of 1 millimetre becomes 0.001 metres.
    EXPECT_DOUBLE_EQ(placed.max[0], 0.001);

    // A translation stays in the instance's (the parent's) unit.
    MemoryInstance& moved = model.AddInstance("moved", "bolt").SetLengthUnit(eUnitMeter);
    moved.SetTransformMatrix(MemoryModel::Translation(2, 0, 0));
    ASSERT_TRUE(JTUtilInstanceExporter(&moved, registry).Export());
    auto* second = dynamic_cast<JtkInstance*>(registry.FindEntity("moved"));
    ASSERT_NE(second, nullptr);
    const std::array<double, 16> n = TransformOf(second);
    EXPECT_DOUBLE_EQ(n[0], 0.001);
    // Element 12 is the x translation. It stays 2 metres; scaling it like the geometry would give
    // 0.002.
    EXPECT_DOUBLE_EQ(n[12], 2.0);
}

TEST_F(InstanceExporterTest, AComponentWithoutAPlaceableNodeIsRefused)
{
    // Not exported at all, and registered as something that cannot be placed.
    EXPECT_FALSE(ExportInstance("a", "missing", nullptr));
    registry.AddJTEntity("mesh", JtkEntityFactory::createPolygonSet(1, 0, 0), false);
    EXPECT_FALSE(ExportInstance("b", "mesh", nullptr));
    JtkPart* part = RegisterPartNode("part");
    // This node is itself a placement of part, so it cannot serve as the component node of another
    // placement.
    JtkInstance* elsewhere = JtkEntityFactory::createInstance(part, -1);
    registry.AddJTEntity("instanceNode", elsewhere, false);
    EXPECT_FALSE(ExportInstance("c", "instanceNode", nullptr));

    JTBoundingBox3d box;
    for (const char* id : {"a", "b", "c"})
    {
        EXPECT_EQ(registry.FindEntity(id), nullptr) << id;
        EXPECT_FALSE(registry.FindBoundingBox(id, box)) << id;
    }
}

TEST_F(InstanceExporterTest, AnAssemblyIsPlacedLikeAPart)
{
    JtkAssembly* sub = JtkEntityFactory::createAssembly(JtkString("sub"), 0, -1);
    registry.AddJTEntity("sub", sub, false);
    const Matrix3d shift = MemoryModel::Translation(0, 0, 4);
    ASSERT_TRUE(ExportInstance("first", "sub", &shift));
    EXPECT_EQ(registry.FindEntity("first"), sub);
    EXPECT_EQ(TranslationOf(TransformOf(sub)), (std::array<double, 3>{0, 0, 4}));
    // Even without a transform this placement needs a node of its own, because the first one has
    // taken sub.
    ASSERT_TRUE(ExportInstance("second", "sub", nullptr));
    auto* second = dynamic_cast<JtkInstance*>(registry.FindEntity("second"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getOriginal(), sub);
}

TEST_F(InstanceExporterTest, ALaterPlacementTheToolkitCannotMakeIsDropped)
{
    RegisterPartNode("bolt");
    ASSERT_TRUE(ExportInstance("first", "bolt", nullptr));
    // Set after the first placement, which needs no instance node and so would not have met the
    // failure.
    JtkTesting::failCreate("createInstance");
    EXPECT_FALSE(ExportInstance("second", "bolt", nullptr));
    EXPECT_EQ(registry.FindEntity("second"), nullptr);
    JTBoundingBox3d box;
    EXPECT_FALSE(registry.FindBoundingBox("second", box));
}

TEST_F(InstanceExporterTest, APlacementWhoseTransformTheToolkitRefusesIsAFailure)
{
    // Refused for the first placement (the component node itself) and for a later one (a new
    // instance node): neither may silently stand at the identity.
    const Matrix3d moved = MemoryModel::Translation(10, 0, 0);
    JtkPart* part = RegisterPartNode("bolt");
    ASSERT_TRUE(ExportInstance("first", "bolt", &moved));
    JtkTesting::failCreate("createTransform");
    EXPECT_FALSE(ExportInstance("second", "bolt", &moved));
    EXPECT_EQ(registry.FindEntity("second"), nullptr);
    // The transform is asked for before the instance node, so a refused transform leaves no unused
    // node behind.
    EXPECT_EQ(JtkTesting::createCalls("createInstance"), 0);

    JtkPart* other = RegisterPartNode("nut");
    EXPECT_FALSE(ExportInstance("third", "nut", &moved));
    EXPECT_EQ(registry.FindEntity("third"), nullptr);
    // A failed first placement does not mark the node as instanced, so it does not count as taken.
    EXPECT_FALSE(registry.IsInstanced(other));
    EXPECT_EQ(other->getTransform(), nullptr);
    EXPECT_EQ(TranslationOf(TransformOf(part)), (std::array<double, 3>{10, 0, 0}));
}

} // namespace
