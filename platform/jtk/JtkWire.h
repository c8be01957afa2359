// JtkWire (type 12): one edge of a wire body, held as its curve.
#pragma once

#include "platform/jtk/JtkTopology.h"

class JtkWire : public JtkTopology
{
public:
    TypeID typeID() const override { return kWire; }

    // Adds a curve (an entity of type 15 or below). Returns 1, or 0 for anything else.
    int addCurve(JtkEntity* curve) { return m_curves.add(curve, kCurve); }
    int numCurves() const { return m_curves.size(); }
    JtkEntity* getCurve(int index) const { return m_curves.at(index); }

private:
    friend class JtkEntityFactory;
    JtkWire() = default;

    JtkMemberList<JtkEntity> m_curves;
};
