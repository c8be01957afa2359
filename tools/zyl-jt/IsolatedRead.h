// IsolatedRead: ReadSceneFile in a child process.
//
// The readers of the many formats Assimp knows are not all hardened against damaged files;
// one that crashes on such a file must not take the tool down with it. The child reads the
// file and sends the scene back through a pipe; when the child dies instead, the file is
// reported as unreadable (the child's standard error is discarded). What comes through the
// pipe is checked like any outside bytes.
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <string>

namespace zyljt
{

// As ReadSceneFile; false with a one-line reason also when the reader died on the file.
bool ReadSceneFileIsolated(const std::string& path, MeshScene& scene, std::string& error);

} // namespace zyljt
