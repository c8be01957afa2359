// ShapeLodWriter: encodes one shape of one LOD as a JT 8.1 vertex-based Shape LOD element.
//
// Polygon sets and triangle-strip sets become a Tri-Strip Set element, line-strip sets a
// Polyline Set element and point sets a Point Set element. All of them share one layout:
//
//   Vertex Shape LOD Data   I16 version 1, I32 binding attributes, 4 x U8 quantization (0)
//   I16 version 1
//   Compressed Rep Data     I16 version 1, 3 x U8 bindings, 4 x U8 quantization (0),
//                           primitive list (Int32 packet, Stride1 residuals),
//                           lossless vertex data (I32 size, I32 compressed size, zlib stream)
//
// Each vertex record holds [u v] [r g b] [nx ny nz] x y z, the bracketed groups only when
// bound per vertex. With a compression level above 0 the unique records go out quantised
// instead (VertexDataWriter), with one index per expanded vertex, and the quantization bytes
// say how many bits each kind of value has. Polygons are triangulated in their own plane; their
// vertices that are equal in every bound value are welded into one, and the triangles go into
// strips that follow shared edges (StripBuilder), each strip its own primitive, so that the file
// holds exactly the polygons' triangles with their winding. Input strips, polylines and points keep
// their vertices in order. The summary (bounding box, area, counts) feeds the shape's LSG node.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/VertexDataWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{

struct ShapeLodOptions
{
    // 0 lossless; above 0, up to 1, quantised (see QuantisationFor).
    double compressionLevel = 0.0;
};

// The bits producers use at a compression level: 0.2 gives 21 bits per coordinate, 7 per
// normal angle, 14 per texture coordinate and 7 per colour component; 0.3 gives 20/7/13/7, 0.5
// 17/6/11/6 and 1.0 9/3/6/4. Levels between those are interpolated linearly and rounded; levels
// below 0.2 take 0.2's bits. 0 (or less) is lossless: all zero.
VertexQuantisation QuantisationFor(double level);

struct EncodedShapeLod
{
    Guid nodeType;    // the LSG shape node's object type
    Guid elementType; // the Shape LOD element's object type
    int normalBinding = 0;
    int textureBinding = 0;
    int colourBinding = 0;
    float bboxMin[3] = {0, 0, 0};
    float bboxMax[3] = {0, 0, 0};
    double area = 0.0;               // triangle area; 0 for polylines and points
    int32_t vertexCount = 0;         // expanded vertices, the primitive list's last entry
    int32_t triangleCount = 0;       // triangles of the strips; 0 for polylines and points
    int32_t primitiveCount = 0;      // strips, polylines or points
    VertexQuantisation quantisation; // all zero for lossless records
    std::vector<uint8_t> element;    // the whole element, header included
};

// Encodes shape into out. fallbackColour colours the vertices of a set that came without
// colours while the shape binds colours per vertex. Skipped primitives (a polygon with fewer
// than three vertices or no area, a strip of fewer than three, a polyline of fewer than two, any
// primitive with a coordinate that is not finite) are reported in messages, named after where.
// Returns false, with a message, when nothing of the shape is left to write (the format has no
// empty vertex shape) or the shape is too large for the format's 32-bit sizes.
bool EncodeShapeLod(const Shape& shape, const Rgba& fallbackColour, const std::string& where,
                    EncodedShapeLod& out, std::vector<std::string>& messages,
                    const ShapeLodOptions& options = {});

} // namespace jt
