// JtkSceneExport: turns a toolkit scene (a root JtkHierarchy and everything below it) into the
// plain scene description the JT file layer writes.
//
// Nodes become scene nodes once each (a part placed twice is one node referred to by two
// instance nodes), materials and texture images once each. A node's transform places it in its
// parent; an instance node carries the instance's own transform and refers to its original.
// Layers holding exported nodes are carried with their ids, a part's or assembly's PMI with it
// (JtkScenePmi). What the file layer cannot hold yet (primitive shapes, XT bodies, filled PMI
// graphics, and B-rep unless the options ask for it) is left out and noted in messages.
#pragma once

#include "platform/jtk/JtkHierarchy.h"
#include "platform/jtk/format/JtScene.h"

#include <string>
#include <vector>

// What of the toolkit scene goes into the file, as the exporter's options say.
struct JtkSceneExportOptions
{
    // A part's JtkBrep goes out as its JT B-rep (geometry with B-rep, B-rep kind JT).
    bool jtBrep = false;
};

class JtkSceneExport
{
public:
    // Fills scene from root. Returns false, with the reason as the last message, for a null
    // root or a hierarchy that places a node inside itself; notes are appended to messages.
    static bool build(const JtkHierarchy* root, jt::JtScene& scene,
                      std::vector<std::string>& messages,
                      const JtkSceneExportOptions& options = {});
};
