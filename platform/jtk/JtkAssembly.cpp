/*
 * Maintains an assembly's ordered children and their back pointers to the parent.
 */
#include "platform/jtk/JtkAssembly.h"

JtkAssembly::~JtkAssembly()
{
    // Children that outlive this assembly (kept elsewhere) lose their parent.
    for (const auto& child : m_children)
    {
        // A child shared with an assembly that adopted it first keeps that parent.
        if (JtkEntity::isLive(child.get()) && child->m_parent == this)
            child->m_parent = nullptr;
    }
}

int JtkAssembly::addChild(JtkHierarchy* child)
{
    if (child == nullptr)
        return 0;
    for (const JtkHierarchy* up = this; up != nullptr; up = up->getParent())
    {
        if (up == child)
            return 0;
    }
    // Nothing filters duplicates: adding a child twice lists it twice.
    m_children.emplace_back(child);
    if (child->m_parent == nullptr)
        child->m_parent = this;
    return 1;
}

JtkHierarchy* JtkAssembly::getChild(int index) const
{
    if (index < 0 || index >= numChildren())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}
