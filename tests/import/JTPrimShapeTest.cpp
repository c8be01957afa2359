// Imported primitive shapes: the extension record and the styles read from the toolkit shape
// on demand.
#include "import/JTPrimShape.h"

#include "ImportTestFixture.h"
#include "appearance/JTUtilUtility.h"
#include "import/JTStyle.h"
#include "platform/host/JTPrimData.h"

using namespace ZYL;
using JTPrimExtensionData::JTPrimData;

namespace
{

using JTPrimShapeTest = ImportTest;

// The record holds the shape's type name, its two bindings, the LOD index and three float lists
// per set.
TEST_F(JTPrimShapeTest, ExtensionRecordIsReadFromTheShape)
{
    JtkEntityPtr<JtkPrimShape> prim(JtkEntityFactory::createPrimShape("JtkPrimCylinder", 1, 0));
    const float parameters[7] = {0, 0, 0, 0, 0, 1, 0.5f};
    const float colours[3] = {1, 0, 0};
    prim->addSet(parameters, 7, colours, 3, nullptr, 0);
    // The second set reuses the start of the same array: three parameters, no colours, and the
    // first two values, 0 and 0, as its third list.
    prim->addSet(parameters, 3, nullptr, 0, parameters, 2);
    // The 3 is the LOD index, which comes back from the record as PrimLODIndex.
    JTPrimShape shape("p", UTF16String(), prim.get(), 3, cache_.get(), collector_.get());

    EXPECT_EQ(kPrimExtensionTypeId, UTF8String("236E1DB2-08BE-48F6-8292-A8D08955DF23"));
    ExtensionDataContent content;
    ASSERT_EQ(shape.ExtensionDataByTypeId(kPrimExtensionTypeId, content), eValueSpecified);
    // The returned pointer is checked fatally, since the lines below read through it.
    const JTPrimData* data = JTPrimData::FromExtensionDataContent(content);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->TypeIdName(), UTF8String("JtkPrimCylinder"));
    EXPECT_EQ(data->FirstBinding(), 1);
    EXPECT_EQ(data->SecondBinding(), 0);
    ASSERT_EQ(data->SetCount(), 2u);
    EXPECT_EQ(data->SetAt(0).first, std::vector<float>(parameters, parameters + 7));
    EXPECT_EQ(data->SetAt(0).second, std::vector<float>(colours, colours + 3));
    EXPECT_EQ(data->SetAt(1).third, (std::vector<float>{0, 0}));
    EXPECT_EQ(data->PrimLODIndex(), 3u);

    // The record follows the shape: a set added later is in the next answer.
    prim->addSet(parameters, 1, nullptr, 0, nullptr, 0);
    ASSERT_EQ(shape.ExtensionDataByTypeId(kPrimExtensionTypeId, content), eValueSpecified);
    EXPECT_EQ(JTPrimData::FromExtensionDataContent(content)->SetCount(), 3u);

    // A type id the shape does not know must leave the caller's content as it was, so a fresh one
    // is used.
    ExtensionDataContent untouched;
    EXPECT_EQ(shape.ExtensionDataByTypeId("another type", untouched), eValueNotSpecified);
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST_F(JTPrimShapeTest, StylesComeFromTheMaterialAtEveryCall)
{
    JtkEntityPtr<JtkPrimShape> prim(JtkEntityFactory::createPrimShape("JtkPrimBox", 0, 0));
    JTPrimShape shape("p", UTF16String("l"), prim.get(), 0, cache_.get(), collector_.get());
    // The object exists before the shape has a material, and the material set later still takes
    // effect.
    EXPECT_TRUE(shape.Styles().IsEmpty());

    JtkEntityPtr<JtkMaterial> material(Material(0.0f, 0.0f, 1.0f));
    prim->setMaterial(material.get());
    const UTF8String id = JTUtilUtility::GetStyleIdFromMaterial(material.get(), UTF8String());
    ASSERT_EQ(shape.Styles().Size(), 1u);
    EXPECT_EQ(shape.Styles()[0], id);
    // Styles has been called twice with the material in place, yet one object was collected:
    // repeated queries find the style by its id.
    EXPECT_EQ(collector_->ObjectCount(), 1u);
    EXPECT_NE(dynamic_cast<JTStyle*>(collector_->QueryObject(id)), nullptr);

    material->removeColors();
    // Without colours the material yields an empty id, so no style is reported even though the
    // material is still set.
    EXPECT_TRUE(shape.Styles().IsEmpty());
    EXPECT_EQ(shape.ChildCount(), 0u);
    // An index past the children gives an empty id and does not throw.
    EXPECT_TRUE(shape.ChildIdAt(5).IsEmpty());
    EXPECT_EQ(shape.Label(), UTF16String("l"));
    EXPECT_EQ(shape.Transform(), nullptr);
    EXPECT_TRUE(shape.IsVisible());
}

// The shape is read at every query, so the object keeps it alive after its part is gone.
TEST_F(JTPrimShapeTest, HoldsAReferenceOnThePrimitiveShape)
{
    // A plain pointer that holds no reference, so the counts below show the owners alone.
    JtkPrimShape* prim = nullptr;
    std::unique_ptr<JTPrimShape> shape;
    {
        JtkEntityPtr<JtkPart> part(JtkEntityFactory::createPart("p", 0, -1));
        prim = JtkEntityFactory::createPrimShape("JtkPrimSphere", 0, 0);
        // The part holds the primitive until the block ends; after that the imported shape has to
        // keep it alive by itself.
        part->addPrimShape(prim, 0);
        shape = std::make_unique<JTPrimShape>("p", UTF16String(), prim, 0, cache_.get(),
                                              collector_.get());
    }
    ASSERT_TRUE(JtkTesting::isLive(prim));
    ExtensionDataContent content;
    ASSERT_EQ(shape->ExtensionDataByTypeId(kPrimExtensionTypeId, content), eValueSpecified);
    // The copy takes its own reference, so when the first object goes, the count is 1 and belongs
    // to the copy.
    JTPrimShape copy(*shape);
    shape.reset();
    EXPECT_EQ(JtkTesting::refCount(prim), 1);
}

} // namespace
