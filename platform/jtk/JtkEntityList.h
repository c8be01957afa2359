// JtkEntityList: an ordered list of entities; it keeps a reference on each reference-counted
// member.
#pragma once

#include "platform/jtk/JtkEntityPtr.h"

#include <vector>

class JtkEntityList : public JtkRefCounted
{
public:
    TypeID typeID() const override { return kEntityList; }

    // Appends entity (null is refused). Returns 1 on success.
    int append(JtkEntity* entity);
    void removeAll() { m_entities.clear(); }
    int numEntities() const { return static_cast<int>(m_entities.size()); }
    // The entity at index, or null out of range.
    JtkEntity* getEntity(int index) const;

private:
    friend class JtkEntityFactory;
    JtkEntityList() = default;

    std::vector<JtkEntityPtr<JtkEntity>> m_entities;
};
