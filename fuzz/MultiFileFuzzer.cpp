// Fuzz target for multi-file assemblies: the input is a small folder of JT files (see
// MultiFileInput.h), written into a private folder and read through its first file, so that
// partition references are resolved and followed (or refused) against real files on disk.
#include "fuzz/MultiFileInput.h"
#include "platform/jtk/format/JtReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

// One private folder per process, emptied before every input and removed at exit.
struct PrivateFolder
{
    PrivateFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "zyl_fuzz_multi_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

const fs::path& Folder()
{
    static const PrivateFolder folder;
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<jtfuzz::InputFile> files = jtfuzz::UnpackFiles(data, size);
    if (files.empty())
        return 0;
    const fs::path& folder = Folder();
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
        fs::remove_all(entry.path(), ignored);
    for (const jtfuzz::InputFile& file : files)
    {
        const fs::path path = folder / file.name;
        fs::create_directories(path.parent_path(), ignored);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.bytes.data()),
                  static_cast<std::streamsize>(file.bytes.size()));
    }
    jt::ReadOptions options;
    options.memoryLimit = uint64_t(128) << 20;
    jt::JtScene scene;
    std::vector<std::string> messages;
    jt::ReadJtFile((folder / files.front().name).string(), scene, messages, options);
    return 0;
}
