/*
 * Puts the process-wide test state back through each component's own reset, except that the
 * bridge's attribute definition is set to kEntityNameAttribDefinition.
 */
#include "platform/host/HostStandInTesting.h"

#include "platform/host/HostSwitchboard.h"
#include "platform/host/HostTesting.h"
#include "platform/host/IOUtil.h"
#include "platform/host/ParasolidBridgeUtility.h"
#include "platform/host/SemanticPMITesting.h"

namespace ZYL
{
namespace testing
{

void ResetHostStandIn()
{
    ResetHostValueSeams();
    HostSwitchboard::Reset();
    IOUtil::ResetForTesting();
    ParasolidBridgeUtility::SetPSAttribDefinitionForTesting(
        ParasolidBridgeUtility::kEntityNameAttribDefinition);
    ResetSemanticPMISeams();
}

} // namespace testing
} // namespace ZYL
