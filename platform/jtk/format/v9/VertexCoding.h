// VertexCoding: pieces shared by the 9.x and 10.x vertex array readers (quantizers, the
// Deering normal code, counts, error texts). Internal to the vertex array readers.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/v9/Int32Cdp2.h"
#include "platform/jtk/format/v9/VertexArrays.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{
namespace v9
{
namespace coding
{

// Sets error to the failure at offset and returns false.
bool Fail(std::string& error, size_t offset, const std::string& what);

// A uniform quantizer: bits-bit codes spread evenly from min to max.
struct Quantizer
{
    float min = 0.0f;
    float max = 0.0f;
    uint8_t bits = 0;

    float decode(uint32_t code) const;
};

bool ReadQuantizer(ByteReader& in, Quantizer& q);
// Interleaves count values of each of components code arrays through their quantizers into
// out (value i, component c at i * components + c). Every array holds at least count codes.
void Dequantize(const Quantizer* q, const std::vector<int32_t>* codes, size_t count, int components,
                std::vector<float>& out);
float FloatFromBits(uint32_t bits);
// The chained hash of whole code arrays, one after the other.
uint32_t ChainCodes(const std::vector<int32_t>* codes, int arrays);
// An I32 array count that must not be negative.
bool ReadCount(ByteReader& in, size_t start, int32_t& count, std::string& error);
// The head of a normal array, shared by both generations: its count, three components (other
// component counts are refused) and the angle bits.
bool ReadNormalHead(ByteReader& in, size_t start, int32_t& count, uint8_t& bits,
                    std::string& error);
// Deering's normal code: the octant by the signs, the sextant by the order of |x|, |y|, |z|,
// then two angles of `bits` bits inside the sextant.
void DecodeDeering(uint32_t sextant, uint32_t octant, uint32_t theta, uint32_t psi, int bits,
                   float* out);

// The colour quantizer of both generations: a U8 HSV flag, then four uniform quantizers (red,
// green, blue, alpha) or, for HSV, four U8 bit counts over the ranges 0..6 for hue and 0..1 for
// saturation, value and alpha. Quantizers of more than 32 bits are refused.
bool ReadColourQuantizer(ByteReader& in, size_t start, Quantizer (&q)[4], bool& hsv,
                         std::string& error);
// The colour of four codes through those quantizers, in RGB(A); components (3 or 4) floats go
// to out.
void DecodeColour(const Quantizer (&q)[4], bool hsv, const uint32_t (&codes)[4], int components,
                  float* out);

// Quantised texture coordinates after their head, in either generation's packets: one uniform
// quantizer per component (width of them), one code packet (Lag1) per component, a U32 hash
// (not checked: no sample settles it).
bool ReadQuantisedTexCoords(ByteReader& in, const PacketFormat& format, size_t start, int32_t count,
                            int width, std::vector<float>& out, std::string& error,
                            DecodeBudget& budget);

// The writer's side of the quantizers: the finite range of component c of an interleaved
// array, the codes of that component, and the quantizer's bytes.
void ComponentRange(const std::vector<float>& values, size_t components, size_t c, float& lo,
                    float& hi);
std::vector<int32_t> Quantize(const std::vector<float>& values, size_t components, size_t c,
                              const Quantizer& q);
void WriteQuantizer(ByteWriter& out, const Quantizer& q);
// One code packet (Lag1) per component through the quantizers q (one per component), then the
// chained hash of the code arrays: the quantised coordinates of both generations and the
// quantised texture coordinates. Returns false when an array is too large for one packet.
bool WriteCodes(PacketStream& out, const std::vector<float>& values, size_t components,
                const Quantizer* q);
// A quantizer over each component's range at bits bits (at most four components), then
// WriteCodes.
bool WriteQuantisedComponents(PacketStream& out, const std::vector<float>& values,
                              size_t components, uint8_t bits);
// The uniform quantizers of a colour array (components 3 or 4 per colour): red, green, blue and
// alpha over their ranges at bits bits; without alpha components, alpha 1 at no bits.
void ColourQuantizers(const std::vector<float>& colours, int components, uint8_t bits,
                      Quantizer (&q)[4]);

// The 10.x arrays (see VertexArrays10.cpp).
bool WriteVertexArrays10(PacketStream& out, uint64_t bindingBits, const VertexArrays& arrays,
                         const VertexQuantization& quantization, std::string& error);
bool ReadVertexArrays10(ByteReader& in, uint64_t bindingBits, VertexArrays& arrays,
                        std::string& error, DecodeBudget& budget);

} // namespace coding
} // namespace v9
} // namespace jt
