#include "tests/format/v9/SampleLocator.h"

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
    ByteReader reader(file.bytes.data(), file.bytes.size());
    return ReadFileHeader(reader, file.header, error) &&
           ReadToc(reader, file.header, file.toc, error);
}

bool ReadFirstElement(const SampleFile& file, const TocEntry& entry, FirstElement& element,
                      std::string& error)
{
    ByteReader reader(file.bytes.data(), file.bytes.size(), file.header.littleEndian);
    SegmentHeader header;
    ByteReader body(nullptr, 0);
    if (!ReadSegment(reader, entry, header, body, error))
        return false;
    element.base = file.bytes.data();
    size_t bodyStart = static_cast<size_t>(body.cursor() - file.bytes.data());
    ByteReader elements = body;
    if (IsCompressibleSegmentType(header.type))
    {
        if (!ReadSegmentElements(body, size_t(1) << 28, element.storage, error))
            return false;
        element.base = element.storage.data();
        bodyStart = 0;
        elements =
            ByteReader(element.storage.data(), element.storage.size(), file.header.littleEndian);
    }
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
    element.payloadOffset = bodyStart + elements.offset();
    element.payloadSize = static_cast<size_t>(length) - 21;
    return true;
}

} // namespace testing
} // namespace v9
} // namespace jt
