// FuzzSeed: seeds of the fuzz corpus made by the tests that know their layouts. With
// ZYL_WRITE_SEEDS=DIR the seed is written afresh under DIR; otherwise the committed seed under
// tests/data must still be the bytes the test makes, so that the corpus follows the layouts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// folder is relative to tests/data (or to DIR), e.g. "fuzz/v9_shape_lod".
inline void CheckFuzzSeed(const std::string& folder, const std::string& name,
                          const std::vector<uint8_t>& bytes)
{
    if (const char* dir = std::getenv("ZYL_WRITE_SEEDS"))
    {
        const std::filesystem::path path = std::filesystem::path(dir) / folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return;
    }
    const std::filesystem::path path = std::filesystem::path(ZYL_TEST_DATA_DIR) / folder / name;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    EXPECT_EQ(committed, bytes) << path << " is out of date: ZYL_WRITE_SEEDS=DIR writes it";
}
