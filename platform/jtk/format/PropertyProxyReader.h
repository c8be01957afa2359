// PropertyProxyReader: the key/value records of a meta data segment's Property Proxy element.
//
// Parts and assemblies keep bulk user attributes ("Author::", "Last Save Date::", ...) in a
// late-loaded meta data segment rather than in the scene graph's property table. The records
// are MbString keys, each followed by a typed value, up to an empty key.
#pragma once

#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/SegmentReader.h"

#include <string>
#include <vector>

namespace jt
{

// Dates come back with the scene's months (0-11). A segment that holds another element (a PMI
// manager) gives no properties and a note. Returns false on malformed bytes, with the reason
// in error.
// From 9.x on the element header carries an object ID and the records follow a local version
// (I16; U8 in 10.x).
bool ReadPropertyProxy(const SegmentData& segment, const JtHeader& header,
                       std::vector<Property>& properties, std::string& note, std::string& error);

// The scene's date for the file's date fields (months 1-12 in the file, 0-11 in the scene).
Date SceneDate(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
               int16_t second);

} // namespace jt
