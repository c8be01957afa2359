// Fuzz target for the JT reader: every input goes through the scene reader and the
// file-structure view, with a memory limit well inside the fuzzer's own.
#include "platform/jtk/format/JtFileInfo.h"
#include "platform/jtk/format/JtReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    jt::ReadOptions options;
    options.memoryLimit = uint64_t(128) << 20;
    std::vector<std::string> messages;
    jt::JtScene scene;
    jt::ReadJt(data, size, scene, messages, options);
    jt::JtFileInfo info;
    jt::ReadJtFileInfo(data, size, info, messages, options);
    return 0;
}
