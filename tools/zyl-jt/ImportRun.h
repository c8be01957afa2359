// ImportRun: one import run over a JT file, driven as the host framework's translators drive
// the library: the toolkit's CAD importer opens the file under a JTUtilSession, the run walks
// the assembly (parts, assemblies, instances with their transforms) and imports every part
// once through JTUtilMeshUtil::QueryObjects2 with one JTCacheHelper and one ObjectCollector
// for the whole file. The meshes that come back become the MeshScene's meshes, split by style
// (one material per style, its diffuse colour from the imported style), and each placement of
// a part becomes a node that shows them. An occurrence style override (a material on an
// assembly whose reference names a path of placements below it) gives the meshes of that
// occurrence its colour; overrides of higher assemblies win.
//
// With LOD eLODAll a part's node gets one child node per level ("LOD:0", "LOD:1", ...);
// otherwise its meshes hang on the part's node. Primitive shapes and line strips are not
// carried into the scene (they are counted in the report). The PMI entities and model views of
// each part and assembly go into the scene's pmi, once each, named by the nodes that place them
// (see ImportPmi.h).
#pragma once

#include "platform/host/LODEnum.h"
#include "tools/zyl-jt/Inputs.h"
#include "tools/zyl-jt/MeshScene.h"
#include "tools/zyl-jt/Progress.h"

#include <string>

namespace zyljt
{

// What came back.
struct ImportReport
{
    size_t parts = 0;      // distinct parts imported
    size_t placements = 0; // placements of parts
    size_t meshes = 0;     // host meshes the library made
    size_t polygons = 0;   // polygons of those meshes, each mesh once
    size_t skipped = 0;    // other objects the library made (primitive shapes)
    size_t styles = 0;     // distinct styles met
    int rootUnits = 0;     // the root node's JtkUnits, 0 when not set
};

// Returns false with a one-line reason ("cannot read \"path\": why") when the file cannot be
// read as JT; the file must be a regular file of at most maxInput bytes. The toolkit's warnings
// of the read (what a damaged file lost) stay in its message log.
bool ImportJtFile(const std::string& path, ZYL::LODEnum lod, Progress& progress, MeshScene& scene,
                  ImportReport& report, std::string& error, uint64_t maxInput = kDefaultMaxInput);

// Metres per unit for a JtkUnits value; 0 when the value names no unit.
double MetresPerJtUnit(int jtUnits);
// Scales the scene's root from the JT root's unit to metres (glTF's unit); nothing for a root
// without units.
void ScaleToMetres(MeshScene& scene, int rootUnits);

} // namespace zyljt
