// Shared fixture of the PMI suites: a reset toolkit at level 1 and a reset host stand-in, with a
// part node to hang PMI entities on.
#pragma once

#include "platform/host/HostStandInTesting.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkTesting.h"

#include <gtest/gtest.h>

class PMITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JtkTesting::reset();
        ZYL::testing::ResetHostStandIn();
        JtkEntityFactory::init(1, 0, nullptr);
        part = JtkEntityFactory::createPart("part", 0, -1);
    }
    void TearDown() override
    {
        part = nullptr;
        JtkTesting::reset();
        ZYL::testing::ResetHostStandIn();
    }

    JtkEntityPtr<JtkPart> part;
};
