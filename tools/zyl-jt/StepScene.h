// StepScene: reading a CAD file with Open CASCADE as the tool's CadScene.
//
// STEP (.step, .stp) and IGES (.iges, .igs) go through Open CASCADE's document readers with
// their names, colours and layers, so the assembly tree comes across with its instances and
// placements; an Open CASCADE shape file (.brep) is one part. Every part is tessellated once
// per level of detail (each level with four times the chordal and twice the angular tolerance
// of the one before) and, when asked, its exact geometry is converted to NURBS form for the
// host's B-rep interfaces.
//
// ReadCadFileIsolated does all of it in a child process (the reader and the mesher are not
// hardened against every damaged file), reports the child's progress through the tool's
// Progress, and checks what comes back before it trusts it.
#pragma once

#include "tools/zyl-jt/CadScene.h"
#include "tools/zyl-jt/IsolatedRead.h"
#include "tools/zyl-jt/Progress.h"

#include <functional>
#include <string>

namespace zyljt
{

// Whether path names a file the CAD reader takes (by its extension).
bool IsCadFile(const std::string& path);

// Called for every step of the reading: a stage label, the steps done and the steps in all
// (0 for a stage of unknown length).
using CadProgress = std::function<void(const std::string& stage, size_t done, size_t total)>;

// Reads the file in this process. Returns false with a one-line reason when nothing could be
// read; what could be read of a damaged file comes back with warnings in scene.warnings.
bool ReadCadFile(const std::string& path, const CadReadOptions& options, CadScene& scene,
                 std::string& error, const CadProgress& progress = {});

// As ReadCadFile, in a child process under limits (its memory and its time).
bool ReadCadFileIsolated(const std::string& path, const CadReadOptions& options,
                         const ChildLimits& limits, Progress& progress, CadScene& scene,
                         std::string& error);

} // namespace zyljt
