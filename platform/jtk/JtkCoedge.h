// JtkCoedge (type 10): one use of an edge by a loop: the edge, the sense (1 along the edge, -1
// against it) and the curve in the face's parameter space, kept. A new coedge has sense 1.
#pragma once

#include "platform/jtk/JtkEdge.h"
#include "platform/jtk/JtkTopology.h"
#include "platform/jtk/JtkUVCurve.h"

class JtkCoedge : public JtkTopology
{
public:
    TypeID typeID() const override { return kCoedge; }

    // Each returns 1, or 0 for null (or a sense other than 1 and -1, which is not kept).
    int setEdge(JtkEdge* edge)
    {
        if (edge == nullptr)
            return 0;
        m_edge = edge;
        return 1;
    }
    int setSense(int sense)
    {
        if (sense != 1 && sense != -1)
            return 0;
        m_sense = sense;
        return 1;
    }
    int setUVCurve(JtkUVCurve* curve)
    {
        if (curve == nullptr)
            return 0;
        m_uvCurve = curve;
        return 1;
    }

    JtkEdge* getEdge() const { return m_edge.get(); }
    int getSense() const { return m_sense; }
    JtkUVCurve* getUVCurve() const { return m_uvCurve.get(); }

private:
    friend class JtkEntityFactory;
    JtkCoedge() = default;

    JtkEntityPtr<JtkEdge> m_edge;
    int m_sense = 1;
    JtkEntityPtr<JtkUVCurve> m_uvCurve;
};
