// SampleLocator: reaches the elements of the real sample files in the decoder tests, through the
// reader's own framing (header, table of contents, segments, decompression).
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/v9/FormatGeneration.h"

#include <string>
#include <vector>

namespace jt
{
namespace v9
{
namespace testing
{

// True when the tests were built with the samples folder and it exists.
bool SamplesAvailable();
std::string SamplePath(const std::string& fileName);

struct SampleFile
{
    std::vector<uint8_t> bytes;
    JtHeader header;
    std::vector<TocEntry> toc;

    FormatGeneration generation() const
    {
        return header.major >= 10 ? FormatGeneration::V10 : FormatGeneration::V9;
    }
};

bool LoadSample(const std::string& fileName, SampleFile& file, std::string& error);

// The first element of a segment: its header and its object data.
struct FirstElement
{
    Guid type;
    uint8_t baseType = 0;
    int32_t objectId = 0;
    std::vector<uint8_t> storage; // the inflated elements of a compressed segment
    size_t payloadOffset = 0;
    size_t payloadSize = 0;
    const uint8_t* base = nullptr;

    // A reader over the object data that ends with the element and reports offsets from the
    // start of the segment's elements (or of the file, for shape segments).
    ByteReader payload(bool littleEndian) const
    {
        ByteReader reader(base, payloadOffset + payloadSize, littleEndian);
        reader.seek(payloadOffset);
        return reader;
    }
};

bool ReadFirstElement(const SampleFile& file, const TocEntry& entry, FirstElement& element,
                      std::string& error);

} // namespace testing
} // namespace v9
} // namespace jt
