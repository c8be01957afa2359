// JtkFace (type 8): a face of a body: its loops in order, its NURBS surface and its material,
// all kept, and whether the face's normal runs against its surface's normal (0 along it, what a
// new face has; 1 against).
#pragma once

#include "platform/jtk/JtkLoop.h"
#include "platform/jtk/JtkMaterial.h"
#include "platform/jtk/JtkNURBSSurface.h"
#include "platform/jtk/JtkTopology.h"

class JtkFace : public JtkTopology
{
public:
    TypeID typeID() const override { return kFace; }

    // Each returns 1, or 0 for null.
    int addLoop(JtkLoop* loop) { return m_loops.add(loop, kLoop); }
    int setSurface(JtkNURBSSurface* surface)
    {
        if (surface == nullptr)
            return 0;
        m_surface = surface;
        return 1;
    }
    int setMaterial(JtkMaterial* material)
    {
        if (material == nullptr)
            return 0;
        m_material = material;
        return 1;
    }
    // Returns 1.
    int setReversed(int reversed)
    {
        m_reversed = reversed;
        m_reversedSet = true;
        return 1;
    }

    int numLoops() const { return m_loops.size(); }
    JtkLoop* getLoop(int index) const { return m_loops.at(index); }
    JtkNURBSSurface* getSurface() const { return m_surface.get(); }
    JtkMaterial* getMaterial() const { return m_material.get(); }
    int getReversed() const { return m_reversed; }
    bool isReversedSet() const { return m_reversedSet; }

private:
    friend class JtkEntityFactory;
    JtkFace() = default;

    JtkMemberList<JtkLoop> m_loops;
    JtkEntityPtr<JtkNURBSSurface> m_surface;
    JtkEntityPtr<JtkMaterial> m_material;
    int m_reversed = 0;
    bool m_reversedSet = false;
};
