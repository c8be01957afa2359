// Imported styles: colour, material and XT material styles, their ids and their creation once
// per id.
#include "import/JTStyle.h"

#include "ImportTestFixture.h"
#include "appearance/JTUtilUtility.h"
#include "platform/host/ObjectIdUtil.h"

using namespace ZYL;

namespace
{

using JTStyleTest = ImportTest;

TEST_F(JTStyleTest, ColourStyleAnswersItsColourAndNothingOfAMaterial)
{
    JTStyle style("c", Color(10, 20, 30));
    Color diffuse;
    ASSERT_EQ(style.DiffuseColor(diffuse), eValueSpecified);
    EXPECT_EQ(diffuse, Color(10, 20, 30));

    // The outputs start with recognisable values, because an answer of not specified must leave
    // them unchanged.
    Color other(1, 2, 3);
    double shininess = -1.0;
    UTF8String texture("untouched");
    EXPECT_EQ(style.AmbientColor(other), eValueNotSpecified);
    EXPECT_EQ(style.EmissionColor(other), eValueNotSpecified);
    EXPECT_EQ(style.SpecularColor(other), eValueNotSpecified);
    EXPECT_EQ(style.Shininess(shininess), eValueNotSpecified);
    EXPECT_EQ(style.DiffuseTexture(texture), eValueNotSpecified);
    EXPECT_EQ(other, Color(1, 2, 3));
    EXPECT_EQ(texture, UTF8String("untouched"));

    style.SetDiffuseTexture("texture:7");
    // A texture can be attached to a plain colour style later; the answer then changes from not
    // specified to the id.
    ASSERT_EQ(style.DiffuseTexture(texture), eValueSpecified);
    EXPECT_EQ(texture, UTF8String("texture:7"));
}

TEST_F(JTStyleTest, LabelsWithAndWithoutThePrefix)
{
    JTStyle style("c", Color());
    EXPECT_TRUE(style.Label().IsEmpty());
    style.SetLabel(UTF16String("Red"));
    // SetLabel puts "JT_" in front of the text, while SetLabelForXTBrep stores it as given and
    // replaces the earlier label.
    EXPECT_EQ(style.Label(), UTF16String("JT_Red"));
    style.SetLabelForXTBrep(UTF16String("Red"));
    EXPECT_EQ(style.Label(), UTF16String("Red"));
}

TEST_F(JTStyleTest, MaterialStyleReadsTheMaterialAtEveryQuery)
{
    JtkEntityPtr<JtkMaterial> material(Material(1.0f, 0.5f, 0.0f, 0.2f));
    const float ambient[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    material->setAmbientColor(ambient, 0);
    material->setShininess(64.0f);
    JTStyle style("m", material.get());

    Color colour;
    ASSERT_EQ(style.DiffuseColor(colour), eValueSpecified);
    // Channels are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, and the alpha of 0.2
    // gives 51.
    EXPECT_EQ(colour, Color(255, 128, 0, 51));
    ASSERT_EQ(style.AmbientColor(colour), eValueSpecified);
    EXPECT_EQ(colour, Color(0, 0, 255));
    EXPECT_EQ(style.SpecularColor(colour), eValueSpecified);
    EXPECT_EQ(style.EmissionColor(colour), eValueSpecified);
    double shininess = 0.0;
    ASSERT_EQ(style.Shininess(shininess), eValueSpecified);
    // Shininess is divided by 128, so 64 becomes 0.5.
    EXPECT_DOUBLE_EQ(shininess, 0.5);

    // The material is changed after the style was built, and the style must show the new colour
    // because it keeps no copy.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    material->setDiffuseColor(green, 0, 0);
    ASSERT_EQ(style.DiffuseColor(colour), eValueSpecified);
    EXPECT_EQ(colour, Color(0, 255, 0));

    material->removeColors();
    Color untouched(9, 9, 9);
    // With the colours gone the style answers not specified and leaves the caller's colour alone.
    EXPECT_EQ(style.DiffuseColor(untouched), eValueNotSpecified);
    EXPECT_EQ(style.AmbientColor(untouched), eValueNotSpecified);
    EXPECT_EQ(untouched, Color(9, 9, 9));
}

TEST_F(JTStyleTest, XTMaterialStyleAnswersItsColourOnly)
{
    JtkEntityPtr<JtkXTMaterial> xt(JtkEntityFactory::createXTMaterial());
    JTStyle style("x", xt.get());
    Color colour(9, 9, 9);
    // A new XT material has no colour until one is set, so there is nothing to answer yet.
    EXPECT_EQ(style.DiffuseColor(colour), eValueNotSpecified);
    const float rgba[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    xt->setColor(rgba);
    ASSERT_EQ(style.DiffuseColor(colour), eValueSpecified);
    EXPECT_EQ(colour, Color(0, 0, 255));
    EXPECT_EQ(style.AmbientColor(colour), eValueNotSpecified);
    double shininess = 0.0;
    EXPECT_EQ(style.Shininess(shininess), eValueNotSpecified);
}

// The style reads its material later, so it keeps the material alive; copies keep their own.
TEST_F(JTStyleTest, StylesHoldAReferenceOnTheirMaterial)
{
    JtkMaterial* material = Material(0.0f, 1.0f, 0.0f);
    auto style = std::make_unique<JTStyle>("m", material);
    // The test holds a plain pointer without a reference, so the 1 counted here is the style's.
    EXPECT_EQ(JtkTesting::refCount(material), 1);
    {
        JTStyle copy(*style);
        EXPECT_EQ(JtkTesting::refCount(material), 2);
        JTStyle assigned("other", Color());
        assigned = copy;
        // The style, its copy and the assigned style each hold one. Assignment must add a
        // reference just as copying does, or the block's end would release the material too early.
        EXPECT_EQ(JtkTesting::refCount(material), 3);
    }
    EXPECT_EQ(JtkTesting::refCount(material), 1);
    Color colour;
    EXPECT_EQ(style->DiffuseColor(colour), eValueSpecified);
    style.reset();
    // The last reference went with the style; the pointer is used here for the liveness check and
    // must not be read through.
    EXPECT_FALSE(JtkTesting::isLive(material));
}

// A style id stated as its texts, joined by the host's rule for one id segment.
UTF8String StyleIdOf(std::initializer_list<const char*> texts)
{
    // Texts may repeat, as "0.000" does in pure red, so they are added without a uniqueness check.
    IdSet parts;
    for (const char* text : texts)
        parts.AddWithoutUniquenessCheck(text);
    return ObjectIdUtil::ComposeSingleSegmentId(parts);
}

TEST_F(JTStyleTest, StyleIdsComeFromTheDiffuseColourAndTheTexture)
{
    JtkEntityPtr<JtkMaterial> a(Material(1.0f, 0.5f, 0.25f, 1.0f));
    // Same diffuse colour as the first material but another alpha, and below another shininess.
    // Neither enters the id, so both materials map to one style.
    JtkEntityPtr<JtkMaterial> b(Material(1.0f, 0.5f, 0.25f, 0.3f));
    b->setShininess(100.0f);
    const UTF8String id = JTUtilUtility::GetStyleIdFromMaterial(a.get(), UTF8String());
    // Each channel is written with three decimals, so 0.5 becomes "0.500".
    EXPECT_EQ(id, StyleIdOf({"1.000", "0.500", "0.250"}));
    EXPECT_EQ(JTUtilUtility::GetStyleIdFromMaterial(b.get(), UTF8String()), id);
    const UTF8String textured = JTUtilUtility::GetStyleIdFromMaterial(a.get(), "texture:3");
    // The texture id follows the three channels as a fourth text.
    EXPECT_EQ(textured, StyleIdOf({"1.000", "0.500", "0.250", "texture:3"}));
    EXPECT_NE(textured, id);

    // A null material and one without colours both give an empty id, which tells the caller that
    // there is no style to make.
    EXPECT_TRUE(JTUtilUtility::GetStyleIdFromMaterial(nullptr, UTF8String()).IsEmpty());
    b->removeColors();
    EXPECT_TRUE(JTUtilUtility::GetStyleIdFromMaterial(b.get(), UTF8String()).IsEmpty());

    JtkEntityPtr<JtkXTMaterial> xt(JtkEntityFactory::createXTMaterial());
    EXPECT_TRUE(JTUtilUtility::GetStyleIdFromXTMaterial(xt.get(), UTF8String()).IsEmpty());
    const float rgba[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    xt->setColor(rgba);
    // XT and ordinary materials follow the same rule, so equal colours give equal ids across the
    // two kinds.
    EXPECT_EQ(JTUtilUtility::GetStyleIdFromXTMaterial(xt.get(), UTF8String()), id);
    EXPECT_TRUE(JTUtilUtility::GetStyleIdFromXTMaterial(nullptr, UTF8String()).IsEmpty());
}

TEST_F(JTStyleTest, AddStyleMakesOneStylePerId)
{
    JtkEntityPtr<JtkMaterial> a(Material(0.0f, 0.0f, 1.0f));
    JtkEntityPtr<JtkMaterial> b(Material(0.0f, 0.0f, 1.0f, 0.5f));
    const UTF8String id = JTUtilUtility::GetStyleIdFromMaterial(a.get(), "texture:1");
    EXPECT_TRUE(JTUtilUtility::AddStyle(id, a.get(), cache_.get(), collector_.get(), "texture:1"));
    // The id is already taken, so the call answers false and adds nothing, although the second
    // material differs in alpha: the first one stays.
    EXPECT_FALSE(JTUtilUtility::AddStyle(id, b.get(), cache_.get(), collector_.get(), "texture:1"));
    ASSERT_EQ(collector_->ObjectCount(), 1u);
    auto* style = dynamic_cast<JTStyle*>(collector_->QueryObject(id));
    ASSERT_NE(style, nullptr);
    UTF8String texture;
    ASSERT_EQ(style->DiffuseTexture(texture), eValueSpecified);
    EXPECT_EQ(texture, UTF8String("texture:1"));
    // AddStyle sets no label; AddStyle2 can take one from the material name.
    EXPECT_TRUE(style->Label().IsEmpty());
    ASSERT_EQ(cache_->StyleCollector()->All().Size(), 1u);
    EXPECT_EQ(cache_->StyleCollector()->All()[0], id);
}

TEST_F(JTStyleTest, AddStyle2LabelsWithTheMaterialNameWhenAsked)
{
    JtkEntityPtr<JtkMaterial> named(Material(1.0f, 0.0f, 0.0f));
    // The name ends in a character of two UTF-8 bytes, so the label also shows that the text is
    // converted and not copied byte by byte.
    named->setName(JtkString("Rot \xC3\xBC"));
    JtkEntityPtr<JtkMaterial> unnamed(Material(0.0f, 1.0f, 0.0f));
    // Each case has its own id, because a repeated id would make no new style and the call would
    // answer false.
    struct Case
    {
        const char* id;
        JtkMaterial* material;
        bool useNames;
        UTF16String label;
    } cases[] = {{"named", named.get(), true, UTF16String("Rot \xC3\xBC")},
                 {"not asked", named.get(), false, UTF16String()},
                 {"no name", unnamed.get(), true, UTF16String()}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(JTUtilUtility::AddStyle2(c.id, c.material, cache_.get(), collector_.get(),
                                             UTF8String(), c.useNames));
        EXPECT_EQ(collector_->QueryObject(c.id)->Label(), c.label) << c.id;
    }
}

// The text is read as a hexadecimal number. "FF" fills the low byte and gives red, "FF0000" fills
// the third byte and gives blue, and "zz", which is no number, gives black.
TEST_F(JTStyleTest, TextColoursRunFromRedInTheLowByteToBlue)
{
    struct Case
    {
        const char* text;
        double r, g, b;
        const char* id[3];
    } cases[] = {{"FF", 1, 0, 0, {"1.000", "0.000", "0.000"}},
                 {"FF0000", 0, 0, 1, {"0.000", "0.000", "1.000"}},
                 {"00FF00", 0, 1, 0, {"0.000", "1.000", "0.000"}},
                 {"zz", 0, 0, 0, {"0.000", "0.000", "0.000"}}};
    for (const Case& c : cases)
    {
        const UTF8String id =
            JTUtilUtility::JTKTextColorToStyle(JtkString(c.text), collector_.get(), cache_.get());
        EXPECT_EQ(id, StyleIdOf({c.id[0], c.id[1], c.id[2]})) << c.text;
        auto* style = dynamic_cast<JTStyle*>(collector_->QueryObject(id));
        ASSERT_NE(style, nullptr) << c.text;
        Color colour;
        style->DiffuseColor(colour);
        EXPECT_EQ(colour, Color(int(c.r * 255), int(c.g * 255), int(c.b * 255))) << c.text;
    }
    // A colour met again reuses its style.
    JTUtilUtility::JTKTextColorToStyle(JtkString("ff"), collector_.get(), cache_.get());
    // The four cases made four styles. Lower-case "ff" is the same number as "FF", so it adds
    // none.
    EXPECT_EQ(collector_->ObjectCount(), 4u);
    EXPECT_EQ(cache_->StyleCollector()->All().Size(), 4u);

    // Without a collector or without a cache the answer is an empty id.
    EXPECT_TRUE(
        JTUtilUtility::JTKTextColorToStyle(JtkString("FF"), nullptr, cache_.get()).IsEmpty());
    EXPECT_TRUE(
        JTUtilUtility::JTKTextColorToStyle(JtkString("1234"), collector_.get(), nullptr).IsEmpty());
    // The colour "1234" had not been used before, so a style made in spite of the missing cache
    // would have raised this count.
    EXPECT_EQ(collector_->ObjectCount(), 4u);
}

} // namespace
