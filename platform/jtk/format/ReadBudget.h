// ReadBudget: the memory one read of a JT file may spend.
//
// A JT file is small next to what it can declare: a zlib stream inflates a thousandfold, and a
// compressed integer packet can announce millions of values in a few bytes. Every buffer whose
// size comes from the file (inflated segments, decoded value arrays, vertex arrays, texels) is
// charged here before it is allocated, so a hostile file ends in a clear error instead of an
// out-of-memory. One budget serves a whole read, the referenced files of an assembly included,
// and the threads that decode its shapes at once share it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace jt
{

class ReadBudget
{
public:
    explicit ReadBudget(uint64_t limitBytes) : limit_(limitBytes) {}

    // True (and the bytes are counted) when count items of itemSize bytes fit in what is left.
    bool charge(uint64_t count, size_t itemSize)
    {
        uint64_t used = used_.load(std::memory_order_relaxed);
        do
        {
            if (itemSize != 0 && count > (limit_ - used) / itemSize)
                return false;
        } while (
            !used_.compare_exchange_weak(used, used + count * itemSize, std::memory_order_relaxed));
        return true;
    }
    uint64_t used() const { return used_.load(std::memory_order_relaxed); }
    uint64_t limit() const { return limit_; }

private:
    uint64_t limit_ = 0;
    std::atomic<uint64_t> used_{0};
};

} // namespace jt
