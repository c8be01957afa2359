// MemoryBrep: an in-memory body. It offers what every body offers (styles, visibility,
// extension data); semantic PMI is attached as extension data:
//
//   model.AddBrep("body").SetSemanticPMI(record);
#pragma once

#include "platform/host/IBrep.h"
#include "platform/host/SemanticPMIRecord.h"
#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

class MemoryBrep : public MemoryGeometry<MemoryBrep, IBrep>
{
public:
    using MemoryGeometry::MemoryGeometry;

    MemoryBrep& SetSemanticPMI(const PMI3DAExtensionData::SemanticPMIRecord& record)
    {
        return SetExtensionData(record.AsExtensionDataContent());
    }
};

} // namespace ZYL
