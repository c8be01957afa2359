// JtkAssembly (type 36): a node grouping child nodes (parts, assemblies, instances), in order.
// It keeps a reference on each child. A child's parent is the first assembly it was added to.
#pragma once

#include "platform/jtk/JtkUnitHierarchy.h"

#include <vector>

class JtkAssembly : public JtkUnitHierarchy
{
public:
    TypeID typeID() const override { return kAssembly; }
    ~JtkAssembly() override;

    // Appends child. Returns 1, or 0 for null, for this assembly itself or one of its
    // ancestors (which would make the hierarchy a cycle).
    int addChild(JtkHierarchy* child);
    int numChildren() const { return static_cast<int>(m_children.size()); }
    JtkHierarchy* getChild(int index) const;

private:
    friend class JtkEntityFactory;
    explicit JtkAssembly(const JtkString& name) : JtkUnitHierarchy(name) {}

    std::vector<JtkEntityPtr<JtkHierarchy>> m_children;
};
