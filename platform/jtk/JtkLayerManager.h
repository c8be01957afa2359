// JtkLayerManager: the toolkit's one layer manager (JtkEntityFactory::getLayerManager). It owns
// the layers, by id; it is not reference counted and lives until the process ends.
#pragma once

#include "platform/jtk/JtkLayer.h"

#include <vector>

class JtkLayerManager : public JtkEntity
{
public:
    TypeID typeID() const override { return kLayerManager; }

    // 1 and the layer when a layer with id exists; 0 and null otherwise.
    int findLayer(int id, JtkLayer*& layer) const;
    // A new layer with id, or the existing one when id is taken.
    JtkLayer* createLayer(int id);
    int numLayers() const { return static_cast<int>(m_layers.size()); }
    JtkLayer* getLayer(int index) const;
    // The toolkit's one manager, made on first use; existing() answers null until then.
    static JtkLayerManager* instance();
    static JtkLayerManager* existing();

    // Drops every layer (test reset).
    void removeAll() { m_layers.clear(); }

private:
    friend class JtkEntityFactory;
    JtkLayerManager() = default;

    std::vector<JtkEntityPtr<JtkLayer>> m_layers;
};
