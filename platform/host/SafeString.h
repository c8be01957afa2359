// SafeString: bounded C-string helpers. None of them writes past the destination size they
// are given, and each leaves the destination zero-terminated whenever it has room for one
// byte. They answer 0 on success and a non-zero code when they had to cut the text or were
// given nothing to work with (then the destination holds the empty string or the cut text).
#pragma once

#include <cstddef>

namespace ZYL
{

class SafeString
{
public:
    // The length of text, looking at no more than maxLength bytes (maxLength when no zero
    // byte comes before; 0 for null).
    static size_t strlen_sf(const char* text, size_t maxLength);
    // Copies at most count bytes of source into destination (destinationSize bytes), stops at
    // the end of source, zero-terminates, and fills the rest of destination with zero bytes.
    static int strncpy_sf(char* destination, size_t destinationSize, const char* source,
                          size_t count);
    // Copies all of source, or as much as fits before the terminating zero.
    static int strcpy_sf(char* destination, size_t destinationSize, const char* source);

    static constexpr int kOk = 0;
    static constexpr int kTruncated = 1;
    static constexpr int kInvalidArgument = 2;
};

} // namespace ZYL
