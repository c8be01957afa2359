// CadHostModel: a CadScene stated as in-memory host objects for the export run.
//
// The mapping:
//   - every colour becomes a render style (and the bridge's colour cache gives it that colour);
//   - every part becomes a host part holding its finest mesh and its B-rep bodies; the coarser
//     meshes are host meshes of their own, listed in coarserLods under the part's id for the
//     run to add as further levels of detail. A mesh whose triangles all have one colour gets
//     that style; otherwise every triangle gets its face's style (triangles of faces without a
//     colour take the part's colour, or a neutral grey when the part has none);
//   - a B-rep body becomes a host brep (solid or sheet) with the part's colour as its style
//     and each coloured face's style in its styles map;
//   - every assembly becomes a host assembly placing its children with their transforms; the
//     colour of a placement becomes a property override of the assembly for that instance;
//   - every layer becomes a host layer (numbered from 1, labelled with its name) holding the
//     parts and assemblies on it;
//   - the root is an assembly of its own that places the model's top component, so that the
//     top keeps its name when the run names the root after the output file.
// Every object has the unit the file's coordinates are in (millimetres when that unit is none
// of the host's).
#pragma once

#include "tools/zyl-jt/CadScene.h"
#include "tools/zyl-jt/HostModel.h"

#include <map>
#include <vector>

namespace zyljt
{

struct CadHostModel
{
    HostModel host;
    // Part id -> the meshes of its levels of detail 1, 2, ...
    std::map<ZYL::UTF8String, std::vector<ZYL::UTF8String>> coarserLods;
    ZYL::UnitTypeEnum unit = ZYL::eUnitMillimeter;
    bool unitKnown = true;
};

// Fills out (which must be new) from scene.
void BuildCadHostModel(const CadScene& scene, CadHostModel& out);

// The host unit of a length of mm millimetres, or eUnitNone.
ZYL::UnitTypeEnum UnitOfMillimetres(double mm);

} // namespace zyljt
