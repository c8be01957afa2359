// Scenes built in code for the conversion and round-trip suites, and a canonical text of a
// JtScene so that two scenes compare in one readable assertion.
#pragma once

#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/format/JtScene.h"

#include <string>

namespace jtk_fixtures
{

// A part with a textured, per-vertex coloured triangle mesh over three LODs (LOD 0 finest:
// 4, 2 and 1 triangles as polygon sets and strips), millimetres, a material and every kind of
// property.
JtkPart* texturedPart(const char* name);
// An assembly "root" placing texturedPart("bolt") twice: first the part itself with a
// translation by (10, 0, 0), then a JtkInstance of it translated by (0, 20, 0) and turned 90
// degrees about z.
JtkAssembly* assemblyWithTwoInstances();
// A part with two polylines (a line-strip set) and a point set of three points.
JtkPart* wirePart();

// The 16 values of a translation.
const double* translation(double x, double y, double z);

// Canonical text of a scene: one line per node, material, texture and layer, with every value.
std::string describe(const jt::JtScene& scene);

} // namespace jtk_fixtures
