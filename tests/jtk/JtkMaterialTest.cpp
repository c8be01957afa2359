/*
 * Checks that materials, texture images and their descriptions give back what was put into them,
 * and what they answer when nothing was set. Colour and placement getters hand out a new array
 * that the caller must release through deleteMemory, so the tests also watch the toolkit's buffer
 * counts. Getters with nothing to give return 0 and set the caller's pointer to null. Entities are
 * held by JtkEntityPtr or by another entity, and some tests follow the reference counts to see who
 * keeps what alive.
 */
#include "platform/jtk/JtkEntityPtr.h"

#include "JtkTestFixture.h"

namespace
{

using JtkMaterialTest = JtkTest;
using F = JtkEntityFactory;

// Copies the four components out and releases the array, so a test can compare values without
// leaking. The pointer must come from a getter that succeeded, because it is read without a check.
std::array<float, 4> take(float* rgba)
{
    std::array<float, 4> out{rgba[0], rgba[1], rgba[2], rgba[3]};
    JtkEntityFactory::deleteMemory(rgba);
    return out;
}

TEST_F(JtkMaterialTest, ANewMaterialHasInitialValuesAndNoName)
{
    JtkEntityPtr<JtkMaterial> m(F::createMaterial(1));
    float* rgba = nullptr;
    ASSERT_EQ(m->getDiffuseColor(rgba), 1);
    EXPECT_EQ(take(rgba), JtkMaterial::kInitialDiffuse);
    ASSERT_EQ(m->getAmbientColor(rgba), 1);
    EXPECT_EQ(take(rgba), JtkMaterial::kInitialAmbient);
    float shininess = -1;
    m->getShininess(shininess);
    EXPECT_EQ(shininess, 0);
    EXPECT_TRUE(m->getName().isEmpty());
    EXPECT_EQ(m->getFieldInheritance(), 1);
}

TEST_F(JtkMaterialTest, SettersAreReadBackWithTheirArguments)
{
    JtkEntityPtr<JtkMaterial> m(F::createMaterial(1));
    const float d[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float a[4] = {0.5f, 0.5f, 0.5f, 1};
    const float s[4] = {1, 1, 1, 1};
    const float e[4] = {0, 0.25f, 0, 1};
    m->setDiffuseColor(d, 0, 0);
    m->setAmbientColor(a, 0);
    m->setSpecularColor(s, 0);
    m->setEmissionColor(e, 0);
    m->setShininess(64);
    m->setName("Steel \xC3\xA9");
    float* rgba = nullptr;
    m->getDiffuseColor(rgba);
    EXPECT_EQ(take(rgba), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    m->getSpecularColor(rgba);
    EXPECT_EQ(take(rgba), (std::array<float, 4>{1, 1, 1, 1}));
    m->getEmissionColor(rgba);
    EXPECT_EQ(take(rgba)[1], 0.25f);
    EXPECT_EQ(m->getName().utf8(), "Steel \xC3\xA9");
    // The two integers passed after the colour are stored with it and can be read back.
    EXPECT_EQ(m->diffuseArgs(), (std::array<int, 2>{0, 0}));
    // Three getters each handed out an array and take released each one, so a count above zero
    // here means a leak.
    EXPECT_EQ(JtkTesting::outstandingBuffers(), 0u);
}

TEST_F(JtkMaterialTest, AMaterialWithoutColoursHandsOutNoArray)
{
    JtkEntityPtr<JtkMaterial> m(F::createMaterial(1));
    m->removeColors();
    // Pointing the variable at itself gives it a value that is not null, so the check below proves
    // the getter cleared it.
    float* rgba = reinterpret_cast<float*>(&rgba);
    EXPECT_EQ(m->getDiffuseColor(rgba), 0);
    EXPECT_EQ(rgba, nullptr);
    EXPECT_EQ(JtkTesting::buffersHandedOut(), 0u);

    JtkEntityPtr<JtkXTMaterial> xt(F::createXTMaterial());
    // Unlike a new JtkMaterial, a new JtkXTMaterial has no colour until one is set.
    EXPECT_EQ(xt->getColor(rgba), 0);
    const float c[4] = {0, 0, 1, 1};
    xt->setColor(c);
    ASSERT_EQ(xt->getColor(rgba), 1);
    EXPECT_EQ(take(rgba)[2], 1);
}

TEST_F(JtkMaterialTest, AnAttachedReferenceIsCopiedAndKeepsItsPath)
{
    JtkEntityPtr<JtkMaterial> m(F::createMaterial(1));
    JtkEntityList* path = F::createEntityList(0);
    path->append(F::createPart("p", 0, -1));
    {
        // The inner scope ends the life of this reference while the material keeps its copy.
        // Inside it the path has two holders, afterwards one.
        JtkReference reference;
        reference.setPath(path);
        m->addReference(reference);
        EXPECT_EQ(path->refCount(), 2);
    }
    EXPECT_EQ(path->refCount(), 1); // the material's copy holds it
    ASSERT_EQ(m->numReferences(), 1);
    EXPECT_EQ(m->getReference(0)->getPath(), path);
    EXPECT_EQ(m->getReference(1), nullptr);
    // Dropping the material drops its copied reference, which was the last holder of the path.
    m = nullptr;
    EXPECT_FALSE(JtkTesting::isLive(path));
}

TEST_F(JtkMaterialTest, TextureImageFillsItsDescription)
{
    JtkEntityPtr<JtkTexImage> image(F::createTexImage());
    // Two pixels of four one-byte channels each, which is what format 2 stands for in the call
    // below.
    const uint8_t pixels[2 * 1 * 4] = {255, 0, 0, 255, 0, 255, 0, 128};
    ASSERT_EQ(image->setImage(2, 1, 2, pixels), 1);
    image->setName("wood");
    image->setWrapModes(4, 3);
    EXPECT_EQ(image->getChannelFormat(), 2);
    EXPECT_EQ(image->getComponentType(), 1);

    JtkTexImageDescription* description = F::createTexImageDescription();
    // The description is held by a plain pointer, so the test takes a reference by hand and gives
    // it back with unref at the end.
    description->ref();
    ASSERT_EQ(image->getImageDescription(description), 1);
    EXPECT_EQ(image->loadImage(0), 1);
    int w, h, component, format;
    description->getSize(w, h);
    description->getFormat(component, format);
    EXPECT_EQ((std::array<int, 4>{w, h, component, format}), (std::array<int, 4>{2, 1, 1, 2}));
    const auto* bytes = static_cast<const uint8_t*>(description->getPixels(0));
    ASSERT_NE(bytes, nullptr);
    // Byte 7 is the last channel of the second pixel, so this also shows that the whole row was
    // carried over.
    EXPECT_EQ(bytes[7], 128);
    EXPECT_EQ(description->getPixels(1), nullptr);
    // An image that declares more channels than its pixels carry hands none out.
    JtkEntityPtr<JtkTexImage> rgb(F::createTexImage());
    ASSERT_EQ(rgb->setImage(2, 1, 1, pixels), 1);
    // Format 1 has three channels, so the image holds 2 x 1 x 3 = 6 bytes, while format 2 would
    // promise 8. The description is still filled, but giving out its pixels would invite a read
    // past the end.
    rgb->setChannelFormat(2);
    ASSERT_EQ(rgb->getImageDescription(description), 1);
    EXPECT_EQ(description->getPixels(0), nullptr);
    description->unref();
    EXPECT_FALSE(JtkTesting::isLive(description));

    int u, v;
    image->getWrapModes(u, v);
    EXPECT_EQ(u, 4);
    EXPECT_EQ(v, 3);
}

TEST_F(JtkMaterialTest, TexturePlacementIsNoneUntilSet)
{
    JtkEntityPtr<JtkTexImage> image(F::createTexImage());
    // Again a value that is not null, to show that getCenter clears the pointer when no centre was
    // set.
    float* uv = reinterpret_cast<float*>(&uv);
    EXPECT_EQ(image->getCenter(uv), 0);
    EXPECT_EQ(uv, nullptr);
    EXPECT_EQ(image->getScale(uv), 0);
    EXPECT_EQ(image->getRotation(), 0.0f);
    image->setOffset(0.25f, 0.5f);
    image->setRotation(1.5f);
    // Offsets come back as a new array of two floats, which the caller has to release.
    ASSERT_EQ(image->getOffset(uv), 1);
    EXPECT_EQ(uv[1], 0.5f);
    JtkEntityFactory::deleteMemory(uv);
    EXPECT_EQ(image->getRotation(), 1.5f);
}

TEST_F(JtkMaterialTest, FloatImagesAndBadSizesAreHandled)
{
    JtkEntityPtr<JtkTexImage> image(F::createTexImage());
    const float floats[3] = {1.0f, 0.5f, 0.0f};
    ASSERT_EQ(image->setImage(1, 1, 1, floats), 1);
    // The component type follows from the pixel pointer's type: 2 for floats here, 1 for the bytes
    // in the test above.
    EXPECT_EQ(image->getComponentType(), 2);
    EXPECT_EQ(image->setImage(1, 1, 3, floats), 0);                             // bad format
    EXPECT_EQ(image->setImage(-1, 1, 1, floats), 0);                            // bad size
    // The cast picks the float version; a bare nullptr would fit the byte version equally well and
    // not compile.
    EXPECT_EQ(image->setImage(2, 2, 1, static_cast<const float*>(nullptr)), 0); // no pixels
    // The size asks for 2^40 pixels, more than a 32-bit int can count. It has to be refused before
    // any pixel is read, since the array holds three floats.
    EXPECT_EQ(image->setImage(1 << 20, 1 << 20, 1, floats), 0);                 // beyond limits
    // The refused calls left the first image in place.
    EXPECT_EQ(image->getWidth(), 1);
}

} // namespace
