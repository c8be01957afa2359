// Float64Cdp: the Float64 Compressed Data Packet, JT's container for the double arrays of B-rep
// geometry (control points, knots, weights), read and written here side by side.
//
// Unlike the Int32 packet, every field is byte-aligned and in the file's byte order:
//
//   U8 codec | I32 table count T | T x (I32 entry count, entries of I32 symbol, I32 occurrences,
//   F64 value, I32 reserved) | F64 min | F64 max | I32 out-of-band count | I32 count, that many
//   F64 out-of-band values | (codec != null:) I32 code text bits, I32 value count, I32 word
//   count, that many U32 code text words
//
// An entropy-coded packet (Huffman or arithmetic, one table) stands for the table value of each
// decoded symbol, and for the next out-of-band value at each escape. A packet whose values all
// went out of band has no code text; that is the only bitlength form producers write, and the
// form the writer uses: lossless, and readable by copying.
#pragma once

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/ReadBudget.h"

#include <vector>

namespace jt
{

// Reads one packet at the reader's position into values; field names it in messages. Returns
// false on error (recorded in in).
bool ReadFloat64Cdp(FieldReader& in, ReadBudget& budget, std::vector<double>& values,
                    const char* field);

// Writes values as one packet with every value out of band.
void WriteFloat64Cdp(ByteWriter& w, const std::vector<double>& values);

} // namespace jt
