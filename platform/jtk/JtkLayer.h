// JtkLayer: a numbered layer holding entities (nodes, PMI, regions); it keeps a reference on
// each reference-counted member. Layers belong to the layer manager.
#pragma once

#include "platform/jtk/JtkEntityPtr.h"

#include <vector>

class JtkLayer : public JtkRefCounted
{
public:
    TypeID typeID() const override { return kLayer; }

    int getId() const { return m_id; }
    const JtkString& getName() const { return m_name; }
    int setName(const JtkString& name);

    // Adds entity; adding one already on the layer changes nothing. Returns 1, or 0 for null.
    int addEntity(JtkEntity* entity);
    int numEntities() const { return static_cast<int>(m_entities.size()); }
    JtkEntity* getEntity(int index) const;
    bool contains(const JtkEntity* entity) const;

private:
    friend class JtkLayerManager;
    explicit JtkLayer(int id) : m_id(id) {}

    int m_id;
    JtkString m_name;
    std::vector<JtkEntityPtr<JtkEntity>> m_entities;
};
