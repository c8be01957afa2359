// JtkEdge (type 11): an edge of a body: its start and end vertices and its model-space curve,
// all kept. An edge made to close a loop at a singular point of a face has a curve but no
// vertices.
#pragma once

#include "platform/jtk/JtkTopology.h"
#include "platform/jtk/JtkVertex.h"
#include "platform/jtk/JtkXYZCurve.h"

#include <vector>

class JtkEdge : public JtkTopology
{
public:
    TypeID typeID() const override { return kEdge; }
    ~JtkEdge() override;

    // Each returns 1, or 0 for null.
    int setStartVertex(JtkVertex* vertex);
    int setEndVertex(JtkVertex* vertex);
    int setCurve(JtkXYZCurve* curve);

    JtkVertex* getStartVertex() const { return m_start.get(); }
    JtkVertex* getEndVertex() const { return m_end.get(); }
    JtkXYZCurve* getCurve() const { return m_curve.get(); }

private:
    friend class JtkEntityFactory;
    friend class JtkVertex;
    JtkEdge() = default;

    JtkEntityPtr<JtkVertex> m_start;
    JtkEntityPtr<JtkVertex> m_end;
    JtkEntityPtr<JtkXYZCurve> m_curve;
    // The vertices whose edge lists name this edge.
    std::vector<JtkVertex*> m_listedBy;
};
