// JtReader: reads a JT file image into a JtScene.
#pragma once

#include "platform/jtk/format/JtScene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jt
{

struct ReadOptions
{
    // Folder against which references to other JT files are resolved; empty when the image came
    // from memory (references are then reported, not followed).
    std::string baseDirectory;
    // The most memory one read may spend on what the file declares (inflated segments, decoded
    // arrays, vertex data, texels), referenced files included.
    uint64_t memoryLimit = uint64_t(1) << 30;
    // How deep references to other JT files may nest.
    int maxReferenceDepth = 16;
};

// Reads the image of size bytes at data into scene (replacing its contents). Every byte is
// treated as hostile. Warnings (skipped segments, unknown elements) are appended to messages.
// Returns false on error, with the reason (what was wrong, at which offset) as the last message.
//
// Mapping: a root partition holding a single part gives that part as the root (a one-part
// image reads as a part); holding a single meta data or group node, that node as an assembly;
// otherwise the root is an assembly standing for the partition. Meta data and group nodes
// become assemblies, instance nodes instances (an instance's transform is composed with the
// placed node's own, so that the instance's transform alone places it), part nodes parts with
// one LOD per child of their range-LOD node (LOD 0 the finest), partitions that stand for other
// files the root of that file (or an empty assembly named after the file when the reference is
// not followed). Names come from JT_PROP_NAME ("bracket.part;0;1:" names "bracket"), units from
// JT_PROP_MEASUREMENT_UNITS; the other properties of the property table and of the late-loaded
// meta data segment are kept, dates with months 0-11.
// A material marked final on an instance node, the colour of that one occurrence, becomes an
// override (OccurrenceRef) of the assembly holding the instance, naming the instance.
// The memory limit for reading an image of size bytes: the default limit, or a few times the
// image where that is more. Lossless vertex data decode to about their own size again, so a
// large mesh stays readable, while a small file still cannot declare gigabytes.
inline uint64_t MemoryLimitFor(size_t size)
{
    const uint64_t least = ReadOptions{}.memoryLimit;
    const uint64_t scaled = 4 * static_cast<uint64_t>(size);
    return scaled > least ? scaled : least;
}

bool ReadJt(const uint8_t* data, size_t size, JtScene& scene, std::vector<std::string>& messages,
            const ReadOptions& options = {});

// Reads the JT file at path, resolving references to other files against its folder
// (options.baseDirectory is ignored). Returns false on error, with the reason as the last
// message.
bool ReadJtFile(const std::string& path, JtScene& scene, std::vector<std::string>& messages,
                const ReadOptions& options = {});

// How ReadJtFile places the file at path among others: the folder its references resolve
// against ("." for a bare name) and its own path, canonical where that can be made.
void ImageFileContext(const std::string& path, std::string& directory, std::string& canonical);

} // namespace jt
