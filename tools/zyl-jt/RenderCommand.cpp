// zyl-jt render: an off-screen picture of what a file holds.
#include "tools/zyl-jt/Args.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/Render.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zyljt
{

namespace
{

namespace fs = std::filesystem;

const char kRenderUsage[] =
    "usage: zyl-jt render FILE -o PICTURE.png [--view iso|front|top|right] [--size WxH]\n"
    "                     [--edges]\n"
    "\n"
    "Draws the model in FILE (JT, or any mesh and scene format export reads) off screen and\n"
    "writes the picture as PNG: an orthographic view fitted to the model's bounding box, Z up,\n"
    "shaded with its colours and transparency, on white. JT files show their finest level.\n"
    "\n"
    "  -o, --output PICTURE.png  the picture to write\n"
    "  --view VIEW               iso (the default, from the +X -Y +Z corner), front (along\n"
    "                            +Y), top (down along -Z) or right (along -X)\n"
    "  --size WxH                the picture's size in pixels (default 800x600)\n"
    "  --edges                   draw the boundary edges and creases as dark lines\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be read or written, 2 a usage error.\n";

// Hands back the exit code, so a caller can report and leave in one statement: return Usage(...).
int Usage(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt render: %s (zyl-jt render --help shows the usage)\n",
                 message.c_str());
    return kExitUsage;
}

int Failed(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt render: %s\n", message.c_str());
    return kExitFailed;
}

// Accepts digits, one x or X, digits. In "800x600" the x is at 3, leaving three characters on
// either side. "x600", "800x", "-8x6" and "8x6x4" fail, the last because its second x lands in the
// height part. The range test comes after width and height are written, so on false they may
// already hold the rejected numbers.
bool ParseSize(const std::string& text, int& width, int& height)
{
    const size_t x = text.find_first_of("xX");
    // At most five characters a side keeps the number at 99999 or less, so std::stoi below cannot
    // overflow and throw.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 ||
        text.size() - x - 1 > 5)
        return false;
    const std::string w = text.substr(0, x);
    const std::string h = text.substr(x + 1);
    if (w.find_first_not_of("0123456789") != std::string::npos ||
        h.find_first_not_of("0123456789") != std::string::npos)
        return false;
    width = std::stoi(w);
    height = std::stoi(h);
    return width >= 1 && height >= 1 && width <= 16384 && height <= 16384;
}

} // namespace

int RunRender(const std::vector<std::string>& given)
{
    std::vector<std::string> args;
    bool edges = false;
    // --edges takes no value, while the options named to ParseArgs below are read back with one,
    // so the flag is taken out of the words first.
    for (const std::string& word : given)
    {
        if (word == "--edges")
            edges = true;
        else
            args.push_back(word);
    }
    Args parsed;
    std::string error;
    if (!ParseArgs(args, {{"--output", "-o"}, {"--view", ""}, {"--size", ""}}, parsed, error))
        return Usage(error);
    // Comes before the operand and output checks, so that --help works without a file.
    if (parsed.help)
    {
        std::fputs(kRenderUsage, stdout);
        return kExitOk;
    }
    if (parsed.operands.size() != 1)
        return Usage(parsed.operands.empty() ? "no input file given" : "one input file at a time");
    const std::string input = parsed.operands.front();
    const std::string output = parsed.Get("--output");
    if (output.empty())
        return Usage("no output picture given (-o PICTURE.png)");
    RenderSettings settings;
    settings.edges = edges;
    settings.view = parsed.Get("--view", "iso");
    if (!IsRenderView(settings.view))
        return Usage("unknown view \"" + settings.view + "\" (iso, front, top or right)");
    // ParseSize is reached when --size was given; otherwise the defaults of RenderSettings stay.
    if (parsed.Has("--size") && !ParseSize(parsed.Get("--size"), settings.width, settings.height))
        return Usage("--size needs WxH between 1x1 and 16384x16384, not \"" + parsed.Get("--size") +
                     "\"");

    std::error_code ec;
    // The error_code form reports a missing path as false instead of throwing. Opening a throwaway
    // stream then shows whether the file can be read, before a reader starts on it.
    if (!fs::is_regular_file(input, ec) || !std::ifstream(input, std::ios::binary))
        return Failed("cannot read \"" + input + "\"");
    MeshScene scene;
    if (!ReadModelForPicture(input, scene, error))
        return Failed("cannot read \"" + input + "\": " + error);
    if (!RenderScene(scene, settings, output, error))
        return Failed(error);
    // Standard output carries nothing but the path, and that after RenderScene succeeded; the
    // failure messages go to standard error.
    std::printf("%s\n", output.c_str());
    return kExitOk;
}

} // namespace zyljt
