// JtkInstance (type 37): a further placement of a node (its original) that is already placed
// elsewhere. It keeps a reference on the original.
//
// Placement: the instance places its original with the instance's own transform (setTransform
// on the instance; none means the identity), which replaces, and does not compose with, the
// original's own transform. The original's own transform applies only where the original is
// placed directly as a child.
#pragma once

#include "platform/jtk/JtkHierarchy.h"

class JtkInstance : public JtkHierarchy
{
public:
    TypeID typeID() const override { return kInstance; }

    JtkHierarchy* getOriginal() const { return m_original.get(); }

private:
    friend class JtkEntityFactory;
    explicit JtkInstance(JtkHierarchy* original)
        : JtkHierarchy(original != nullptr ? original->getName() : JtkString()),
          m_original(original)
    {
    }

    JtkEntityPtr<JtkHierarchy> m_original;
};
