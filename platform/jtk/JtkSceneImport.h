// JtkSceneImport: builds toolkit entities from the plain scene description the JT file layer
// reads.
//
// Part nodes become JtkPart with their LODs, assembly nodes JtkAssembly. An instance node
// becomes the node it places itself for that node's first placement (taking the instance's
// transform), and a JtkInstance referring to it for every later one; a node placed directly a
// second time becomes a JtkInstance carrying the node's own transform. Names, units, transforms,
// properties, materials, texture images, override references, every shape set's arrays and
// bindings, and the PMI of parts and assemblies (JtkScenePmi) come along. Layers are not made: the
// layer manager is process-wide and an import must not change it.
//
// The scene is not trusted: out-of-range indices, cycles, arrays whose sizes do not fit their
// layout and over-deep nesting are reported, and the offending item is left out (or the build
// fails when it is the structure itself).
#pragma once

#include "platform/jtk/JtkHierarchy.h"
#include "platform/jtk/format/JtScene.h"

#include <string>
#include <vector>

class JtkSceneImport
{
public:
    // The new, unreferenced root, or null with the reason as the last message. Notes about items
    // left out are appended to messages. Needs a started toolkit (entities are created).
    static JtkHierarchy* build(const jt::JtScene& scene, std::vector<std::string>& messages);

    // Nesting deeper than this is refused rather than followed: the build recurses, and product
    // structures are far shallower.
    static constexpr int kMaxDepth = 256;
};
