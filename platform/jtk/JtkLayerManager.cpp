/*
 * Finds layers by a linear scan over their ids. createLayer runs that scan first, which keeps ids
 * unique. The one manager is built by the first instance() call, and a second pointer to it lets
 * existing() answer without building it.
 */
#include "platform/jtk/JtkLayerManager.h"

int JtkLayerManager::findLayer(int id, JtkLayer*& layer) const
{
    layer = nullptr;
    for (const auto& held : m_layers)
    {
        if (held->getId() == id)
        {
            layer = held.get();
            return 1;
        }
    }
    return 0;
}

JtkLayer* JtkLayerManager::createLayer(int id)
{
    JtkLayer* existing = nullptr;
    if (findLayer(id, existing) == 1)
        return existing;
    auto* layer = new JtkLayer(id);
    m_layers.emplace_back(layer);
    return layer;
}

// The index is the position in creation order, not the id: after creating ids 7 and 3, index 0 is
// layer 7.
JtkLayer* JtkLayerManager::getLayer(int index) const
{
    if (index < 0 || index >= numLayers())
        return nullptr;
    return m_layers[static_cast<size_t>(index)].get();
}

namespace
{
JtkLayerManager* g_manager = nullptr;
}

JtkLayerManager* JtkLayerManager::instance()
{
    // Held by the registry of live entities, which frees it when the process ends.
    static JtkLayerManager* manager = g_manager = new JtkLayerManager;
    return manager;
}

JtkLayerManager* JtkLayerManager::existing()
{
    return g_manager;
}
