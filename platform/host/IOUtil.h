// IOUtil: the host's file-system helpers.
//
// ZYLTempFolderPath() makes a new private folder (mode 0700, a unique name) under the system
// temporary directory on every call and answers its path, so that each caller owns its
// folder: removing it cannot delete another caller's files, and two callers writing files of
// the same name cannot overwrite each other. The system temporary directory is the one
// std::filesystem::temp_directory_path names (TMPDIR, else /tmp).
//
// Test seams: a test may put the folders under a root of its own, or fix the path that is
// answered (it is then created when missing, and answered even when it cannot be created,
// so that opening a file in it fails). RemoveAll calls are recorded with their paths.
#pragma once

#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"

#include <vector>

namespace ZYL
{

class IOUtil
{
public:
    // A new, existing, private folder; empty when none could be made.
    static UTF16String ZYLTempFolderPath();
    // Removes path and everything in it; answers whether something was removed. An empty path
    // or a file-system root is refused (nothing is removed, the answer is false).
    static bool RemoveAll(const UTF8String& path);
    static bool FolderExists(const UTF8String& path);

    // Test seams; an empty argument restores the default.
    static void SetTempRootForTesting(const UTF8String& root);
    static void SetFixedTempFolderForTesting(const UTF8String& folder);
    static const std::vector<UTF8String>& RemoveAllCalls();
    static void ResetForTesting();
};

} // namespace ZYL
