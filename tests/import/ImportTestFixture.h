// Shared fixture of the import suites: a started toolkit, reset stand-ins, a temporary root of
// the test's own for texture folders, a host collector and an import cache, and builders for
// the toolkit entities an import reads.
#pragma once

#include "import/JTCacheHelper.h"
#include "platform/host/HostStandInTesting.h"
#include "platform/host/IOUtil.h"
#include "platform/host/ObjectCollector.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkTesting.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JtkTesting::reset();
        ZYL::testing::ResetHostStandIn();
        JtkEntityFactory::init(1, 0, nullptr);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("zyl-import-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::create_directories(root_);
        ZYL::IOUtil::SetTempRootForTesting(root_.string());
        collector_ = std::make_unique<ZYL::ObjectCollector>();
        cache_ = std::make_unique<ZYL::JTCacheHelper>();
        buffersAtStart_ = JtkTesting::outstandingBuffers();
    }
    void TearDown() override
    {
        collector_.reset();
        cache_.reset();
        EXPECT_EQ(JtkTesting::outstandingBuffers(), buffersAtStart_)
            << "toolkit memory handed out during the test was not given back";
        EXPECT_EQ(JtkTesting::badReleases(), 0u);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        ZYL::testing::ResetHostStandIn();
        JtkTesting::reset();
    }

    // Folders below the test's temporary root (the texture folders made so far).
    size_t FolderCount() const
    {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            count += entry.is_directory() ? 1 : 0;
        return count;
    }

    static JtkMaterial* Material(float r, float g, float b, float a = 1.0f)
    {
        JtkMaterial* material = JtkEntityFactory::createMaterial(1);
        const float rgba[4] = {r, g, b, a};
        material->setDiffuseColor(rgba, 0, 0);
        return material;
    }

    // A texture image of width x height RGB byte pixels.
    static JtkTexImage* RgbImage(const char* name, int width, int height,
                                 const std::vector<uint8_t>& bytes)
    {
        JtkTexImage* image = JtkEntityFactory::createTexImage();
        image->setName(name);
        image->setImage(width, height, 1, bytes.data());
        return image;
    }

    std::filesystem::path root_;
    std::unique_ptr<ZYL::ObjectCollector> collector_;
    std::unique_ptr<ZYL::JTCacheHelper> cache_;
    size_t buffersAtStart_ = 0;
};
