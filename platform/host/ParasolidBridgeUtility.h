// ParasolidBridgeUtility: lookups of the Parasolid bridge.
#pragma once

#include <cstdint>

namespace ZYL
{

class ParasolidBridgeUtility
{
public:
    // The tag of the Parasolid attribute definition that carries entity names. The stand-in
    // answers a fixed tag (kEntityNameAttribDefinition) unless a test set another.
    static int32_t PSAttribDefinition();
    static constexpr int32_t kEntityNameAttribDefinition = 7001;

    // Test seam: the tag PSAttribDefinition answers from now on.
    static void SetPSAttribDefinitionForTesting(int32_t tag);
};

} // namespace ZYL
