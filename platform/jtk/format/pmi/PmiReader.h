// PmiReader: reads the PMI Manager element (PmiManager.h) of JT 8.x, 9.x and 10.x files.
//
// Every count is checked against the bytes that remain before anything is made for it, every
// decoded array is charged to the read's budget, polyline index lists must rise and end at
// their vertex count, and every string ID must name a string of the table (or be -1). The
// element's declared length is its end: the reader stops there whatever it decoded, and
// reports a decode that ends short of it or runs past it.
#pragma once

#include "platform/jtk/format/ReadBudget.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/pmi/PmiManager.h"

#include <string>

namespace jt
{
namespace pmi
{

// Reads the element's data (after its header, up to its declared end) of the given generation
// (8, 9 or 10). where and baseOffset name the data in messages. Returns false on error, with
// the reason (field and offset) in error.
bool ReadManager(const uint8_t* data, size_t size, bool littleEndian, int generation,
                 ReadBudget& budget, Manager& out, std::string& error, const std::string& where,
                 size_t baseOffset = 0);

// Reads the PMI Manager element a PMI Data or Meta Data segment starts with. A segment whose
// first element is something else is not an error: note then says what it holds and out is
// left empty. Returns false on malformed bytes, with the reason in error.
bool ReadPmiSegment(const SegmentData& segment, const JtHeader& header, ReadBudget& budget,
                    Manager& out, std::string& note, std::string& error);

} // namespace pmi
} // namespace jt
