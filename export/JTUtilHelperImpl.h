// JTUtilHelper::Impl: the tables of the export registry, kept out of the public header. Only the
// registry's own sources include this.
#pragma once

#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilHelper.h"
#include "platform/host/IObject.h"
#include "platform/jtk/JtkEntityList.h"
#include "platform/jtk/JtkHierarchy.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace ZYL
{

class JTUtilPMIExporter;

struct JTUtilHelper::Impl
{
    // Deletes a PMI exporter where its class is known (beside the PMI operations).
    struct PMIExporterDeleter
    {
        void operator()(JTUtilPMIExporter* exporter) const;
    };

    std::map<UTF8String, std::vector<int>> psEntityLists;
    std::map<UTF8String, std::vector<JtkEntityPtr<JtkEntity>>> jtEntityLists;
    std::map<UTF8String, IObject*> objects;
    std::map<UTF8String, JtkEntityPtr<JtkEntity>> jtEntities;
    std::map<UTF8String, JTBoundingBox3d> boundingBoxes;
    std::set<JtkHierarchy*> instancedHierarchies;
    std::map<UTF8String, UnitTypeEnum> lengthUnits;
    std::map<UTF8String, int> objectLayers;
    std::map<UTF8String, JTUtilCamera> cameras;
    std::map<UTF8String, std::set<UTF8String>> viewComponents;
    std::map<UTF8String, JTUtilComponentChildrenMap> componentChildren;
    JTUtilRenderStyleCache renderStyleCache;
    // Null until the first PMI participant after the last ExportPMI.
    std::unique_ptr<JTUtilPMIExporter, PMIExporterDeleter> pmiExporter;
    // Lists made for occurrence paths; one reference held on each. Changed by const
    // operations, which is why it is mutable.
    mutable std::set<JtkEntityList*> assemblyEntityLists;
};

} // namespace ZYL
