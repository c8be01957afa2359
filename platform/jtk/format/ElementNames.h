// ElementNames: the names of JT elements by object type, for messages and the structure view.
#pragma once

#include "platform/jtk/format/ByteReader.h"

#include <string>

namespace jt
{

// The element's name ("Partition Node"), or its GUID when it is not one this reader knows.
std::string ElementName(const Guid& type);

} // namespace jt
