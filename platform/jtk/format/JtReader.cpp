#include "platform/jtk/format/JtReader.h"

namespace jt
{

bool ReadJt(const uint8_t*, size_t, JtScene& scene, std::vector<std::string>& messages,
            const ReadOptions&)
{
    scene = JtScene{};
    messages.push_back("JT reading is not available yet");
    return false;
}

} // namespace jt
