/*
 * Copies and measures C strings within given bounds: strcpy_sf calls strncpy_sf, which measures
 * the source with strlen_sf.
 */
#include "platform/host/SafeString.h"

#include <cstring>

namespace ZYL
{

size_t SafeString::strlen_sf(const char* text, size_t maxLength)
{
    if (text == nullptr)
        return 0;
    const void* end = std::memchr(text, 0, maxLength);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : maxLength;
}

int SafeString::strncpy_sf(char* destination, size_t destinationSize, const char* source,
                           size_t count)
{
    if (destination == nullptr || destinationSize == 0)
        return kInvalidArgument;
    // Clearing the whole buffer first supplies both terminator and padding, and leaves an empty
    // string when source is null. Source must therefore not overlap destination.
    std::memset(destination, 0, destinationSize);
    if (source == nullptr)
        return kInvalidArgument;
    const size_t length = strlen_sf(source, count);
    const size_t room = destinationSize - 1;
    // With destinationSize 4, source "hello" and count 5, length is 5 and room 3: "hel" is copied
    // and kTruncated returned. With count 2, "he" is kOk.
    const size_t copied = length < room ? length : room;
    std::memcpy(destination, source, copied);
    return copied < length ? kTruncated : kOk;
}

int SafeString::strcpy_sf(char* destination, size_t destinationSize, const char* source)
{
    // A source without a zero byte within destinationSize bytes does not fit.
    return strncpy_sf(destination, destinationSize, source, destinationSize);
}

} // namespace ZYL
