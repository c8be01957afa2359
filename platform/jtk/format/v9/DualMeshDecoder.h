// DualMeshDecoder: turns the topology symbol streams of a JT 9.x tri-strip shape LOD back into
// polygons.
//
// The encoder walked the dual of a closed triangle mesh: every polygon is a dual vertex whose
// valence is its corner count, every mesh vertex a dual face whose degree is the number of
// polygons around it. Open meshes were closed first with one cover polygon per boundary loop.
// The streams hold, in the order the traversal needs them, the valence of each new dual vertex,
// the degree of each new dual face (under one of eight contexts predicted from the faces already
// known around the polygon), the face group and cover flag of each polygon, one attribute mask
// per dual face (which wedges of polygons around a mesh vertex share one vertex record), and the
// queue offsets and slot positions of the rare "split" steps that join a face met a second time.
//
// The decoder re-runs the same traversal (same queue, same tie-breaking), so every symbol means
// what it meant to the encoder. Dual faces are numbered in creation order, which is the order of
// the coordinate array; attribute numbers are vertex record numbers. Every symbol is checked
// before it is used: indices stay in range, slot storage is bounded by the sum of the valences,
// every loop consumes symbols and the slot searches draw from a work limit, so a hostile stream
// fails cleanly instead of crashing or spinning.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jt
{
namespace v9
{

// The symbol arrays of the topologically compressed representation, already unpacked with their
// predictors, in file order.
struct TopologyStreams
{
    std::array<std::vector<int32_t>, 8> faceDegrees; // by degree context
    std::vector<int32_t> vertexValences;
    std::vector<int32_t> vertexGroups;
    std::vector<int32_t> vertexFlags;
    std::array<std::vector<int32_t>, 8>
        faceAttributeMasks; // by mask context; context 7: bits 0..29
    std::vector<int32_t> mask7Bits30To59;
    std::vector<int32_t> mask7Bits60To63;
    std::vector<uint32_t> highDegreeMasks; // faces of degree > 64, low word first
    std::vector<int32_t> splitFaceSymbols;
    std::vector<int32_t> splitFacePositions;
};

// The decoded mesh: the kept polygons, fan-triangulated, as corner triples.
struct DualMesh
{
    int32_t faceCount = 0;      // dual faces = mesh vertices = coordinates
    int32_t attributeCount = 0; // vertex records referred to by the masks
    int32_t keptPolygons = 0;   // polygons that are not cover faces
    int32_t coverPolygons = 0;
    std::vector<int32_t> cornerCoordinates; // 3 per triangle: coordinate index
    std::vector<int32_t> cornerRecords;     // 3 per triangle: vertex record index, -1 for none
    std::vector<int32_t> triangleGroups;    // 1 per triangle: the polygon's face group

    size_t triangleCount() const { return triangleGroups.size(); }
};

// Runs the dual-mesh traversal over the streams. Requires every stream to be consumed exactly.
// workLimit bounds the slot-search steps (0: scaled to the mesh size, ample for real meshes).
// Returns false on error (a corrupt or inconsistent stream), with the reason in error.
bool DecodeDualMesh(const TopologyStreams& streams, DualMesh& mesh, std::string& error,
                    uint64_t workLimit = 0);

} // namespace v9
} // namespace jt
