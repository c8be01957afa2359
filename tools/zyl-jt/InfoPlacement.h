// InfoPlacement: what `zyl-jt info` says of the placed geometry: the bounding box of the finest
// level of detail as every placement puts it, in the root's unit, and the counts per placement,
// from the file layer's scene of the file, read along with the structure view, which follows
// the references of a multi-file assembly as the import does (unless told not to).
#pragma once

#include "tools/zyl-jt/JsonWriter.h"

#include "platform/jtk/format/JtFileInfo.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zyljt
{

struct PlacedGeometry
{
    bool read = false;     // the scene could be read
    std::string problem;   // why not
    bool followed = false; // references to other files were followed
    bool hasBox = false;   // some LOD-0 vertex was placed
    std::array<double, 3> min = {0, 0, 0};
    std::array<double, 3> max = {0, 0, 0};
    std::string unit;               // the root's unit name ("mm"), or "" when it has none
    uint64_t placements = 0;        // placements of parts
    uint64_t triangles = 0;         // LOD-0 triangles, per placement
    uint64_t polylines = 0;         // LOD-0 polylines, per placement
    uint64_t points = 0;            // LOD-0 points, per placement
    std::vector<std::string> notes; // what the scene reader noted
};

// Where the scene of the JT file at path is read along with its structure view (see
// jt::ReadJtFileInfo): with follow, its references are followed as ReadJtFile follows them.
jt::SceneOfImage SceneReadFor(const std::string& path, bool follow);
// Places the LOD-0 geometry of the scene read (followed: whether references were followed).
PlacedGeometry PlaceGeometry(const jt::SceneOfImage& read, bool followed);

void PrintPlacedText(const PlacedGeometry& placed, std::ostream& out);
// "bbox": {"min": [...], "max": [...], "unit": ...} and "placed": {...} as members of the
// object being written.
void WritePlacedJson(const PlacedGeometry& placed, JsonWriter& j);

} // namespace zyljt
