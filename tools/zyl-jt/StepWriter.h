// StepWriter: a mesh scene (what zyl-jt import reads from a JT file) written as a STEP file
// through Open CASCADE's document writer, with its assembly structure, names and colours.
//
// A node that shows meshes becomes a part whose shape is a faceted shell per mesh (one planar
// triangular face per triangle, neighbouring faces sharing their edges and vertices); nodes
// that show the same meshes share one part, placed by each of them. A node with children is an
// assembly placing them with their transforms; a transform that is not a rotation and a
// translation is baked into a part of its own. A part of one coloured mesh has that colour;
// otherwise each shell has its mesh's colour.
//
// A part whose JT B-rep is given goes out with its exact geometry instead (see StepBrep.h): its
// solids (and open shells), coloured with its meshes' colour where they have one. A part whose
// B-rep Open CASCADE cannot make a valid shape of goes out as facets, with a warning.
#pragma once

#include "tools/zyl-jt/ImportRun.h"
#include "tools/zyl-jt/MeshScene.h"
#include "tools/zyl-jt/Progress.h"

#include <string>
#include <vector>

namespace zyljt
{

// Whether path names a STEP file (by its extension).
bool IsStepFile(const std::string& path);

// What went into the file.
struct StepWriteReport
{
    size_t exactParts = 0;   // parts written from their B-rep
    size_t facetedParts = 0; // parts written as facets
    size_t solids = 0;       // solids of the exact parts, each part once
    std::vector<std::string> warnings;
};

// Writes scene, whose coordinates are in units of mmPerUnit millimetres, to path (in
// millimetres), its parts with B-rep in breps (when given) as exact shapes. Returns false
// with a one-line reason when the file cannot be written; nothing is left at path then.
bool WriteStepFile(const MeshScene& scene, double mmPerUnit, const std::string& path,
                   Progress& progress, std::string& error, const PartBreps* breps = nullptr,
                   StepWriteReport* report = nullptr);

} // namespace zyljt
