/*
 * Converts between numeric types by clamping to the nearest value the target can hold, instead of
 * wrapping or invoking undefined behaviour. Each clamp calls the assertion hook, ignores its
 * answer and carries on, so callers get a usable number but no error result. The integer
 * conversions all go through one template, while the floating-point ones have their own range
 * checks.
 */
#include "platform/host/NumericConverter.h"

#include "platform/host/AssertOption.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

namespace ZYL
{
namespace
{

// Narrows an integer to Target, saturating (and calling the hook) when it does not fit.
template <typename Target, typename Source> Target NarrowInteger(Source value)
{
    static_assert(std::is_integral<Target>::value && std::is_integral<Source>::value, "");
    using TargetLimits = std::numeric_limits<Target>;
    // Compare in the widest common type without sign surprises.
    if (std::is_signed<Source>::value && value < 0)
    {
        // A negative value has no unsigned counterpart, so -1 becomes 0 and not the target's
        // maximum.
        if (!std::is_signed<Target>::value)
        {
            AssertOption::IsAssertEnabled();
            return 0;
        }
        if (static_cast<long long>(value) < static_cast<long long>(TargetLimits::min()))
        {
            AssertOption::IsAssertEnabled();
            return TargetLimits::min();
        }
        return static_cast<Target>(value);
    }
    using Unsigned = unsigned long long;
    // The value is not negative here, so widening both sides to unsigned long long keeps them
    // exact.
    if (static_cast<Unsigned>(value) > static_cast<Unsigned>(TargetLimits::max()))
    {
        AssertOption::IsAssertEnabled();
        return TargetLimits::max();
    }
    return static_cast<Target>(value);
}

} // namespace

float NumericConverter::DoubleToFloat(double value)
{
    // NaN and infinities exist in float as well, so they pass through without calling the hook.
    if (std::isnan(value) || std::isinf(value))
        return static_cast<float>(value);
    if (value > FLT_MAX)
    {
        AssertOption::IsAssertEnabled();
        return FLT_MAX;
    }
    if (value < -FLT_MAX)
    {
        AssertOption::IsAssertEnabled();
        return -FLT_MAX;
    }
    return static_cast<float>(value);
}

unsigned char NumericConverter::FloatToUChar(float value)
{
    if (std::isnan(value))
    {
        AssertOption::IsAssertEnabled();
        return 0;
    }
    // Values that round into 0..255 are in range: -0.5 < value < 255.5.
    if (value <= -0.5f)
    {
        AssertOption::IsAssertEnabled();
        return 0;
    }
    // lround takes halves away from zero, so 255.5 would become 256; likewise -0.5 would become
    // -1, which is why both bounds are excluded.
    if (value >= 255.5f)
    {
        AssertOption::IsAssertEnabled();
        return 255;
    }
    return static_cast<unsigned char>(std::lround(value));
}

short NumericConverter::IntToShort(int value)
{
    return NarrowInteger<short>(value);
}
unsigned short NumericConverter::IntToUShort(int value)
{
    // With a 16-bit target, 70000 becomes 65535 and -5 becomes 0.
    return NarrowInteger<unsigned short>(value);
}
size_t NumericConverter::IntToSize(int value)
{
    return NarrowInteger<size_t>(value);
}
unsigned long NumericConverter::IntToULong(int value)
{
    return NarrowInteger<unsigned long>(value);
}
int NumericConverter::SizeToInt(size_t value)
{
    return NarrowInteger<int>(value);
}
unsigned long NumericConverter::SizeToULong(size_t value)
{
    // Saturates only on platforms where unsigned long is narrower than size_t.
    return NarrowInteger<unsigned long>(value);
}
int NumericConverter::ULongToInt(unsigned long value)
{
    return NarrowInteger<int>(value);
}
unsigned long NumericConverter::LongToULong(long value)
{
    // Only negative values are clamped, since every non-negative long fits.
    return NarrowInteger<unsigned long>(value);
}
unsigned char NumericConverter::UShortToUChar(unsigned short value)
{
    return NarrowInteger<unsigned char>(value);
}
unsigned char NumericConverter::UIntToUChar(unsigned int value)
{
    // With 8-bit characters, 300 becomes 255, where a plain cast would give 44.
    return NarrowInteger<unsigned char>(value);
}

} // namespace ZYL
