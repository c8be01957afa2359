// SampleScenes: the scenes that exercise the JT file layer end to end, built in code.
//
// Each scene is a plain JtScene that the writer turns into a JT file and the reader turns back;
// the round-trip tests, the benchmark and the command-line tool's "sample" command all start
// from these, so they hold one of each thing the file layer must keep: shared parts, three
// levels of detail, materials, texture images, per-vertex normals, colours and texture
// coordinates, concave polygons, polylines, points and properties of every kind.
#pragma once

#include "platform/jtk/format/JtScene.h"

#include <string>
#include <vector>

namespace jt
{
namespace samples
{

// An assembly ("sample_assembly") placing one part twice through two instances with their own
// transforms; the part carries a textured, coloured mesh over three LODs and a material.
JtScene AssemblyScene();

// A single part as the root ("sample_part") with a textured, coloured mesh over three LODs.
JtScene SinglePartScene();

// A part ("sample_wire") holding polylines and points, with per-vertex colours on the points.
JtScene WireScene();

// An assembly ("sample_properties") whose nodes carry text, integer, float and date properties
// and different units, around a part with a single triangle.
JtScene PropertiesScene();

// A part ("sample_grid") with one flat, lit grid mesh of about triangleCount triangles in one
// LOD, built from quads; the benchmark's workload.
JtScene GridScene(int triangleCount);

struct NamedScene
{
    std::string name; // the root node's name, which also names the file
    JtScene scene;
};

// The four round-trip scenes above, in that order.
std::vector<NamedScene> AllSampleScenes();

} // namespace samples
} // namespace jt
