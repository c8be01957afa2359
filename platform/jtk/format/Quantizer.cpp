/*
 * Reads a quantizer's range and bit count, refusing more than 32 bits because a code is held in a
 * uint32_t.
 */
#include "platform/jtk/format/Quantizer.h"

namespace jt
{

bool ReadUniformQuantizer(FieldReader& in, UniformQuantizer& q)
{
    q.min = in.f32("quantizer minimum");
    q.max = in.f32("quantizer maximum");
    q.bits = in.u8("quantizer bits");
    if (!in.ok())
        return false;
    if (q.bits > 32)
        return in.fail("quantizer of " + std::to_string(q.bits) + " bits (at most 32)");
    return true;
}

} // namespace jt
