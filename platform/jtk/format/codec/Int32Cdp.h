// Int32Cdp: the Int32 Compressed Data Packet, JT's container for integer arrays.
//
// A packet names its codec (null, bitlength, Huffman or arithmetic), carries its own value
// count and stores residuals; the predictor of the field rebuilds the values. Huffman and
// arithmetic packets carry probability contexts and may hold values that did not fit their
// tables in a nested packet of their own ("out of band").
#pragma once

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/ReadBudget.h"
#include "platform/jtk/format/codec/Int32Predictor.h"

#include <cstdint>
#include <vector>

namespace jt
{

enum class Int32Codec : uint8_t
{
    Null = 0,
    Bitlength = 1,
    Huffman = 2,
    Arithmetic = 3
};

// Reads one packet at the reader's position, decodes it and unpacks the residuals with
// predictor into values. field names the packet in messages. The values are charged to
// budget before they are stored. Returns false on error (recorded in in).
bool ReadInt32Cdp(FieldReader& in, Int32Predictor predictor, ReadBudget& budget,
                  std::vector<int32_t>& values, const char* field);

// Reads a code text: an I32 word count W, then W words in the file's byte order, laid out in
// bytes as big-endian words so that a byte-wise MSB-first reader sees each word from bit 31 down.
// bitCount (the declared length) must fit in the words. Returns false on error.
bool ReadCodeText(FieldReader& in, ReadBudget& budget, uint64_t bitCount,
                  std::vector<uint8_t>& bytes, const char* field);

// Decodes the bitlength code text of bitCount bits at words (big-endian bytes) into values,
// expecting valueCount of them. Exposed for tests. Returns false on error.
bool DecodeBitlength(const uint8_t* bytes, uint64_t bitCount, uint64_t valueCount,
                     std::vector<int32_t>& values, std::string& error);

// Writes values as one packet: their residuals under predictor, in the null, bitlength,
// Huffman or arithmetic codec, whichever gives the smallest packet (in that order on a tie).
// Huffman and arithmetic packets have one context table of the most frequent residuals and an
// escape whose values go out of band; the arithmetic table's occurrences are scaled to the
// coder's 16-bit interval. ReadInt32Cdp with the same predictor gives values back.
void WriteInt32Cdp(ByteWriter& out, Int32Predictor predictor, std::vector<int32_t> values);

// Writes residuals as one Huffman or arithmetic packet (codec), as WriteInt32Cdp does when that
// codec gives the smallest packet: one context table of the most frequent residuals and an
// escape for the rest, which go out of band in a plain packet. Returns false, writing nothing,
// when the packet cannot be made (no residuals, a Huffman code too long). Exposed for tests.
bool WriteEntropyPacket(ByteWriter& out, const std::vector<int32_t>& residuals, Int32Codec codec);

// Encodes residuals as bitlength code text: bits MSB first in 32-bit words, the unused low bits
// of the last word 0. Each value takes the narrowest even width that holds it. Exposed for
// tests.
void EncodeBitlength(const std::vector<int32_t>& residuals, std::vector<uint32_t>& words,
                     uint64_t& bitCount);

} // namespace jt
