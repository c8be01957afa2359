#include "session/JTUtilSession.h"

#include "platform/host/ParasolidBridgeSession.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEnvironment.h"
#include "platform/jtk/JtkInfo.h"

namespace ZYL
{

namespace
{

// Arguments of every toolkit start: the modelling-kernel option and the environment option the
// host framework runs the toolkit with, and no licence path.
constexpr int kParasolidOption = 1;
constexpr int kEnvironmentOption = 0;

void StartToolkitLevel()
{
    JtkEntityFactory::init(kParasolidOption, kEnvironmentOption, nullptr);
}

// Runs once per process, when the first session starts. If the toolkit is already active at that
// moment, somebody else configured it and nothing is done: the configuration still counts as
// done, so later calls never repeat it.
bool ConfigureToolkitOnce()
{
    if (JtkEntityFactory::initCount() >= 1)
        return true;
    ParasolidBridgeSession::Start();
    StartToolkitLevel();
    JtkInfo::setFilter(0x1);
    JtkInfo::setFilter(0x10);
    JtkInfo::setFilter(0x100);
    JtkInfo::setFilter(0x1000);
    JtkEnvironment::setOption(21, 0);
    JtkEnvironment::setOption(34, 0);
    return true;
}

} // namespace

JTUtilSession::JTUtilSession() : m_alreadyActive(JtkEntityFactory::initCount() > 0)
{
    if (m_alreadyActive)
    {
        StartToolkitLevel();
        return;
    }
    InitToolkit();
}

JTUtilSession::~JTUtilSession()
{
    JtkEntityFactory::fini();
    if (!m_alreadyActive)
        ParasolidBridgeSession::Stop();
}

JTUtilSession& JTUtilSession::operator=(const JTUtilSession& other)
{
    m_alreadyActive = other.m_alreadyActive;
    return *this;
}

void JTUtilSession::InitToolkit()
{
    // Function-local static: concurrent first callers wait until the configuration is done.
    static const bool configured = ConfigureToolkitOnce();
    (void)configured;
    ParasolidBridgeSession::Start();
    StartToolkitLevel();
}

void JTUtilSession::FiniToolkit()
{
    JtkEntityFactory::fini();
    ParasolidBridgeSession::Stop();
}

} // namespace ZYL
