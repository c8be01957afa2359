// Shared fixture of the B-rep and curve exporter suites: a reset host stand-in and a reset
// toolkit at level 1, so that every test starts with no switches, no messages and a zero
// assertion count.
#pragma once

#include "platform/host/HostStandInTesting.h"
#include "platform/host/HostTesting.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkTesting.h"

#include <gtest/gtest.h>

#include <vector>

class GeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZYL::testing::ResetHostStandIn();
        JtkTesting::reset();
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override
    {
        ZYL::testing::ResetHostStandIn();
        JtkTesting::reset();
    }
};

inline std::vector<double> Doubles(std::initializer_list<double> values)
{
    return std::vector<double>(values);
}
