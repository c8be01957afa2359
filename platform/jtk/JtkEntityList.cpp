/*
 * Adds entities to the list and reads them back by checked index, signalling refusal through
 * return values.
 */
#include "platform/jtk/JtkEntityList.h"

int JtkEntityList::append(JtkEntity* entity)
{
    if (entity == nullptr)
        return 0;
    // Builds the holder in place, which takes the reference; an entity appended twice is
    // referenced twice.
    m_entities.emplace_back(entity);
    return 1;
}

JtkEntity* JtkEntityList::getEntity(int index) const
{
    if (index < 0 || index >= numEntities())
        return nullptr;
    return m_entities[static_cast<size_t>(index)].get();
}
