/*
 * Checks how semantic PMI records attached to model objects are gathered into a
 * SemanticExtensionDataCache. A test fills a SemanticPMIRecord, attaches it to a brep or callout
 * and passes that object to InitWithOccurrencePathFrom; the cache then answers by PMI object id or
 * by callout id. One cache can gather from several objects, and the order of those calls decides
 * which entry is kept when an id occurs twice.
 */
#include "platform/host/HostStandInTesting.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/JTPrimData.h"
#include "platform/host/SemanticExtensionDataCache.h"
#include "platform/host/SemanticPMITesting.h"
#include "platform/host/memory/MemoryModel.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

using namespace PMI3DAExtensionData;

class SemanticPMICacheTest : public ::testing::Test
{
protected:
    // Host state is shared between tests, so it is reset on both sides: before, against leftovers
    // from elsewhere, and after, so that a forced answer does not reach the next test.
    void SetUp() override { testing::ResetHostStandIn(); }
    void TearDown() override { testing::ResetHostStandIn(); }

    // A new fixture object is built for each test, so each starts with an empty model. As a member
    // it exists before SetUp runs and is destroyed after TearDown.
    MemoryModel model;
};

TEST_F(SemanticPMICacheTest, OnlyObjectsCarryingTheRecordHaveExtensionData)
{
    SemanticPMIRecord record;
    record.AddObject<SimpleNote>("note", u"note text");
    MemoryBrep& withPMI = model.AddBrep("body").SetSemanticPMI(record);
    MemoryBrep& without = model.AddBrep("plain");
    // A record of another kind under another type id is not semantic PMI.
    JTPrimExtensionData::JTPrimData other;
    without.SetExtensionData(other.AsExtensionDataContent());

    EXPECT_TRUE(SemanticExtensionDataCache::HasExtensionData(&withPMI));
    EXPECT_FALSE(SemanticExtensionDataCache::HasExtensionData(&without));
    EXPECT_FALSE(SemanticExtensionDataCache::HasExtensionData(nullptr));

    // The answer follows the query by type id, not the stored record: withPMI still has its
    // record, yet it now counts as having no extension data.
    HostSwitchboard::ForceNotSpecified("IObject::ExtensionDataByTypeId", "body");
    EXPECT_FALSE(SemanticExtensionDataCache::HasExtensionData(&withPMI));
}

TEST_F(SemanticPMICacheTest, GathersFromSeveralObjectsKeepingTheFirstOfAnId)
{
    SemanticPMIRecord bodyPMI;
    // The two records share the ids "size" and "c1" but give them different types and contents, so
    // the lookups below can tell which record won.
    bodyPMI.AddObject<DimensionalSize>("size", u"10 +/-0.1");
    bodyPMI.AddObject<DatumTarget>("target", u"A1");
    bodyPMI.AddCalloutData("c1").AddDimensionalSizeId("size").AddShapeAspectId("aspect");
    SemanticPMIRecord calloutPMI;
    calloutPMI.AddObject<GeometricTolerance>("size", u"replaced?");
    calloutPMI.AddObject<Datum>("datum", u"A");
    calloutPMI.AddCalloutData("c1").AddGeometricToleranceId("other");
    calloutPMI.AddCalloutData("c2").AddSimpleNoteId("n1").AddSimpleNoteId("n2");
    MemoryBrep& body = model.AddBrep("body").SetSemanticPMI(bodyPMI);
    MemoryAnnotationCallout& callout = model.AddCallout("c2").SetSemanticPMI(calloutPMI);
    MemoryBrep& plain = model.AddBrep("plain");

    // The count is compared with its value at this point, so other caches alive in the process do
    // not disturb the check.
    long liveBefore = testing::LiveSemanticCaches();
    {
        SemanticExtensionDataCache cache;
        EXPECT_EQ(testing::LiveSemanticCaches(), liveBefore + 1);
        EXPECT_EQ(cache.TranslatedSemanticExtensionData("c1"), nullptr);
        // The body goes first, which settles both conflicts: "size" stays a DimensionalSize and
        // "c1" keeps the ids of the body. The plain brep has no record, so its call returns false,
        // and what was gathered before stays available.
        EXPECT_TRUE(cache.InitWithOccurrencePathFrom(&body));
        EXPECT_TRUE(cache.InitWithOccurrencePathFrom(&callout));
        EXPECT_FALSE(cache.InitWithOccurrencePathFrom(&plain));

        const SemanticExtensionData* c1 = cache.TranslatedSemanticExtensionData("c1");
        ASSERT_NE(c1, nullptr);
        ASSERT_EQ(c1->DimensionalSizeIds().Size(), 1u);
        EXPECT_EQ(c1->DimensionalSizeIds().At(0), UTF8String("size"));
        EXPECT_EQ(c1->ShapeAspectIds().At(0), UTF8String("aspect"));
        EXPECT_EQ(c1->GeometricToleranceIds().Size(), 0u); // the body's c1 was first
        const SemanticExtensionData* c2 = cache.TranslatedSemanticExtensionData("c2");
        ASSERT_NE(c2, nullptr);
        EXPECT_EQ(c2->SimpleNoteIds().Size(), 2u);
        EXPECT_EQ(c2->SimpleNoteIds().At(1), UTF8String("n2"));
        // An index past the end gives a default id instead of failing, so Size is what tells a
        // caller how many ids there are.
        EXPECT_EQ(c2->SimpleNoteIds().At(2), UTF8String());

        const PMIBase* size = cache.PMIObject("size");
        ASSERT_NE(size, nullptr);
        // PMIObject returns the base type, and the concrete kind is recovered with a dynamic cast.
        // A GeometricTolerance here would mean that the callout's record had replaced the body's.
        EXPECT_NE(dynamic_cast<const DimensionalSize*>(size), nullptr);
        EXPECT_EQ(size->Description(), UTF16String(u"10 +/-0.1"));
        const PMIBase* target = cache.PMIObject("target");
        EXPECT_NE(dynamic_cast<const DatumTarget*>(target), nullptr);
        EXPECT_NE(dynamic_cast<const Datum*>(target), nullptr); // a target is a datum
        EXPECT_EQ(dynamic_cast<const DatumTarget*>(cache.PMIObject("datum")), nullptr);
        EXPECT_EQ(cache.PMIObject("missing"), nullptr);
    }
    // The cache went out of scope at the closing brace, so the count must be back at its starting
    // value.
    EXPECT_EQ(testing::LiveSemanticCaches(), liveBefore);
    std::vector<UTF8String> log = testing::SemanticInitLog();
    // The log has an entry for each init call, in call order, including the one for "plain" that
    // returned false. The size is asserted before the entries are read by index.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], UTF8String("body"));
    EXPECT_EQ(log[1], UTF8String("c2"));
    EXPECT_EQ(log[2], UTF8String("plain"));
}

TEST_F(SemanticPMICacheTest, DataGatheredStaysValidAfterTheObjectIsGone)
{
    SemanticExtensionDataCache cache;
    {
        // The model, its brep and the record are destroyed at the end of this block while the
        // cache lives on. The note found afterwards must therefore not depend on the lifetime of
        // any of them.
        MemoryModel shortLived;
        SemanticPMIRecord record;
        record.AddObject<SimpleNote>("n", u"text");
        cache.InitWithOccurrencePathFrom(&shortLived.AddBrep("b").SetSemanticPMI(record));
    }
    // Asserted because the next line reads through the pointer.
    ASSERT_NE(cache.PMIObject("n"), nullptr);
    EXPECT_EQ(cache.PMIObject("n")->Description(), UTF16String(u"text"));
}

} // namespace
} // namespace ZYL
