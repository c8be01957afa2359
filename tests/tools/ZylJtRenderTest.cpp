// zyl-jt render: pictures of a unit cube along each axis and from the corner cover the square
// and the hexagon the orthographic fit gives, in the material's colour under the headlight;
// transparency blends; every placed part of the demo model shows, inside the fit.
#include "tests/support/TempFolder.h"
#include "tests/tools/MeshFiles.h"
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace
{

namespace fs = std::filesystem;

constexpr int kSize = 400;
constexpr double kMargin = 0.05;

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(int x, int y) const { return &rgb[3 * (size_t(y) * width + x)]; }
    bool background(int x, int y) const
    {
        const unsigned char* p = at(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    size_t covered() const
    {
        size_t n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += !background(x, y);
        return n;
    }
};

bool Load(const std::string& path, Picture& out)
{
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> data(
        stbi_load(path.c_str(), &out.width, &out.height, &channels, 3), stbi_image_free);
    if (!data)
        return false;
    out.rgb.assign(data.get(), data.get() + size_t(out.width) * out.height * 3);
    return true;
}

void WriteCube(const std::string& path, tooltest::Vec3 color)
{
    tooltest::ObjObject cube{"cube", "paint", color, {}, {}};
    for (int i = 0; i < 8; ++i)
        cube.vertices.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    cube.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    tooltest::WriteObj(path, {cube});
}

class RenderTest : public ::testing::Test
{
protected:
    Picture Render(const std::string& input, const std::vector<std::string>& extra)
    {
        const std::string png = folder_.file("picture.png");
        std::vector<std::string> args = {"render", input, "-o", png};
        args.insert(args.end(), extra.begin(), extra.end());
        tooltest::ToolRun run = tooltest::run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        Picture picture;
        EXPECT_TRUE(Load(png, picture)) << "no PNG at " << png;
        return picture;
    }

    TempFolder folder_;
};

TEST_F(RenderTest, AUnitCubeAlongEachAxisCoversTheFittedSquareInItsColour)
{
    const std::string cube = folder_.file("cube.obj");
    WriteCube(cube, {0.2, 0.6, 0.4});
    const double side = (1 - 2 * kMargin) * kSize; // the cube's face fills the fit
    for (const char* view : {"front", "top", "right"})
    {
        Picture picture = Render(cube, {"--view", view, "--size", "400x400"});
        ASSERT_EQ(picture.width, kSize);
        EXPECT_NEAR(double(picture.covered()), side * side, 0.01 * side * side) << view;
        // Seen head-on, the face shows the material's colour itself.
        const unsigned char* centre = picture.at(kSize / 2, kSize / 2);
        EXPECT_NEAR(centre[0], 0.2 * 255, 2) << view;
        EXPECT_NEAR(centre[1], 0.6 * 255, 2) << view;
        EXPECT_NEAR(centre[2], 0.4 * 255, 2) << view;
        EXPECT_TRUE(picture.background(5, 5)) << view;
    }
}

TEST_F(RenderTest, TheIsometricViewCoversTheCubesHexagon)
{
    const std::string cube = folder_.file("cube.obj");
    WriteCube(cube, {0.8, 0.2, 0.2});
    Picture picture = Render(cube, {"--size", "400x400"});
    // Seen along a diagonal, a unit cube's outline is a regular hexagon of circumradius
    // sqrt(2/3) with two corners straight up and down: area sqrt(3), height 2 sqrt(2/3),
    // width sqrt(2). The height decides the fit.
    const double radius = std::sqrt(2.0 / 3.0);
    const double pixelsPerUnit = (1 - 2 * kMargin) * kSize / (2 * radius);
    const double expected = std::sqrt(3.0) * pixelsPerUnit * pixelsPerUnit;
    EXPECT_NEAR(double(picture.covered()), expected, 0.01 * expected);
    // The hexagon's corners: the top and bottom ones on the centre column, the side ones
    // sqrt(2)/2 out, where the row at the centre ends.
    const int half = int(std::lround(std::sqrt(2.0) / 2 * pixelsPerUnit));
    EXPECT_FALSE(picture.background(kSize / 2 - half + 3, kSize / 2));
    EXPECT_TRUE(picture.background(kSize / 2 - half - 3, kSize / 2));
    EXPECT_FALSE(picture.background(kSize / 2, int(kSize * kMargin) + 3));
    EXPECT_TRUE(picture.background(kSize / 2, int(kSize * kMargin) - 3));
}

TEST_F(RenderTest, TransparencyBlendsTheFacesOverTheBackground)
{
    // A half-transparent cube seen head-on: the back face over white, then the front face over
    // that, each with alpha 0.5 and the full headlight: 0.75 colour + 0.25 white.
    const std::string cube = folder_.file("glass.obj");
    WriteCube(cube, {0.0, 0.4, 0.8});
    {
        std::ofstream mtl(folder_.file("glass.mtl"), std::ios::app);
        mtl << "d 0.5\n";
    }
    Picture picture = Render(cube, {"--view", "front", "--size", "200x200"});
    const unsigned char* centre = picture.at(100, 100);
    EXPECT_NEAR(centre[0], 0.75 * 0.0 * 255 + 0.25 * 255, 3);
    EXPECT_NEAR(centre[1], 0.75 * 0.4 * 255 + 0.25 * 255, 3);
    EXPECT_NEAR(centre[2], 0.75 * 0.8 * 255 + 0.25 * 255, 3);
}

// The separate pieces of a picture: 4-connected areas that are not background.
int Pieces(const Picture& picture)
{
    std::vector<char> seen(size_t(picture.width) * picture.height, 0);
    int pieces = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            if (picture.background(x, y) || seen[size_t(y) * picture.width + x])
                continue;
            ++pieces;
            stack.push_back({x, y});
            seen[size_t(y) * picture.width + x] = 1;
            while (!stack.empty())
            {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                const int next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                for (const auto& n : next)
                {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= picture.width || n[1] >= picture.height)
                        continue;
                    const size_t at = size_t(n[1]) * picture.width + n[0];
                    if (seen[at] || picture.background(n[0], n[1]))
                        continue;
                    seen[at] = 1;
                    stack.push_back({n[0], n[1]});
                }
            }
        }
    return pieces;
}

TEST_F(RenderTest, TheDemoModelShowsEveryPlacedPartInsideTheFit)
{
    const std::string demo = folder_.file("demo");
    tooltest::ToolRun run = tooltest::run({"demo", "-o", demo});
    ASSERT_EQ(run.status, 0) << run.err;
    // How many parts the machine places, as the import writes them: one OBJ group each.
    run = tooltest::run({"import", demo + "/machine.jt", "-o", folder_.file("machine.obj")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream obj(folder_.file("machine.obj"));
    int placed = 0;
    for (std::string line; std::getline(obj, line);)
        placed += line.rfind("g ", 0) == 0;
    ASSERT_GT(placed, 1);

    // Seen from the top, the machine's parts stand apart, and the box is fitted exactly.
    Picture picture =
        Render(demo + "/machine.jt", {"--view", "top", "--size", "640x480", "--edges"});
    EXPECT_EQ(Pieces(picture), placed);
    int minX = picture.width, maxX = -1, minY = picture.height, maxY = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (!picture.background(x, y))
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    const double margin = kMargin * 480; // of the smaller side
    const bool fitsHeight = std::abs(minY - margin) <= 2 && std::abs(maxY - (480 - margin)) <= 2;
    const bool fitsWidth = std::abs((maxX - minX) - (640 - 2 * margin)) <= 2;
    EXPECT_TRUE(fitsHeight || fitsWidth) << minX << " " << maxX << " " << minY << " " << maxY;
    EXPECT_NEAR((minX + maxX) / 2.0, 320, 2) << "centred";
    EXPECT_NEAR((minY + maxY) / 2.0, 240, 2) << "centred";
}

TEST_F(RenderTest, UsageAndInputErrors)
{
    const std::string cube = folder_.file("cube.obj");
    WriteCube(cube, {0.5, 0.5, 0.5});
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"render", cube}, 2, "no output picture"},
        {{"render", cube, "-o", folder_.file("a.png"), "--view", "back"}, 2, "unknown view"},
        {{"render", cube, "-o", folder_.file("a.png"), "--size", "0x10"}, 2, "--size"},
        {{"render", folder_.file("missing.obj"), "-o", folder_.file("a.png")}, 1, "cannot read"},
        {{"render", cube, "-o", folder_.file("no/such/folder/a.png")}, 1, "cannot write"},
    };
    for (const Case& c : cases)
    {
        tooltest::ToolRun run = tooltest::run(c.args);
        EXPECT_EQ(run.status, c.status) << c.says << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(folder_.file("a.png")));
}

} // namespace
