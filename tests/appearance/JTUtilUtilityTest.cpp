// JTUtilUtility: render styles to materials, matrices to transforms, id texts, toolkit strings
// and memory, property lookup, and the settings of B-rep exports.
#include "appearance/JTUtilUtility.h"

#include "platform/host/EditableModelingServiceSettings.h"
#include "platform/host/IdSet.h"
#include "platform/host/ObjectIdUtil.h"
#include "platform/host/memory/MemoryRenderStyle.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkMemory.h"
#include "tests/support/StartedToolkitTest.h"

#include <gtest/gtest.h>

using ZYL::Color;
using ZYL::JTUtilUtility;
using ZYL::Matrix3d;
using ZYL::MemoryRenderStyle;
using ZYL::UTF8String;

namespace
{

class UtilityTest : public StartedToolkitTest
{
};

// The material's colours are compared with exact equality, so the expected values go through the
// same narrowing from double to float.
JtkMaterial::Rgba Fractions(const Color& c)
{
    return {static_cast<float>(c.FractionRed()), static_cast<float>(c.FractionGreen()),
            static_cast<float>(c.FractionBlue()), static_cast<float>(c.FractionAlpha())};
}

// Values the style leaves unset must not be written as zeros; the material keeps the toolkit's
// initial colours.
TEST_F(UtilityTest, AStyleThatSpecifiesNothingGivesAnInitialMaterial)
{
    MemoryRenderStyle style("plain");
    JtkEntityPtr<JtkMaterial> material = JTUtilUtility::RenderStyleToJtk(&style);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getFieldInheritance(), 1);
    EXPECT_EQ(material->diffuse(), JtkMaterial::kInitialDiffuse);
    EXPECT_EQ(material->ambient(), JtkMaterial::kInitialAmbient);
    EXPECT_EQ(material->specular(), JtkMaterial::kInitialSpecular);
    EXPECT_EQ(material->emission(), JtkMaterial::kInitialEmission);
    EXPECT_EQ(material->shininess(), 0.0f);
    EXPECT_TRUE(material->getName().isEmpty());
}

TEST_F(UtilityTest, StyleColoursShininessAndLabelReachTheMaterial)
{
    Color diffuse;
    // The alpha of 0.25 is stored in steps of 1/255: 0.25 * 255 = 63.75 becomes 64, which is the
    // 64 / 255 expected below. The transparency of 0.9 set on the style has no influence on it.
    diffuse.SetFractionalRGBA(1.0, 0.5, 0.0, 0.25);
    const Color ambient(10, 20, 30, 255), emission(40, 50, 60, 128), specular(70, 80, 90, 0);
    MemoryRenderStyle style("s");
    style.SetDiffuseColor(diffuse)
        .SetAmbientColor(ambient)
        .SetEmissionColor(emission)
        .SetSpecularColor(specular)
        .SetShininess(0.5)
        .SetTransparency(0.9)
        .SetLabel(u"Stahl gebürstet");

    JtkEntityPtr<JtkMaterial> material = JTUtilUtility::RenderStyleToJtk(&style);
    ASSERT_TRUE(material);
    EXPECT_EQ(*material->diffuse(), Fractions(diffuse));
    EXPECT_FLOAT_EQ((*material->diffuse())[3], 64 / 255.0f) << "alpha only from the colour";
    EXPECT_EQ(*material->ambient(), Fractions(ambient));
    EXPECT_EQ(*material->emission(), Fractions(emission));
    EXPECT_EQ(*material->specular(), Fractions(specular));
    EXPECT_EQ(material->diffuseArgs(), (std::array<int, 2>{0, 0}));
    EXPECT_EQ(material->otherArgs(), (std::array<int, 3>{0, 0, 0}));
    // The host's shininess is a fraction, and 0.5 arrives as 64, half of 128.
    EXPECT_FLOAT_EQ(material->shininess(), 64.0f);
    EXPECT_EQ(material->getName().utf8(), "Stahl gebürstet");
}

// A refused creation is passed on as a null result, so callers have to check the pointer before
// they use the material.
TEST_F(UtilityTest, NoMaterialWhenTheToolkitRefusesOne)
{
    MemoryRenderStyle style("s");
    JtkTesting::failCreate("createMaterial");
    EXPECT_EQ(JTUtilUtility::RenderStyleToJtk(&style), nullptr);
}

// Each element gets a value that tells its place: row 1, column 2 holds 12 and must land at index
// 4 * 2 + 1 = 9. A row-major copy would put it at index 6.
TEST_F(UtilityTest, TransformsAreColumnMajor)
{
    Matrix3d m;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            m.SetElement(r, c, 10 * r + c);
    }
    JtkEntityPtr<JtkTransform> t = JTUtilUtility::TransformToJtk(&m);
    ASSERT_TRUE(t);
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t->elements()[4 * c + r], 10 * r + c) << r << "," << c;
    }

    // The translation is the last column of the host matrix, so in column-major order it fills
    // elements 12 to 14.
    Matrix3d moved;
    moved.SetTranslationTransf(1, 2, 3);
    JtkEntityPtr<JtkTransform> translation = JTUtilUtility::TransformToJtk(&moved);
    EXPECT_EQ(translation->elements()[12], 1.0);
    EXPECT_EQ(translation->elements()[13], 2.0);
    EXPECT_EQ(translation->elements()[14], 3.0);

    // A missing matrix means no placement and gives an identity transform, not a null pointer.
    JtkEntityPtr<JtkTransform> identity = JTUtilUtility::TransformToJtk(nullptr);
    EXPECT_TRUE(identity->isIdentity());
}

// Builds the expected id text from its parts with the host's own composer, so the tests don't
// depend on its separator. Parts are added without the uniqueness check because equal numbers must
// all stay in the text.
UTF8String Joined(std::initializer_list<const char*> parts)
{
    ZYL::IdSet ids;
    for (const char* p : parts)
        ids.AddWithoutUniquenessCheck(p);
    return ZYL::ObjectIdUtil::ComposeSingleSegmentId(ids);
}

TEST_F(UtilityTest, IdTextsOfThreeNumbers)
{
    EXPECT_EQ(JTUtilUtility::udoubles2str(1, 0.5, 0.25, UTF8String()),
              Joined({"1.000", "0.500", "0.250"}));
    // Numbers are rounded to three decimals: 0.0004 becomes 0.000 and 1234.5678 becomes 1234.568.
    // Values closer than that can therefore share an id text.
    EXPECT_EQ(JTUtilUtility::udoubles2str(0.0004, -2, 1234.5678, "tex"),
              Joined({"0.000", "-2.000", "1234.568", "tex"}));
}

TEST_F(UtilityTest, ToolkitStringsAreCopiedAndTheirBufferReturned)
{
    EXPECT_EQ(JTUtilUtility::JtkToAString(JtkString()), UTF8String());
    // Read after the empty string was converted, so the difference of one below belongs to the
    // non-empty string alone.
    const size_t released = JtkTesting::buffersReleased();
    EXPECT_EQ(JTUtilUtility::JtkToAString(JtkString(u"Träger 3")), UTF8String("Träger 3"));
    EXPECT_EQ(JtkTesting::buffersReleased(), released + 1);
    // The release count shows that a buffer went back; this shows that no other one was left
    // behind by either conversion.
    EXPECT_EQ(JtkTesting::outstandingBuffers(), 0u);
}

TEST_F(UtilityTest, JtDeleteHandsMemoryBackAndIgnoresNull)
{
    // Null must not reach the toolkit at all: it counts neither as a release nor as a bad release.
    JTUtilUtility::JtDelete(nullptr);
    EXPECT_EQ(JtkTesting::buffersReleased(), 0u);
    EXPECT_EQ(JtkTesting::badReleases(), 0u);

    // Taken from the toolkit's allocator, since that is the memory JtDelete returns and the only
    // kind the outstanding-buffer check can follow.
    void* buffer = JtkMemory::allocate(8);
    JTUtilUtility::JtDelete(buffer);
    EXPECT_FALSE(JtkTesting::isOutstanding(buffer));
    EXPECT_EQ(JtkTesting::buffersReleased(), 1u);
}

TEST_F(UtilityTest, FindPropertyComparesOnlyUnderTheKey)
{
    // Two separate properties with the same key and value. Finding one when the other was written
    // shows that the content is compared, not the address.
    JtkEntityPtr<JtkProperty> red =
        JtkEntityFactory::createProperty(JtkString("Colour"), JtkString("red"), 1, 1);
    JtkEntityPtr<JtkProperty> sameRed =
        JtkEntityFactory::createProperty(JtkString("Colour"), JtkString("red"), 1, 1);
    JtkEntityPtr<JtkProperty> blue =
        JtkEntityFactory::createProperty(JtkString("Colour"), JtkString("blue"), 1, 1);
    JTUtilUtility::PropertyMap written;
    EXPECT_FALSE(JTUtilUtility::FindProperty(written, "Colour", sameRed.get()));
    written.emplace("Colour", blue.get());
    written.emplace("Other", red.get());
    // The map now holds blue under "Colour" and the matching red under "Other" only. A search
    // through all entries would wrongly succeed here.
    EXPECT_FALSE(JTUtilUtility::FindProperty(written, "Colour", sameRed.get()));
    // A second entry under the same key. The search has to go past blue to reach red, so the map
    // must allow repeated keys and all entries of a key must be looked at.
    written.emplace("Colour", red.get());
    EXPECT_TRUE(JTUtilUtility::FindProperty(written, "Colour", sameRed.get()));
    // A null property matches nothing, even though the key has entries.
    EXPECT_FALSE(JTUtilUtility::FindProperty(written, "Colour", nullptr));
}

TEST_F(UtilityTest, BodyExportSettings)
{
    // Null settings are accepted and ignored; the test would crash here otherwise.
    JTUtilUtility::SetSettingsForBodyExports(nullptr, true);

    ZYL::EditableModelingServiceSettings settings;
    JTUtilUtility::SetSettingsForBodyExports(&settings, false);
    EXPECT_EQ(settings.WantQVKApproximation(), true);
    const auto& a = settings.ApproximationSettings();
    // Follows the second argument of the call: false here, true in the second half of the test.
    // The other settings checked here are expected whatever a caller passes.
    EXPECT_EQ(a.ApproximateQVKBodyToSourceTolerance(), false);
    EXPECT_EQ(a.SplitAllPeriodicSurfaces(), std::make_pair(true, false));
    EXPECT_EQ(a.SplitAllPeriodicCurves(), true);
    EXPECT_EQ(a.UnzipNonmanifold(), true);
    EXPECT_EQ(a.MakeTolerance(), false);
    ASSERT_TRUE(a.ConvertAnalyticsToNurbs());
    EXPECT_TRUE(a.ConvertAnalyticsToNurbs()->planes);
    EXPECT_TRUE(a.ConvertAnalyticsToNurbs()->cylindersAndCones);
    EXPECT_TRUE(a.ConvertAnalyticsToNurbs()->spheresAndTori);
    EXPECT_EQ(a.ConvertAnalyticICurveToNurbs(), true);
    EXPECT_EQ(a.ConvertStraightsToNurbs(), true);
    EXPECT_EQ(a.ConvertEllipsesToNurbs(), std::make_pair(true, false));
    // These settings had no flatten settings, so the call had to create them and hand them over,
    // which is the one set call counted below.
    ASSERT_NE(settings.GetEditableFlattenSettings(), nullptr);
    EXPECT_EQ(settings.GetEditableFlattenSettings()->FlattenGeometryContainer(), true);
    EXPECT_EQ(settings.SetFlattenSettingsCallCount(), 1u);

    // Flatten settings the caller already gave are used as they are.
    ZYL::EditableModelingServiceSettings given;
    // This call is already the first one counted. The count staying at 1 afterwards shows that the
    // existing object was edited in place and not replaced.
    given.SetFlattenSettings(ZYL::EditableFlattenSettings());
    JTUtilUtility::SetSettingsForBodyExports(&given, true);
    EXPECT_EQ(given.SetFlattenSettingsCallCount(), 1u);
    EXPECT_EQ(given.GetEditableFlattenSettings()->FlattenGeometryContainer(), true);
    EXPECT_EQ(given.ApproximationSettings().ApproximateQVKBodyToSourceTolerance(), true);
}

} // namespace
