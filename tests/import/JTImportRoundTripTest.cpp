// The import from end to end: JT 8.1 images written by the file layer from the sample scenes,
// read back with QueryMeshFromJTFile for each LOD choice, and the host objects checked against
// the scene that was written and against what the file holds.
#include "import/JTUtilMeshUtil.h"

#include "ImportTestFixture.h"
#include "appearance/JTUtilUtility.h"
#include "import/JTCurve.h"
#include "import/JTGeometricSet.h"
#include "import/JTLOD.h"
#include "import/JTPolygonMesh.h"
#include "import/JTStyle.h"
#include "import/JTTexture.h"
#include "platform/host/ObjectIdUtil.h"
#include "platform/host/TextureVertexSet2D.h"
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SampleScenes.h"

#include <fstream>
#include <iterator>

using namespace ZYL;

namespace
{

class JTImportRoundTripTest : public ImportTest
{
protected:
    static std::vector<uint8_t> Image(const jt::JtScene& scene)
    {
        std::vector<uint8_t> bytes;
        std::vector<std::string> messages;
        EXPECT_TRUE(jt::WriteJt(scene, jt::WriteOptions(), bytes, messages));
        return bytes;
    }
    // What the file holds, as the file layer reads it.
    static jt::JtScene ReadBack(const std::vector<uint8_t>& bytes)
    {
        jt::JtScene scene;
        std::vector<std::string> messages;
        EXPECT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages));
        return scene;
    }
    void Import(std::vector<uint8_t>& bytes, LODEnum lod)
    {
        JTUtilMeshUtil::QueryMeshFromJTFile(bytes.data(), static_cast<int>(bytes.size()),
                                            cache_.get(), objects_, collector_.get(), lod, true,
                                            UTF8String(), IdSetSet(), UTF16String("rt"));
    }
    void DeleteObjects()
    {
        for (IObject* object : objects_)
            delete object;
        objects_.clear();
    }
    // A fresh collector and cache for the next import.
    void StartAfresh()
    {
        DeleteObjects();
        collector_ = std::make_unique<ObjectCollector>();
        cache_ = std::make_unique<JTCacheHelper>();
    }
    void TearDown() override
    {
        DeleteObjects();
        ImportTest::TearDown();
    }
    template <class T> std::vector<T*> All() const
    {
        std::vector<T*> found;
        for (IObject* object : objects_)
            if (auto* t = dynamic_cast<T*>(object))
                found.push_back(t);
        return found;
    }

    std::vector<IObject*> objects_;
};

// The mesh holds the file's sets one after another, strip by strip.
void ExpectMeshHoldsShape(const JTPolygonMesh& mesh, const jt::Shape& shape)
{
    size_t vertex = 0;
    unsigned long triangles = 0;
    for (const jt::ShapeSet& set : shape.sets)
    {
        const size_t n = set.vertices.size() / 3;
        for (size_t k = 0; k < n; ++k, ++vertex)
        {
            ASSERT_EQ(mesh.VertexAt(vertex),
                      PolygonVertex(set.vertices[3 * k], set.vertices[3 * k + 1],
                                    set.vertices[3 * k + 2]));
            ASSERT_EQ(mesh.NormalAt(vertex),
                      Normal(set.normals[3 * k], set.normals[3 * k + 1], set.normals[3 * k + 2]));
        }
        triangles += n >= 3 ? n - 2 : 0;
    }
    EXPECT_EQ(mesh.VertexCount(), vertex);
    EXPECT_EQ(mesh.PolygonCount(), triangles);
}

TEST_F(JTImportRoundTripTest, TexturedColouredPartOverThreeLevels)
{
    const jt::JtScene written = jt::samples::SinglePartScene();
    std::vector<uint8_t> bytes = Image(written);
    const jt::JtScene file = ReadBack(bytes);
    ASSERT_EQ(file.nodes.size(), 1u);
    const auto& lods = file.nodes[0].lods;
    ASSERT_EQ(lods.size(), 3u);

    struct Case
    {
        LODEnum lod;
        std::vector<int> levels;
    } cases[] = {{eLODFirst, {0}}, {eLODLast, {2}}, {eLODAll, {0, 1, 2}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lod);
        StartAfresh();
        const int level = JtkTesting::level();
        Import(bytes, c.lod);
        EXPECT_EQ(JtkTesting::level(), level);

        // One mesh per shape of every level walked, in order, naming its LOD object.
        const std::vector<JTPolygonMesh*> meshes = All<JTPolygonMesh>();
        ASSERT_EQ(meshes.size(), 3 * c.levels.size());
        ASSERT_EQ(objects_.size(), meshes.size());
        std::vector<std::string> lodIds;
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            const int lod = c.levels[i / 3];
            SCOPED_TRACE(i);
            ExpectMeshHoldsShape(*meshes[i], lods[lod][i % 3]);
            UTF8String lodId;
            meshes[i]->LodId(lodId);
            EXPECT_EQ(lodId, UTF8String("LOD:" + std::to_string(lod)));
            EXPECT_EQ(meshes[i]->Label(), UTF16String("rt"));
            UnitTypeEnum unit = eUnitNone;
            meshes[i]->LengthUnit(unit);
            EXPECT_EQ(unit, eUnitInch);
        }
        for (int lod : c.levels)
        {
            auto* lodObject =
                dynamic_cast<JTLOD*>(collector_->QueryObject("LOD:" + std::to_string(lod)));
            ASSERT_NE(lodObject, nullptr);
            EXPECT_EQ(lodObject->LodName(), UTF16String("LOD: " + std::to_string(lod)));
        }
        EXPECT_EQ(cache_->PolyLODCollector()->AllLODs().Size(), c.levels.size());

        // The sphere keeps every vertex its strips hold in the file; its first strip keeps the
        // file's order.
        const jt::Shape& sphere = lods[c.levels[0]][0];
        size_t fileVertices = 0;
        for (const jt::ShapeSet& set : sphere.sets)
            fileVertices += set.vertices.size() / 3;
        ASSERT_EQ(meshes[0]->VertexCount(), fileVertices);
        ASSERT_GE(sphere.sets[0].vertices.size(), 9u);
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_EQ(meshes[0]->VertexAt(k), PolygonVertex(sphere.sets[0].vertices[3 * k],
                                                            sphere.sets[0].vertices[3 * k + 1],
                                                            sphere.sets[0].vertices[3 * k + 2]));

        // One texture and one material style shared by all meshes; colour styles per triangle.
        ASSERT_EQ(cache_->TextureCollector()->All().Size(), 1u);
        const UTF8String textureId = cache_->TextureCollector()->All()[0];
        auto* texture = dynamic_cast<JTTexture*>(collector_->QueryObject(textureId));
        ASSERT_NE(texture, nullptr);
        IdSet styleTexts;
        for (const char* text : {"0.800", "0.300", "0.200"})
            styleTexts.AddWithoutUniquenessCheck(text);
        styleTexts.AddWithoutUniquenessCheck(textureId);
        const UTF8String materialStyle = ObjectIdUtil::ComposeSingleSegmentId(styleTexts);
        for (JTPolygonMesh* mesh : meshes)
        {
            ASSERT_EQ(mesh->Styles().Size(), 1u);
            EXPECT_EQ(mesh->Styles()[0], materialStyle);
        }
        auto* style = dynamic_cast<JTStyle*>(collector_->QueryObject(materialStyle));
        ASSERT_NE(style, nullptr);
        Color diffuse;
        ASSERT_EQ(style->DiffuseColor(diffuse), eValueSpecified); // the material outlives the image
        EXPECT_EQ(diffuse, Color(204, 77, 51));
        IdSetSet polygonStyles;
        EXPECT_EQ(meshes[0]->PolygonStyles(polygonStyles), eValueSpecified);
        unsigned index = 0;
        EXPECT_EQ(meshes[0]->PolygonStyleIndex(int(meshes[0]->PolygonCount()) - 1, index),
                  eValueSpecified);
        EXPECT_EQ(meshes[2]->PolygonStyles(polygonStyles), eValueNotSpecified);

        // Texture coordinates in inches: factor 2.54 / 100.
        ASSERT_EQ(meshes[2]->TextureVertexSetCount(), 1u);
        const auto* uv = dynamic_cast<TextureVertexSet2D*>(meshes[2]->TextureVertexSetAt(0));
        const jt::ShapeSet& ribbon = lods[c.levels[0]][2].sets[0];
        ASSERT_EQ(uv->VertexCount(), ribbon.texCoords.size() / 2);
        EXPECT_DOUBLE_EQ(uv->VertexAt(1).u, ribbon.texCoords[2] * 0.0254);

        // The texture's file carries the written checker pixels, plane by plane.
        UTF16String path;
        texture->TextureFileReference(path);
        std::ifstream in(UTF8String(path).str(), std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
        const jt::TextureImage& checker = written.textures[0];
        ASSERT_EQ(image.size(), 512u + checker.pixels.size());
        const size_t pixels = size_t(checker.width) * checker.height;
        for (size_t p = 0; p < pixels; ++p)
            for (size_t ch = 0; ch < 3; ++ch)
                ASSERT_EQ(image[512 + ch * pixels + p], checker.pixels[3 * p + ch]) << p;
        EXPECT_EQ(texture->Label(), UTF16String("checker"));
        IMaterialTexture::TextureWrapEnum wrap = IMaterialTexture::eWrapNone;
        texture->ProcedureU(wrap);
        EXPECT_EQ(wrap, IMaterialTexture::eWrapClamp);
    }
}

TEST_F(JTImportRoundTripTest, PolylinesBecomeOneGeometricSetAndPointsAreSkipped)
{
    const jt::JtScene written = jt::samples::WireScene();
    std::vector<uint8_t> bytes = Image(written);
    for (LODEnum lod : {eLODFirst, eLODLast, eLODAll})
    {
        SCOPED_TRACE(lod);
        StartAfresh();
        Import(bytes, lod);
        ASSERT_EQ(objects_.size(), 1u);
        auto* set = dynamic_cast<JTGeometricSet*>(objects_[0]);
        ASSERT_NE(set, nullptr);
        const jt::Shape& lines = written.nodes[0].lods[0][0];
        ASSERT_EQ(set->ChildCount(), lines.sets.size());
        for (size_t s = 0; s < lines.sets.size(); ++s)
        {
            auto* curve = dynamic_cast<JTCurve*>(collector_->QueryObject(set->ChildIdAt(s).Id()));
            ASSERT_NE(curve, nullptr);
            auto* data = dynamic_cast<IPolyLineData*>(curve->CurveDataAt(0));
            unsigned count = 0;
            data->PointCount(count);
            const std::vector<float>& points = lines.sets[s].vertices;
            ASSERT_EQ(count, points.size() / 3);
            for (unsigned k = 0; k < count; ++k)
            {
                double x = 0, y = 0, z = 0;
                ASSERT_EQ(data->PointAt(k, x, y, z), eDataSuccess);
                EXPECT_EQ(x, points[3 * k]);
                EXPECT_EQ(y, points[3 * k + 1]);
                EXPECT_EQ(z, points[3 * k + 2]);
            }
        }
        // The LOD object of the one level; the curves; nothing for the points.
        EXPECT_NE(dynamic_cast<JTLOD*>(collector_->QueryObject("LOD:0")), nullptr);
        EXPECT_EQ(collector_->ObjectCount(), 1u + lines.sets.size());
    }
}

// Polygon set LODs of JT 9.5 and 10.0 files (the writer's polyline files with the shape element
// retyped, see PolygonSetFileTest): one mesh with one polygon per set, a quad and a triangle.
TEST_F(JTImportRoundTripTest, NewerPolygonSetLodsBecomeMeshesOfTheirPolygons)
{
    const float corners[7][3] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0},
                                 {5, 0, 1}, {7, 0, 1}, {6, 2, 1}};
    for (const char* name : {"newer_v9.5_polygons.jt", "newer_v10.0_polygons.jt"})
    {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(ZYL_TEST_DATA_DIR) + "/jt/" + name, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty());
        StartAfresh();
        Import(bytes, eLODFirst);
        const std::vector<JTPolygonMesh*> meshes = All<JTPolygonMesh>();
        ASSERT_EQ(meshes.size(), 1u);
        const JTPolygonMesh& mesh = *meshes[0];
        ASSERT_EQ(mesh.VertexCount(), 7u);
        for (unsigned long k = 0; k < 7; ++k)
        {
            EXPECT_EQ(mesh.VertexAt(k), PolygonVertex(corners[k][0], corners[k][1], corners[k][2]))
                << k;
            EXPECT_EQ(mesh.NormalAt(k), Normal(0, 0, 1)) << k;
        }
        ASSERT_EQ(mesh.PolygonCount(), 2u);
        for (unsigned long p = 0; p < 2; ++p)
        {
            const IPolygon* polygon = nullptr;
            ASSERT_EQ(mesh.PolygonAt(p, polygon), eValueSpecified);
            const std::vector<uint32_t> expected =
                p == 0 ? std::vector<uint32_t>{0, 1, 2, 3} : std::vector<uint32_t>{4, 5, 6};
            EXPECT_EQ(std::vector<uint32_t>(polygon->VertexIndices(),
                                            polygon->VertexIndices() + polygon->VertexCount()),
                      expected);
        }
    }
}

TEST_F(JTImportRoundTripTest, AssemblyRootsAndBadImagesImportNothing)
{
    const size_t live = JtkTesting::liveEntities(2);
    const size_t importers = JtkTesting::liveEntities(JtkEntity::kCADImporter);
    std::vector<uint8_t> assembly = Image(jt::samples::AssemblyScene());
    Import(assembly, eLODAll);
    EXPECT_TRUE(objects_.empty());
    EXPECT_EQ(collector_->ObjectCount(), 0u);

    std::vector<uint8_t> part = Image(jt::samples::SinglePartScene());
    std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(part.begin(), part.begin() + part.size() / 2),
        std::vector<uint8_t>(part.begin(), part.begin() + 100),
        std::vector<uint8_t>(4096, 0x5A),
    };
    std::vector<uint8_t> flipped = part;
    for (size_t i = 200; i < flipped.size(); i += 97)
        flipped[i] ^= 0xFF;
    bad.push_back(flipped);
    for (std::vector<uint8_t>& image : bad)
        Import(image, eLODAll);
    JTUtilMeshUtil::QueryMeshFromJTFile(nullptr, 10, cache_.get(), objects_, collector_.get(),
                                        eLODAll, true, UTF8String(), IdSetSet(), UTF16String());
    // A damaged image may still give part of its content; it must give nothing that leaks.
    for (IObject* object : objects_)
        delete object;
    objects_.clear();
    collector_ = std::make_unique<ObjectCollector>();
    EXPECT_EQ(JtkTesting::liveEntities(2), live);
    // Every import made its importer in its own session, all inside the fixture's one: none of
    // them may stay behind.
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kCADImporter), importers);
}

// The imported objects keep what they read later, and the cache the shapes it logged; once
// both are gone, so is the scene.
TEST_F(JTImportRoundTripTest, NothingOfTheImageOutlivesTheObjects)
{
    const size_t live = JtkTesting::liveEntities(2);
    std::vector<uint8_t> bytes = Image(jt::samples::SinglePartScene());
    Import(bytes, eLODAll);
    EXPECT_GT(JtkTesting::liveEntities(2), live);
    for (IObject* object : objects_)
        delete object;
    objects_.clear();
    collector_ = std::make_unique<ObjectCollector>();
    // The cache holds the shapes it logged for as long as it lives.
    EXPECT_GT(JtkTesting::liveEntities(2), live);
    cache_ = std::make_unique<JTCacheHelper>();
    EXPECT_EQ(JtkTesting::liveEntities(2), live);
}

} // namespace
