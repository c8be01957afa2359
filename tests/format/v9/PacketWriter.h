// PacketWriter: builds Int32CDP2 packets byte by byte for the decoder tests, so that each test
// states the fields of its packet instead of carrying opaque bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace jt
{
namespace v9
{
namespace testing
{

// Bits most significant first, in the two layouts of the packets: code text (32-bit words) and
// the probability context (bytes).
class BitWriter
{
public:
    void put(uint64_t value, unsigned bits)
    {
        for (unsigned i = bits; i-- > 0;)
            bits_.push_back(static_cast<uint8_t>((value >> i) & 1u));
    }
    size_t size() const { return bits_.size(); }
    std::vector<uint32_t> words() const
    {
        std::vector<uint32_t> out((bits_.size() + 31) / 32, 0);
        for (size_t i = 0; i < bits_.size(); ++i)
            out[i / 32] |= static_cast<uint32_t>(bits_[i]) << (31 - i % 32);
        return out;
    }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits_.size(); ++i)
            out[i / 8] |= static_cast<uint8_t>(bits_[i] << (7 - i % 8));
        return out;
    }

private:
    std::vector<uint8_t> bits_;
};

// Little-endian bytes of packets and the elements around them.
class PacketWriter
{
public:
    PacketWriter& i32(int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            bytes_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
        return *this;
    }
    PacketWriter& u8(uint8_t v)
    {
        bytes_.push_back(v);
        return *this;
    }
    PacketWriter& i16(int16_t v)
    {
        bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes_.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
        return *this;
    }
    PacketWriter& u32(uint32_t v) { return i32(static_cast<int32_t>(v)); }
    PacketWriter& u64(uint64_t v)
    {
        u32(static_cast<uint32_t>(v));
        return u32(static_cast<uint32_t>(v >> 32));
    }
    PacketWriter& f32(float v)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    PacketWriter& raw(const std::vector<uint8_t>& b)
    {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // I32 bit count, then the words.
    PacketWriter& codeText(const BitWriter& bits)
    {
        i32(static_cast<int32_t>(bits.size()));
        for (uint32_t w : bits.words())
            i32(static_cast<int32_t>(w));
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Bitlength fixed-width packet of values, with the smallest widths.
std::vector<uint8_t> FixedWidthPacket(const std::vector<int32_t>& values);

// Null codec packet: the values as plain words (the same in every generation).
std::vector<uint8_t> NullPacket(const std::vector<int32_t>& values);

// A probability table entry: escape or a value, and its occurrence count.
struct TestEntry
{
    bool escape;
    int32_t value;
    uint32_t occurrences;
};

// Arithmetic packet coding symbols (indices into table) with a 16-bit range encoder that
// mirrors the decoder; escapes take their values from outOfBand, written as a fixed-width
// packet.
// With jt10 set, the JT 10 form: escape flags in the table, out-of-band values only when the
// table has an escape, as a plain count and values when rawOutOfBand is set.
std::vector<uint8_t> ArithmeticPacket(const std::vector<TestEntry>& table,
                                      const std::vector<size_t>& symbols,
                                      const std::vector<int32_t>& outOfBand, bool jt10 = false,
                                      bool rawOutOfBand = false);

} // namespace testing
} // namespace v9
} // namespace jt
