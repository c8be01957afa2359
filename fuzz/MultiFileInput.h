// MultiFileInput: one fuzz input that stands for a folder of JT files, so that a multi-file
// assembly (a root file whose partitions refer to other files) can be mutated as a whole.
//
// Layout, repeated until the input ends: a name length (1 byte), the name, a content length
// (4 bytes, little-endian) and the content. The first file is the one read. Names are paths
// relative to the folder, of letters, digits, '_', '-', '.' and '/' only, without empty or ".."
// components; a file whose name breaks that, or whose lengths run past the input, ends the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace jtfuzz
{

struct InputFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};

inline bool IsSafeName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/')
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    for (char c : name)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/';
        if (!ok)
            return false;
    }
    return true;
}

inline std::vector<InputFile> UnpackFiles(const uint8_t* data, size_t size)
{
    std::vector<InputFile> files;
    size_t at = 0;
    while (at < size)
    {
        const size_t nameLength = data[at++];
        if (nameLength > size - at)
            break;
        std::string name(reinterpret_cast<const char*>(data + at), nameLength);
        at += nameLength;
        if (!IsSafeName(name) || size - at < 4)
            break;
        const uint32_t length = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                                uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
        at += 4;
        if (length > size - at)
            break;
        files.push_back({std::move(name), std::vector<uint8_t>(data + at, data + at + length)});
        at += length;
    }
    return files;
}

inline std::vector<uint8_t> PackFiles(const std::vector<InputFile>& files)
{
    std::vector<uint8_t> out;
    for (const InputFile& file : files)
    {
        out.push_back(static_cast<uint8_t>(file.name.size()));
        out.insert(out.end(), file.name.begin(), file.name.end());
        const uint32_t length = static_cast<uint32_t>(file.bytes.size());
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(length >> (8 * k)));
        out.insert(out.end(), file.bytes.begin(), file.bytes.end());
    }
    return out;
}

} // namespace jtfuzz
