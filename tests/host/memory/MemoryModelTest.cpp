/*
 * Builds small models in memory and reads them back through the host interfaces. MemoryModel
 * creates each object and returns a reference whose setters can be chained, and objects name one
 * another by id, which Find and FindAs resolve to pointers. Optional values answer with a status
 * and leave the output parameter alone when nothing was set, so several tests preset that
 * parameter to a telling value. The test of polygon lifetime works on a mesh outside any model and
 * compares the factory's counters.
 */
#include "platform/host/memory/MemoryModel.h"
#include "platform/host/MathUtil.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

TEST(MemoryModelTest, APartListsItsChildrenInOrderWithUnitsAndFileProperties)
{
    MemoryModel model;
    model.AddPart("wheel")
        .SetLengthUnit(eUnitMillimeter)
        .AddChildren({"rim", "axis"})
        .AddChild("plane")
        .AddModelView("front")
        .SetFileProperties(FileProperties().SetTitle("Wheel").AddCustomProperty(
            CustomProperty::Boolean("Purchased", true)));

    const IPart* part = model.FindAs<IPart>("wheel");
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->ChildCount(), 3u);
    EXPECT_EQ(part->ChildIdAt(0).Id(), UTF8String("rim"));
    EXPECT_EQ(part->ChildIdAt(2).Id(), UTF8String("plane"));
    // An index past the last child gives an empty reference, not an error.
    EXPECT_TRUE(part->ChildIdAt(3).IsEmpty());
    UnitTypeEnum unit = eUnitNone;
    EXPECT_EQ(part->LengthUnit(unit), eValueSpecified);
    EXPECT_EQ(unit, eUnitMillimeter);
    EXPECT_EQ(part->ModelViewIds(), MakeIdSet({"front"}));
    ASSERT_NE(part->GetFileProperties(), nullptr);
    UTF16String title;
    EXPECT_EQ(part->GetFileProperties()->Title(title), eValueSpecified);
    EXPECT_EQ(title, UTF16String("Wheel"));
    EXPECT_EQ(part->GetFileProperties()->CustomPropertyCount(), 1u);

    // A part without units or properties says so.
    const IPart& bare = model.AddPart("bare");
    // Preset to a real unit, so a query that wrote a default would be noticed.
    unit = eUnitMeter;
    EXPECT_EQ(bare.LengthUnit(unit), eValueNotSpecified);
    EXPECT_EQ(unit, eUnitMeter);
    EXPECT_EQ(bare.GetFileProperties(), nullptr);
}

TEST(MemoryModelTest, AnAssemblyPlacesInstancesWithTransformsAndOverrides)
{
    MemoryModel model;
    model.AddPart("wheel");
    MemoryAssembly& car = model.AddAssembly("car");
    // Placing an instance also adds it to the assembly's children, in call order. Both instances
    // refer to the same part.
    model.PlaceInstance(car, "front", "wheel", MemoryModel::Translation(0, 0, 100));
    model.PlaceInstance(car, "rear", "wheel").SetVisibility(false).SetLengthUnit(eUnitMeter);
    car.AddPropertyOverride(MakeIdSet({"front", "wheel"}), MakeIdSet({"red", "blue"}));

    ASSERT_EQ(car.ChildCount(), 2u);
    EXPECT_EQ(car.ChildIdAt(1).Id(), UTF8String("rear"));
    const IInstance* front = model.FindAs<IInstance>("front");
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->ComponentId().Id(), UTF8String("wheel"));
    ASSERT_NE(front->Transform(), nullptr);
    const Position moved = MathUtil::TransformPosition(*front->Transform(), Position(1, 2, 3));
    // The translation adds 100 to z, so 3 becomes 103. These whole numbers are exact in floating
    // point, which allows a plain comparison.
    EXPECT_EQ(moved, Position(1, 2, 103));
    EXPECT_TRUE(front->IsVisible());
    EXPECT_FALSE(model.FindAs<IInstance>("rear")->IsVisible());

    // Starts with an unrelated id to show that the query replaces the path and does not add to it.
    IdSet path = MakeIdSet({"old"});
    IdSet styles;
    ASSERT_EQ(car.PropertyOverrideCount(), 1u);
    ASSERT_EQ(car.PropertyOverrideAt(0, path, styles), eValueSpecified);
    EXPECT_EQ(path, MakeIdSet({"front", "wheel"}));
    // Ids keep the order in which they were given.
    EXPECT_EQ(styles.First(), UTF8String("red"));
    EXPECT_EQ(car.PropertyOverrideAt(1, path, styles), eValueNotSpecified);
    // An index past the last override leaves the path from the previous call unchanged.
    EXPECT_EQ(path, MakeIdSet({"front", "wheel"}));
}

TEST(MemoryModelTest, GeneratedIdsAreDistinctAndTheFirstObjectUnderAnIdIsFound)
{
    MemoryModel model;
    // An empty id asks the model to make one up, and two such requests must not clash.
    MemoryPart& a = model.AddPart("");
    MemoryPart& b = model.AddPart("");
    EXPECT_FALSE(a.Id().IsEmpty());
    EXPECT_NE(a.Id(), b.Id());
    MemoryPart& first = model.AddPart("same");
    // A repeated id is accepted and the object is stored, but lookups go on returning the earlier
    // one.
    model.AddAssembly("same");
    EXPECT_EQ(model.Find("same"), static_cast<IObject*>(&first));
    // The lookup stops at the first object under the id. That is a part, so asking for an assembly
    // gives null even though one was added later.
    EXPECT_EQ(model.FindAs<IAssembly>("same"), nullptr);
    EXPECT_EQ(model.Find("missing"), nullptr);
    // Two parts with generated ids, the part and the assembly under the same id: hidden objects
    // count too.
    EXPECT_EQ(model.ObjectCount(), 4u);
}

TEST(MemoryModelTest, AMeshFromArraysGivesItsVerticesPolygonsAndStyles)
{
    MemoryModel model;
    IdSetSet styleSets;
    styleSets.AddWithUniquenessCheck(MakeIdSet({"red"}));
    MemoryPolygonMesh& mesh =
        model.AddMesh("quad", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{0, 1, 2}, {0, 2, 3}});
    // The polygon added here follows the two from the arrays and so has index 2, the one that gets
    // the style index. It is also the only one with normal indices.
    mesh.SetNormals({0, 0, 1})
        .AddPolygon({0, 1, 2, 3}, {0, 0, 0, 0})
        .SetPolygonStyles(styleSets)
        .SetPolygonStyleIndex(2, 0)
        .SetLodId("LOD:0")
        .AddStyle("body");

    EXPECT_EQ(mesh.VertexCount(), 4u);
    EXPECT_EQ(mesh.VertexAt(2), PolygonVertex(1, 1, 0));
    // Vertices and polygons treat a bad index differently: a vertex query throws, while a polygon
    // query answers with a status.
    EXPECT_THROW(mesh.VertexAt(4), std::out_of_range);
    EXPECT_EQ(mesh.NormalAt(0), Normal(0, 0, 1));
    ASSERT_EQ(mesh.PolygonCount(), 3u);
    const IPolygon* polygon = nullptr;
    ASSERT_EQ(mesh.PolygonAt(1, polygon), eValueSpecified);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->VertexCount(), 3u);
    // Polygon 1 is {0, 2, 3}, so its last corner is vertex 3.
    EXPECT_EQ(polygon->VertexIndices()[2], 3u);
    EXPECT_EQ(polygon->NormalIndices(), nullptr);
    ASSERT_EQ(mesh.PolygonAt(2, polygon), eValueSpecified);
    ASSERT_NE(polygon->NormalIndices(), nullptr);
    // Remembers polygon 2, so that the query past the end can be seen to leave the pointer as it
    // was.
    const IPolygon* untouched = polygon;
    EXPECT_EQ(mesh.PolygonAt(3, polygon), eValueNotSpecified);
    EXPECT_EQ(polygon, untouched);

    // Polygon 0 has no style index and -1 is no polygon, so 9 is replaced only by the query for
    // polygon 2.
    unsigned index = 9;
    EXPECT_EQ(mesh.PolygonStyleIndex(0, index), eValueNotSpecified);
    EXPECT_EQ(mesh.PolygonStyleIndex(-1, index), eValueNotSpecified);
    EXPECT_EQ(mesh.PolygonStyleIndex(2, index), eValueSpecified);
    EXPECT_EQ(index, 0u);
    IdSetSet read;
    EXPECT_EQ(mesh.PolygonStyles(read), eValueSpecified);
    EXPECT_EQ(read, styleSets);
    EXPECT_EQ(mesh.VertexStyles(read), eValueNotSpecified);
    UTF8String lod;
    EXPECT_EQ(mesh.LodId(lod), eValueSpecified);
    EXPECT_EQ(lod, UTF8String("LOD:0"));
    EXPECT_EQ(mesh.Styles(), MakeIdSet({"body"}));
    EXPECT_EQ(mesh.NetStyles(), MakeIdSet({"body"}));
    // Orientation, face type and tolerance were not set on this mesh, so these are the answers a
    // new mesh gives.
    EXPECT_EQ(mesh.MeshOrientation(), eMeshOrientationCounterClockwise);
    EXPECT_EQ(mesh.FaceType(), eMeshFacePolygons);
    EXPECT_DOUBLE_EQ(mesh.LinearTolerance(), -1.0);

    mesh.SetTransform(MemoryModel::Translation(1, 0, 0));
    ASSERT_NE(mesh.Transform(), nullptr);
    // The translation sits in the last column, so row 0, column 3 holds the x offset.
    EXPECT_EQ(mesh.Transform()->Element(0, 3), 1.0);
}

TEST(MemoryModelTest, MeshPolygonsAreFreedWithTheMesh)
{
    // The counters belong to the factory and not to a mesh, so earlier tests may have raised them.
    // Only the differences are compared.
    const unsigned long created = PolygonFactory::CreatedCount();
    const unsigned long released = PolygonFactory::ReleasedCount();
    {
        // The mesh lives in its own block, so it is destroyed before the released count is read
        // again.
        MemoryPolygonMesh mesh("m");
        mesh.SetVertices({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0})
            .AddTriangles({0, 1, 2, 2, 1, 3}, true)
            .AddTextureVertexSet({0, 0, 1, 0, 0, 1})
            .AddPolygon({0, 1, 2}, {}, {0, 1, 2});
        EXPECT_EQ(mesh.PolygonCount(), 3u);
        const IPolygon* triangle = nullptr;
        ASSERT_EQ(mesh.PolygonAt(1, triangle), eValueSpecified);
        // The flat list is cut into {0, 1, 2} and {2, 1, 3}. The flag makes the normal indices
        // follow the vertex indices, so the last one of the second triangle is 3.
        EXPECT_EQ(triangle->NormalIndices()[2], 3u);
        const IPolygon* textured = nullptr;
        ASSERT_EQ(mesh.PolygonAt(2, textured), eValueSpecified);
        // The polygon's third list holds its indices into texture vertex set 0.
        ASSERT_NE(textured->TextureVertexIndices(0), nullptr);
        EXPECT_EQ(mesh.TextureVertexSetAt(0)->VertexCount(), 3u);
    }
    // Two triangles and one polygon were made, and each of the three must have been given back.
    EXPECT_EQ(PolygonFactory::CreatedCount() - created, 3u);
    EXPECT_EQ(PolygonFactory::ReleasedCount() - released, 3u);
}

TEST(MemoryModelTest, AStyleFromColoursAnswersExactlyWhatWasSet)
{
    MemoryModel model;
    MemoryRenderStyle& style = model.AddStyle("red", Color(255, 0, 0))
                                   .SetSpecularColor(Color(10, 20, 30))
                                   .SetShininess(0.5)
                                   .SetCurveStyleFont(IRenderStyle::eCurveFontInvisible)
                                   .SetDiffuseTexture("texture:1");
    style.SetLabel("Red");

    Color color;
    EXPECT_EQ(style.DiffuseColor(color), eValueSpecified);
    EXPECT_EQ(color, Color(255, 0, 0));
    EXPECT_EQ(style.SpecularColor(color), eValueSpecified);
    EXPECT_EQ(color, Color(10, 20, 30));
    // The preset colour must survive, because an ambient colour was never set.
    color = Color(1, 2, 3);
    EXPECT_EQ(style.AmbientColor(color), eValueNotSpecified);
    EXPECT_EQ(color, Color(1, 2, 3));
    double shininess = 0;
    EXPECT_EQ(style.Shininess(shininess), eValueSpecified);
    EXPECT_EQ(shininess, 0.5);
    IRenderStyle::CurveStyleFontTypeEnum font = IRenderStyle::eCurveFontSolid;
    EXPECT_EQ(style.CurveStyleFont(font), eValueSpecified);
    // The plain number pins the enumerator's value as well as the round trip of the font set
    // above.
    EXPECT_EQ(font, 11);
    double width = -1;
    EXPECT_EQ(style.CurveStyleWidth(width), eValueNotSpecified);
    UTF8String texture;
    EXPECT_EQ(style.DiffuseTexture(texture), eValueSpecified);
    EXPECT_EQ(texture, UTF8String("texture:1"));
    EXPECT_EQ(style.Label(), UTF16String("Red"));
}

TEST(MemoryModelTest, CamerasViewsWorkFeaturesAndLayersKeepWhatTheyAreGiven)
{
    MemoryModel model;
    MemoryCamera& camera = model.AddCamera("cam")
                               .SetProjectionType(eProjectionPerspective)
                               .SetEye(Position(0, 0, 10))
                               .SetViewDirection(Vector(0, 0, -2))
                               .SetViewExtent(10)
                               .SetLengthUnit(eUnitMillimeter);
    EXPECT_EQ(camera.ProjectionType(), eProjectionPerspective);
    // The direction was given with length 2 and comes back with length 1.
    EXPECT_EQ(camera.ViewDirection(), Vector(0, 0, -1));
    // The up direction was not set, so this is the camera's default.
    EXPECT_EQ(camera.UpDirection(), Vector(0, 1, 0));
    double value = -1;
    EXPECT_EQ(camera.ViewExtent(value), eValueSpecified);
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(camera.ExtentRatio(value), eValueNotSpecified);

    // The path names objects this model does not contain: the view keeps ids and does not look
    // them up.
    MemoryView& view = model.AddView("view").SetActive(true).AddCamera("cam").AddDisplayEntry(
        MakeIdSet({"front", "wheel"}), false);
    EXPECT_TRUE(view.IsActive());
    EXPECT_EQ(view.CameraIds(), MakeIdSet({"cam"}));
    IdSet path;
    bool visible = true;
    ASSERT_EQ(view.DisplayEntryCount(), 1u);
    EXPECT_EQ(view.DisplayEntryAt(0, path, visible), eValueSpecified);
    EXPECT_EQ(path, MakeIdSet({"front", "wheel"}));
    EXPECT_FALSE(visible);
    EXPECT_EQ(view.DisplayEntryAt(1, path, visible), eValueNotSpecified);

    MemoryWorkPlane& plane = model.AddWorkPlane("plane", Position(1, 2, 3), Vector(0, 1, 0));
    double x = 0, y = 0, z = 0;
    plane.PlaneNormal(x, y, z);
    EXPECT_EQ(y, 1.0);
    // A new plane has an origin and a normal only. The x direction and the box count as not
    // specified until they are set below.
    EXPECT_EQ(plane.XDirection(x, y, z), eValueNotSpecified);
    double box[6] = {};
    EXPECT_EQ(plane.BoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]),
              eValueNotSpecified);
    plane.SetXDirection(Vector(1, 0, 0)).SetBoundingBox(Position(0, 0, 0), Position(100, 0, 40));
    EXPECT_EQ(plane.BoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]), eValueSpecified);
    // The six values are the minimum corner followed by the maximum one, so index 3 is the largest
    // x and index 5 the largest z.
    EXPECT_EQ(box[3], 100.0);
    EXPECT_EQ(box[5], 40.0);
    model.AddWorkAxis("axis", Position(0, 0, 0), Position(0, 0, 5)).SecondPoint(x, y, z);
    EXPECT_EQ(z, 5.0);
    model.AddWorkPoint("point", Position(7, 8, 9)).SetVisibility(false).Location(x, y, z);
    EXPECT_EQ(x, 7.0);
    EXPECT_FALSE(model.FindAs<IWorkPoint>("point")->IsVisible());

    MemoryLayer& layer = model.AddLayer("layer", -5).AddObjects({"wheel", "plane"});
    // Negative layer numbers are kept as given.
    EXPECT_EQ(layer.LayerId(), -5);
    EXPECT_EQ(layer.ObjectIds(), MakeIdSet({"wheel", "plane"}));
}

} // namespace
} // namespace ZYL
