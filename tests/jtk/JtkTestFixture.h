// Shared fixture of the toolkit suites: every test starts from a reset toolkit at level 1, with
// the message streams filtered as the library filters them (tests read the log instead).
#pragma once

#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkInfo.h"
#include "platform/jtk/JtkTesting.h"

#include <gtest/gtest.h>

class JtkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JtkTesting::reset();
        for (int stream : {0x1, 0x10, 0x100, 0x1000})
            JtkInfo::setFilter(stream);
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override { JtkTesting::reset(); }
};
