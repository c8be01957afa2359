/*
 * Takes one toolkit level down before stopping the bridge, the reverse of the order sessions start
 * them.
 */
#include "session/JTUtil.h"

#include "platform/host/ParasolidBridgeSession.h"
#include "platform/jtk/JtkEntityFactory.h"

namespace ZYL
{

void JTUtil::InitializeJTToolkit() {}

void JTUtil::FinalizeJTToolkit()
{
    if (JtkEntityFactory::initCount() < 1)
        return;
    JtkEntityFactory::fini();
    ParasolidBridgeSession::Stop();
}

} // namespace ZYL
