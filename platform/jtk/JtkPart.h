// JtkPart (type 35): a leaf node holding geometry: tessellated shapes per level of detail (LOD 0
// the finest), primitive shapes per primitive LOD, one B-rep shared by all its bodies, and the
// tags of XT bodies. It keeps a reference on everything it holds.
#pragma once

#include "platform/jtk/JtkBrep.h"
#include "platform/jtk/JtkPrimShape.h"
#include "platform/jtk/JtkShape.h"
#include "platform/jtk/JtkUnitHierarchy.h"

#include <vector>

class JtkPart : public JtkUnitHierarchy
{
public:
    TypeID typeID() const override { return kPart; }

    // Adds shape at level lod (0..63), growing the LOD list as needed. Returns 1, or 0 for null
    // or a level out of range.
    int addShape(JtkShape* shape, int lod);
    int numPolyLODs() const { return static_cast<int>(m_lods.size()); }
    int numPolyShapes(int lod) const;
    // Fills shape with shape index of level lod, or null; returns 1 when found.
    int getPolyShape(int lod, int index, JtkShape*& shape) const;

    int addPrimShape(JtkPrimShape* shape, int lod);
    int numPrimLODs() const { return static_cast<int>(m_primLods.size()); }
    int numPrimShapes(int lod) const;
    int getPrimShape(int lod, int index, JtkPrimShape*& shape) const;

    JtkBrep* getBrep() const { return m_brep.get(); }
    int setBrep(JtkBrep* brep);

    // Records the tag of an XT body. Returns 1, and 0, recording nothing, while the switchboard
    // refuses "addXTBody" (a body the toolkit cannot take).
    int addXTBody(int tag);
    const std::vector<int>& xtBodies() const { return m_xtBodies; }

    static constexpr int kMaxLODs = 64;

private:
    friend class JtkEntityFactory;
    explicit JtkPart(const JtkString& name) : JtkUnitHierarchy(name) {}

    std::vector<std::vector<JtkEntityPtr<JtkShape>>> m_lods;
    std::vector<std::vector<JtkEntityPtr<JtkPrimShape>>> m_primLods;
    JtkEntityPtr<JtkBrep> m_brep;
    std::vector<int> m_xtBodies;
};
