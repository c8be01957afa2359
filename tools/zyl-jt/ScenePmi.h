// ScenePmi: the PMI of one part or assembly as the tool's mesh scene carries it, in the
// coordinates of that part or assembly: each entity's graphics as lines (annotations' polylines;
// reference geometry drawn as a point, a segment or the outline of its plane) and each saved
// view as a camera.
//
// A view's camera: the eye, the unit direction of view (towards the target) and the unit up
// direction at right angles to it; perspective views with a vertical field of view,
// orthographic ones with half the height of what they show, a square window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zyljt
{

// One primitive of an entity's graphics, of one colour.
struct PmiLines
{
    // How the vertices are joined, glTF's primitive modes: 0 points, 1 line segments, 2 a closed
    // loop, 3 an open strip.
    int mode = 1;
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<uint32_t> indices; // mode 1: two vertex indices per segment; empty: in order
    bool hasColor = false;
    std::array<float, 4> rgba = {1, 1, 1, 1};

    size_t VertexCount() const { return positions.size() / 3; }
};

struct PmiGraphic
{
    std::string name; // the entity's name, or its kind and number when it has none
    std::string kind; // "dimension", "note", ..., "reference plane"
    std::string text;
    bool visible = true;
    std::vector<PmiLines> lines; // empty for an entity with nothing to draw
};

struct PmiCamera
{
    std::string name;
    bool active = false;
    bool perspective = false;
    std::array<double, 3> eye{};
    std::array<double, 3> forward = {0, 0, -1}; // unit, towards the target
    std::array<double, 3> up = {0, 1, 0};       // unit, at right angles to forward
    double yfov = 0;                            // perspective: radians
    double ymag = 0;                            // orthographic: half the height shown
    double znear = 0;
    double zfar = 0;
    std::vector<std::string> members; // names of the graphics the view shows
};

struct ScenePmi
{
    std::vector<PmiGraphic> graphics;
    std::vector<PmiCamera> cameras;

    bool empty() const { return graphics.empty() && cameras.empty(); }
};

} // namespace zyljt
