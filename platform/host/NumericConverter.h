// NumericConverter: checked narrowing between the host's number types.
//
// A value that the target type can hold passes unchanged. A value out of its range
// saturates to the nearest end of the range (a negative value to 0 for unsigned targets)
// and calls the assertion hook once. DoubleToFloat keeps infinities and NaN as they are;
// FloatToUChar rounds to nearest (halves away from zero) and treats NaN as out of range
// (answer 0).
#pragma once

#include <cstddef>

namespace ZYL
{

class NumericConverter
{
public:
    static float DoubleToFloat(double value);
    static unsigned char FloatToUChar(float value);

    static short IntToShort(int value);
    static unsigned short IntToUShort(int value);
    static size_t IntToSize(int value);
    static unsigned long IntToULong(int value);

    static int SizeToInt(size_t value);
    static unsigned long SizeToULong(size_t value);

    static int ULongToInt(unsigned long value);
    static unsigned long LongToULong(long value);

    static unsigned char UShortToUChar(unsigned short value);
    static unsigned char UIntToUChar(unsigned int value);
};

} // namespace ZYL
