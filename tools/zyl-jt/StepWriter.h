// StepWriter: a mesh scene (what zyl-jt import reads from a JT file) written as a STEP file
// through Open CASCADE's document writer, with its assembly structure, names and colours.
//
// A node that shows meshes becomes a part whose shape is a faceted shell per mesh (one planar
// triangular face per triangle, neighbouring faces sharing their edges and vertices); nodes
// that show the same meshes share one part, placed by each of them. A node with children is an
// assembly placing them with their transforms; a transform that is not a rotation and a
// translation is baked into a part of its own. A part of one coloured mesh has that colour;
// otherwise each shell has its mesh's colour.
#pragma once

#include "tools/zyl-jt/MeshScene.h"
#include "tools/zyl-jt/Progress.h"

#include <string>

namespace zyljt
{

// Whether path names a STEP file (by its extension).
bool IsStepFile(const std::string& path);

// Writes scene, whose coordinates are in units of mmPerUnit millimetres, to path (in
// millimetres). Returns false
// with a one-line reason when the file cannot be written; nothing is left at path then.
bool WriteStepFile(const MeshScene& scene, double mmPerUnit, const std::string& path,
                   Progress& progress, std::string& error);

} // namespace zyljt
