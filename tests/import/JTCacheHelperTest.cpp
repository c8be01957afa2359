// The import cache: its logs, id records, stored values and id collectors.
#include "import/JTCacheHelper.h"

#include "platform/host/HostStandInTesting.h"
#include "platform/host/ParasolidBridgeUtility.h"
#include "platform/host/ParasolidConstDefines.h"
#include "platform/host/memory/MemoryLod.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ZYL;

namespace
{

class JTCacheHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JtkTesting::reset();
        ZYL::testing::ResetHostStandIn();
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override
    {
        ZYL::testing::ResetHostStandIn();
        JtkTesting::reset();
    }

    IObject* Object(const char* id)
    {
        objects_.push_back(std::make_unique<MemoryLod>(id, UTF16String()));
        return objects_.back().get();
    }

    JTCacheHelper cache_;
    std::vector<std::unique_ptr<IObject>> objects_;
};

TEST_F(JTCacheHelperTest, ToolkitShapeKeepsItsFirstNonEmptyId)
{
    JtkEntityPtr<JtkPolygonSet> shape(JtkEntityFactory::createPolygonSet(1, 0, 0));
    cache_.LogJtkObject(shape.get(), Object(""));
    EXPECT_TRUE(cache_.QueryJtkObject(shape.get()).IsEmpty());
    cache_.LogJtkObject(shape.get(), Object("a"));
    cache_.LogJtkObject(shape.get(), Object("b"));
    EXPECT_EQ(cache_.QueryJtkObject(shape.get()), UTF8String("a"));

    cache_.LogJtkObject(nullptr, Object("c"));
    cache_.LogJtkObject(shape.get(), nullptr);
    EXPECT_TRUE(cache_.QueryJtkObject(static_cast<JtkEntity*>(nullptr)).IsEmpty());
    EXPECT_EQ(cache_.QueryJtkObject(shape.get()), UTF8String("a"));
}

// A logged shape whose caller lets it go stays what its address names: it lives on with the
// cache, so no later shape can take its address and be taken for it (nor is a freed shape read
// to find out), and it goes with the cache.
TEST_F(JTCacheHelperTest, ALoggedShapeLivesAsLongAsTheCache)
{
    const JtkEntity* logged = nullptr;
    {
        JTCacheHelper cache;
        {
            JtkEntityPtr<JtkPolygonSet> shape(JtkEntityFactory::createPolygonSet(1, 0, 0));
            cache.LogJtkObject(shape.get(), Object("old"));
            logged = shape.get();
        }
        ASSERT_TRUE(JtkTesting::isLive(logged));
        EXPECT_EQ(cache.QueryJtkObject(const_cast<JtkEntity*>(logged)), UTF8String("old"));
        std::vector<JtkEntityPtr<JtkPolygonSet>> made;
        for (int i = 0; i < 100; ++i)
        {
            made.emplace_back(JtkEntityFactory::createPolygonSet(1, 0, 0));
            EXPECT_NE(made.back().get(), logged);
            EXPECT_TRUE(cache.QueryJtkObject(made.back().get()).IsEmpty());
        }
    }
    EXPECT_FALSE(JtkTesting::isLive(logged));
}

TEST_F(JTCacheHelperTest, XTBrepIdsIgnoreTheNullTagAndKeepTheFirstId)
{
    const int null = ParasolidConstDefines::kParasolidEntityNull;
    cache_.LogXTBrepObject(null, Object("n"));
    EXPECT_TRUE(cache_.QueryXTBrepId(null).IsEmpty());
    cache_.LogXTBrepObject(12, Object("a"));
    cache_.LogXTBrepObject(12, Object("b"));
    EXPECT_EQ(cache_.QueryXTBrepId(12), UTF8String("a"));
    EXPECT_TRUE(cache_.QueryXTBrepId(13).IsEmpty());
}

TEST_F(JTCacheHelperTest, PointIdsAreRecordedOncePerTagInOrder)
{
    IObject* first[] = {Object("p1"), Object("")};
    IObject* second[] = {Object("q1")};
    cache_.LogIPointObjects(7, 2, first);
    cache_.LogIPointObjects(7, 1, second);
    cache_.LogIPointObjects(8, 0, second);
    cache_.LogIPointObjects(ParasolidConstDefines::kParasolidEntityNull, 1, second);

    int count = -1;
    UTF8String* ids = reinterpret_cast<UTF8String*>(1);
    cache_.QueryIPointIds(7, &count, &ids);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], UTF8String("p1"));
    EXPECT_TRUE(ids[1].IsEmpty());
    delete[] ids;

    for (int tag : {8, ParasolidConstDefines::kParasolidEntityNull, 99})
    {
        cache_.QueryIPointIds(tag, &count, &ids);
        EXPECT_EQ(count, 0) << tag;
        EXPECT_EQ(ids, nullptr) << tag;
    }
}

TEST_F(JTCacheHelperTest, IdRecordIsOverwrittenOnEveryWrite)
{
    cache_.AddZylIdByJttkEntityId(5, "x");
    cache_.AddZylIdByJttkEntityId(5, "y");
    EXPECT_EQ(cache_.QueryJtkObject(5), UTF8String("y"));
    EXPECT_TRUE(cache_.QueryJtkObject(6).IsEmpty());

    UTF8String host("h");
    UTF8String absent("never");
    JtkEntityPtr<JtkMaterial> a(JtkEntityFactory::createMaterial(1));
    JtkEntityPtr<JtkMaterial> b(JtkEntityFactory::createMaterial(1));
    cache_.AddJttkEntityByZylId(host, a.get());
    cache_.AddJttkEntityByZylId(host, b.get());
    EXPECT_EQ(cache_.QueryJtEntityPtr(host), b.get());
    EXPECT_EQ(cache_.QueryJtEntityPtr(absent), nullptr);
}

TEST_F(JTCacheHelperTest, StoredValuesAndCollectors)
{
    EXPECT_EQ(cache_.PKEntityNameDefintion(), 0);
    ParasolidBridgeUtility::SetPSAttribDefinitionForTesting(4242);
    cache_.LoadPKEntityNameDefintion();
    EXPECT_EQ(cache_.PKEntityNameDefintion(), 4242);

    ParasolidBridgeRenderInfo info;
    info.SetEntityStyle(3, "style");
    cache_.SetRenderStyleInfo(info);
    EXPECT_EQ(cache_.RenderStyleInfo(), info);

    ASSERT_NE(cache_.StyleCollector(), nullptr);
    ASSERT_NE(cache_.TextureCollector(), nullptr);
    ASSERT_NE(cache_.PolyLODCollector(), nullptr);
    EXPECT_NE(static_cast<JTAttribCollector*>(cache_.StyleCollector()),
              static_cast<JTAttribCollector*>(cache_.TextureCollector()));
}

TEST(JTAttribCollectorTest, KeepsFirstAdditionsAndIgnoresEmptyIds)
{
    JTStyleCollector styles;
    for (const char* id : {"b", "", "a", "b", "c", "a"})
        styles.Add(id);
    const IdSet all = styles.All();
    ASSERT_EQ(all.Size(), 3u);
    EXPECT_EQ(all[0], UTF8String("b"));
    EXPECT_EQ(all[1], UTF8String("a"));
    EXPECT_EQ(all[2], UTF8String("c"));

    JTStyleCollector copy(styles);
    styles.Add("d");
    EXPECT_EQ(copy.All().Size(), 3u);
    JTStyleCollector moved(std::move(styles));
    EXPECT_EQ(moved.All().Size(), 4u);
    EXPECT_EQ(styles.All().Size(), 4u); // a moved-from collector keeps its ids

    JTLODCollector lods;
    for (const char* id : {"LOD:0", "", "LOD:0", "LOD:1"})
        lods.AddLOD(id);
    EXPECT_EQ(lods.AllLODs().Size(), 2u);
}

} // namespace
