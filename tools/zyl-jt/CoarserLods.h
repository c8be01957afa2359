// CoarserLods: the further levels of detail of parts, added by the export run after the part
// exporters have made the part nodes: each mesh goes through the mesh exporter and its polygon
// set is added to the part node at its level (1, 2, ...), as the host's translators add the
// coarser tessellations of a part.
#pragma once

#include "platform/host/ParasolidBridgeRenderStyleCache.h"
#include "platform/host/UTF8String.h"
#include "platform/host/memory/MemoryModel.h"

#include <map>
#include <vector>

namespace ZYL
{
class JTUtilHelper;
class JTUtilOutputStream;
} // namespace ZYL

namespace zyljt
{

// Part id -> the meshes of its levels of detail 1, 2, ...
using CoarserLodMap = std::map<ZYL::UTF8String, std::vector<ZYL::UTF8String>>;

// Returns the number of polygon sets added.
size_t ExportCoarserLods(const ZYL::MemoryModel& model,
                         const ZYL::ParasolidBridgeRenderStyleCache& colors,
                         const CoarserLodMap& lods, ZYL::JTUtilOutputStream& stream,
                         ZYL::JTUtilHelper& registry);

} // namespace zyljt
