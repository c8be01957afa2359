#include "platform/jtk/format/Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace jt
{

bool InflateZlib(const uint8_t* data, size_t size, uint64_t maxOutput, int64_t exactSize,
                 ReadBudget& budget, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    if (exactSize >= 0)
        maxOutput = std::min<uint64_t>(maxOutput, static_cast<uint64_t>(exactSize));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
    {
        error = "zlib could not be initialised";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(std::min<size_t>(size, 0x7fffffff));
    // Start from a guess and grow in steps; each step is charged before it is allocated.
    uint64_t chunk = std::min<uint64_t>(std::max<uint64_t>(size * 4, 4096), maxOutput + 1);
    int rc = Z_OK;
    while (rc != Z_STREAM_END)
    {
        if (zs.avail_out == 0)
        {
            uint64_t grow = std::min<uint64_t>(chunk, maxOutput + 1 - out.size());
            if (grow == 0 || !budget.charge(grow, 1))
            {
                inflateEnd(&zs);
                error = grow == 0 ? "zlib data inflates to more than " + std::to_string(maxOutput) +
                                        " bytes"
                                  : "zlib data inflates beyond the memory limit of the read";
                return false;
            }
            size_t old = out.size();
            out.resize(old + grow);
            zs.next_out = out.data() + old;
            zs.avail_out = static_cast<uInt>(grow);
            chunk = std::min<uint64_t>(chunk * 2, uint64_t(1) << 30);
        }
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
        {
            inflateEnd(&zs);
            error = "zlib data ends before the end of its stream";
            return false;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR)
        {
            std::string why = zs.msg ? zs.msg : "corrupt stream";
            inflateEnd(&zs);
            error = "zlib data is corrupt (" + why + ")";
            return false;
        }
    }
    out.resize(zs.total_out);
    inflateEnd(&zs);
    if (out.size() > maxOutput)
    {
        error = "zlib data inflates to more than " + std::to_string(maxOutput) + " bytes";
        return false;
    }
    if (exactSize >= 0 && out.size() != static_cast<uint64_t>(exactSize))
    {
        error = "zlib data inflates to " + std::to_string(out.size()) + " bytes instead of " +
                std::to_string(exactSize);
        return false;
    }
    return true;
}

} // namespace jt
