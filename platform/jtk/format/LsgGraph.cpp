/*
 * Answers lookups by object ID on a finished graph: ids gives the kind of object and its index,
 * and the caller gets a pointer into the matching vector, which stays valid only while that vector
 * is not resized.
 */
#include "platform/jtk/format/LsgGraph.h"

namespace jt
{

const LsgNode* LsgGraph::node(int32_t id) const
{
    auto it = ids.find(id);
    // The kind is tested as well as the ID, because an index is only meaningful in the vector of
    // its own kind.
    if (it == ids.end() || it->second.kind != RefKind::Node)
        return nullptr;
    return &nodes[it->second.index];
}

const LsgAttribute* LsgGraph::attribute(int32_t id) const
{
    auto it = ids.find(id);
    if (it == ids.end() || it->second.kind != RefKind::Attribute)
        return nullptr;
    return &attributes[it->second.index];
}

const LsgAtom* LsgGraph::atom(int32_t id) const
{
    auto it = ids.find(id);
    if (it == ids.end() || it->second.kind != RefKind::Atom)
        return nullptr;
    return &atoms[it->second.index];
}

std::vector<std::pair<std::string_view, const LsgAtom*>> LsgGraph::propertiesOf(int32_t id) const
{
    std::vector<std::pair<std::string_view, const LsgAtom*>> out;
    auto it = properties.find(id);
    if (it == properties.end())
        return out;
    for (const auto& [keyId, valueId] : it->second)
    {
        const LsgAtom* key = atom(keyId);
        const LsgAtom* value = atom(valueId);
        if (!key || !value || key->kind != LsgAtomKind::String)
            continue;
        out.emplace_back(key->text, value);
    }
    return out;
}

const LsgAtom* LsgGraph::property(int32_t id, const std::string& key) const
{
    // Pairs that propertiesOf drops never reach this loop, so a later pair whose value atom is
    // missing leaves the earlier match standing.
    const LsgAtom* found = nullptr;
    for (const auto& [k, v] : propertiesOf(id))
        if (k == key)
            found = v; // the last one wins
    return found;
}

} // namespace jt
