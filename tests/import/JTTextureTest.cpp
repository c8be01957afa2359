// Imported textures: the SGI image file each writes into a folder of its own, the answers of
// the texture queries, texture ids and their creation once per image.
#include "import/JTTexture.h"

#include "ImportTestFixture.h"
#include "appearance/JTUtilUtility.h"
#include "platform/host/GeneralException.h"
#include "platform/host/NumericConverter.h"

#include <fstream>
#include <iterator>

using namespace ZYL;
namespace fs = std::filesystem;

namespace
{

// The helpers below give each test the path a texture reports, the whole file as bytes, and
// big-endian integers read out of its header. Most tests build an image, construct a JTTexture
// from it and then look at the file system, because constructing the texture is what writes the
// file.
class JTTextureTest : public ImportTest
{
protected:
    static std::string FilePath(const JTTexture& texture)
    {
        // EXPECT is used because an ASSERT needs a function that returns void. A failed query is
        // recorded as a failure and the path is still returned, so the calling test goes on.
        UTF16String path;
        EXPECT_EQ(texture.TextureFileReference(path), eValueSpecified);
        return UTF8String(path).str();
    }
    static std::vector<uint8_t> Bytes(const std::string& path)
    {
        // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty
        // vector.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static unsigned Big16(const std::vector<uint8_t>& b, size_t at)
    {
        // The high byte comes first, so the bytes 1 and 218 give 256 + 218 = 474. Reading with
        // at() throws on a short file instead of running past its end.
        return b.at(at) << 8 | b.at(at + 1);
    }
    static unsigned long Big32(const std::vector<uint8_t>& b, size_t at)
    {
        // The upper half is widened before the shift. The bytes 0, 0, 0, 255 give 255.
        return static_cast<unsigned long>(Big16(b, at)) << 16 | Big16(b, at + 2);
    }
};

TEST_F(JTTextureTest, RgbImageFileHasTheHeaderAndOnePlanePerChannel)
{
    // Two pixels in one row, interleaved: (10, 20, 30) and (40, 50, 60).
    JtkEntityPtr<JtkTexImage> image(RgbImage("wood", 2, 1, {10, 20, 30, 40, 50, 60}));
    JTTexture texture("texture:1", image.get());
    const std::string path = FilePath(texture);
    EXPECT_EQ(fs::path(path).filename(), "wood.rgb");
    // The path is root, then the texture's folder, then the file, so two steps up must land on the
    // root.
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), root_);

    const std::vector<uint8_t> file = Bytes(path);
    // 512 header bytes plus 2 x 1 pixels x 3 channels give 518. The ASSERT guards the indexing
    // that follows.
    ASSERT_EQ(file.size(), 518u);
    EXPECT_EQ(Big16(file, 0), 474u);
    EXPECT_EQ(file[2], 0);
    EXPECT_EQ(file[3], 1);
    // Three dimensions, then width 2, height 1 and 3 channels. Every multi-byte field is read high
    // byte first, whatever the byte order of the machine.
    EXPECT_EQ(Big16(file, 4), 3u);
    EXPECT_EQ(Big16(file, 6), 2u);
    EXPECT_EQ(Big16(file, 8), 1u);
    EXPECT_EQ(Big16(file, 10), 3u);
    EXPECT_EQ(Big32(file, 12), 0u);
    EXPECT_EQ(Big32(file, 16), 255u);
    EXPECT_EQ(Big32(file, 20), 0u);
    // The string ends at the first zero byte, so this also relies on the name field being
    // terminated. The field keeps at most 79 characters of the full path, not just the file name.
    const std::string name(reinterpret_cast<const char*>(&file[24]));
    EXPECT_EQ(name, path.substr(0, 79));
    // From the end of the name up to byte 511 the header must be zero, so no leftover memory
    // reaches the file.
    for (size_t i = 24 + name.size(); i < 512; ++i)
        ASSERT_EQ(file[i], 0) << i;
    // The interleaved pixels are split into planes: red 10, 40, then green 20, 50, then blue 30,
    // 60.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 512, file.end()),
              (std::vector<uint8_t>{10, 40, 20, 50, 30, 60}));

    // The value starts as unknown, so the RGB result can only come from the query.
    IMaterialTexture::ImageTypeEnum type = IMaterialTexture::eImageTypeUnknown;
    ASSERT_EQ(texture.TextureImageType(type), eValueSpecified);
    EXPECT_EQ(type, IMaterialTexture::eImageTypeRGB);
    int width = 0;
    int height = 0;
    ASSERT_EQ(texture.TextureImageDimensions(width, height), eValueSpecified);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(texture.Label(), UTF16String("wood"));
    EXPECT_EQ(texture.Id(), UTF8String("texture:1"));
}

TEST_F(JTTextureTest, FloatChannelsBecomeBytesAndAlphaGetsItsPlane)
{
    JtkEntityPtr<JtkTexImage> image(JtkEntityFactory::createTexImage());
    const float pixels[4] = {0.5f, 1.0f, 0.0f, 0.25f};
    // One pixel with four float components, which gives a file of 512 + 4 = 516 bytes.
    ASSERT_EQ(image->setImage(1, 1, 2, pixels), 1);
    JTTexture texture("t", image.get());
    const std::vector<uint8_t> file = Bytes(FilePath(texture));
    ASSERT_EQ(file.size(), 516u);
    EXPECT_EQ(Big16(file, 10), 4u);
    // 0.5 x 255 is 127.5 and 0.25 x 255 is 63.75, so cutting off the fraction would give 127 and
    // 63 and fail here.
    EXPECT_EQ(file[512], 128); // 0.5 of 255, to the nearest byte
    EXPECT_EQ(file[513], 255);
    EXPECT_EQ(file[514], 0);
    EXPECT_EQ(file[515], 64); // 0.25 of 255
    IMaterialTexture::ImageTypeEnum type = IMaterialTexture::eImageTypeUnknown;
    texture.TextureImageType(type);
    EXPECT_EQ(type, IMaterialTexture::eImageTypeRGBA);
    // This image was given no name, and the file name falls back to "temp".
    EXPECT_EQ(fs::path(FilePath(texture)).filename(), "temp.rgb");
}

TEST_F(JTTextureTest, NameFieldHoldsTheFirst79BytesOfALongPath)
{
    // A folder name of 90 characters makes any path below it longer than the 79 bytes the name
    // field can hold.
    const fs::path deep = root_ / std::string(90, 'd');
    fs::create_directories(deep);
    IOUtil::SetTempRootForTesting(deep.string());
    JtkEntityPtr<JtkTexImage> image(RgbImage("n", 1, 1, {1, 2, 3}));
    JTTexture texture("t", image.get());
    const std::string path = FilePath(texture);
    ASSERT_GT(path.size(), 79u);
    const std::vector<uint8_t> file = Bytes(path);
    ASSERT_EQ(file.size(), 515u);
    // The name starts at byte 24, so its 79 bytes end at byte 102 and the terminator sits at byte
    // 103.
    EXPECT_EQ(std::string(file.begin() + 24, file.begin() + 24 + 79), path.substr(0, 79));
    EXPECT_EQ(file[24 + 79], 0);
}

// A name from the file being imported must not lead the writer out of the texture's folder.
TEST_F(JTTextureTest, HostileImageNamesStayInsideTheFolder)
{
    // Each unwanted character turns into one underscore, so the length is kept: the six characters
    // of "../../" give six underscores. The single dot inside "ok.name" stays.
    struct Case
    {
        const char* name;
        const char* file;
    } cases[] = {{"../../escape", "______escape.rgb"},
                 {"a/b\\c", "a_b_c.rgb"},
                 {"..", "__.rgb"},
                 {"x\ny:z*", "x_y_z_.rgb"},
                 {"ok.name", "ok.name.rgb"}};
    for (const Case& c : cases)
    {
        JtkEntityPtr<JtkTexImage> image(RgbImage(c.name, 1, 1, {1, 2, 3}));
        JTTexture texture("t", image.get());
        const fs::path path(FilePath(texture));
        EXPECT_EQ(path.filename(), c.file) << c.name;
        EXPECT_EQ(path.parent_path().parent_path(), root_) << c.name;
        EXPECT_TRUE(fs::is_regular_file(path)) << c.name;
    }
    // Two steps up from a texture's folder is the parent of the root, which is where the first
    // name would have landed if used as given.
    EXPECT_FALSE(fs::exists(root_.parent_path() / "escape.rgb"));
    // The 300 characters are cut to 200, and ".rgb" adds 4.
    EXPECT_EQ(JTTexture::TextureFileName(std::string(300, 'n')).Length(), 204u);
}

// With one folder per texture, textures of the same name keep their own files, and removing
// one texture's folder leaves the others alone.
TEST_F(JTTextureTest, EachTextureOwnsItsFolderAndFile)
{
    // Same name but different pixels, so the last byte of a file tells which image it came from.
    JtkEntityPtr<JtkTexImage> first(RgbImage("same", 1, 1, {1, 1, 1}));
    JtkEntityPtr<JtkTexImage> second(RgbImage("same", 1, 1, {2, 2, 2}));
    auto a = std::make_unique<JTTexture>("a", first.get());
    auto b = std::make_unique<JTTexture>("b", second.get());
    const std::string pathA = FilePath(*a);
    const std::string pathB = FilePath(*b);
    EXPECT_NE(pathA, pathB);
    EXPECT_EQ(fs::path(pathA).filename(), fs::path(pathB).filename());
    EXPECT_EQ(Bytes(pathA).back(), 1);
    EXPECT_EQ(Bytes(pathB).back(), 2);

    // The paths were taken as strings beforehand, so they can still be checked once the texture is
    // gone.
    a.reset();
    EXPECT_FALSE(fs::exists(fs::path(pathA).parent_path()));
    ASSERT_TRUE(fs::exists(pathB));
    EXPECT_EQ(Bytes(pathB).back(), 2);

    // Copies share the file; it goes with the last of them.
    {
        JTTexture copy(*b);
        JTTexture assigned("other", first.get());
        const std::string otherFolder = fs::path(FilePath(assigned)).parent_path();
        // Assignment drops the last hold on the old folder, which must go at once, and takes a
        // share in the file of b.
        assigned = copy;
        EXPECT_FALSE(fs::exists(otherFolder));
        EXPECT_EQ(FilePath(assigned), pathB);
        // With b gone, the copy and the assigned texture still hold the file. It is removed only
        // when both leave this scope.
        b.reset();
        EXPECT_TRUE(fs::exists(pathB));
    }
    EXPECT_FALSE(fs::exists(fs::path(pathB).parent_path()));
    EXPECT_EQ(FolderCount(), 0u);
}

TEST_F(JTTextureTest, ImagesThatCannotBeWrittenStillGiveATexture)
{
    // Four images the writer cannot handle: an odd channel format, an odd component type, no
    // pixels at all, and channel format 2, which had four components in the alpha test, over a
    // pixel of three. Each texture must still report a path, with no file behind it.
    JtkEntityPtr<JtkTexImage> badFormat(RgbImage("f", 1, 1, {1, 2, 3}));
    badFormat->setChannelFormat(3);
    JtkEntityPtr<JtkTexImage> badType(RgbImage("c", 1, 1, {1, 2, 3}));
    badType->setComponentType(5);
    JtkEntityPtr<JtkTexImage> empty(JtkEntityFactory::createTexImage());
    JtkEntityPtr<JtkTexImage> moreChannels(RgbImage("m", 1, 1, {1, 2, 3}));
    moreChannels->setChannelFormat(2);
    for (JtkTexImage* image : {badFormat.get(), badType.get(), empty.get(), moreChannels.get()})
    {
        JTTexture texture("t", image);
        const std::string path = FilePath(texture);
        EXPECT_FALSE(path.empty());
        EXPECT_FALSE(fs::exists(path)) << path;
    }

    // A folder that cannot take the file.
    const fs::path blocker = root_ / "blocker";
    // A regular file stands where a folder would be needed, so "blocker/sub" cannot be created.
    // The temporary stream closes at the end of the statement, which puts the file on disk before
    // the texture is made.
    std::ofstream(blocker.string()) << "x";
    IOUtil::SetFixedTempFolderForTesting((blocker / "sub").string());
    JtkEntityPtr<JtkTexImage> image(RgbImage("w", 1, 1, {1, 2, 3}));
    JTTexture texture("t", image.get());
    EXPECT_EQ(FilePath(texture), (blocker / "sub" / "w.rgb").string());
    EXPECT_FALSE(fs::exists(FilePath(texture)));
}

TEST_F(JTTextureTest, NullImageIsRefused)
{
    // A try block is used instead of EXPECT_THROW so that the message can be compared too.
    try
    {
        JTTexture texture("t", nullptr);
        FAIL() << "no exception";
    }
    catch (const GeneralException& e)
    {
        EXPECT_EQ(e.Message(), UTF8String("JtkTexImage object cannot be null!"));
    }
    // The refusal must leave no folder behind.
    EXPECT_EQ(FolderCount(), 0u);
}

TEST_F(JTTextureTest, WrapModesMapToTheHostsThree)
{
    // Modes 4 and 5 fold into repeat and mode 3 into clamp, while values outside the known range,
    // such as 6 and -1, give no wrapping.
    const std::pair<int, IMaterialTexture::TextureWrapEnum> cases[] = {
        {0, IMaterialTexture::eWrapNone},   {1, IMaterialTexture::eWrapRepeat},
        {2, IMaterialTexture::eWrapClamp},  {3, IMaterialTexture::eWrapClamp},
        {4, IMaterialTexture::eWrapRepeat}, {5, IMaterialTexture::eWrapRepeat},
        {6, IMaterialTexture::eWrapNone},   {-1, IMaterialTexture::eWrapNone}};
    for (const auto& c : cases)
    {
        JtkEntityPtr<JtkTexImage> image(RgbImage("w", 1, 1, {1, 2, 3}));
        // V stays at mode 4 while U changes, which shows that the two directions are mapped
        // separately.
        image->setWrapModes(c.first, 4);
        JTTexture texture("t", image.get());
        IMaterialTexture::TextureWrapEnum u = IMaterialTexture::eWrapClamp;
        IMaterialTexture::TextureWrapEnum v = IMaterialTexture::eWrapNone;
        ASSERT_EQ(texture.ProcedureU(u), eValueSpecified);
        ASSERT_EQ(texture.ProcedureV(v), eValueSpecified);
        EXPECT_EQ(u, c.second) << c.first;
        EXPECT_EQ(v, IMaterialTexture::eWrapRepeat);
    }
}

TEST_F(JTTextureTest, PlacementIsAskedOfTheImageAgain)
{
    JtkEntityPtr<JtkTexImage> image(RgbImage("p", 1, 1, {1, 2, 3}));
    JTTexture texture("t", image.get());
    // The 7.0 is a marker: a query that answers "not specified" must leave its outputs untouched.
    double u = 7.0;
    double v = 7.0;
    EXPECT_EQ(texture.TextureCenter(u, v), eValueNotSpecified);
    EXPECT_EQ(texture.TextureOffset(u, v), eValueNotSpecified);
    EXPECT_EQ(texture.TextureScale(u, v), eValueNotSpecified);
    EXPECT_EQ(u, 7.0);
    double angle = 7.0;
    // Rotation differs from the other placement values: it is specified even when never set, as 0.
    ASSERT_EQ(texture.RotateAngle(angle), eValueSpecified);
    EXPECT_EQ(angle, 0.0);

    // The image is changed after the texture was built, so the new answers prove that nothing was
    // copied at construction. The values are exact in binary, which lets float and double be
    // compared with EQ.
    image->setCenter(0.5f, 0.25f);
    image->setOffset(1.0f, 2.0f);
    image->setScale(3.0f, 4.0f);
    image->setRotation(1.5f);
    ASSERT_EQ(texture.TextureCenter(u, v), eValueSpecified);
    EXPECT_EQ(u, 0.5);
    EXPECT_EQ(v, 0.25);
    ASSERT_EQ(texture.TextureOffset(u, v), eValueSpecified);
    EXPECT_EQ(v, 2.0);
    ASSERT_EQ(texture.TextureScale(u, v), eValueSpecified);
    EXPECT_EQ(u, 3.0);
    texture.RotateAngle(angle);
    EXPECT_EQ(angle, 1.5);

    MaterialTextureTypeEnum kind = eTextureProcedural;
    ASSERT_EQ(texture.TextureType(kind), eValueSpecified);
    EXPECT_EQ(kind, eTextureImage);
    int size = 0;
    TextureProjectionTypeEnum projection = eProjectionCubic;
    UTF16String procedural;
    EXPECT_EQ(texture.EmbeddedTextureImageSize(size), eValueNotSpecified);
    EXPECT_EQ(texture.EmbeddedTextureImage(0, nullptr), eValueNotSpecified);
    EXPECT_EQ(texture.ProjectionType(projection), eValueNotSpecified);
    EXPECT_EQ(texture.RepeatU(u), eValueNotSpecified);
    EXPECT_EQ(texture.RepeatV(u), eValueNotSpecified);
    EXPECT_EQ(texture.ProceduralName(procedural), eValueNotSpecified);
}

// The texture reads its image again later, so it keeps the image alive.
TEST_F(JTTextureTest, TextureHoldsAReferenceOnItsImage)
{
    // A raw pointer is kept here so that the reference count shows the textures' holds alone. It
    // stays valid only as long as one of the textures lives.
    JtkTexImage* image = RgbImage("r", 1, 1, {1, 2, 3});
    auto texture = std::make_unique<JTTexture>("t", image);
    EXPECT_EQ(JtkTesting::refCount(image), 1);
    JTTexture copy(*texture);
    EXPECT_EQ(JtkTesting::refCount(image), 2);
    texture.reset();
    image->setRotation(2.0f);
    double angle = 0.0;
    copy.RotateAngle(angle);
    EXPECT_EQ(angle, 2.0);
}

TEST_F(JTTextureTest, CreateTextureMakesOneTexturePerImage)
{
    // A null image gives an empty id here, whereas CreateTexture throws for it at the end of this
    // test.
    EXPECT_TRUE(JTUtilUtility::TextureId(nullptr).IsEmpty());
    JtkEntityPtr<JtkTexImage> image(RgbImage("once", 1, 1, {1, 2, 3}));
    // The id is built from the image's allocation index: index 12 would give "texture:12".
    const UTF8String expected =
        UTF8String("texture:") + UTF8String(std::to_string(image->allocIndex()));
    EXPECT_EQ(JTUtilUtility::TextureId(image.get()), expected);

    const UTF8String id = JTUtilUtility::CreateTexture(image.get(), cache_.get(), collector_.get());
    EXPECT_EQ(id, expected);
    // The second call must find the first texture, so the object count, the folder count and the
    // cache's list all stay at one.
    EXPECT_EQ(JTUtilUtility::CreateTexture(image.get(), cache_.get(), collector_.get()), id);
    EXPECT_EQ(collector_->ObjectCount(), 1u);
    EXPECT_NE(dynamic_cast<JTTexture*>(collector_->QueryObject(id)), nullptr);
    EXPECT_EQ(FolderCount(), 1u);
    ASSERT_EQ(cache_->TextureCollector()->All().Size(), 1u);
    EXPECT_EQ(cache_->TextureCollector()->All()[0], id);

    // Same name and same pixels, but another entity with its own index: textures are matched by
    // image object, not by content.
    JtkEntityPtr<JtkTexImage> other(RgbImage("once", 1, 1, {1, 2, 3}));
    EXPECT_NE(JTUtilUtility::CreateTexture(other.get(), cache_.get(), collector_.get()), id);
    EXPECT_EQ(collector_->ObjectCount(), 2u);

    EXPECT_THROW(JTUtilUtility::CreateTexture(nullptr, cache_.get(), collector_.get()),
                 GeneralException);
}

} // namespace
