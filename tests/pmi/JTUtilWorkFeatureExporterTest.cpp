/*
 * Checks the export of work planes, axes and points as JT reference geometry on a part. An
 * exporter creates the PMI entity, registers it under the host id and enters it in the children
 * map, which the view export later uses to find members. The plane cases work out the four corners
 * from the normal, the x direction and a bounding box. The remaining cases cover the name,
 * visibility and draw properties, which come partly from a render style that must be in the
 * registry's cache before the export.
 */
#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTBoundingBox3d.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "export/JTUtilHelper.h"
#include "platform/host/memory/MemoryModel.h"
#include "pmi/JTUtilWorkAxisExporter.h"
#include "pmi/JTUtilWorkPlaneExporter.h"
#include "pmi/JTUtilWorkPointExporter.h"

#include "PMITestFixture.h"

#include <array>

namespace ZYL
{
namespace
{

using Corners = std::array<double, 12>;

// Keeps one part, registry and children map for all exports within a test, so entries from several
// features gather in the same map.
class JTUtilWorkFeatureExporterTest : public PMITest
{
protected:
    // The component box is used when the plane has no extent of its own. Left at its default it
    // has no extent either, which leads to the fixed fallback size.
    JtkPMIReferencePlane* ExportPlane(MemoryWorkPlane& plane,
                                      const JTBoundingBox3d& componentBox = JTBoundingBox3d())
    {
        JTUtilWorkPlaneExporter exporter(part.get(), registry, children, &plane, componentBox);
        return dynamic_cast<JtkPMIReferencePlane*>(exporter.Export());
    }
    // A null result from Export stays null through the cast, so callers can test for a refused
    // entity directly.
    JtkPMIReferencePoint* ExportPoint(MemoryWorkPoint& point)
    {
        JTUtilWorkPointExporter exporter(part.get(), registry, children, &point);
        return dynamic_cast<JtkPMIReferencePoint*>(exporter.Export());
    }
    // The twelve numbers are four corners of x, y, z each. Seen along the plane's own axes they
    // run from least x and greatest y, to greatest x and greatest y, then greatest x and least y,
    // and last least x and least y. A failed assertion leaves only this helper, but it does so
    // before the missing plane would be dereferenced.
    static void ExpectCorners(const JtkPMIReferencePlane* plane, const Corners& expected)
    {
        ASSERT_NE(plane, nullptr);
        ASSERT_TRUE(plane->getPlane().has_value());
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR((*plane->getPlane())[i], expected[i], 1e-9) << "coordinate " << i;
    }

    MemoryModel model;
    JTUtilHelper registry;
    JTUtilComponentChildrenMap children;
};

// Follows an axis and a point through attachment to the part, lookup by host id and entry in the
// children map.
TEST_F(JTUtilWorkFeatureExporterTest, AxisAndPointAreAttachedRegisteredAndEnteredInTheMap)
{
    MemoryWorkAxis& axis = model.AddWorkAxis("axis", Position(1, 2, 3), Position(4, 5, 6));
    axis.AddStyle("s1").AddStyle("s2");
    JTUtilWorkAxisExporter exporter(part.get(), registry, children, &axis);
    auto* entity = dynamic_cast<JtkPMIReferenceAxis*>(exporter.Export());
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(*entity->getAxis(), (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(registry.FindEntity("axis"), entity);
    EXPECT_EQ(part->numPMI(129), 1);
    EXPECT_EQ(part->getPMI(129, 0), entity);

    JtkPMIReferencePoint* point = ExportPoint(model.AddWorkPoint("point", Position(7, 8, 9)));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(*point->getPoint(), (std::array<double, 3>{7, 8, 9}));
    EXPECT_EQ(registry.FindEntity("point"), point);

    ASSERT_EQ(children.Size(), 2u);
    // The axis is listed on the node under type 129 but keyed in the map by 131, so the two
    // numbers must not be interchanged when looking it up.
    const JTUtilComponentChildrenMap::Entry* entry =
        children.Find(JTUtilComponentChildrenMap::Key(131, entity->getId()));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->styleIds, MakeIdSet({"s1", "s2"}));
    EXPECT_TRUE(entry->visible);
    // The occurrence path is the feature's own host id, which lets a view's display entries refer
    // to it.
    EXPECT_EQ(entry->occurrencePath, MakeIdSet({"axis"}));
    EXPECT_NE(children.Find(JTUtilComponentChildrenMap::Key(130, point->getId())), nullptr);
}

// When the entity cannot be created, the exporter must return null before it registers anything.
// Otherwise the registry or the map would refer to an entity that does not exist.
TEST_F(JTUtilWorkFeatureExporterTest, RefusedEntityLeavesNothingBehind)
{
    JtkTesting::failCreate("createPMI");
    MemoryWorkPlane& plane = model.AddWorkPlane("plane", Position(), Vector(0, 0, 1));
    EXPECT_EQ(ExportPlane(plane), nullptr);
    EXPECT_EQ(ExportPoint(model.AddWorkPoint("point", Position())), nullptr);
    EXPECT_EQ(registry.FindEntity("plane"), nullptr);
    EXPECT_TRUE(children.IsEmpty());
}

// Without an x direction one is derived by crossing the normal with z if the normal is parallel to
// y, and otherwise with y. Crossing with a parallel vector would give a zero axis.
TEST_F(JTUtilWorkFeatureExporterTest, PlaneWithoutXDirectionCrossesItsNormalWithYOrZ)
{
    // Normal along y: X = (0,1,0) x (0,0,1) = (1,0,0), plane y axis (0,1,0) x (1,0,0) = (0,0,-1).
    // The own box is flat in y; widening y does not change what the plane sees.
    MemoryWorkPlane& alongY = model.AddWorkPlane("y", Position(0, 0, 0), Vector(0, 1, 0));
    alongY.SetBoundingBox(Position(-1, 0, -2), Position(3, 0, 4));
    ExpectCorners(ExportPlane(alongY), {-1, 0, -2, 3, 0, -2, 3, 0, 4, -1, 0, 4});

    // Normal along z: X = (0,0,1) x (0,1,0) = (-1,0,0), plane y axis (0,-1,0). No extent
    // anywhere: a 10 x 10 x 10 box centred on the origin.
    MemoryWorkPlane& alongZ = model.AddWorkPlane("z", Position(1, 2, 3), Vector(0, 0, 1));
    // The corners lie 5 to either side of the plane's position (1, 2, 3): x runs from -4 to 6 and
    // y from -3 to 7, while z stays at 3. They start at x = 6 because the derived x axis points
    // the other way.
    ExpectCorners(ExportPlane(alongZ), {6, -3, 3, -4, -3, 3, -4, 7, 3, 6, 7, 3});

    // Normal against y is as parallel to y as along it: X = (0,-1,0) x (0,0,1) = (-1,0,0),
    // plane y axis (0,-1,0) x (-1,0,0) = (0,0,-1); the same box seen from the other side.
    MemoryWorkPlane& againstY = model.AddWorkPlane("-y", Position(0, 0, 0), Vector(0, -1, 0));
    againstY.SetBoundingBox(Position(-1, 0, -2), Position(3, 0, 4));
    ExpectCorners(ExportPlane(againstY), {3, 0, -2, -1, 0, -2, -1, 0, 4, 3, 0, 4});
}

// A box without thickness along one of the plane's axes would give a plane of no area, so flat
// sides are widened before the corners are taken.
TEST_F(JTUtilWorkFeatureExporterTest, PlaneCoversTheComponentBoxWithFlatSidesWidened)
{
    // The component box is 100 x 0 x 40: its y side is widened by half the x length.
    JTBoundingBox3d box(Position(0, 0, 0), Position(100, 0, 40));
    MemoryWorkPlane& plane = model.AddWorkPlane("plane", Position(0, 0, 0), Vector(0, 0, 1));
    plane.SetXDirection(Vector(2, 0, 0)); // normalised before use
    // Half of 100 is added on both sides of y = 0, so y runs from -50 to 50. If the x direction
    // (2, 0, 0) were used at its own length, the corners would be off by its scale.
    ExpectCorners(ExportPlane(plane, box), {0, 50, 0, 100, 50, 0, 100, -50, 0, 0, -50, 0});

    // The plane's own extent wins over the component's.
    MemoryWorkPlane& own = model.AddWorkPlane("own", Position(0, 0, 0), Vector(0, 0, 1));
    own.SetXDirection(Vector(1, 0, 0)).SetBoundingBox(Position(1, 1, 0), Position(2, 3, 5));
    // The box reaches from z = 0 to 5, but the corners stay at z = 0 because they are taken in the
    // plane itself.
    ExpectCorners(ExportPlane(own, box), {1, 3, 0, 2, 3, 0, 2, 1, 0, 1, 1, 0});

    // A box flat in x and y is widened by half its z length.
    JTBoundingBox3d pole(Position(0, 0, -3), Position(0, 0, 3));
    MemoryWorkPlane& top = model.AddWorkPlane("top", Position(0, 0, 0), Vector(0, 0, 1));
    top.SetXDirection(Vector(1, 0, 0));
    // The box is 6 long in z, so x and y both run from -3 to 3.
    ExpectCorners(ExportPlane(top, pole), {-3, 3, 0, 3, 3, 0, 3, -3, 0, -3, -3, 0});
}

// The styles are tried in the order they are listed on the point. "unknown" is not in the cache,
// "known" is used, and "later" must not contribute even though it is registered as well.
TEST_F(JTUtilWorkFeatureExporterTest, PropertiesComeFromTheFirstKnownStyle)
{
    MemoryRenderStyle& style = model.AddStyle("known");
    style.SetDiffuseColor(Color(255, 0, 0, 255))
        .SetAmbientColor(Color(0, 51, 0, 255))
        .SetEmissionColor(Color(0, 0, 102, 255))
        .SetSpecularColor(Color(255, 255, 255, 0))
        .SetShininess(0.25)
        .SetCurveStyleFont(IRenderStyle::eCurveFontInvisible);
    MemoryRenderStyle& later = model.AddStyle("later", Color(0, 255, 0));
    registry.RenderStyleCache().AddRenderStyle(&style);
    registry.RenderStyleCache().AddRenderStyle(&later);
    MemoryWorkPoint& point = model.AddWorkPoint("p", Position());
    point.AddStyle("unknown").AddStyle("known").AddStyle("later");
    point.SetLabel(u"C:\\models\\datum point.prt");

    JtkPMIReferencePoint* entity = ExportPoint(point);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(*entity->materialDiffuseColour(), (JtkPMIReferenceGeometry::Rgba{1, 0, 0, 1}));
    // Colour channels are divided by 255: 51 becomes 0.2 and 102 becomes 0.4. The alpha channel
    // goes the same way, so the specular colour's 0 stays 0.
    EXPECT_EQ(*entity->materialAmbientColour(), (JtkPMIReferenceGeometry::Rgba{0, 0.2, 0, 1}));
    EXPECT_EQ(*entity->materialEmissionColour(), (JtkPMIReferenceGeometry::Rgba{0, 0, 0.4, 1}));
    EXPECT_EQ(*entity->materialSpecularColour(), (JtkPMIReferenceGeometry::Rgba{1, 1, 1, 0}));
    EXPECT_EQ(entity->materialShininess(), 0.25); // as given, not scaled
    EXPECT_EQ(entity->drawStyleType(), 4);
    EXPECT_EQ(entity->drawStyleWidth(), 0.0);
    EXPECT_EQ(entity->visibility(), 1);
    // Both the folders before the last backslash and the extension are dropped, while the space
    // inside the name is kept.
    EXPECT_EQ(entity->getName().utf16(), u"datum point");
}

TEST_F(JTUtilWorkFeatureExporterTest, DrawTypesFollowTheFontTable)
{
    // Pairs of font value and expected draw type. Several fonts share a draw type, and 0, 4, 5, 7,
    // 8 and 10 all give 0, so the font cannot be recovered from the result.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 6}, {4, 0},  {5, 0},
                                         {6, 2}, {7, 0}, {8, 0}, {9, 3}, {10, 0}, {11, 4}};
    for (const auto& c : cases)
    {
        // Names the font value in a failure message, since all rounds share the same assertions.
        SCOPED_TRACE(c.first);
        MemoryRenderStyle& style = model.AddStyle("");
        style.SetCurveStyleFont(static_cast<IRenderStyle::CurveStyleFontTypeEnum>(c.first));
        registry.RenderStyleCache().AddRenderStyle(&style);
        MemoryWorkPoint& point = model.AddWorkPoint("", Position());
        point.AddStyle(style.Id());
        JtkPMIReferencePoint* entity = ExportPoint(point);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->drawStyleType(), c.second);
        EXPECT_FALSE(entity->materialDiffuseColour().has_value()); // not specified: not set
    }
    // A style without a font still sets the draw type, to 0.
    MemoryRenderStyle& plain = model.AddStyle("plain");
    registry.RenderStyleCache().AddRenderStyle(&plain);
    MemoryWorkPoint& point = model.AddWorkPoint("", Position());
    point.AddStyle("plain");
    EXPECT_EQ(ExportPoint(point)->drawStyleType(), 0);
}

// Properties that come from a style stay unset when no listed style is in the cache, while
// visibility, width and name do not depend on one. The label ends in a slash, so nothing is left
// for a name.
TEST_F(JTUtilWorkFeatureExporterTest, WithoutAStyleOnlyNameVisibilityAndWidthAreSet)
{
    MemoryWorkPoint& point = model.AddWorkPoint("hidden", Position());
    point.AddStyle("unregistered").SetVisibility(false).SetLabel(u"models/");
    JtkPMIReferencePoint* entity = ExportPoint(point);
    ASSERT_NE(entity, nullptr);
    EXPECT_FALSE(entity->drawStyleType().has_value());
    EXPECT_FALSE(entity->materialDiffuseColour().has_value());
    EXPECT_FALSE(entity->materialShininess().has_value());
    EXPECT_EQ(entity->visibility(), 0);
    EXPECT_EQ(entity->drawStyleWidth(), 0.0);
    EXPECT_TRUE(entity->getName().isEmpty()); // the label names no file
    const JTUtilComponentChildrenMap::Entry* entry =
        children.Find(JTUtilComponentChildrenMap::Key(130, entity->getId()));
    ASSERT_NE(entry, nullptr);
    // A hidden feature is still exported and entered in the map, with its flag false, so that a
    // view can show it later.
    EXPECT_FALSE(entry->visible);
    // The map keeps the style id as listed on the feature, even though the cache does not know it.
    EXPECT_EQ(entry->styleIds, MakeIdSet({"unregistered"}));
}

} // namespace
} // namespace ZYL
