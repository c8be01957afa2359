/*
 * Decompresses one in-memory .xz stream with liblzma into a vector that grows in doubling steps.
 * The whole input is handed over at once; the loop then alternates between adding output room and
 * calling the decoder until it reports something other than LZMA_OK. The output may reach
 * maxOutput + 1 bytes, so that the one byte too many tells an oversized stream from one that fits
 * exactly.
 */
#include "platform/jtk/format/XzDecode.h"

#include <lzma.h>

#include <algorithm>

namespace jt
{

namespace
{

// The decoder refuses streams whose dictionary would need more than this; producers use 1 MiB.
constexpr uint64_t kDecoderMemoryLimit = uint64_t(256) << 20;

} // namespace

bool DecodeXz(const uint8_t* data, size_t size, uint64_t maxOutput, ReadBudget& budget,
              std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    lzma_stream s = LZMA_STREAM_INIT;
    // This limit covers the decoder's own working memory, chiefly the dictionary; the output is
    // bounded separately by maxOutput and budget.
    if (lzma_stream_decoder(&s, kDecoderMemoryLimit, 0) != LZMA_OK)
    {
        error = "the xz decoder could not be initialised";
        return false;
    }
    s.next_in = data;
    s.avail_in = size;
    // Start from a guess and grow in steps; each step is charged before it is allocated.
    uint64_t chunk =
        std::min<uint64_t>(std::max<uint64_t>(uint64_t(size) * 4, 4096), maxOutput + 1);
    size_t produced = 0;
    lzma_ret rc = LZMA_OK;
    while (rc == LZMA_OK)
    {
        // True on the first pass too, because LZMA_STREAM_INIT leaves no output room. For 1000
        // input bytes the steps are 4096, then 8192, and so on.
        if (s.avail_out == 0)
        {
            uint64_t grow = std::min<uint64_t>(chunk, maxOutput + 1 - out.size());
            if (grow == 0 || !budget.charge(grow, 1))
            {
                lzma_end(&s);
                error = grow == 0
                            ? "xz data decode to more than " + std::to_string(maxOutput) + " bytes"
                            : "xz data decode beyond the memory limit of the read";
                return false;
            }
            size_t old = out.size();
            out.resize(old + grow);
            // resize may have moved the buffer, so the output pointer is taken afresh.
            s.next_out = out.data() + produced;
            s.avail_out = static_cast<size_t>(grow);
            chunk = std::min<uint64_t>(chunk * 2, uint64_t(1) << 30);
        }
        rc = lzma_code(&s, LZMA_FINISH);
        produced = static_cast<size_t>(s.total_out);
    }
    lzma_end(&s);
    // Cuts off the unused tail of the last step.
    out.resize(produced);
    if (rc != LZMA_STREAM_END)
    {
        error = rc == LZMA_BUF_ERROR ? "xz data end before the end of their stream"
                                     : "xz data are corrupt (decoder code " +
                                           std::to_string(static_cast<int>(rc)) + ")";
        return false;
    }
    // Reached when the stream ends on exactly maxOutput + 1 bytes, a case the loop does not
    // refuse.
    if (out.size() > maxOutput)
    {
        error = "xz data decode to more than " + std::to_string(maxOutput) + " bytes";
        return false;
    }
    return true;
}

} // namespace jt
