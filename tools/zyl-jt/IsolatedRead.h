// IsolatedRead: work on outside files in a child process under limits, and ReadSceneFile done
// that way.
//
// The readers of the many formats Assimp knows are not all hardened against damaged files: one
// may crash, allocate without bound or loop for minutes on a few damaged bytes. None of that
// must take the tool down with it. The child runs under a memory limit (its address space) and
// a time limit, does the work and sends its result back through a pipe; when the child dies,
// goes over a limit or fails, the parent reports why in one line (the child's standard error
// is discarded). What comes through the pipe is checked like any outside bytes.
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zyljt
{

struct ChildLimits
{
    uint64_t memoryBytes = 0; // the child's address space; 0: no limit
    unsigned seconds = 0;     // wall-clock time; 0: no limit
};

// Half of the physical memory, and ten minutes.
ChildLimits DefaultChildLimits();
// Whether the memory limit can be applied in this build (not under the address or the thread
// sanitizer, whose shadow memory alone exceeds any sensible limit).
bool MemoryLimitApplies();

// What work in a child reports as it goes: a stage, how much of it is done, of how many (0:
// not counted).
using ChildProgress = std::function<void(const std::string& stage, size_t done, size_t total)>;

// Runs work in a child process under limits, as RunInChild below; what work reports through
// the ChildProgress it is given reaches onProgress (when not empty) in this process while the
// child runs. The child sends frames through a pipe: progress frames while it works and one
// result frame, each a kind byte, a 64-bit length and that many bytes.
bool RunInChildWithProgress(
    const ChildLimits& limits,
    const std::function<bool(std::vector<uint8_t>&, const ChildProgress&)>& work,
    const ChildProgress& onProgress, std::vector<uint8_t>& out, std::string& error);

// Runs work in a child process under limits (a memory limit never above the one this process
// runs under already); the bytes it makes come back in out. Returns
// false with a one-line reason ("the reader went over its memory limit of 64 MiB ...") when the
// child could not be started, crashed, went over a limit, or work answered false.
bool RunInChild(const ChildLimits& limits, const std::function<bool(std::vector<uint8_t>&)>& work,
                std::vector<uint8_t>& out, std::string& error);

// As ReadSceneFile, in a child under limits; false with a one-line reason also when the reader
// died on the file or went over a limit.
bool ReadSceneFileIsolated(const std::string& path, const ChildLimits& limits, MeshScene& scene,
                           std::string& error);
// The same under DefaultChildLimits().
bool ReadSceneFileIsolated(const std::string& path, MeshScene& scene, std::string& error);

} // namespace zyljt
