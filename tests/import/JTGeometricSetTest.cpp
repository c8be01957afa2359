// Imported geometric sets: one curve per polyline of a line-strip set, their polyline data,
// the set's style and answers.
#include "import/JTGeometricSet.h"

#include "ImportTestFixture.h"
#include "appearance/JTUtilUtility.h"
#include "import/JTCurve.h"
#include "import/JTPolygonMesh.h"
#include "platform/host/GeneralException.h"
#include "session/JTUtilObjectIdUtility.h"

#include <stdexcept>

using namespace ZYL;

namespace
{

class JTGeometricSetTest : public ImportTest
{
protected:
    // Strips of 2, 3 and 4 points; point k of strip s is (s, k, 0.5).
    static JtkLineStripSet* ThreeStrips()
    {
        JtkLineStripSet* shape = JtkEntityFactory::createLineStripSet(0, 0, 0);
        for (int s = 0; s < 3; ++s)
        {
            std::vector<float> points;
            for (int k = 0; k < s + 2; ++k)
                points.insert(points.end(), {float(s), float(k), 0.5f});
            const std::vector<float> normals(points.size(), 0.0f);
            shape->addPolyline(points.data(), s + 2, normals.data(), s + 2, nullptr, 0);
        }
        return shape;
    }
};

TEST_F(JTGeometricSetTest, OneCurvePerPolylineInTheCollector)
{
    JTUtilObjectIdUtility::InitObjectId();
    JtkEntityPtr<JtkLineStripSet> shape(ThreeStrips());
    JTGeometricSet set("set", UTF16String(), shape.get(), cache_.get(), collector_.get());

    ASSERT_EQ(set.ChildCount(), 3u);
    ASSERT_EQ(collector_->ObjectCount(), 3u);
    for (size_t s = 0; s < 3; ++s)
    {
        const UTF8String id = set.ChildIdAt(s).Id();
        EXPECT_EQ(id, UTF8String("jt_obj_" + std::to_string(s + 1)));
        auto* curve = dynamic_cast<JTCurve*>(collector_->QueryObject(id));
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->Label(), UTF16String("LineStrip_Polyline"));
        ASSERT_EQ(curve->CurveDataCount(), 1u);
        EXPECT_EQ(curve->CurveDataCount(), 1u);
        auto* data = dynamic_cast<IPolyLineData*>(curve->CurveDataAt(0));
        ASSERT_NE(data, nullptr);
        unsigned count = 0;
        ASSERT_EQ(data->PointCount(count), eDataSuccess);
        EXPECT_EQ(count, s + 2);
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(data->PointAt(count - 1, x, y, z), eDataSuccess);
        EXPECT_EQ(x, double(s));
        EXPECT_EQ(y, double(count - 1));
        EXPECT_EQ(z, 0.5);
        EXPECT_EQ(data->PointAt(count, x, y, z), eDataInvalidIndex);
    }
    for (size_t bad : {3u, 4u})
    {
        try
        {
            set.ChildIdAt(bad);
            FAIL() << bad;
        }
        catch (const GeneralException& e)
        {
            EXPECT_EQ(e.Message(), UTF8String("Invalid index for child of Alias group node."));
        }
    }
    EXPECT_TRUE(set.Styles().IsEmpty());
}

TEST_F(JTGeometricSetTest, PolylineDataAnswers)
{
    JtkEntityPtr<JtkLineStripSet> shape(ThreeStrips());
    JTGeometricSet set("set", UTF16String(), shape.get(), cache_.get(), collector_.get());
    auto* curve = dynamic_cast<JTCurve*>(collector_->ObjectAt(0));
    ASSERT_NE(curve, nullptr);
    auto* data = dynamic_cast<JTPolyLineData*>(curve->CurveDataAt(0));
    ASSERT_NE(data, nullptr);
    bool flag = true;
    EXPECT_EQ(data->IsDegenerate(flag), eDataSuccess);
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_EQ(data->IsClosed_ex(flag), eDataSuccess);
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_EQ(data->IsPeriodic_ex(flag), eDataSuccess);
    EXPECT_FALSE(flag);
    double t = 0;
    EXPECT_EQ(data->PointParameterAt(0, t), eDataNotSupported);
    EXPECT_EQ(data->Parent(), nullptr);
    EXPECT_THROW(curve->CurveDataAt(1), std::out_of_range);
}

TEST_F(JTGeometricSetTest, CurveTransformAndVisibility)
{
    JTCurve curve(new PolylineRecord(), "c", UTF16String("l"));
    EXPECT_EQ(curve.Transform(), nullptr);
    curve.SetTransform(Matrix3d());
    EXPECT_EQ(curve.Transform(), nullptr);
    Matrix3d scaled;
    scaled.SetScalingTransf(2.0);
    curve.SetTransform(scaled);
    ASSERT_NE(curve.Transform(), nullptr);
    EXPECT_EQ(*curve.Transform(), scaled);
    EXPECT_TRUE(curve.IsVisible());
    curve.SetVisible(false);
    EXPECT_FALSE(curve.IsVisible());
    unsigned count = 7;
    ASSERT_EQ(dynamic_cast<IPolyLineData*>(curve.CurveDataAt(0))->PointCount(count), eDataSuccess);
    EXPECT_EQ(count, 0u);
}

TEST_F(JTGeometricSetTest, StyleIsSharedWithMeshesOfTheSameMaterialAndTexture)
{
    JtkEntityPtr<JtkMaterial> material(Material(0.2f, 0.4f, 0.6f));
    JtkEntityPtr<JtkTexImage> image(RgbImage("t", 1, 1, {1, 2, 3}));
    JtkEntityPtr<JtkLineStripSet> lines(ThreeStrips());
    lines->setMaterial(material.get());
    lines->setTexImage(image.get());
    JtkEntityPtr<JtkPolygonSet> polygons(JtkEntityFactory::createPolygonSet(1, 0, 0));
    polygons->setMaterial(material.get());
    polygons->setTexImage(image.get());
    JtkEntityPtr<JtkPart> part(JtkEntityFactory::createPart("p", 0, -1));

    JTGeometricSet set("set", UTF16String(), lines.get(), cache_.get(), collector_.get());
    JTPolygonMesh mesh(part.get(), polygons.get(), "m", "", UTF16String(), cache_.get(),
                       collector_.get(), IdSet(), false);
    const UTF8String textureId = JTUtilUtility::TextureId(image.get());
    ASSERT_EQ(set.Styles().Size(), 1u);
    EXPECT_EQ(set.Styles()[0], JTUtilUtility::GetStyleIdFromMaterial(material.get(), textureId));
    EXPECT_EQ(mesh.Styles(), set.Styles());
    // Three curves, one texture, one style.
    EXPECT_EQ(collector_->ObjectCount(), 5u);
    EXPECT_EQ(cache_->StyleCollector()->All().Size(), 1u);
    EXPECT_EQ(cache_->TextureCollector()->All().Size(), 1u);
}

// Without a material, or with one that has no diffuse colour, a shape gets no style; its
// texture is made all the same. Line-strip sets and meshes alike.
TEST_F(JTGeometricSetTest, NoStyleWithoutAMaterialColourButTheTextureIsMade)
{
    struct Case
    {
        const char* what;
        bool material;
    } cases[] = {{"no material", false}, {"material without colours", true}};
    for (const Case& c : cases)
    {
        collector_ = std::make_unique<ObjectCollector>();
        cache_ = std::make_unique<JTCacheHelper>();
        JtkEntityPtr<JtkMaterial> material(Material(0.2f, 0.4f, 0.6f));
        material->removeColors();
        JtkEntityPtr<JtkTexImage> image(RgbImage("t", 1, 1, {1, 2, 3}));
        JtkEntityPtr<JtkLineStripSet> lines(ThreeStrips());
        JtkEntityPtr<JtkPolygonSet> polygons(JtkEntityFactory::createPolygonSet(1, 0, 0));
        for (JtkShape* shape :
             {static_cast<JtkShape*>(lines.get()), static_cast<JtkShape*>(polygons.get())})
        {
            shape->setTexImage(image.get());
            if (c.material)
                shape->setMaterial(material.get());
        }
        JtkEntityPtr<JtkPart> part(JtkEntityFactory::createPart("p", 0, -1));

        JTGeometricSet set("set", UTF16String(), lines.get(), cache_.get(), collector_.get());
        JTPolygonMesh mesh(part.get(), polygons.get(), "m", "", UTF16String(), cache_.get(),
                           collector_.get(), IdSet(), false);
        EXPECT_TRUE(set.Styles().IsEmpty()) << c.what;
        EXPECT_TRUE(mesh.Styles().IsEmpty()) << c.what;
        EXPECT_TRUE(cache_->StyleCollector()->All().IsEmpty()) << c.what;
        const UTF8String textureId = JTUtilUtility::TextureId(image.get());
        EXPECT_NE(collector_->QueryObject(textureId), nullptr) << c.what;
        EXPECT_EQ(cache_->TextureCollector()->All().Size(), 1u) << c.what;
        // The three curves and the one texture.
        EXPECT_EQ(collector_->ObjectCount(), 4u) << c.what;
    }
}

TEST_F(JTGeometricSetTest, SetAnswersAndItsHoldOnTheShape)
{
    JtkLineStripSet* shape = ThreeStrips();
    auto set = std::make_unique<JTGeometricSet>("set", UTF16String("l"), shape, cache_.get(),
                                                collector_.get());
    EXPECT_EQ(JtkTesting::refCount(shape), 1);
    UnitTypeEnum unit = eUnitMeter;
    ASSERT_EQ(set->LengthUnit(unit), eValueSpecified);
    EXPECT_EQ(unit, eUnitNone);
    unit = eUnitMeter;
    ASSERT_EQ(set->DisplayAngleUnit(unit), eValueSpecified);
    EXPECT_EQ(unit, eUnitNone);
    unit = eUnitMeter;
    ASSERT_EQ(set->DisplayLengthUnit(unit), eValueSpecified);
    EXPECT_EQ(unit, eUnitNone);
    EXPECT_EQ(set->Transform(), nullptr);
    EXPECT_TRUE(set->IsVisible());
    EXPECT_TRUE(set->IsNetVisible());
    EXPECT_EQ(set->Label(), UTF16String("l"));
    EXPECT_EQ(set->AngularTolerance(), -1.0);
    set.reset();
    EXPECT_FALSE(JtkTesting::isLive(shape));

    JTGeometricSet none("none", UTF16String(), nullptr, cache_.get(), collector_.get());
    EXPECT_EQ(none.ChildCount(), 0u);
    EXPECT_THROW(none.ChildIdAt(0), GeneralException);
}

} // namespace
