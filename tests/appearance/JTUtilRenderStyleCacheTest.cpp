/*
 * Checks a cache that turns registered host render styles into toolkit materials and PMI styles on
 * request. Styles live in a host-side model and are registered by pointer; a test then asks for
 * results by one id or by an ordered id set. The checks rest on pointer identity, which shows that
 * a result was reused, and on two counters kept outside the fixture: toolkit material creations
 * and host assertions. Both counters must be reset before a test, since the expected counts are
 * absolute.
 */
#include "appearance/JTUtilRenderStyleCache.h"

#include "platform/host/HostStandInTesting.h"
#include "platform/host/HostTesting.h"
#include "platform/host/memory/MemoryModel.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkTesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace ZYL
{
namespace
{

class JTUtilRenderStyleCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JtkTesting::reset();
        testing::ResetHostStandIn();
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override
    {
        JtkTesting::reset();
        testing::ResetHostStandIn();
    }

    // The cache is given the address of the style held by the model, so a later change through the
    // returned reference reaches the same object that the cache knows.
    MemoryRenderStyle& Register(const char* id, const Color& diffuse)
    {
        MemoryRenderStyle& style = model.AddStyle(id, diffuse);
        cache.AddRenderStyle(&style);
        return style;
    }
    static int MaterialsMade() { return JtkTesting::createCalls("createMaterial"); }
    static unsigned long Asserts() { return testing::AssertCallCount(); }
    static float DiffuseRed(const JtkMaterial* material) { return material->diffuse()->at(0); }

    // Declared before the cache, so it is destroyed after it, and the style pointers registered in
    // the cache stay valid for the cache's whole life.
    MemoryModel model;
    JTUtilRenderStyleCache cache;
};

TEST_F(JTUtilRenderStyleCacheTest, OneStyleIdGivesOneMaterialMadeOnceFromTheFirstStyle)
{
    Register("red", Color(255, 0, 0));
    // A second style under the same id is ignored.
    MemoryRenderStyle duplicate("red");
    // Blue under an id already taken by red. The red part of 1.0 checked below (255 / 255) would
    // be 0 if this style had replaced the first one.
    duplicate.SetDiffuseColor(Color(0, 0, 255));
    cache.AddRenderStyle(&duplicate);
    cache.AddRenderStyle(nullptr);
    EXPECT_EQ(cache.GetStyle("red"), model.Find("red"));
    EXPECT_EQ(cache.GetStyle("blue"), nullptr);

    // Registering converts nothing; the first request for a material does. The three requests that
    // follow must share that one creation, whichever overload they use.
    EXPECT_EQ(MaterialsMade(), 0);
    JtkMaterial* first = cache.GetMaterial("red");
    JtkMaterial* again = cache.GetMaterial(UTF8String("red"));
    JtkMaterial* throughSet = cache.GetMaterial(MakeIdSet({"red"}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(throughSet, first);
    EXPECT_EQ(MaterialsMade(), 1);
    EXPECT_FLOAT_EQ(DiffuseRed(first), 1.0f);
    // Covers the null style and the lookup of "blue" as well: GetStyle answers null for an unknown
    // id without an assertion, whereas GetMaterial asserts.
    EXPECT_EQ(Asserts(), 0u);
}

// The set is tried in its own order, not in the order of registration, and the search stops at the
// first material.
TEST_F(JTUtilRenderStyleCacheTest, TheFirstIdThatYieldsAMaterialWins)
{
    struct Case
    {
        const char* name;
        IdSet ids;
        const char* winner; // null: no material
        unsigned long asserts;
        int materialsMade;
    };
    // In "unknown first", "x" costs one assertion, "a" yields the material and "b" is not
    // converted, hence 1 and 1. In "none known" both ids assert and nothing is made.
    const Case cases[] = {
        {"empty set", IdSet(), nullptr, 0, 0},
        {"unknown first", MakeIdSet({"x", "a", "b"}), "a", 1, 1},
        {"none known", MakeIdSet({"x", "y"}), nullptr, 2, 0},
        {"both known", MakeIdSet({"b", "a"}), "b", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The expected counts are per case, so the counters have to start from zero in each round,
        // and the toolkit is initialised again after its reset.
        JtkTesting::reset();
        testing::ResetHostStandIn();
        JtkEntityFactory::init(1, 0, nullptr);
        MemoryModel styles;
        JTUtilRenderStyleCache fresh;
        fresh.AddRenderStyle(&styles.AddStyle("a", Color(255, 0, 0)));
        fresh.AddRenderStyle(&styles.AddStyle("b", Color(0, 0, 255)));

        JtkMaterial* material = fresh.GetMaterial(c.ids);
        EXPECT_EQ(Asserts(), c.asserts);
        EXPECT_EQ(MaterialsMade(), c.materialsMade);
        if (c.winner == nullptr)
        {
            EXPECT_EQ(material, nullptr);
            continue;
        }
        // Asking for the expected winner by its own id must return the same pointer. The unchanged
        // count afterwards proves that this request found a stored material and did not make the
        // one it is compared with.
        EXPECT_EQ(material, fresh.GetMaterial(UTF8String(c.winner)));
        EXPECT_EQ(MaterialsMade(), c.materialsMade);
    }
}

TEST_F(JTUtilRenderStyleCacheTest, AnUnknownIdAssertsEachTimeAndStoresNothing)
{
    EXPECT_EQ(cache.GetMaterial("ghost"), nullptr);
    EXPECT_EQ(cache.GetMaterial("ghost"), nullptr);
    // One assertion per request: the failed lookup is not remembered, which is also why the id can
    // still be registered and converted afterwards.
    EXPECT_EQ(Asserts(), 2u);

    // Registered later, it converts normally.
    Register("ghost", Color(255, 0, 0));
    EXPECT_NE(cache.GetMaterial("ghost"), nullptr);
    EXPECT_EQ(Asserts(), 2u);
}

// A known style whose conversion failed differs from an unknown id: the null result is remembered,
// and asking again neither retries nor asserts.
TEST_F(JTUtilRenderStyleCacheTest, AMaterialTheToolkitRefusedStaysNullAndTheNextIdIsTried)
{
    Register("a", Color(255, 0, 0));
    Register("b", Color(0, 0, 255));
    JtkTesting::failCreate("createMaterial");
    EXPECT_EQ(cache.GetMaterial("a"), nullptr);
    // The toolkit works again from here on, so the null for "a" that follows can only come from
    // the cache.
    JtkTesting::stopFailing("createMaterial");

    // No second attempt for "a"; the set goes on to "b".
    EXPECT_EQ(cache.GetMaterial("a"), nullptr);
    JtkMaterial* b = cache.GetMaterial(MakeIdSet({"a", "b"}));
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->diffuse()->at(2), 1.0f);
    // The refused call counts too: one for "a", one for "b". A retry for "a" would make it three.
    EXPECT_EQ(MaterialsMade(), 2);
    EXPECT_EQ(Asserts(), 0u);
}

TEST_F(JTUtilRenderStyleCacheTest, AHandedOutMaterialStaysValidWhenItsFirstUserIsDropped)
{
    Register("red", Color(255, 0, 0));
    JtkMaterial* material = nullptr;
    {
        // A cache of its own in an inner scope, so that its destruction can be observed while the
        // raw pointer is still at hand for the liveness check.
        JTUtilRenderStyleCache run;
        run.AddRenderStyle(model.FindAs<IRenderStyle>("red"));
        material = run.GetMaterial("red");
        {
            // A node that took the material and was then dropped.
            JtkEntityPtr<JtkMaterial> user(material);
        }
        ASSERT_TRUE(JtkTesting::isLive(material));
        EXPECT_EQ(run.GetMaterial("red"), material);
        // The one reference left is the cache's own. GetMaterial hands out a plain pointer without
        // adding a reference, so a caller that wants to keep the material beyond the cache must
        // take one.
        EXPECT_EQ(JtkTesting::refCount(material), 1);
    }
    // Once the run is over, nothing keeps it.
    EXPECT_FALSE(JtkTesting::isLive(material));
}

TEST_F(JTUtilRenderStyleCacheTest, EachWorkFeatureHasOneDefaultMaterialOfItsColour)
{
    struct Case
    {
        const char* name;
        std::function<JtkMaterial*(JTUtilRenderStyleCache&)> get;
        JtkMaterial::Rgba diffuse;
    };
    const Case cases[] = {
        {"axis", [](auto& c) { return c.GetDefaultWorkAxisMaterial(); }, {0, 1, 0, 1}},
        {"plane", [](auto& c) { return c.GetDefaultWorkPlaneMaterial(); }, {0, 1, 1, 1}},
        {"point", [](auto& c) { return c.GetDefaultWorkPointMaterial(); }, {0, 0, 1, 1}},
    };
    // Runs on across the cases because they share one cache: each feature adds exactly one
    // creation, and the repeated request in between adds none.
    int made = 0;
    std::vector<JtkMaterial*> seen;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        JtkMaterial* material = c.get(cache);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(c.get(cache), material);
        EXPECT_EQ(MaterialsMade(), ++made);
        EXPECT_EQ(material->getFieldInheritance(), 1);
        EXPECT_EQ(*material->diffuse(), c.diffuse);
        EXPECT_EQ(material->diffuseArgs(), (std::array<int, 2>{0, 0}));
        // Nothing else is set.
        EXPECT_EQ(*material->ambient(), JtkMaterial::kInitialAmbient);
        EXPECT_EQ(material->otherArgs(), (std::array<int, 3>{0, 0, 0}));
        EXPECT_TRUE(material->getName().utf8().empty());
        // Compares with the materials of the earlier cases, so two work features can't share one
        // material.
        for (JtkMaterial* other : seen)
            EXPECT_NE(other, material);
        seen.push_back(material);
    }
}

// Unlike the material of a registered style, a default material that was refused is not remembered
// as null; the next request tries again.
TEST_F(JTUtilRenderStyleCacheTest, ARefusedDefaultMaterialIsMadeOnTheNextRequest)
{
    JtkTesting::failCreate("createMaterial");
    EXPECT_EQ(cache.GetDefaultWorkPlaneMaterial(), nullptr);
    JtkTesting::stopFailing("createMaterial");
    JtkMaterial* plane = cache.GetDefaultWorkPlaneMaterial();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(*plane->diffuse(), (JtkMaterial::Rgba{0, 1, 1, 1}));
}

// Each value is taken from the first id in the set that specifies it, and later ids only fill what
// is still open.
TEST_F(JTUtilRenderStyleCacheTest, PMIStylesMergeAcrossIdsValueByValue)
{
    model.AddStyle("width").SetCurveStyleWidth(0.5);
    model.AddStyle("colour", Color(0, 255, 0)).SetCurveStyleWidth(2.0);
    model.AddStyle("font").SetCurveStyleFont(IRenderStyle::eCurveFontDotted);
    for (const char* id : {"width", "colour", "font"})
        cache.AddRenderStyle(model.FindAs<IRenderStyle>(id));

    JTUtilPMIStyle out;
    // "ghost" is unknown and costs the single assertion. "width" gives 0.5, so the 2.0 of "colour"
    // is passed over and only its green is used; "font" adds the dotted line.
    ASSERT_TRUE(cache.GetPMIStyle(MakeIdSet({"ghost", "width", "colour", "font"}), out));
    double rgba[4] = {};
    ASSERT_TRUE(out.Color(rgba));
    EXPECT_DOUBLE_EQ(rgba[1], 1.0);
    double width = 0;
    ASSERT_TRUE(out.LineWidth(width));
    EXPECT_DOUBLE_EQ(width, 0.5);
    IRenderStyle::CurveStyleFontTypeEnum font = IRenderStyle::eCurveFontSolid;
    ASSERT_TRUE(out.LineType(font));
    EXPECT_EQ(font, IRenderStyle::eCurveFontDotted);
    EXPECT_EQ(Asserts(), 1u);
}

TEST_F(JTUtilRenderStyleCacheTest, PMIStylesOfUnknownIdsAreNotFound)
{
    Register("red", Color(255, 0, 0));
    JTUtilPMIStyle out;
    ASSERT_TRUE(cache.GetPMIStyle(UTF8String("red"), out));

    // The set form clears its output first, even when nothing is found.
    EXPECT_FALSE(cache.GetPMIStyle(MakeIdSet({"x", "y"}), out));
    // The sevens are markers: if the style holds no colour, Color must return false and leave the
    // caller's array untouched.
    double rgba[4] = {7, 7, 7, 7};
    EXPECT_FALSE(out.Color(rgba));
    EXPECT_EQ(rgba[0], 7);
    EXPECT_FALSE(cache.GetPMIStyle(IdSet(), out));
    // Two assertions from "x" and "y"; the empty set finds nothing either but has no id to report.
    EXPECT_EQ(Asserts(), 2u);

    // The single form leaves its output as it was.
    ASSERT_TRUE(cache.GetPMIStyle(UTF8String("red"), out));
    EXPECT_FALSE(cache.GetPMIStyle(UTF8String("x"), out));
    // Still true because the failed single lookup kept the red that was read just before. Callers
    // reusing one output object must not take its content as proof that the last lookup succeeded.
    EXPECT_TRUE(out.Color(rgba));
    EXPECT_EQ(Asserts(), 3u);
}

TEST_F(JTUtilRenderStyleCacheTest, APMIStyleIsTakenOnceFromItsHostStyle)
{
    MemoryRenderStyle& style = Register("red", Color(255, 0, 0));
    JTUtilPMIStyle out;
    ASSERT_TRUE(cache.GetPMIStyle(UTF8String("red"), out));
    // Changed after the first read. The second read still gives red (1, 0) instead of blue (0, 1),
    // so a host style has to be complete before it is first asked for.
    style.SetDiffuseColor(Color(0, 0, 255));
    ASSERT_TRUE(cache.GetPMIStyle(UTF8String("red"), out));
    double rgba[4] = {};
    ASSERT_TRUE(out.Color(rgba));
    EXPECT_DOUBLE_EQ(rgba[0], 1.0);
    EXPECT_DOUBLE_EQ(rgba[2], 0.0);
}

} // namespace
} // namespace ZYL
