// The import driver on parts built in code: LOD choices, LOD objects, the cache's lookups, id
// prefixes, shape styles, visibility and the primitive-shape walk.
#include "import/JTUtilMeshUtil.h"

#include "ImportTestFixture.h"
#include "appearance/JTUtilUtility.h"
#include "import/JTGeometricSet.h"
#include "import/JTLOD.h"
#include "import/JTPolygonMesh.h"
#include "import/JTPrimShape.h"
#include "platform/host/JTPrimData.h"
#include "session/JTUtilObjectIdUtility.h"

using namespace ZYL;

namespace
{

const float kTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const float kNormals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};

class JTUtilMeshUtilTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        JTUtilObjectIdUtility::InitObjectId();
        part_ = JtkEntityFactory::createPart("part", 0, -1);
    }

    // A polygon set of one triangle (vertex x shifted by marker, to tell shapes apart).
    JtkShape* AddMesh(int lod, float marker, JtkShape::Binding normals = 1)
    {
        JtkPolygonSet* shape = JtkEntityFactory::createPolygonSet(normals, 0, 0);
        float points[9];
        std::copy(kTriangle, kTriangle + 9, points);
        points[0] = marker;
        shape->addPolygon(points, 3, kNormals, 3, nullptr, 0);
        part_->addShape(shape, lod);
        return shape;
    }
    JtkShape* AddStrip(int lod, float marker)
    {
        JtkTriStripSet* shape = JtkEntityFactory::createTriStripSet(1, 0, 0);
        float points[9];
        std::copy(kTriangle, kTriangle + 9, points);
        points[0] = marker;
        shape->addStrip(points, 3, kNormals, 3, nullptr, 0);
        part_->addShape(shape, lod);
        return shape;
    }
    JtkShape* AddLines(int lod)
    {
        JtkLineStripSet* shape = JtkEntityFactory::createLineStripSet();
        shape->addPolyline(kTriangle, 3, nullptr, 0, nullptr, 0);
        part_->addShape(shape, lod);
        return shape;
    }
    // A part of three levels, each with a mesh (marker = level) and a line-strip set.
    void ThreeLevels()
    {
        for (int lod = 0; lod < 3; ++lod)
        {
            AddMesh(lod, float(lod));
            AddLines(lod);
        }
    }

    bool Walk(LODEnum meshLod, LODEnum lineStripLod = eLODAll, bool importMeshes = true,
              bool importLineStrips = true, const UTF8String& prefix = UTF8String(),
              const IdSetSet& styles = IdSetSet(), bool visible = true)
    {
        return JTUtilMeshUtil::QueryObjects2(part_.get(), cache_.get(), objects_, collector_.get(),
                                             meshLod, importMeshes, importLineStrips, lineStripLod,
                                             visible, prefix, styles, UTF16String("imported"),
                                             false);
    }

    // What the walk gave, as "M<lod>" for meshes (with the LOD index from the first vertex)
    // and "G" for geometric sets, in order.
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        for (IObject* object : objects_)
        {
            if (auto* mesh = dynamic_cast<JTPolygonMesh*>(object))
                kinds.push_back("M" + std::to_string(int(mesh->VertexAt(0).x)));
            else if (dynamic_cast<JTGeometricSet*>(object))
                kinds.push_back("G");
            else if (dynamic_cast<JTPrimShape*>(object))
                kinds.push_back("P");
            else
                kinds.push_back("?");
        }
        return kinds;
    }
    std::vector<std::string> LodIds() const
    {
        std::vector<std::string> ids;
        for (const UTF8String& id : cache_->PolyLODCollector()->AllLODs())
            ids.push_back(id.str());
        return ids;
    }
    void DeleteObjects()
    {
        // Meshes and geometric sets are the caller's; what the collector holds is its own.
        for (IObject* object : objects_)
            if (collector_->QueryObject(object->Id()) != object)
                delete object;
        objects_.clear();
    }
    void TearDown() override
    {
        DeleteObjects();
        ImportTest::TearDown();
    }

    JtkEntityPtr<JtkPart> part_;
    std::vector<IObject*> objects_;
};

using Strings = std::vector<std::string>;

TEST_F(JTUtilMeshUtilTest, LodChoicesPickTheLevelsWalked)
{
    struct Case
    {
        LODEnum mesh;
        LODEnum lines;
        Strings kinds;
        Strings lods;
    } cases[] = {
        {eLODFirst, eLODAll, {"M0", "G"}, {"LOD:0"}},
        {eLODLast, eLODFirst, {"M2", "G"}, {"LOD:2"}},
        {eLODAll, eLODFirst, {"M0", "G", "M1", "M2"}, {"LOD:0", "LOD:1", "LOD:2"}},
        {eLODAll, eLODLast, {"M0", "M1", "M2", "G"}, {"LOD:0", "LOD:1", "LOD:2"}},
        {eLODAll, eLODAll, {"M0", "G", "M1", "G", "M2", "G"}, {"LOD:0", "LOD:1", "LOD:2"}},
        {eLODAll, LODEnum(7), {"M0", "G", "M1", "G", "M2", "G"}, {"LOD:0", "LOD:1", "LOD:2"}},
        {LODEnum(9), eLODLast, {"M0", "G"}, {"LOD:0"}},
    };
    for (const Case& c : cases)
    {
        DeleteObjects();
        collector_ = std::make_unique<ObjectCollector>();
        cache_ = std::make_unique<JTCacheHelper>();
        part_ = JtkEntityFactory::createPart("part", 0, -1);
        ThreeLevels();
        EXPECT_TRUE(Walk(c.mesh, c.lines));
        EXPECT_EQ(Kinds(), c.kinds) << c.mesh << " " << c.lines;
        EXPECT_EQ(LodIds(), c.lods) << c.mesh << " " << c.lines;
    }
}

TEST_F(JTUtilMeshUtilTest, LodObjectsAreMadeOnceAndMeshesNameThem)
{
    ThreeLevels();
    Walk(eLODLast);
    auto* lod = dynamic_cast<JTLOD*>(collector_->QueryObject("LOD:2"));
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(lod->Label(), UTF16String("LOD:2"));
    EXPECT_EQ(lod->LodName(), UTF16String("LOD: 2"));
    UTF8String lodId;
    ASSERT_EQ(dynamic_cast<JTPolygonMesh*>(objects_[0])->LodId(lodId), eValueSpecified);
    EXPECT_EQ(lodId, UTF8String("LOD:2"));

    // Walked again: the shapes are known to the cache and the meshes are not in the
    // collector, so nothing is made and nothing is appended.
    const size_t collected = collector_->ObjectCount();
    const size_t walked = objects_.size();
    Walk(eLODLast);
    EXPECT_EQ(collector_->ObjectCount(), collected);
    EXPECT_EQ(objects_.size(), walked);
    EXPECT_EQ(LodIds(), (Strings{"LOD:2"}));

    // Once the caller hands the mesh to the collector, a later walk finds it there.
    IObject* mesh = objects_[0];
    objects_.erase(objects_.begin());
    collector_->AddObject(mesh);
    Walk(eLODLast);
    ASSERT_EQ(objects_.size(), walked);
    EXPECT_EQ(objects_.back(), mesh);
}

TEST_F(JTUtilMeshUtilTest, WithoutMeshesNoLodObjectsAndNoPrimitives)
{
    ThreeLevels();
    JtkEntityPtr<JtkPrimShape> prim(JtkEntityFactory::createPrimShape("JtkPrimBox", 0, 0));
    part_->addPrimShape(prim.get(), 0);
    Walk(eLODAll, eLODAll, false, true);
    EXPECT_EQ(Kinds(), (Strings{"G", "G", "G"}));
    EXPECT_EQ(collector_->ObjectCount(), 3u); // the curves
    EXPECT_TRUE(LodIds().empty());

    DeleteObjects();
    Walk(eLODFirst, eLODAll, true, false);
    EXPECT_EQ(Kinds(), (Strings{"M0", "P"}));
}

TEST_F(JTUtilMeshUtilTest, IdsTakeThePrefixAndMeshesTheVisibilityAndLabel)
{
    AddMesh(0, 0);
    AddLines(0);
    Walk(eLODFirst, eLODAll, true, true, "p", IdSetSet(), false);
    ASSERT_EQ(objects_.size(), 2u);
    EXPECT_EQ(objects_[0]->Id(), UTF8String("p:jt_obj_1"));
    // The geometric set's curves draw ids of their own, without the prefix.
    EXPECT_EQ(objects_[1]->Id(), UTF8String("p:jt_obj_2"));
    EXPECT_EQ(dynamic_cast<JTGeometricSet*>(objects_[1])->ChildIdAt(0).Id(),
              UTF8String("jt_obj_3"));
    EXPECT_FALSE(dynamic_cast<JTPolygonMesh*>(objects_[0])->IsVisible());
    EXPECT_EQ(objects_[0]->Label(), UTF16String("imported"));
    EXPECT_TRUE(objects_[1]->Label().IsEmpty());

    part_ = JtkEntityFactory::createPart("again", 0, -1);
    AddMesh(0, 0);
    Walk(eLODFirst);
    EXPECT_EQ(objects_.back()->Id(), UTF8String("jt_obj_4"));
    EXPECT_TRUE(dynamic_cast<JTPolygonMesh*>(objects_.back())->IsVisible());
}

TEST_F(JTUtilMeshUtilTest, ShapeStylesStandForTheFirstShapesMaterials)
{
    JtkEntityPtr<JtkMaterial> material(Material(1.0f, 0.0f, 0.0f));
    for (int j = 0; j < 3; ++j)
        AddMesh(0, 0)->setMaterial(material.get());
    IdSetSet styles;
    IdSet a;
    a.AddWithoutUniquenessCheck("a");
    IdSet b;
    b.AddWithoutUniquenessCheck("b");
    styles.AddWithoutUniquenessCheck(a);
    styles.AddWithoutUniquenessCheck(b);
    Walk(eLODFirst, eLODAll, true, true, UTF8String(), styles);
    ASSERT_EQ(objects_.size(), 3u);
    auto styleOf = [&](size_t i) { return dynamic_cast<JTPolygonMesh*>(objects_[i])->Styles(); };
    EXPECT_EQ(styleOf(0), a);
    EXPECT_EQ(styleOf(1), b);
    const UTF8String own = JTUtilUtility::GetStyleIdFromMaterial(material.get(), UTF8String());
    ASSERT_EQ(styleOf(2).Size(), 1u);
    EXPECT_EQ(styleOf(2)[0], own);
    EXPECT_EQ(cache_->StyleCollector()->All().Size(), 1u);
}

TEST_F(JTUtilMeshUtilTest, OnlyMeshesWithNormalsPerVertexAreImported)
{
    AddMesh(0, 0, 0);
    AddStrip(0, 1);
    AddMesh(0, 2, 1);
    JtkEntityPtr<JtkPointSet> points(JtkEntityFactory::createPointSet());
    part_->addShape(points.get(), 0);
    Walk(eLODFirst);
    EXPECT_EQ(Kinds(), (Strings{"M1", "M2"}));
    EXPECT_EQ(dynamic_cast<JTPolygonMesh*>(objects_[0])->PolygonCount(), 1u);
}

TEST_F(JTUtilMeshUtilTest, PrimitiveShapesGoToTheCollectorWithTheirLevel)
{
    JtkEntityPtr<JtkPrimShape> first(JtkEntityFactory::createPrimShape("JtkPrimBox", 0, 0));
    JtkEntityPtr<JtkPrimShape> second(JtkEntityFactory::createPrimShape("JtkPrimCone", 0, 0));
    part_->addPrimShape(first.get(), 0);
    part_->addPrimShape(second.get(), 1);
    // Without polygon levels the part is not walked at all.
    Walk(eLODFirst);
    EXPECT_TRUE(objects_.empty());

    AddMesh(0, 0);
    Walk(eLODFirst);
    ASSERT_EQ(Kinds(), (Strings{"M0", "P", "P"}));
    EXPECT_EQ(collector_->QueryObject(objects_[1]->Id()), objects_[1]);
    ExtensionDataContent content;
    ASSERT_EQ(objects_[2]->ExtensionDataByTypeId(kPrimExtensionTypeId, content), eValueSpecified);
    const auto* data = JTPrimExtensionData::JTPrimData::FromExtensionDataContent(content);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->TypeIdName(), UTF8String("JtkPrimCone"));
    EXPECT_EQ(data->PrimLODIndex(), 1u);
}

// A mesh or line-strip shape the cache already knows makes nothing new: the collector's object
// under the known id is appended when there is one, and nothing otherwise.
TEST_F(JTUtilMeshUtilTest, ShapesKnownToTheCacheMakeNothingNew)
{
    struct Case
    {
        const char* kind;
        bool mesh;
    } cases[] = {{"mesh", true}, {"line strips", false}};
    for (const Case& c : cases)
    {
        DeleteObjects();
        collector_ = std::make_unique<ObjectCollector>();
        cache_ = std::make_unique<JTCacheHelper>();
        part_ = JtkEntityFactory::createPart("part", 0, -1);
        JtkShape* shape = c.mesh ? AddMesh(0, 0) : AddLines(0);
        Walk(eLODFirst);
        ASSERT_EQ(objects_.size(), 1u) << c.kind;
        IObject* made = objects_[0];
        EXPECT_EQ(cache_->QueryJtkObject(shape), made->Id()) << c.kind;
        const size_t collected = collector_->ObjectCount();

        // Known but not in the collector: nothing is made and nothing appended.
        objects_.clear();
        Walk(eLODFirst);
        EXPECT_TRUE(objects_.empty()) << c.kind;
        EXPECT_EQ(collector_->ObjectCount(), collected) << c.kind;

        // Known and in the collector: the collector's object is appended.
        collector_->AddObject(made);
        Walk(eLODFirst);
        ASSERT_EQ(objects_.size(), 1u) << c.kind;
        EXPECT_EQ(objects_[0], made) << c.kind;
        EXPECT_EQ(collector_->ObjectCount(), collected + 1) << c.kind;
    }
}

// A primitive shape whose new id the collector already holds ends the primitive-shape walk:
// the object found is appended and no later primitive shape is made, neither in its level nor
// in a later one.
TEST_F(JTUtilMeshUtilTest, PrimitiveWalkEndsAtAnIdTheCollectorHolds)
{
    AddMesh(0, 0); // draws jt_obj_1
    JtkEntityPtr<JtkPrimShape> first(JtkEntityFactory::createPrimShape("JtkPrimBox", 0, 0));
    JtkEntityPtr<JtkPrimShape> second(JtkEntityFactory::createPrimShape("JtkPrimCone", 0, 0));
    JtkEntityPtr<JtkPrimShape> later(JtkEntityFactory::createPrimShape("JtkPrimCylinder", 0, 0));
    part_->addPrimShape(first.get(), 0);
    part_->addPrimShape(second.get(), 0);
    part_->addPrimShape(later.get(), 1);
    auto* holder = new JTLOD("jt_obj_2", UTF16String(), UTF16String());
    collector_->AddObject(holder);
    const size_t collected = collector_->ObjectCount();

    Walk(eLODFirst);
    ASSERT_EQ(objects_.size(), 2u);
    EXPECT_EQ(Kinds()[0], "M0");
    EXPECT_EQ(objects_[1], holder);
    // Only the LOD object was added: neither primitive shape was made.
    EXPECT_EQ(collector_->ObjectCount(), collected + 1);
    EXPECT_FALSE(collector_->HasObject("jt_obj_3"));
}

TEST_F(JTUtilMeshUtilTest, PartsWithoutLevelsAndNullPartsGiveNothing)
{
    EXPECT_TRUE(Walk(eLODAll));
    EXPECT_TRUE(JTUtilMeshUtil::QueryObjects(nullptr, cache_.get(), objects_, collector_.get(),
                                             eLODAll, true, true, eLODAll, true, UTF8String(),
                                             IdSetSet(), UTF16String()));
    EXPECT_TRUE(objects_.empty());
    EXPECT_EQ(collector_->ObjectCount(), 0u);

    AddMesh(0, 0);
    EXPECT_TRUE(JTUtilMeshUtil::QueryObjects(part_.get(), cache_.get(), objects_, collector_.get(),
                                             eLODAll, true, true, eLODAll, true, UTF8String(),
                                             IdSetSet(), UTF16String()));
    EXPECT_EQ(Kinds(), (Strings{"M0"}));
}

} // namespace
