// Fixture of the library suites that work with toolkit entities: every test starts from a reset
// toolkit and host stand-in, with the toolkit started once (level 1) as a host's session would
// leave it, and the message streams filtered (tests read the message log instead).
#pragma once

#include "platform/host/HostStandInTesting.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkInfo.h"
#include "platform/jtk/JtkTesting.h"

#include <gtest/gtest.h>

class StartedToolkitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZYL::testing::ResetHostStandIn();
        JtkTesting::reset();
        for (int stream : {0x1, 0x10, 0x100, 0x1000})
            JtkInfo::setFilter(stream);
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override
    {
        JtkTesting::reset();
        ZYL::testing::ResetHostStandIn();
    }
};
