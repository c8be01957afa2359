/*
 * Keeps one process-wide tag that a getter reads and a test can replace.
 */
#include "platform/host/ParasolidBridgeUtility.h"

namespace ZYL
{
namespace
{

int32_t gAttribDefinition = ParasolidBridgeUtility::kEntityNameAttribDefinition;

} // namespace

int32_t ParasolidBridgeUtility::PSAttribDefinition()
{
    return gAttribDefinition;
}

void ParasolidBridgeUtility::SetPSAttribDefinitionForTesting(int32_t tag)
{
    // Stays in force until set again; nothing restores the default.
    gAttribDefinition = tag;
}

} // namespace ZYL
