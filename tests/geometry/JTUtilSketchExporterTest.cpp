/*
 * Exports sketches whose curves and points are already in the registry, and checks that their
 * entities end up in one list under the sketch's id. The pieces must be registered before the
 * export, which takes them from their own ids and puts curves ahead of points. Without a stream
 * the lists hold JT entities; with a stream set to XT B-rep they hold integer tags instead. Pieces
 * that yield nothing are counted through the assertion hook and do not fail the export.
 */
#include "geometry/JTUtilSketchExporter.h"
#include "export/JTUtilHelper.h"
#include "platform/host/memory/MemoryModel.h"
#include "platform/jtk/JtkPointSet.h"
#include "platform/jtk/JtkWire.h"
#include "session/JTUtilOutputStream.h"

#include "GeometryTestFixture.h"

#include <vector>

namespace ZYL
{
namespace
{

using EntityList = std::vector<JtkEntityPtr<JtkEntity>>;

class JTUtilSketchExporterTest : public GeometryTest
{
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        // Separate entities let a compared list show which piece landed at which position.
        wire1 = JtkEntityFactory::createWire(-1);
        wire2 = JtkEntityFactory::createWire(-1);
        wire3 = JtkEntityFactory::createWire(-1);
        pointSet = JtkEntityFactory::createPointSet();
    }
    // Curve c1 as one wire, c2 as two, point p1 as a point set; the sketch lists all three.
    MemorySketch& RegisterPieces()
    {
        registry.AddJTEntityList("c1", EntityList{wire1}, false);
        registry.AddJTEntityList("c2", EntityList{wire2, wire3}, false);
        registry.AddJTEntity("p1", pointSet.get(), false);
        return model.AddSketch("s").AddCurve("c1").AddCurve("c2").AddPoint("p1");
    }
    bool Export(const ISketch* sketch, JTUtilOutputStream* stream = nullptr)
    {
        JTUtilSketchExporter exporter(sketch, &registry, stream);
        return exporter.Export();
    }
    EntityList SketchEntities()
    {
        EntityList entities;
        // A missing entry fails here, so an empty result means that the sketch was registered with
        // an empty list.
        EXPECT_TRUE(registry.FindJTEntityList("s", entities));
        return entities;
    }

    MemoryModel model;
    JTUtilHelper registry;
    // These references keep the pieces alive across the export and count towards the reference
    // counts that are checked.
    JtkEntityPtr<JtkEntity> wire1, wire2, wire3, pointSet;
};

TEST_F(JTUtilSketchExporterTest, CurvesThenPointsMoveUnderTheSketch)
{
    const MemorySketch& sketch = RegisterPieces();
    EXPECT_TRUE(Export(&sketch));
    EXPECT_EQ(SketchEntities(), (EntityList{wire1, wire2, wire3, pointSet}));

    // Gathering moves the pieces: the curve and point ids no longer lead to anything afterwards.
    EntityList gone;
    EXPECT_FALSE(registry.FindJTEntityList("c1", gone));
    EXPECT_FALSE(registry.FindJTEntityList("c2", gone));
    EXPECT_EQ(registry.FindEntity("p1"), nullptr);
    // The point set lives on in the sketch's list (ours and the registry's references).
    EXPECT_EQ(JtkTesting::refCount(pointSet.get()), 2);
    EXPECT_EQ(testing::AssertCallCount(), 0u);
}

TEST_F(JTUtilSketchExporterTest, MissingPiecesAreSkipped)
{
    registry.AddJTEntityList("c2", EntityList{wire2}, false);
    registry.AddJTEntityList("empty", EntityList{}, false);
    // "never" and "nop" have no entry and "empty" has one without entities. Each of the three
    // raises one assertion, and wire2 is still gathered.
    const MemorySketch& sketch =
        model.AddSketch("s").AddCurve("never").AddCurve("empty").AddCurve("c2").AddPoint("nop");
    EXPECT_TRUE(Export(&sketch));
    EXPECT_EQ(SketchEntities(), (EntityList{wire2}));
    EXPECT_EQ(testing::AssertCallCount(), 3u);
    EntityList kept;
    EXPECT_TRUE(registry.FindJTEntityList("empty", kept)); // an empty entry stays
}

TEST_F(JTUtilSketchExporterTest, EmptySketchRegistersAnEmptyList)
{
    // A sketch without pieces is a valid export, whereas a null sketch is refused.
    EXPECT_TRUE(Export(&model.AddSketch("s")));
    EXPECT_TRUE(SketchEntities().empty());
    EXPECT_FALSE(Export(nullptr));
}

TEST_F(JTUtilSketchExporterTest, SecondExportKeepsTheFirstList)
{
    const MemorySketch& sketch = RegisterPieces();
    EXPECT_TRUE(Export(&sketch));
    // The first run emptied the piece ids, so this one finds nothing to gather. It still reports
    // success and must not replace the sketch's list with an empty one.
    EXPECT_TRUE(Export(&sketch));
    EXPECT_EQ(SketchEntities(), (EntityList{wire1, wire2, wire3, pointSet}));
}

TEST_F(JTUtilSketchExporterTest, XTBrepJoinsTheTagLists)
{
    registry.AddPSEntityList("c1", {11});
    registry.AddPSEntityList("c2", {21, 22});
    registry.AddPSEntityList("p1", {31});
    // A JT entity under a curve id is not what an XT sketch gathers.
    registry.AddJTEntityList("c1", EntityList{wire1}, false);
    // The point is listed first and the curves in reverse, yet curves come first in the result, in
    // the sketch's order: c2 gives 21 and 22, c1 gives 11, then p1 gives 31. "missing" accounts
    // for the single assertion.
    const MemorySketch& sketch =
        model.AddSketch("s").AddPoint("p1").AddCurve("c2").AddCurve("missing").AddCurve("c1");

    JTUtilOutputStream stream(UTF16String(u"out.jt"));
    stream.SetXTBrep(true);
    ASSERT_TRUE(stream.XTBrep());
    EXPECT_TRUE(Export(&sketch, &stream));

    std::vector<int> tags;
    EXPECT_TRUE(registry.FindPSEntityList("s", tags));
    EXPECT_EQ(tags, (std::vector<int>{21, 22, 11, 31}));
    EXPECT_FALSE(registry.FindPSEntityList("c1", tags));
    EXPECT_FALSE(registry.FindPSEntityList("p1", tags));
    EntityList untouched;
    // The XT path leaves the JT entry under c1 alone and makes no JT list for the sketch.
    EXPECT_TRUE(registry.FindJTEntityList("c1", untouched));
    EXPECT_FALSE(registry.FindJTEntityList("s", untouched));
    EXPECT_EQ(testing::AssertCallCount(), 1u);
}

} // namespace
} // namespace ZYL
