// PmiWriter: writes the PMI Manager element (PmiManager.h), the mirror of PmiReader: the same
// fields in the same order for the generation and PMI version the manager names.
#pragma once

#include "platform/jtk/format/pmi/PmiManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{
namespace pmi
{

// The element's data (what follows its header) for m.generation, m.localVersion and
// m.version. Returns false, with the reason in error, for a manager the layout cannot hold
// (a polyline index beyond 16 bits in 8.x/9.x, a tail of filled polygons or fonts).
bool WriteManager(const Manager& m, std::vector<uint8_t>& out, std::string& error);

// The content of a PMI Data segment before compression: the element with its header, the
// end-of-elements marker and, from 9.x on, the empty property table that closes the segment.
bool WritePmiSegmentElements(const Manager& m, std::vector<uint8_t>& out, std::string& error);

} // namespace pmi
} // namespace jt
