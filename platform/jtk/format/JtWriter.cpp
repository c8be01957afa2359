#include "platform/jtk/format/JtWriter.h"

namespace jt
{

bool WriteJt(const JtScene&, const WriteOptions&, std::vector<uint8_t>& out,
             std::vector<std::string>& messages)
{
    out.clear();
    messages.push_back("JT writing is not available yet");
    return false;
}

} // namespace jt
