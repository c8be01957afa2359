#include "platform/jtk/format/TextureImageReader.h"

#include <algorithm>
#include <cmath>

namespace jt
{

namespace
{

constexpr uint32_t kPixelFormatRgb = 1;
constexpr uint32_t kPixelFormatRgba = 2;
constexpr uint32_t kPixelTypeU8 = 3;

int channelsOf(uint32_t pixelFormat)
{
    if (pixelFormat == kPixelFormatRgb)
        return 3;
    if (pixelFormat == kPixelFormatRgba)
        return 4;
    return 0;
}

void readMatrix(FieldReader& in, float (&m)[16])
{
    for (auto& v : m)
        v = in.f32("texture transform");
}

// Takes the 2-D part of the (row-major, row-vector) texture transform apart into a scale, a
// rotation and an offset; the centre of rotation cannot be told from the offset and stays 0.
void applyTransform(const float (&m)[16], TextureImage& t)
{
    float a = m[0], b = m[1], c = m[4], d = m[5];
    t.scale = {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)};
    t.rotation = std::atan2(b, a);
    t.offset = {m[12], m[13]};
    t.centre = {0.0f, 0.0f};
}

bool takePixels(const uint8_t* texels, size_t available, size_t rowBytes, int width, int height,
                int channels, ReadBudget& budget, TextureImage& out, std::string& problem)
{
    uint64_t tight = uint64_t(width) * channels;
    if (width <= 0 || height <= 0 || rowBytes < tight ||
        uint64_t(rowBytes) * uint64_t(height - 1) + tight > available)
    {
        problem = "texel data does not hold a " + std::to_string(width) + "x" +
                  std::to_string(height) + " image";
        return true;
    }
    if (!budget.charge(tight * uint64_t(height), 1))
    {
        problem = "texture image exceeds the memory limit of the read";
        return true;
    }
    out.width = width;
    out.height = height;
    out.channels = channels;
    out.pixels.resize(static_cast<size_t>(tight) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy(texels + size_t(y) * rowBytes, texels + size_t(y) * rowBytes + tight,
                  out.pixels.begin() + static_cast<std::ptrdiff_t>(size_t(y) * tight));
    return true;
}

bool readVersion1(FieldReader& in, ReadBudget& budget, TextureImage& out, std::string& problem)
{
    int32_t byteCount = in.i32("texel byte count");
    if (!in.ok())
        return false;
    if (byteCount == 0)
        return true;
    uint32_t format = in.u32("pixel format");
    uint32_t dataType = in.u32("pixel data type");
    in.i16("dimensionality");
    int32_t width = in.i32("width");
    int32_t height = in.i32("height");
    in.u32("mipmaps flag");
    in.u32("shared image flag");
    if (!in.count(byteCount, 1, "texel byte count"))
        return false;
    const uint8_t* texels = in.cursor();
    in.skip(static_cast<size_t>(byteCount), "texel data");
    in.i32("mag filter");
    in.i32("min filter");
    out.wrapU = in.i32("S wrap");
    out.wrapV = in.i32("T wrap");
    in.i32("texture function data");
    for (int i = 0; i < 4; ++i)
        in.f32("blend colour");
    float m[16];
    readMatrix(in, m);
    if (!in.ok())
        return false;
    applyTransform(m, out);
    int channels = channelsOf(format);
    if (channels == 0 || dataType != kPixelTypeU8)
    {
        problem = "pixel format " + std::to_string(format) + " of data type " +
                  std::to_string(dataType) + " is not 8-bit RGB or RGBA";
        return true;
    }
    return takePixels(texels, static_cast<size_t>(byteCount),
                      size_t(std::max(width, 0)) * size_t(channels), width, height, channels,
                      budget, out, problem);
}

// Where the texture blocks of the generations differ: the 8.x Vers-2 block, the 9.5 Vers-1 to
// Vers-3 blocks and the 10.x block hold the same fields but for these.
struct BlockLayout
{
    bool coordChannelAfterChannel = false; // 10.x: I32 texture coordinate channel there
    bool coordChannelAtEnd = false;        // 9.5 Vers-3: the same field after the images
    bool u8InlineFlag = false;             // 9.x and 10.x; U32 in 8.x
    bool u8SharedFlag = false;             // 9.5's image format description; U32 otherwise
};

// The texture type, environment, coordinate generation, channel and the images (inline, or
// names of image files, which are not followed). The first image's top level is kept.
bool readBlock(FieldReader& in, const BlockLayout& layout, ReadBudget& budget, TextureImage& out,
               std::string& problem)
{
    for (const char* f : {"texture type", "border mode", "mag filter", "min filter"})
        in.i32(f);
    const int32_t wrapU = in.i32("S wrap");
    const int32_t wrapV = in.i32("T wrap");
    for (const char* f : {"R wrap", "blend type", "internal compression level"})
        in.i32(f);
    for (int i = 0; i < 8; ++i)
        in.f32("blend and border colour");
    float m[16];
    readMatrix(in, m);
    for (int i = 0; i < 4; ++i)
        in.i32("texture coordinate generation mode");
    for (int i = 0; i < 16; ++i)
        in.f32("texture coordinate reference plane");
    in.i32("texture channel");
    if (layout.coordChannelAfterChannel)
        in.i32("texture coordinate channel");
    in.u32("reserved");
    const uint32_t inlineFlag = layout.u8InlineFlag ? in.u8("inline image storage flag")
                                                    : in.u32("inline image storage flag");
    int32_t imageCount = in.i32("image count");
    if (!in.ok())
        return false;
    // A block without images (the degenerate first block of the newer versions) leaves what an
    // earlier block gave.
    if (imageCount > 0)
    {
        out.wrapU = wrapU;
        out.wrapV = wrapV;
        applyTransform(m, out);
    }
    if (inlineFlag != 1)
    {
        if (!in.count(imageCount, 4, "image count"))
            return false;
        for (int32_t i = 0; i < imageCount; ++i)
        {
            std::string name = in.mbString("external image name");
            if (i == 0 && problem.empty() && out.pixels.empty())
                problem = "the image is kept in an external file (\"" + name + "\"), not read";
        }
    }
    else
    {
        if (!in.count(imageCount, 27, "image count"))
            return false;
        for (int32_t i = 0; i < imageCount; ++i)
        {
            uint32_t format = in.u32("pixel format");
            uint32_t dataType = in.u32("pixel data type");
            in.i16("dimensionality");
            int16_t align = in.i16("row alignment");
            int16_t width = in.i16("width");
            int16_t height = in.i16("height");
            in.i16("depth");
            in.i16("border texels");
            if (layout.u8SharedFlag)
                in.u8("shared image flag");
            else
                in.u32("shared image flag");
            int16_t mipCount = in.i16("mipmaps count");
            in.i32("total image data size");
            if (!in.count(mipCount, 4, "mipmaps count"))
                return false;
            for (int16_t level = 0; level < mipCount; ++level)
            {
                int32_t bytes = in.i32("mip image byte count");
                if (!in.count(bytes, 1, "mip image byte count"))
                    return false;
                const uint8_t* texels = in.cursor();
                in.skip(static_cast<size_t>(bytes), "mip image");
                int channels = channelsOf(format);
                if (i != 0 || level != 0 || !problem.empty() || !out.pixels.empty())
                    continue;
                if (channels == 0 || dataType != kPixelTypeU8)
                {
                    problem = "pixel format " + std::to_string(format) + " of data type " +
                              std::to_string(dataType) + " is not 8-bit RGB or RGBA";
                    continue;
                }
                size_t a =
                    (align == 1 || align == 2 || align == 4 || align == 8) ? size_t(align) : 1;
                size_t row =
                    (size_t(std::max<int>(width, 0)) * size_t(channels) + a - 1) & ~(a - 1);
                takePixels(texels, static_cast<size_t>(bytes), row, width, height, channels, budget,
                           out, problem);
            }
        }
    }
    if (layout.coordChannelAtEnd)
        in.i32("texture coordinate channel");
    return in.ok();
}

// The newer versions' element after its base attribute data, with the shared image flag of
// the width given.
bool readNewer(FieldReader& in, JtGeneration generation, bool u8SharedFlag, ReadBudget& budget,
               TextureImage& out, std::string& problem)
{
    if (generation == JtGeneration::V10)
    {
        const uint8_t version = in.u8("texture image version");
        if (!in.ok())
            return false;
        if (version != 1)
        {
            problem = "texture image version " + std::to_string(version) + " is not known";
            return true;
        }
        BlockLayout layout;
        layout.coordChannelAfterChannel = true;
        layout.u8InlineFlag = true;
        layout.u8SharedFlag = u8SharedFlag;
        return readBlock(in, layout, budget, out, problem);
    }
    const int16_t version = in.i16("texture image version");
    if (!in.ok())
        return false;
    if (version < 1 || version > 3)
    {
        problem = "texture image version " + std::to_string(version) + " is not known";
        return true;
    }
    // One block per version up to the element's: Vers-1, Vers-2 (the same fields), Vers-3 (the
    // texture coordinate channel after the images).
    for (int16_t block = 1; block <= version; ++block)
    {
        BlockLayout layout;
        layout.u8InlineFlag = true;
        layout.u8SharedFlag = u8SharedFlag;
        layout.coordChannelAtEnd = block == 3;
        if (!readBlock(in, layout, budget, out, problem))
            return false;
    }
    return true;
}

} // namespace

bool ReadTextureImage(FieldReader& in, ReadBudget& budget, TextureImage& out, std::string& problem)
{
    int16_t version = in.i16("texture image version");
    if (!in.ok())
        return false;
    if (version != 1 && version != 2)
    {
        problem = "texture image version " + std::to_string(version) + " is not known";
        return true;
    }
    if (!readVersion1(in, budget, out, problem))
        return false;
    if (version == 2)
        return readBlock(in, BlockLayout{}, budget, out, problem);
    return true;
}

bool ReadNewerTextureImage(FieldReader& in, JtGeneration generation, ReadBudget& budget,
                           TextureImage& out, std::string& problem)
{
    // The shared image flag is U8 in 9.5's image description and U32 in 10.x's; the element
    // ends after the images (and, in 10.5, the attribute's closing I32), so the width that
    // reads the element to its end is the one the producer wrote. The generation's own width
    // is tried first.
    const bool documentedU8 = generation != JtGeneration::V10;
    const FieldReader start = in;
    for (bool u8 : {documentedU8, !documentedU8})
    {
        FieldReader attempt = start;
        TextureImage image;
        std::string why;
        if (readNewer(attempt, generation, u8, budget, image, why) &&
            (attempt.remaining() == 0 || attempt.remaining() == 4))
        {
            in = attempt;
            out = std::move(image);
            problem = why;
            return true;
        }
    }
    // Neither width reads the element to its end: the generation's own reading decides.
    TextureImage image;
    const bool read = readNewer(in, generation, documentedU8, budget, image, problem);
    out = std::move(image);
    return read;
}

} // namespace jt
