// Shared fixture of the toolkit suites: every test starts from a reset toolkit at level 1.
#pragma once

#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkTesting.h"

#include <gtest/gtest.h>

class JtkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JtkTesting::reset();
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override { JtkTesting::reset(); }
};
