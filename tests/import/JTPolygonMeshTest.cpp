// Imported meshes: lists, polygons from polygon sets and strips, colour styles per polygon,
// material and texture styles, texture coordinates, and the mesh's answers.
#include "import/JTPolygonMesh.h"

#include "ImportTestFixture.h"
#include "appearance/JTUtilUtility.h"
#include "import/JTStyle.h"
#include "platform/host/GeneralException.h"
#include "platform/host/ObjectIdUtil.h"
#include "platform/host/TextureVertexSet2D.h"

#include <stdexcept>

using namespace ZYL;

namespace
{

using Indices = std::vector<uint32_t>;

// Wraps hand-built toolkit shapes in meshes that share the base fixture's cache_ and collector_. A
// style made by one mesh is therefore found again by the next mesh of the same test.
class JTPolygonMeshTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        part_ = JtkEntityFactory::createPart("part", 0, -1);
        // Meshes report this unit as eUnitMillimeter and also scale texture coordinates by it, so
        // another value here breaks the 0.001 and 0.002 expected in the texture test.
        part_->setUnits(2); // millimetres
    }

    // With the defaults the mesh gets no driver styles and takes no label from the material. A
    // non-empty set of styles replaces the style that the material would give.
    std::unique_ptr<JTPolygonMesh> Mesh(JtkShape* shape, const IdSet& styles = IdSet(),
                                        bool useMaterialNames = false)
    {
        // The texts "LOD:0" and "label" are read back through LodId and Label in the test of the
        // mesh's other answers.
        return std::make_unique<JTPolygonMesh>(part_.get(), shape, "mesh", "LOD:0",
                                               UTF16String("label"), cache_.get(), collector_.get(),
                                               styles, useMaterialNames);
    }

    // n vertices along x (x = index), normals along z, colours as given.
    static std::vector<float> Points(int n)
    {
        std::vector<float> p;
        for (int i = 0; i < n; ++i)
            p.insert(p.end(), {float(i), 0.0f, 0.0f});
        return p;
    }
    static std::vector<float> Normals(int n)
    {
        std::vector<float> p;
        for (int i = 0; i < n; ++i)
            p.insert(p.end(), {0.0f, 0.0f, 1.0f});
        return p;
    }
    // Channels are floats on a scale where 1 is full intensity, three per vertex and without
    // alpha.
    static std::vector<float> Colours(int n, float r, float g, float b)
    {
        std::vector<float> p;
        for (int i = 0; i < n; ++i)
            p.insert(p.end(), {r, g, b});
        return p;
    }

    // The reference points into the mesh, which releases its polygons when it is destroyed, so it
    // must not outlive the mesh. The check is an EXPECT because a fatal ASSERT returns no value
    // and cannot stand in a function that returns one.
    static const EditablePolygon& PolygonOf(const JTPolygonMesh& mesh, unsigned long i)
    {
        const IPolygon* polygon = nullptr;
        EXPECT_EQ(mesh.PolygonAt(i, polygon), eValueSpecified);
        return *dynamic_cast<const EditablePolygon*>(polygon);
    }
    // Copies the indices out, so the result can be compared as a whole and stays valid after the
    // mesh.
    static Indices VertexIndices(const JTPolygonMesh& mesh, unsigned long i)
    {
        const IPolygon* polygon = nullptr;
        mesh.PolygonAt(i, polygon);
        return Indices(polygon->VertexIndices(), polygon->VertexIndices() + polygon->VertexCount());
    }
    // Mesh colour ids are composed from the channels as whole numbers from 0 to 255, in the order
    // red, green, blue.
    static UTF8String MeshColourId(int r, int g, int b)
    {
        IdSet ids;
        // Red is "255", "0", "0": adding without a uniqueness check keeps both zeros, which a set
        // without duplicates would merge.
        for (int c : {r, g, b})
            ids.AddWithoutUniquenessCheck(std::to_string(c));
        return ObjectIdUtil::ComposeSingleSegmentId(ids);
    }

    // A fixture member outlives the meshes, which are locals of the test bodies and hold a raw
    // pointer to it.
    JtkEntityPtr<JtkPart> part_;
};

TEST_F(JTPolygonMeshTest, PolygonSetGivesOnePolygonPerSet)
{
    // The arguments bind normals, colours and texture coordinates in that order: 1 means one value
    // per vertex, 0 means none.
    JtkEntityPtr<JtkPolygonSet> shape(JtkEntityFactory::createPolygonSet(1, 0, 0));
    shape->addPolygon(Points(4).data(), 4, Normals(4).data(), 4, nullptr, 0);
    shape->addPolygon(Points(3).data(), 3, Normals(3).data(), 3, nullptr, 0);
    auto mesh = Mesh(shape.get());

    EXPECT_EQ(mesh->VertexCount(), 7u);
    EXPECT_EQ(mesh->NormalCount(), 7u);
    // Vertices of all sets lie in one list, one set after the other. Index 5 is past the four
    // vertices of the first set, so it is vertex 5 - 4 = 1 of the second, and its x is 1.
    EXPECT_EQ(mesh->VertexAt(5), PolygonVertex(1, 0, 0));
    EXPECT_EQ(mesh->NormalAt(6), Normal(0, 0, 1));
    ASSERT_EQ(mesh->PolygonCount(), 2u);
    EXPECT_EQ(VertexIndices(*mesh, 0), (Indices{0, 1, 2, 3}));
    // Indices count through the whole mesh, so the second polygon starts at 4 and not again at 0.
    EXPECT_EQ(VertexIndices(*mesh, 1), (Indices{4, 5, 6}));
    EXPECT_EQ(PolygonOf(*mesh, 1).NormalIndexList(), (Indices{4, 5, 6}));
    EXPECT_EQ(mesh->TextureVertexSetCount(), 0u);
    EXPECT_TRUE(mesh->Styles().IsEmpty());
    IdSetSet sets;
    // Without colours there is no table of polygon styles at all, and asking for a single
    // polygon's index is answered the same way.
    EXPECT_EQ(mesh->PolygonStyles(sets), eValueNotSpecified);
    unsigned index = 0;
    EXPECT_EQ(mesh->PolygonStyleIndex(0, index), eValueNotSpecified);
}

// A strip of n vertices gives n - 2 triangles, each made from a vertex and its two successors. Odd
// steps swap the first two corners, because the winding of a strip flips at each step and the swap
// keeps all triangles facing the same way.
TEST_F(JTPolygonMeshTest, StripStepsAlternateTheirFirstTwoCorners)
{
    JtkEntityPtr<JtkTriStripSet> shape(JtkEntityFactory::createTriStripSet(1, 0, 0));
    shape->addStrip(Points(5).data(), 5, Normals(5).data(), 5, nullptr, 0);
    shape->addStrip(Points(3).data(), 3, nullptr, 0, nullptr, 0);
    auto mesh = Mesh(shape.get());

    // The strips of 5 and 3 vertices give 3 + 1 triangles.
    ASSERT_EQ(mesh->PolygonCount(), 4u);
    EXPECT_EQ(VertexIndices(*mesh, 0), (Indices{0, 1, 2}));
    // Step 1 covers vertices 1, 2 and 3 and is written 2, 1, 3. The normals must follow the same
    // swap, or corners would get their neighbour's normal.
    EXPECT_EQ(VertexIndices(*mesh, 1), (Indices{2, 1, 3}));
    EXPECT_EQ(VertexIndices(*mesh, 2), (Indices{2, 3, 4}));
    EXPECT_EQ(PolygonOf(*mesh, 1).NormalIndexList(), (Indices{2, 1, 3}));
    // The swap is counted per strip: this is polygon 3 of the mesh but step 0 of its own strip, so
    // its corners stay in order, offset by the 5 vertices before it.
    EXPECT_EQ(VertexIndices(*mesh, 3), (Indices{5, 6, 7}));
    // The second strip came without normals, which leaves its triangle without normal indices
    // although the first strip has them.
    EXPECT_EQ(PolygonOf(*mesh, 3).NormalIndices(), nullptr);
    EXPECT_EQ(PolygonOf(*mesh, 3).TextureSetCount(), 0u);
}

TEST_F(JTPolygonMeshTest, StripColoursGiveOneStyleEntryPerTriangle)
{
    JtkEntityPtr<JtkTriStripSet> shape(JtkEntityFactory::createTriStripSet(1, 1, 0));
    // The red value lies above the range on purpose: it is expected to be held at 255, not to wrap
    // or give an id of its own.
    std::vector<float> colours = Colours(5, 1.5f, 0.0f, 0.0f);
    // Element 3 is the red channel of the second vertex, so the vertices of this strip disagree
    // about their colour.
    colours[3] = 0.0f; // later colours play no part: the first stands for the set
    shape->addStrip(Points(5).data(), 5, Normals(5).data(), 5, colours.data(), 5);
    shape->addStrip(Points(3).data(), 3, Normals(3).data(), 3, Colours(3, 0, 0, 1).data(), 3);
    // Three vertices but two colours.
    shape->addStrip(Points(3).data(), 3, Normals(3).data(), 3, Colours(2, 0, 1, 0).data(), 2);
    auto mesh = Mesh(shape.get());

    const UTF8String red = MeshColourId(255, 0, 0);
    const UTF8String blue = MeshColourId(0, 0, 255);
    IdSetSet sets;
    ASSERT_EQ(mesh->PolygonStyles(sets), eValueSpecified);
    ASSERT_EQ(sets.Size(), 2u);
    EXPECT_EQ(sets[0][0], red);
    EXPECT_EQ(sets[1][0], blue);
    // The value 9 is no valid entry here, so a call that reported success without writing the
    // index would be caught.
    unsigned index = 9;
    // The first strip's three triangles share entry 0, and triangle 3, from the second strip, has
    // entry 1. The table holds one entry per colour set while the index is asked per triangle.
    for (int triangle = 0; triangle < 3; ++triangle)
    {
        ASSERT_EQ(mesh->PolygonStyleIndex(triangle, index), eValueSpecified);
        EXPECT_EQ(index, 0u);
    }
    ASSERT_EQ(mesh->PolygonStyleIndex(3, index), eValueSpecified);
    EXPECT_EQ(index, 1u);
    // The set of two colours adds no entry.
    EXPECT_EQ(mesh->PolygonStyleIndex(4, index), eValueNotSpecified);
    // A number outside the polygons is answered as not specified here, whereas PolygonAt throws
    // for one.
    EXPECT_EQ(mesh->PolygonStyleIndex(-1, index), eValueNotSpecified);

    auto* style = dynamic_cast<JTStyle*>(collector_->QueryObject(red));
    ASSERT_NE(style, nullptr);
    Color colour;
    style->DiffuseColor(colour);
    EXPECT_EQ(colour, Color(255, 0, 0));
    // The cache keeps its own record of the styles made, and it must agree with the collector: one
    // for red, one for blue.
    EXPECT_EQ(cache_->StyleCollector()->All().Size(), 2u);

    // A second mesh of the same colour shares the style; a text colour of the same value does
    // not, its id has another form.
    auto again = Mesh(shape.get());
    // The shape is imported a second time with the same collector, and the count stays at the two
    // styles of the first import.
    EXPECT_EQ(collector_->ObjectCount(), 2u);
    const UTF8String text =
        JTUtilUtility::JTKTextColorToStyle(JtkString("FF"), collector_.get(), cache_.get());
    // Both stand for pure red, but the text colour's id is built from "1.000", "0.000", "0.000"
    // and the mesh colour's from "255", "0", "0". Hence a third object appears.
    EXPECT_NE(text, red);
    EXPECT_EQ(collector_->ObjectCount(), 3u);
}

// Every polygon of a polygon set is one set: its style entry must be its own, so polygon i
// keeps the colour of set i whatever the sizes of the sets before it.
TEST_F(JTPolygonMeshTest, PolygonSetColoursGiveOneStyleEntryPerPolygon)
{
    JtkEntityPtr<JtkPolygonSet> shape(JtkEntityFactory::createPolygonSet(1, 1, 0));
    // The size 5 matters: counted like a strip, this set would take 5 - 2 = 3 entries and polygon
    // 1 would wrongly show the first colour.
    shape->addPolygon(Points(5).data(), 5, Normals(5).data(), 5, Colours(5, 1, 0, 0).data(), 5);
    shape->addPolygon(Points(4).data(), 4, Normals(4).data(), 4, Colours(4, 0, 1, 0).data(), 4);
    auto mesh = Mesh(shape.get());
    ASSERT_EQ(mesh->PolygonCount(), 2u);
    unsigned index = 9;
    ASSERT_EQ(mesh->PolygonStyleIndex(0, index), eValueSpecified);
    EXPECT_EQ(index, 0u);
    ASSERT_EQ(mesh->PolygonStyleIndex(1, index), eValueSpecified);
    EXPECT_EQ(index, 1u);
    // There are two polygons, so 2 is the first number past the end.
    EXPECT_EQ(mesh->PolygonStyleIndex(2, index), eValueNotSpecified);
}

TEST_F(JTPolygonMeshTest, APolygonWithoutColoursShiftsNoOtherPolygonsColour)
{
    // Polygon 0 is degenerate with two colours; 1 is green, 2 red.
    JtkEntityPtr<JtkPolygonSet> shape(JtkEntityFactory::createPolygonSet(1, 1, 0));
    shape->addPolygon(Points(2).data(), 2, Normals(2).data(), 2, Colours(2, 0, 0, 1).data(), 2);
    shape->addPolygon(Points(3).data(), 3, Normals(3).data(), 3, Colours(3, 0, 1, 0).data(), 3);
    shape->addPolygon(Points(4).data(), 4, Normals(4).data(), 4, Colours(4, 1, 0, 0).data(), 4);
    auto mesh = Mesh(shape.get());
    // The degenerate polygon still counts, so the later ones keep their numbers 1 and 2.
    ASSERT_EQ(mesh->PolygonCount(), 3u);
    IdSetSet sets;
    ASSERT_EQ(mesh->PolygonStyles(sets), eValueSpecified);
    unsigned index = 9;
    EXPECT_EQ(mesh->PolygonStyleIndex(0, index), eValueNotSpecified);
    ASSERT_EQ(mesh->PolygonStyleIndex(1, index), eValueSpecified);
    // The colour is looked up through the index instead of expecting a fixed position, since what
    // matters is that polygon and colour stay together. The bound is checked fatally first,
    // because the next line reads at that index.
    ASSERT_LT(index, sets.Size());
    EXPECT_EQ(sets[index][0], MeshColourId(0, 255, 0));
    ASSERT_EQ(mesh->PolygonStyleIndex(2, index), eValueSpecified);
    ASSERT_LT(index, sets.Size());
    EXPECT_EQ(sets[index][0], MeshColourId(255, 0, 0));
}

TEST_F(JTPolygonMeshTest, MaterialAndTextureMakeTheMeshStyle)
{
    // Colours are unbound and texture coordinates are bound per vertex, so the look comes from the
    // material and the image.
    JtkEntityPtr<JtkTriStripSet> shape(JtkEntityFactory::createTriStripSet(1, 0, 1));
    JtkEntityPtr<JtkMaterial> material(Material(0.0f, 1.0f, 0.0f));
    material->setName("Leaf");
    JtkEntityPtr<JtkTexImage> image(RgbImage("leaf", 1, 1, {1, 2, 3}));
    shape->setMaterial(material.get());
    shape->setTexImage(image.get());
    // Pairs of u and v for three vertices: (0, 0), (1, 0) and (0.5, 2).
    const float uv[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 2.0f};
    shape->addStrip(Points(3).data(), 3, Normals(3).data(), 3, nullptr, 0, uv, 3);
    auto mesh = Mesh(shape.get(), IdSet(), true);

    const UTF8String textureId = JTUtilUtility::TextureId(image.get());
    // The expected id takes in the texture id as well as the colour, so the same material with
    // another image would give another style.
    const UTF8String styleId = JTUtilUtility::GetStyleIdFromMaterial(material.get(), textureId);
    ASSERT_EQ(mesh->Styles().Size(), 1u);
    EXPECT_EQ(mesh->Styles()[0], styleId);
    // The texture is collected as an object of its own, and the style refers to it by id.
    ASSERT_NE(collector_->QueryObject(textureId), nullptr);
    IObject* style = collector_->QueryObject(styleId);
    ASSERT_NE(style, nullptr);
    // The name becomes the label because the mesh was built with useMaterialNames set, and it
    // carries no prefix.
    EXPECT_EQ(style->Label(), UTF16String("Leaf"));
    UTF8String diffuseTexture;
    ASSERT_EQ(dynamic_cast<JTStyle*>(style)->DiffuseTexture(diffuseTexture), eValueSpecified);
    EXPECT_EQ(diffuseTexture, textureId);

    // Millimetre coordinates: factor ScaleFactorToCM(mm) / 100.
    ASSERT_EQ(mesh->TextureVertexSetCount(), 1u);
    const auto* set = dynamic_cast<TextureVertexSet2D*>(mesh->TextureVertexSetAt(0));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->VertexCount(), 3u);
    // A millimetre is 0.1 cm, so the factor is 0.1 / 100 = 0.001: u = 1.0 becomes 0.001, and below
    // v = 2.0 becomes 0.002.
    EXPECT_DOUBLE_EQ(set->VertexAt(1).u, 0.001);
    EXPECT_DOUBLE_EQ(set->VertexAt(2).v, 0.002);
    const EditablePolygon& triangle = PolygonOf(*mesh, 0);
    ASSERT_EQ(triangle.TextureSetCount(), 1u);
    EXPECT_EQ(triangle.TextureSetIndexAt(0), 0u);
    // Texture indices run parallel to the vertex indices, one per corner.
    EXPECT_EQ(triangle.TextureIndexList(0), (Indices{0, 1, 2}));
    UnitTypeEnum unit = eUnitNone;
    ASSERT_EQ(mesh->LengthUnit(unit), eValueSpecified);
    EXPECT_EQ(unit, eUnitMillimeter);

    // Styles given by the driver stand instead of the material: in a fresh collector and cache,
    // no material style and no texture is made for them.
    mesh.reset();
    // The old mesh was given raw pointers to the collector and the cache, so it is released before
    // they are replaced. The reference triangle pointed into that mesh and must not be used from
    // here on.
    collector_ = std::make_unique<ObjectCollector>();
    cache_ = std::make_unique<JTCacheHelper>();
    IdSet given;
    given.AddWithoutUniquenessCheck("given");
    auto styled = Mesh(shape.get(), given);
    EXPECT_EQ(styled->Styles(), given);
    // The shape still has its material and image, so empty collectors show that neither was turned
    // into an object.
    EXPECT_EQ(collector_->ObjectCount(), 0u);
    EXPECT_EQ(cache_->StyleCollector()->All().Size(), 0u);
    EXPECT_EQ(cache_->TextureCollector()->All().Size(), 0u);
}

TEST_F(JTPolygonMeshTest, TextureCoordinatesNeedThePerVertexBinding)
{
    // The texture binding is 0 although coordinates are handed over below: the binding decides,
    // not the presence of data.
    JtkEntityPtr<JtkTriStripSet> shape(JtkEntityFactory::createTriStripSet(1, 0, 0));
    const float uv[6] = {0, 0, 1, 0, 1, 1};
    shape->addStrip(Points(3).data(), 3, Normals(3).data(), 3, nullptr, 0, uv, 3);
    auto mesh = Mesh(shape.get());
    EXPECT_EQ(mesh->TextureVertexSetCount(), 0u);
    EXPECT_EQ(PolygonOf(*mesh, 0).TextureSetCount(), 0u);
    EXPECT_THROW(mesh->TextureVertexSetAt(0), std::out_of_range);
}

// Index lists shorter than the polygon are left out rather than read past their end.
TEST_F(JTPolygonMeshTest, ShortNormalAndTextureListsAreLeftOut)
{
    JtkEntityPtr<JtkPolygonSet> polygons(JtkEntityFactory::createPolygonSet(1, 0, 1));
    const float uv[4] = {0, 0, 1, 1};
    // Four vertices, but two normals and two texture coordinates.
    polygons->addPolygon(Points(4).data(), 4, Normals(2).data(), 2, nullptr, 0, uv, 2);
    auto mesh = Mesh(polygons.get());
    // A left-out list shows as a null pointer in one accessor and as an empty vector in the other.
    EXPECT_EQ(PolygonOf(*mesh, 0).NormalIndices(), nullptr);
    EXPECT_TRUE(PolygonOf(*mesh, 0).NormalIndexList().empty());
    EXPECT_EQ(PolygonOf(*mesh, 0).TextureSetCount(), 0u);

    JtkEntityPtr<JtkTriStripSet> strip(JtkEntityFactory::createTriStripSet(1, 0, 0));
    strip->addStrip(Points(4).data(), 4, Normals(3).data(), 3, nullptr, 0);
    auto stripMesh = Mesh(strip.get());
    ASSERT_EQ(stripMesh->PolygonCount(), 2u);
    // The check is made per triangle: triangle 0 uses normals 0, 1 and 2, which exist. Triangle 1
    // would need 2, 1 and 3, and with three normals there is no index 3, so it loses its normals.
    EXPECT_EQ(PolygonOf(*stripMesh, 0).NormalIndexList(), (Indices{0, 1, 2}));
    EXPECT_EQ(PolygonOf(*stripMesh, 1).NormalIndices(), nullptr);
}

TEST_F(JTPolygonMeshTest, BadIndicesAndTheMeshsOtherAnswers)
{
    JtkEntityPtr<JtkPolygonSet> empty(JtkEntityFactory::createPolygonSet(1, 0, 0));
    auto mesh = Mesh(empty.get());
    const IPolygon* polygon = nullptr;
    // A try block instead of EXPECT_THROW, because the message is compared too.
    try
    {
        mesh->PolygonAt(0, polygon);
        FAIL() << "no exception";
    }
    catch (const GeneralException& e)
    {
        EXPECT_EQ(e.Message(), UTF8String("Invalid polygon index."));
    }
    // Vertices and normals report a bad index with the standard exception, unlike polygons with
    // their GeneralException.
    EXPECT_THROW(mesh->VertexAt(0), std::out_of_range);
    EXPECT_THROW(mesh->NormalAt(0), std::out_of_range);

    JtkEntityPtr<JtkPolygonSet> one(JtkEntityFactory::createPolygonSet(1, 0, 0));
    one->addPolygon(Points(3).data(), 3, Normals(3).data(), 3, nullptr, 0);
    auto single = Mesh(one.get());
    // An index equal to the count is already invalid.
    EXPECT_THROW(single->PolygonAt(1, polygon), GeneralException);

    EXPECT_EQ(single->Transform(), nullptr);
    single->SetTransform(Matrix3d());
    // A default matrix counts as no transform: Transform stays null, and further down setting it
    // again clears the translation.
    EXPECT_EQ(single->Transform(), nullptr);
    Matrix3d moved;
    moved.SetTranslationTransf(1, 2, 3);
    single->SetTransform(moved);
    ASSERT_NE(single->Transform(), nullptr);
    EXPECT_EQ(*single->Transform(), moved);
    single->SetTransform(Matrix3d());
    EXPECT_EQ(single->Transform(), nullptr);

    UTF8String lod;
    ASSERT_EQ(single->LodId(lod), eValueSpecified);
    EXPECT_EQ(lod, UTF8String("LOD:0"));
    EXPECT_EQ(single->Label(), UTF16String("label"));
    EXPECT_EQ(single->FaceType(), eMeshFacePolygons);
    EXPECT_EQ(single->LinearTolerance(), -1.0);
    EXPECT_TRUE(single->IsVisible());
    single->SetVisible(false);
    EXPECT_FALSE(single->IsVisible());
    UnitTypeEnum unit = eUnitNone;
    ASSERT_EQ(single->DisplayLengthUnit(unit), eValueSpecified);
    EXPECT_EQ(unit, eUnitMillimeter);
}

TEST_F(JTPolygonMeshTest, PolygonsAreReleasedWithTheMesh)
{
    // The count runs on across meshes, so the test compares the difference and not the total.
    const unsigned long released = PolygonFactory::ReleasedCount();
    JtkEntityPtr<JtkTriStripSet> shape(JtkEntityFactory::createTriStripSet(1, 0, 0));
    shape->addStrip(Points(6).data(), 6, Normals(6).data(), 6, nullptr, 0);
    // The mesh is a temporary that is destroyed at once; its strip of 6 vertices made 6 - 2 = 4
    // polygons.
    Mesh(shape.get()).reset();
    EXPECT_EQ(PolygonFactory::ReleasedCount() - released, 4u);
}

} // namespace
