// Checked narrowing: values in range pass, others saturate and call the assertion hook once.
#include "platform/host/NumericConverter.h"
#include "platform/host/HostTesting.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace ZYL
{
namespace
{

// One row of a conversion table. Results of the various target types are held as long double so
// that one Check serves them all.
struct Case
{
    const char* name;
    // Kept as a callable instead of a value, so that the conversion runs inside Check, between the
    // reset and the reading of the hook count.
    std::function<long double()> convert;
    long double expected;
    // Hook calls expected from this one conversion: 0 when the value fits, 1 when it had to be
    // replaced.
    unsigned long hooks;
};

void Check(const Case& c)
{
    // The reset must come right before the conversion, or calls from earlier rows would be counted
    // for this one.
    testing::ResetAssertCallCount();
    const long double result = c.convert();
    // The comparison is exact, so a NaN result cannot be tested through this function: NaN is not
    // equal to itself.
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(testing::AssertCallCount(), c.hooks) << c.name;
}

using NC = NumericConverter;

TEST(NumericConverter, IntegerNarrowingSaturates)
{
    // Rows come in pairs around the limits where possible: 2147483647 still fits an int without a
    // hook call, while 2147483648 is cut to INT_MAX with one. A plain cast would wrap instead:
    // 40000 as a short would be -25536, and -1 as an unsigned short 65535.
    const Case cases[] = {
        {"IntToShort in range", [] { return NC::IntToShort(-32768); }, -32768, 0},
        {"IntToShort above", [] { return NC::IntToShort(40000); }, SHRT_MAX, 1},
        {"IntToShort below", [] { return NC::IntToShort(-40000); }, SHRT_MIN, 1},
        {"IntToUShort in range", [] { return NC::IntToUShort(65535); }, 65535, 0},
        {"IntToUShort negative", [] { return NC::IntToUShort(-1); }, 0, 1},
        {"IntToUShort above", [] { return NC::IntToUShort(70000); }, USHRT_MAX, 1},
        {"IntToSize negative", [] { return NC::IntToSize(-1); }, 0, 1},
        {"IntToSize max", [] { return NC::IntToSize(INT_MAX); }, INT_MAX, 0},
        {"IntToULong negative", [] { return NC::IntToULong(INT_MIN); }, 0, 1},
        {"SizeToInt in range", [] { return NC::SizeToInt(2147483647u); }, INT_MAX, 0},
        {"SizeToInt just above", [] { return NC::SizeToInt(2147483648u); }, INT_MAX, 1},
        {"SizeToInt max", [] { return NC::SizeToInt(SIZE_MAX); }, INT_MAX, 1},
        {"SizeToULong", [] { return NC::SizeToULong(SIZE_MAX); }, SIZE_MAX, 0},
        {"ULongToInt colour", [] { return NC::ULongToInt(0xFFFFFFUL); }, 0xFFFFFF, 0},
        {"ULongToInt max", [] { return NC::ULongToInt(ULONG_MAX); }, INT_MAX, 1},
        {"LongToULong negative", [] { return NC::LongToULong(-1L); }, 0, 1},
        {"LongToULong max", [] { return NC::LongToULong(LONG_MAX); }, LONG_MAX, 0},
        {"UShortToUChar in range", [] { return NC::UShortToUChar(255); }, 255, 0},
        {"UShortToUChar above", [] { return NC::UShortToUChar(256); }, 255, 1},
        {"UIntToUChar above", [] { return NC::UIntToUChar(UINT_MAX); }, 255, 1},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(NumericConverter, FloatToUCharRoundsToNearestAndClamps)
{
    // The range is judged by the rounded value, so 255.49 and -0.49 pass quietly as 255 and 0. The
    // accepted inputs lie strictly between -0.5 and 255.5; both edges call the hook. NaN has no
    // nearest integer and becomes 0 with a hook call.
    const Case cases[] = {
        {"half rounds up", [] { return NC::FloatToUChar(127.5f); }, 128, 0},
        {"below half", [] { return NC::FloatToUChar(127.49f); }, 127, 0},
        {"zero", [] { return NC::FloatToUChar(0.0f); }, 0, 0},
        {"small negative rounds to 0", [] { return NC::FloatToUChar(-0.49f); }, 0, 0},
        {"top", [] { return NC::FloatToUChar(255.0f); }, 255, 0},
        {"just below the top edge", [] { return NC::FloatToUChar(255.49f); }, 255, 0},
        {"above", [] { return NC::FloatToUChar(255.5f); }, 255, 1},
        {"far above", [] { return NC::FloatToUChar(1e30f); }, 255, 1},
        {"negative", [] { return NC::FloatToUChar(-0.5f); }, 0, 1},
        {"NaN", [] { return NC::FloatToUChar(std::nanf("")); }, 0, 1},
        {"infinity", [] { return NC::FloatToUChar(INFINITY); }, 255, 1},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(NumericConverter, DoubleToFloatSaturatesFiniteOverflowOnly)
{
    // Only finite values too large for a float are replaced: 1e39 exceeds FLT_MAX, about 3.4e38.
    // Infinity exists as a float and passes unchanged. 1e-60 lies below the smallest float and
    // becomes 0, which counts as lost precision and not as a range error.
    const Case cases[] = {
        {"in range", [] { return NC::DoubleToFloat(0.25); }, 0.25L, 0},
        {"largest float", [] { return NC::DoubleToFloat(FLT_MAX); }, FLT_MAX, 0},
        {"above", [] { return NC::DoubleToFloat(1e39); }, FLT_MAX, 1},
        {"below", [] { return NC::DoubleToFloat(-1e39); }, -FLT_MAX, 1},
        {"infinity stays", [] { return NC::DoubleToFloat(-INFINITY); }, -INFINITY, 0},
        {"tiny underflows quietly", [] { return NC::DoubleToFloat(1e-60); }, 0.0L, 0},
    };
    for (const Case& c : cases)
        Check(c);
    // NaN is tested outside the table because Check compares with ==. The reset keeps this count
    // independent of the last row.
    testing::ResetAssertCallCount();
    EXPECT_TRUE(std::isnan(NC::DoubleToFloat(std::nan(""))));
    EXPECT_EQ(testing::AssertCallCount(), 0u);
}

} // namespace
} // namespace ZYL
