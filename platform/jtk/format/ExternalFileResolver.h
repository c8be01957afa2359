// ExternalFileResolver: finds the file a partition node refers to in a multi-file assembly.
//
// References are paths relative to the folder of the referring file ("./reel/spool.jt"). Only
// paths that stay inside that folder are followed: absolute paths and ".." components are
// refused, and so are symbolic links and anything but regular files, so that a file cannot
// make the reader open what lies outside the assembly's folders. Some producers write names
// whose case differs from the files on disk; each component is matched exactly first, then
// case-insensitively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{

// Returns true with the path of the file in resolved, or false with the reason in problem.
bool ResolveExternalFile(const std::string& directory, const std::string& reference,
                         std::string& resolved, std::string& problem);

// Reads a whole regular file of at most maxBytes. Returns false with the reason in problem.
bool ReadExternalFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out,
                      std::string& problem);

} // namespace jt
