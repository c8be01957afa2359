// JtSceneBuilder: turns opened JT documents into a JtScene.
//
// One builder serves one read: the top file and every file its partitions refer to are added
// to the same scene, sharing its node, material and texture arrays and one memory budget.
// Nodes are memoised per document, so a part placed by many instances is one scene node, and
// a node met again while it is being built is a cycle, which ends the read with an error.
#pragma once

#include "platform/jtk/format/JtDocument.h"
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtScene.h"

#include <map>
#include <string>
#include <vector>

namespace jt
{

class JtSceneBuilder
{
public:
    JtSceneBuilder(JtScene& scene, ReadBudget& budget, ReadNotes& messages,
                   const ReadOptions& options)
        : scene_(scene), budget_(budget), messages_(messages), options_(options)
    {
    }

    // Adds the document's scene and gives its root's node index. directory is the folder of the
    // document's file (empty when it came from memory); path is its own resolved path, if any.
    // Returns false on error, with the reason in error.
    bool add(const JtDocument& doc, const std::string& directory, const std::string& path,
             int& root, std::string& error);
    // The same, with the document's shapes decoded already: decoded[i] is readShapes' answer
    // for shapes[i] (the shape nodes of the document, any of them; those left out are read when
    // met).
    bool add(const JtDocument& doc, const std::string& directory, const std::string& path,
             const std::vector<const LsgNode*>& shapes,
             std::vector<JtDocument::ShapeRead>&& decoded, int& root, std::string& error);
    // Adds notes on what was left unread (PMI, B-rep, ...) to the messages.
    void finish();

private:
    struct Context;
    int mapNode(Context& c, int32_t id, int depth);
    int newNode(Node::Kind kind);
    void applyAttributes(Context& c, const LsgNode& n, int index);
    void applyProperties(Context& c, int32_t objectId, int index);
    // A part's JT B-rep (JT_LLPROP_BREP) into node.brep; one that cannot be read is noted.
    void readBrep(Context& c, int32_t objectId, Node& node);
    // A final material on the instance node childId (scene node child, placed by assembly node
    // index) colours that one occurrence, whatever lies below: it becomes an override of the
    // assembly naming the instance, as the toolkit states such colours.
    void claimOverrides(Context& c, int32_t childId, int child, int index);
    bool collectPart(Context& c, int32_t id, int lod, bool inLod, int material, int texture,
                     int depth, int part);
    int reference(Context& c, const LsgNode& n);
    int materialIndex(Context& c, const LsgAttribute& a);
    int textureIndex(Context& c, const LsgAttribute& a);

    JtScene& scene_;
    ReadBudget& budget_;
    ReadNotes& messages_;
    const ReadOptions& options_;
    std::vector<std::string> openFiles_; // the chain of referring files, for cycles
    std::map<std::string, int> unread_;  // late-loaded links left unread, by key
};

} // namespace jt
