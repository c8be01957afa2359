// NewerJtTestFile: builds small JT 9.x and 10.x files byte by byte for the reader's tests: one
// instance placing one part (range LOD, group, tri-strip shape of separate triangles) with a
// material and a transform, the part's names, units and a meta data segment, and a segment of a
// type no table lists. Every element follows the layouts of its generation, so that a test
// states the variation it checks (9.0 or 9.5 local versions, 10.x widths, transform value
// width, compression) and not its bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace jttest
{

struct NewerOptions
{
    int major = 9; // 9 or 10
    int minor = 5; // 9.0 bodies lack the trailing fields 9.5 adds
    int triangles = 2;
    bool f64Transform = true;         // 9.x: F64 transform values (as producers write them)
    bool compressed = true;           // zlib (9.x) or xz (10.x); stored plain otherwise
    bool unknownSegment = true;       // a type-31 segment of string atoms
    bool partitionVersion = true;     // 10.x: the version byte producers put before the flags
    bool partitionTrailingBox = true; // 9.x: the untransformed box after the counts
    bool damagedShape = false;        // one topology symbol missing from the shape
    // When not empty, the contents of a PMI Data segment (element, end marker, property
    // table) that the part links to through JT_LLPROP_PMI.
    std::vector<uint8_t> pmiElements;
};

std::vector<uint8_t> BuildNewerFile(const NewerOptions& options = {});

} // namespace jttest
