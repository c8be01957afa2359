// JtkHierarchy: base of the scene nodes (parts, assemblies, instances).
//
// A node has a name, a parent, a transform, attributes (materials and other JtkAttrib) and
// properties; it keeps a reference on each of them.
//
// Placement: a node's transform places that node in its parent (no transform: the identity).
// A JtkInstance places the node it refers to with the instance's own transform, which replaces
// (does not compose with) the referred node's own transform. A node's parent is the assembly it
// was first added to as a child; nodes reached only through instances have no parent.
#pragma once

#include "platform/jtk/JtkAttrib.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkProperty.h"
#include "platform/jtk/JtkTransform.h"

#include <vector>

class JtkHierarchy : public JtkRefCounted
{
public:
    TypeID typeID() const override { return kHierarchy; }

    const JtkString& getName() const { return m_name; }
    int setName(const JtkString& name);
    // The parent node, or null for a root.
    JtkHierarchy* getParent() const { return m_parent; }

    // Returns 1, or 0 for null.
    int addProperty(JtkProperty* property);
    int numProperties() const { return static_cast<int>(m_properties.size()); }
    JtkProperty* getProperty(int index) const;

    // Sets (or, with null, clears) the transform that places this node. Returns 1.
    int setTransform(JtkTransform* transform);
    JtkTransform* getTransform() const { return m_transform.get(); }

    // Adds an attribute; adding one already attached changes nothing. Returns 1, or 0 for null.
    int addAttrib(JtkAttrib* attrib);
    int numAttribs() const { return static_cast<int>(m_attribs.size()); }
    JtkAttrib* getAttrib(int index) const;

protected:
    explicit JtkHierarchy(const JtkString& name) : m_name(name) {}

private:
    friend class JtkAssembly;

    JtkString m_name;
    JtkHierarchy* m_parent = nullptr; // not kept: the parent keeps the child
    std::vector<JtkEntityPtr<JtkProperty>> m_properties;
    JtkEntityPtr<JtkTransform> m_transform;
    std::vector<JtkEntityPtr<JtkAttrib>> m_attribs;
};
