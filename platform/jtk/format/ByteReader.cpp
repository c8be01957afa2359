/*
 * Formats GUIDs as text and reads them from the byte stream.
 */
#include "platform/jtk/format/ByteReader.h"

#include <cstdio>

namespace jt
{

std::string Guid::toString() const
{
    // Holds the 36 characters and the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned>(d1), d2, d3, d4[0], d4[1], d4[2], d4[3], d4[4], d4[5],
                  d4[6], d4[7]);
    return text;
}

bool ByteReader::readGuid(Guid& g)
{
    // Checking all 16 bytes first means the field reads below cannot run short halfway and leave
    // some consumed.
    if (remaining() < 16)
        return false;
    Guid out;
    readU32(out.d1);
    readU16(out.d2);
    readU16(out.d3);
    readRaw(out.d4, 8);
    g = out;
    return true;
}

} // namespace jt
