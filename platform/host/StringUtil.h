// StringUtil: number texts and file-name helpers of the host.
//
// The From... functions format one number with a printf format. A format is accepted only
// when it holds exactly one conversion that matches the argument type (FromUnsignedlong:
// %lu, %lx, %lX, %lo; FromInt: %d, %i; FromDouble: %f, %F, %e, %E, %g, %G, %a, %A), with
// optional flags, a width and a precision of at most three digits each, and any literal
// text around it ("%%" for a percent sign). Any other format (or null) calls the assertion
// hook and the number is formatted with the default ("%lu", "%d", "%g"), so a wrong format
// can never read a missing argument. Decimal points follow the thread's numeric locale;
// LocaleHelper fixes it for a scope.
#pragma once

#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"

namespace ZYL
{

class StringUtil
{
public:
    static UTF8String FromUnsignedlong(unsigned long value, const char* format);
    static UTF8String FromInt(int value, const char* format);
    static UTF8String FromDouble(double value, const char* format);

    // Parses text as an unsigned number in base (2 to 36, or 0 for C prefixes: 0x hex,
    // 0 octal). Surrounding blanks and a leading '+' are accepted, and in base 16 a "0x"
    // prefix. Text that does not convert in full (empty, a sign '-', a foreign character,
    // a value above the unsigned long range, null) writes 0 and answers false.
    static bool ToUnsignedlong(const char* text, unsigned long& value, int base);

    // The file name of a path without its directories and its extension: everything after
    // the last '/' or '\', cut at its last '.' unless that dot opens the name (".profile"
    // stays whole). "." and ".." name directories and give the empty text, as does a path
    // ending in a separator.
    static UTF16String ExtractFileNameNoExtension(const UTF16String& path);
};

} // namespace ZYL
