// ShapeLodElement: the entry point for the shape LOD elements of JT 9.x and 10.x shape
// segments. Given an element's type and its object data it picks the decoder (tri-strip sets,
// polyline sets, point sets) and returns the shape the toolkit keeps.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/v9/FormatGeneration.h"

#include <cstdint>
#include <string>

namespace jt
{
namespace v9
{

// Decodes the object data of a shape LOD element of the given type into shape, with a decoding
// budget scaled to the element's size. payload is positioned after the 25-byte element header
// and ends where the element ends (see TriStripSetLod.h). maxValues lowers that budget (the
// values all packets of the element may produce), for a caller with a memory limit of its own.
// Returns false on error, also for element types that hold no mesh.
bool ReadShapeLodElement(const Guid& type, ByteReader& payload, FormatGeneration generation,
                         Shape& shape, std::string& error, uint64_t maxValues = UINT64_MAX);

} // namespace v9
} // namespace jt
