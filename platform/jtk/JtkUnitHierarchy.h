// JtkUnitHierarchy: a node that carries length units and PMI: the base of parts and
// assemblies, the nodes that can be placed.
//
// JtkUnits values: 0 no units set, 1 micrometres, 2 millimetres, 3 centimetres, 4 decimetres,
// 5 metres, 6 kilometres, 7 mils, 8 inches, 9 feet, 10 yards, 11 miles.
//
// PMI entities (type 93 and below) are attached with addPMI; attaching an entity already
// attached changes nothing.
#pragma once

#include "platform/jtk/JtkHierarchy.h"

using JtkUnits = int;

class JtkUnitHierarchy : public JtkHierarchy
{
public:
    TypeID typeID() const override { return kUnitHierarchy; }

    int setUnits(JtkUnits units);
    JtkUnits getUnits() const { return m_units; }

    // Attaches a PMI entity. Returns 1, or 0 for null or an entity that is not PMI.
    int addPMI(JtkEntity* pmi);
    // The number of attached entities of type kind or below, and the index-th of them (or null).
    int numPMI(TypeID kind) const;
    JtkEntity* getPMI(TypeID kind, int index) const;

protected:
    explicit JtkUnitHierarchy(const JtkString& name) : JtkHierarchy(name) {}

private:
    JtkUnits m_units = 0;
    std::vector<JtkEntityPtr<JtkEntity>> m_pmi;
};
