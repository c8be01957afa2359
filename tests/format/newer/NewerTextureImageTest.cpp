// The 9.x and 10.x texture image element read from bytes laid out by hand: the 10.x block, the
// one to three blocks of 9.5 (a degenerate first one, the texture coordinate channel after the
// third one's images), either width of the shared image flag, the 10.5 closing word, an image
// kept in another file, and a cut element.
#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/TextureImageReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using jt::JtGeneration;

struct Block
{
    bool coordChannelAfterChannel = false; // 10.x
    bool coordChannelAtEnd = false;        // 9.5's third block
    bool u8SharedFlag = false;
    int images = 1; // 0: a degenerate block
    bool external = false;
};

// A 2x1 RGB image with rows padded to 4 bytes, S wrap 2, T wrap 3, moved by (0.25, 0.5).
const std::vector<uint8_t> kTexels = {10, 20, 30, 40, 50, 60, 0, 0};

void WriteBlock(jt::ByteWriter& w, const Block& b)
{
    w.i32(2); // texture type
    w.i32(0); // border mode
    w.i32(2); // mag filter
    w.i32(2); // min filter
    w.i32(2); // S wrap
    w.i32(3); // T wrap
    w.i32(0); // R wrap
    w.i32(2); // blend type
    w.i32(0); // internal compression level
    for (int i = 0; i < 8; ++i)
        w.f32(0.0f); // blend and border colours
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1};
    for (float v : m)
        w.f32(v);
    for (int i = 0; i < 4; ++i)
        w.i32(0); // coordinate generation modes
    for (int i = 0; i < 16; ++i)
        w.f32(0.0f); // reference planes
    w.i32(0);        // texture channel
    if (b.coordChannelAfterChannel)
        w.i32(0);
    w.u32(0); // reserved
    w.u8(b.external ? 0 : 1);
    w.i32(b.images);
    for (int i = 0; i < b.images; ++i)
    {
        if (b.external)
        {
            w.mbString("wood.png");
            continue;
        }
        w.u32(1); // RGB
        w.u32(3); // U8
        w.i16(2); // dimensionality
        w.i16(4); // row alignment
        w.i16(2); // width
        w.i16(1); // height
        w.i16(1); // depth
        w.i16(0); // border texels
        if (b.u8SharedFlag)
            w.u8(0);
        else
            w.u32(0);
        w.i16(1); // mipmaps count
        w.i32(static_cast<int32_t>(kTexels.size()));
        w.i32(static_cast<int32_t>(kTexels.size()));
        w.bytes(kTexels.data(), kTexels.size());
    }
    if (b.coordChannelAtEnd)
        w.i32(0);
}

std::vector<uint8_t> Element(JtGeneration g, int version, const std::vector<Block>& blocks,
                             bool closingWord = false)
{
    jt::ByteWriter w;
    if (g == JtGeneration::V10)
        w.u8(static_cast<uint8_t>(version));
    else
        w.i16(static_cast<int16_t>(version));
    for (const Block& b : blocks)
        WriteBlock(w, b);
    if (closingWord)
        w.i32(-1);
    return w.take();
}

struct Case
{
    const char* what;
    JtGeneration generation;
    std::vector<uint8_t> bytes;
    bool image;          // the image comes back
    const char* problem; // a part of the problem text; empty for none
};

TEST(NewerTextureImage, EveryLayoutGivesTheImageBack)
{
    Block v10;
    v10.coordChannelAfterChannel = true;
    Block v10u8 = v10;
    v10u8.u8SharedFlag = true;
    Block v95;
    v95.u8SharedFlag = true;
    Block degenerate = v95;
    degenerate.images = 0;
    Block third = degenerate;
    third.coordChannelAtEnd = true;
    Block external = v95;
    external.external = true;
    const Case cases[] = {
        {"10.0", JtGeneration::V10, Element(JtGeneration::V10, 1, {v10}), true, ""},
        {"10.0, U8 shared flag", JtGeneration::V10, Element(JtGeneration::V10, 1, {v10u8}), true,
         ""},
        {"10.5, closing word", JtGeneration::V10, Element(JtGeneration::V10, 1, {v10}, true), true,
         ""},
        {"9.5 version 1", JtGeneration::V9, Element(JtGeneration::V9, 1, {v95}), true, ""},
        {"9.5 version 1, U32 shared flag", JtGeneration::V9,
         Element(JtGeneration::V9, 1, {Block{}}), true, ""},
        {"9.5 version 3", JtGeneration::V9, Element(JtGeneration::V9, 3, {degenerate, v95, third}),
         true, ""},
        {"9.5, external file", JtGeneration::V9, Element(JtGeneration::V9, 1, {external}), false,
         "wood.png"},
        {"10.0 version 2", JtGeneration::V10, Element(JtGeneration::V10, 2, {v10}), false,
         "version 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        jt::FieldReader in(c.bytes.data(), c.bytes.size(), true, "texture");
        jt::ReadBudget budget(1u << 20);
        jt::TextureImage t;
        std::string problem;
        ASSERT_TRUE(jt::ReadNewerTextureImage(in, c.generation, budget, t, problem)) << in.error();
        if (std::string(c.problem).empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        if (!c.image)
        {
            EXPECT_TRUE(t.pixels.empty());
            continue;
        }
        EXPECT_EQ(t.width, 2);
        EXPECT_EQ(t.height, 1);
        EXPECT_EQ(t.channels, 3);
        EXPECT_EQ(t.pixels, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
        EXPECT_EQ(t.wrapU, 2);
        EXPECT_EQ(t.wrapV, 3);
        EXPECT_FLOAT_EQ(t.offset[0], 0.25f);
        EXPECT_FLOAT_EQ(t.offset[1], 0.5f);
        EXPECT_FLOAT_EQ(t.scale[0], 1.0f);
    }
}

TEST(NewerTextureImage, ACutElementIsAnError)
{
    Block v10;
    v10.coordChannelAfterChannel = true;
    const std::vector<uint8_t> whole = Element(JtGeneration::V10, 1, {v10});
    for (size_t cut : {size_t(1), size_t(40), whole.size() - 9, whole.size() - 1})
    {
        SCOPED_TRACE(cut);
        jt::FieldReader in(whole.data(), cut, true, "texture");
        jt::ReadBudget budget(1u << 20);
        jt::TextureImage t;
        std::string problem;
        EXPECT_FALSE(jt::ReadNewerTextureImage(in, JtGeneration::V10, budget, t, problem));
        EXPECT_FALSE(in.error().empty());
    }
}

} // namespace
