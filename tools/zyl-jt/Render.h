// Render: an off-screen picture of a mesh scene, drawn with Mesa's off-screen renderer (no
// window system) and written as PNG.
//
// The world is taken as Z up. Views: "front" looks along +Y, "right" along -X, "top" down
// along -Z (with +Y up in the picture), "iso" from the (+X, -Y, +Z) corner. The projection is
// orthographic, fitted to the scene's bounding box: the box's corners, projected, fill the
// picture less a margin of kMargin of its smaller side on every side, centred.
//
// Shading is flat, with one light at the viewer: a triangle's colour (its vertex colours, else
// its material's, else a light grey) times kAmbient + kDiffuse * |cos| of the angle between its
// normal and the view direction, so a face seen head-on shows its colour exactly. Transparent
// triangles (alpha below 1) are blended over the opaque ones, farthest first. With edges on,
// the boundary edges and the creases (faces meeting at more than kCreaseDegrees) are drawn as
// dark lines. The background is white.
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <string>

namespace zyljt
{

struct RenderSettings
{
    std::string view = "iso"; // "iso", "front", "top", "right"
    int width = 800;
    int height = 600;
    bool edges = false;
};

constexpr double kMargin = 0.05;
constexpr double kAmbient = 0.25;
constexpr double kDiffuse = 0.75;
constexpr double kCreaseDegrees = 30.0;

bool IsRenderView(const std::string& view);

// The model of a file for a picture: a JT file's finest level through the import run, any
// other format through the isolated scene reader. Returns false with a one-line reason.
bool ReadModelForPicture(const std::string& path, MeshScene& scene, std::string& error);

// Draws scene and writes the picture to pngPath (through a temporary file beside it, renamed
// into place when whole). Returns false with a one-line reason; a scene without triangles is
// drawn as an empty white picture.
bool RenderScene(const MeshScene& scene, const RenderSettings& settings, const std::string& pngPath,
                 std::string& error);

} // namespace zyljt
