// Shared fixture of the registry suites: a reset toolkit at level 1 and a reset host stand-in,
// so that reference counts, layers, creation counts and assertion counts start from zero.
#pragma once

#include "platform/host/HostStandInTesting.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkTesting.h"

#include <gtest/gtest.h>

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JtkTesting::reset();
        ZYL::testing::ResetHostStandIn();
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override
    {
        JtkTesting::reset();
        ZYL::testing::ResetHostStandIn();
    }
};
