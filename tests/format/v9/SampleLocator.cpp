#include "tests/format/v9/SampleLocator.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace jt
{
namespace v9
{
namespace testing
{

bool SamplesAvailable()
{
#ifdef ZYL_SAMPLES_DIR
    struct stat info;
    return stat(ZYL_SAMPLES_DIR, &info) == 0 && S_ISDIR(info.st_mode);
#else
    return false;
#endif
}

std::string SamplePath(const std::string& fileName)
{
#ifdef ZYL_SAMPLES_DIR
    return std::string(ZYL_SAMPLES_DIR) + "/" + fileName;
#else
    return fileName;
#endif
}

bool LoadSample(const std::string& fileName, SampleFile& file, std::string& error)
{
    std::ifstream in(SamplePath(fileName), std::ios::binary);
    if (!in)
    {
        error = "cannot open " + fileName;
        return false;
    }
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ReadJtHeader(file.bytes.data(), file.bytes.size(), file.header, error) &&
           ReadJtToc(file.bytes.data(), file.bytes.size(), file.header, file.toc, error);
}

bool ReadFirstElement(const SampleFile& file, const TocEntry& entry, FirstElement& element,
                      std::string& error)
{
    ReadBudget budget(uint64_t(1) << 28);
    SegmentData segment;
    if (!OpenSegment(file.bytes.data(), file.bytes.size(), file.header, entry, budget, segment,
                     error))
        return false;
    element.base = file.bytes.data();
    size_t start = segment.fileOffset;
    // Shape segments run to the end of the file here; their TOC length bounds them.
    size_t size = std::min<size_t>(segment.size, entry.length - 24);
    if (segment.inflated)
    {
        element.storage = std::move(segment.storage);
        element.base = element.storage.data();
        start = 0;
        size = element.storage.size();
    }
    ByteReader elements(element.base + start, size, file.header.littleEndian);
    int32_t length = 0;
    if (!elements.readI32(length) || !elements.readGuid(element.type) ||
        !elements.readU8(element.baseType) || !elements.readI32(element.objectId))
    {
        error = "truncated element header";
        return false;
    }
    if (length < 21 || static_cast<size_t>(length) - 21 > elements.remaining())
    {
        error = "element length does not fit its segment";
        return false;
    }
    element.payloadOffset = start + elements.offset();
    element.payloadSize = static_cast<size_t>(length) - 21;
    return true;
}

} // namespace testing
} // namespace v9
} // namespace jt
