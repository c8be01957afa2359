/*
 * Holds a layer's members in the order they were added, each once.
 */
#include "platform/jtk/JtkLayer.h"

int JtkLayer::setName(const JtkString& name)
{
    m_name = name;
    return 1;
}

int JtkLayer::addEntity(JtkEntity* entity)
{
    if (entity == nullptr)
        return 0;
    // A duplicate also returns 1, so the caller cannot tell it from a first add. Identity is the
    // pointer, not the content.
    if (!contains(entity))
        m_entities.emplace_back(entity);
    return 1;
}

JtkEntity* JtkLayer::getEntity(int index) const
{
    if (index < 0 || index >= numEntities())
        return nullptr;
    return m_entities[static_cast<size_t>(index)].get();
}

bool JtkLayer::contains(const JtkEntity* entity) const
{
    for (const auto& held : m_entities)
    {
        if (held.get() == entity)
            return true;
    }
    return false;
}
