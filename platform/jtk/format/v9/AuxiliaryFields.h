// AuxiliaryFields: the auxiliary vertex fields of JT 9.x and 10.x shape LODs (bit 63 of the
// vertex bindings), read past so that the shape's geometry is still read.
//
// An auxiliary field is application data per vertex record (a GUID names it, a type byte says
// what it holds). The scene has no place for such data, so the readers here check the fields'
// framing, decode their packets (bounds and budget as for every other array) and report how many
// fields they skipped; the caller keeps the shape and notes what was left out.
//
// JT 9.x keeps the fields in the V2 tail of the element, after its bindings:
//   U32 field count, then per field a GUID, a U8 field type and three packets (exponents, upper
//   and lower mantissae for floating-point types, three 32-bit parts for integer types), and an
//   I32 hash.
// JT 10.x keeps them inside the vertex records, after the vertex flags:
//   U32 field count, then per field a GUID, U8 field type, U8 unused, U8 quantization bits,
//   U8 number of steps; with 0 bits, per step a packet of the low words and, for 64-bit
//   types, one of the high words; otherwise a uniform quantizer, per step a packet of the low
//   words and, for double-precision types, one of the high words, and an I32 hash.
// No sample file holds either. Where the descriptions leave the place of the hash open (once
// per field or once after all fields in 9.x; in the lossless branch of 10.x or not) the reader
// takes the reading that ends exactly where the element's framing says the fields end.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/v9/FormatGeneration.h"
#include "platform/jtk/format/v9/Int32Cdp2.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace jt
{
namespace v9
{

// Reads the auxiliary field list of the generation from in, which must end at end (the offset
// the element's framing gives for the end of the list). fields is set to the number of fields
// read past. Returns false, with the reason, when no reading of the list ends there.
bool SkipAuxiliaryFields(ByteReader& in, FormatGeneration generation, size_t end, uint32_t& fields,
                         std::string& error, DecodeBudget& budget);

// What follows the vertex records of a 9.x mesh, polyline or point set element, told apart by
// length: the I16 element version alone (9.0 bodies), or first the V2 tail (I16 version, U64
// bindings) and, with bit 63 of those bindings, the auxiliary field list. in must end where the
// element ends. auxiliaryFields is set to the number of fields read past. Returns false, with
// the reason, when the bytes fit neither layout.
bool ReadTail9(ByteReader& in, uint32_t& auxiliaryFields, std::string& error, DecodeBudget& budget);

} // namespace v9
} // namespace jt
