// Quantizer: the uniform quantizer of JT's lossy vertex data.
//
// A quantizer maps the range [min, max] onto the codes 0 .. 2^bits - 1. Decoding is the exact
// inverse of the encoder's rounding: code 0 gives min and the top code gives max.
#pragma once

#include "platform/jtk/format/FieldReader.h"

#include <cstdint>

namespace jt
{

struct UniformQuantizer
{
    float min = 0.0f;
    float max = 0.0f;
    uint8_t bits = 0;

    float decode(uint32_t code) const
    {
        if (bits == 0 || !(max != min))
            return min;
        double top = bits >= 32 ? 4294967295.0 : double((uint64_t(1) << bits) - 1);
        return static_cast<float>(double(min) + double(code) * (double(max) - double(min)) / top);
    }
};

// The quantizer of bits bits over the values [min, max] (bits 0..32).
struct UniformQuantizerEncoder
{
    UniformQuantizer q;

    // Encoding, as the format gives it: the nearest code, clamped into 0 .. 2^bits - 1.
    // Decoding the code gives v back within half a step, (max - min) / (2 (2^bits - 1)).
    uint32_t encode(float v) const
    {
        if (q.bits == 0 || !(q.max > q.min))
            return 0;
        const double top = q.bits >= 32 ? 4294967295.0 : double((uint64_t(1) << q.bits) - 1);
        const double code = (double(v) - double(q.min)) * (top / (double(q.max) - double(q.min)));
        if (!(code > 0.0)) // below the range, or not a number
            return 0;
        return code + 0.5 >= top ? static_cast<uint32_t>(top) : static_cast<uint32_t>(code + 0.5);
    }
};

// Reads F32 min, F32 max, U8 bits. Returns false on error (recorded in in).
bool ReadUniformQuantizer(FieldReader& in, UniformQuantizer& q);

} // namespace jt
