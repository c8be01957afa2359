/*
 * Changes and looks up what a scene node holds. Properties and attributes are appended, so an
 * index follows the order of adding, and an index out of range yields null.
 */
#include "platform/jtk/JtkHierarchy.h"

int JtkHierarchy::setName(const JtkString& name)
{
    m_name = name;
    return 1;
}

int JtkHierarchy::addProperty(JtkProperty* property)
{
    if (property == nullptr)
        return 0;
    // No search for duplicates here, unlike addAttrib: a property added twice takes two indexes.
    m_properties.emplace_back(property);
    return 1;
}

JtkProperty* JtkHierarchy::getProperty(int index) const
{
    if (index < 0 || index >= numProperties())
        return nullptr;
    return m_properties[static_cast<size_t>(index)].get();
}

int JtkHierarchy::setTransform(JtkTransform* transform)
{
    m_transform = transform;
    return 1;
}

int JtkHierarchy::addAttrib(JtkAttrib* attrib)
{
    if (attrib == nullptr)
        return 0;
    // Compares pointers, so two distinct attributes with equal content are both attached.
    for (const auto& held : m_attribs)
    {
        if (held.get() == attrib)
            return 1;
    }
    m_attribs.emplace_back(attrib);
    return 1;
}

JtkAttrib* JtkHierarchy::getAttrib(int index) const
{
    if (index < 0 || index >= numAttribs())
        return nullptr;
    return m_attribs[static_cast<size_t>(index)].get();
}
