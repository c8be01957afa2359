// VertexArrays: the compressed vertex arrays of JT 9.x shape LODs (coordinates, normals,
// colours, texture coordinates, vertex flags) and the bindings bit field that says which of them
// are present.
//
// Each array carries its own count and quantisation. Lossless floats are split into their top
// nine bits (sign and exponent) and their 23 mantissa bits, each half an integer packet; lossy
// ones are codes of a uniform quantizer (normals: the sextant/octant/two-angle code of Deering's
// sphere subdivision). Coordinate and normal arrays are followed by a hash of their float bit
// patterns (lossless) or of their code arrays (quantised), which is verified. The colour and
// texture arrays have no sample in any file we have; where the format leaves their predictor open,
// the stored hash decides.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/v9/FormatGeneration.h"
#include "platform/jtk/format/v9/Int32Cdp2.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jt
{
namespace v9
{

// The U64 vertex bindings bit field.
namespace bindings
{
inline constexpr uint64_t kCoordinates = 0x07; // one bit per component count; 0x02 = x, y, z
inline constexpr uint64_t kNormals = 0x08;
inline constexpr uint64_t kColours = 0x30; // 0x10 three components, 0x20 four
inline constexpr uint64_t kVertexFlags = 0x40;
inline constexpr uint64_t kAuxiliaryFields = uint64_t(1) << 63;
inline constexpr int kTextureChannels = 8;
inline constexpr uint64_t TextureChannel(int k)
{
    return uint64_t(0xF) << (8 + 4 * k);
}
// Every bit this reader understands.
inline constexpr uint64_t kKnown = 0xFFFFFFFF7Full;
} // namespace bindings

struct VertexArrays
{
    std::vector<float> coordinates; // 3 per coordinate
    std::vector<float> normals;     // 3 per record
    std::vector<float> colours;     // colourSize per record
    int colourSize = 0;
    std::array<std::vector<float>, bindings::kTextureChannels> texCoords; // texSize[k] per record
    std::array<int, bindings::kTextureChannels> texSize{};
    std::vector<int32_t> flags;   // one per record; their meaning is not documented
    uint32_t auxiliaryFields = 0; // auxiliary vertex fields read past (see AuxiliaryFields)

    size_t coordinateCount() const { return coordinates.size() / 3; }
    size_t normalCount() const { return normals.size() / 3; }
};

// Reads the arrays that bindingBits selects, in file order: coordinates, normals, colours,
// texture channels 0..7, vertex flags. Bindings outside bindings::kKnown are refused rather than
// misread; the auxiliary field bit is let through, as 9.x keeps those fields in the element's
// tail. Returns false on error.
bool ReadVertexArrays(ByteReader& in, uint64_t bindingBits, VertexArrays& arrays,
                      std::string& error, DecodeBudget& budget);

// The same for either generation. JT 10 stores each lossless component as one packet of float
// bit patterns, packs quantised normal and colour codes into one packet each and hashes whole
// arrays; its auxiliary fields follow the vertex flags and close the records, which in turn
// close the nested element, so in must end one byte (the element version) after them.
bool ReadVertexArrays(ByteReader& in, FormatGeneration generation, uint64_t bindingBits,
                      VertexArrays& arrays, std::string& error, DecodeBudget& budget);

// What the writer quantises: coordinates to `coordinateBits` bits per component (uniform over
// each component's range), normals to `normalBits` bits per Deering angle, colours to
// `colourBits` bits per component (red, green, blue and alpha over their ranges; at most 8) and
// texture coordinates to `textureBits` bits per component; 0 keeps an array lossless.
struct VertexQuantization
{
    uint8_t coordinateBits = 0;
    uint8_t normalBits = 0;
    uint8_t colourBits = 0;
    uint8_t textureBits = 0;
};

// Writes the arrays that bindingBits selects, in the layout ReadVertexArrays reads for the
// generation, with their hashes. Every bound array must hold one entry per coordinate
// (coordinates) or per record (the rest). Returns false, with the reason in error, for
// bindings the generation's writer does not implement or arrays too large for one packet.
bool WriteVertexArrays(ByteWriter& out, FormatGeneration generation, uint64_t bindingBits,
                       const VertexArrays& arrays, const VertexQuantization& quantization,
                       std::string& error);
// The same into a stream of the element's fields and packets (the packets encoded when the
// stream is finished).
bool WriteVertexArrays(PacketStream& out, FormatGeneration generation, uint64_t bindingBits,
                       const VertexArrays& arrays, const VertexQuantization& quantization,
                       std::string& error);

} // namespace v9
} // namespace jt
