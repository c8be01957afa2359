// ShapeLodElement: the entry point for the shape LOD elements of JT 9.x and 10.x shape
// segments. Given an element's type and its object data it picks the decoder (tri-strip sets,
// polyline, point and polygon sets) and returns the shape the toolkit keeps.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/ShapeLodWriter.h"
#include "platform/jtk/format/v9/FormatGeneration.h"
#include "platform/jtk/format/v9/VertexArrays.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{
namespace v9
{

// Decodes the object data of a shape LOD element of the given type (tri-strip, polyline, point
// or polygon set) into shape, with a decoding budget scaled to the element's size. payload is
// positioned after the 25-byte element header and ends where the element ends (see
// TriStripSetLod.h). maxValues lowers that budget (the values all packets of the element may
// produce), for a caller with a memory limit of its own. note, when given, says what of a shape
// that was read was left out (auxiliary vertex fields), and is empty otherwise. Returns false on
// error, also for element types that hold no mesh.
bool ReadShapeLodElement(const Guid& type, ByteReader& payload, FormatGeneration generation,
                         Shape& shape, std::string& error, uint64_t maxValues = UINT64_MAX,
                         std::string* note = nullptr);

// Encodes shape as a tri-strip set shape LOD element of the generation, header included (object
// ID 0), with the summary its shape node needs. Strips and polygons become triangles (polygons
// triangulated in their own plane); equal positions share one coordinate and equal
// normal / colour / texture tuples one vertex record, and the dual-mesh encoder shares them
// through the topology. Primitives left out (no area, coordinates not finite) are reported in
// messages, named after where. Returns false, with a message, when nothing of the shape can be
// written: no triangle, or a polyline or point set, which this writer does not write yet.
bool WriteShapeLodElement(const Shape& shape, FormatGeneration generation,
                          const VertexQuantization& quantization, const std::string& where,
                          EncodedShapeLod& out, std::vector<std::string>& messages);

} // namespace v9
} // namespace jt
