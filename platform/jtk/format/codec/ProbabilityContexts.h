// ProbabilityContexts: the symbol tables of Huffman and arithmetic integer packets, and the two
// entropy decoders that use them.
//
// A packet carries one or two context tables. Each entry gives a symbol, its (scaled)
// occurrence count, the residual it stands for and the context to switch to after it. Symbol
// -2 is the escape: decoded in context 0 it stands for the next out-of-band value, decoded in
// context 1 for nothing. The tables are a bit stream read MSB first, byte after byte, whatever
// the file's byte order.
#pragma once

#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/codec/BitReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{

struct ContextEntry
{
    int32_t symbol = 0;
    uint32_t occurrences = 0;
    int32_t value = 0;
    uint32_t nextContext = 0;
};

struct ProbabilityContexts
{
    std::vector<std::vector<ContextEntry>> tables;
};

constexpr int32_t kEscapeSymbol = -2;

// Reads the table count and the tables at the reader's position, and moves past them (to the
// byte boundary after the last table). Returns false on error (recorded in in).
bool ReadProbabilityContexts(FieldReader& in, ProbabilityContexts& contexts);

// What the entropy decoders produce and from what.
struct EntropyInput
{
    const ProbabilityContexts* contexts = nullptr;
    BitReader* code = nullptr; // the CodeText, exactly CodeText Length bits
    const std::vector<int32_t>* outOfBand = nullptr;
    uint64_t valueCount = 0;  // values the packet declares
    uint64_t symbolCount = 0; // symbols to decode (arithmetic)
};

// The Huffman code of every entry of table, as the decoder's tree gives it (bit 1 goes left):
// codes[j] holds lengths[j] bits, the first at the most significant end. A one-entry table's
// code is one bit, 0. Returns false when a code would be longer than 56 bits.
bool HuffmanCodes(const std::vector<ContextEntry>& table, std::vector<uint64_t>& codes,
                  std::vector<uint8_t>& lengths);

// Huffman (codec 2): decodes until the code text is used up. Returns false on error.
bool DecodeHuffman(const EntropyInput& in, std::vector<int32_t>& out, std::string& error);
// Arithmetic (codec 3): decodes symbolCount symbols. Returns false on error.
bool DecodeArithmetic(const EntropyInput& in, std::vector<int32_t>& out, std::string& error);

} // namespace jt
