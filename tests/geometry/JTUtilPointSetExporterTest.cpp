/*
 * Exports single points and reads the resulting point set back from the registry under the point's
 * id. The fixture's model holds the points and styles, while the registry is both the exporter's
 * target and the place where styles are looked up. A style must therefore be in the registry's
 * style cache before the export if its material is to be attached. Forced toolkit failures show
 * what remains when the set cannot be made or filled.
 */
#include "geometry/JTUtilPointSetExporter.h"
#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilHelper.h"
#include "platform/host/memory/MemoryModel.h"
#include "platform/jtk/JtkPointSet.h"

#include "GeometryTestFixture.h"

namespace ZYL
{
namespace
{

class JTUtilPointSetExporterTest : public GeometryTest
{
protected:
    JtkPointSet* Export(const IPoint& point)
    {
        JTUtilPointSetExporter exporter(registry, &point);
        // Success is expected even when the toolkit refuses the point, so callers must judge the
        // outcome by the returned pointer.
        EXPECT_TRUE(exporter.Export());
        // The cast gives null both for an id that is not registered and for an entity of another
        // type.
        return dynamic_cast<JtkPointSet*>(registry.FindEntity(point.Id()));
    }

    MemoryModel model;
    JTUtilHelper registry;
};

TEST_F(JTUtilPointSetExporterTest, PointBecomesOneVertexWithItsStylesMaterial)
{
    MemoryRenderStyle& red = model.AddStyle("red", Color(255, 0, 0));
    registry.RenderStyleCache().AddRenderStyle(&red);
    MemoryPoint& point = model.AddPoint("p", 1.5, -2, 1e-9);
    point.AddStyle("red");

    JtkPointSet* set = Export(point);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->numSets(), 1);
    const JtkShapeSet& only = set->sets()[0];
    EXPECT_EQ(only.vertices, (std::vector<float>{1.5f, -2.0f, 1e-9f}));
    EXPECT_TRUE(only.normals.empty());
    EXPECT_TRUE(only.colours.empty());
    EXPECT_TRUE(only.texCoords.empty());
    EXPECT_EQ(only.flags, 0);
    JtkMaterial* material = nullptr;
    EXPECT_EQ(set->getMaterial(material), 1);
    EXPECT_EQ(material, registry.RenderStyleCache().GetMaterial(UTF8String("red")));
    EXPECT_EQ(JtkTesting::refCount(set), 1); // the registry's
}

TEST_F(JTUtilPointSetExporterTest, PointWithoutMaterialIsStillRegistered)
{
    MemoryPoint& point = model.AddPoint("p", 0, 0, 0);
    // The point names a style that was never put in the cache, so no material is looked for
    // further or created.
    point.AddStyle("unregistered");
    JtkPointSet* set = Export(point);
    ASSERT_NE(set, nullptr);
    JtkMaterial* material = nullptr;
    EXPECT_EQ(set->getMaterial(material), 0);
    EXPECT_EQ(JtkTesting::createCalls("createMaterial"), 0);
}

TEST_F(JTUtilPointSetExporterTest, RefusedPointRegistersNothing)
{
    MemoryPoint& point = model.AddPoint("p", 1, 2, 3);
    JtkTesting::failCreate("createPointSet");
    EXPECT_EQ(Export(point), nullptr);

    // A set that refuses the point is dropped again, after the assertion hook.
    JtkTesting::stopFailing("createPointSet");
    JtkTesting::failCreate("addPoints");
    // Both counts are taken just before the second attempt, so the differences belong to that run
    // alone: one more assertion and no set left alive.
    const size_t liveBefore = JtkTesting::liveEntities(22);
    const unsigned long assertsBefore = testing::AssertCallCount();
    EXPECT_EQ(Export(point), nullptr);
    EXPECT_EQ(testing::AssertCallCount(), assertsBefore + 1);
    EXPECT_EQ(JtkTesting::liveEntities(22), liveBefore);
}

} // namespace
} // namespace ZYL
