// JtkVertex (type 13): a vertex of a body: its point, which it keeps, and the edges that meet
// there. The edges are listed, not kept (each edge keeps its vertices, so keeping the edges
// too would make every edge and vertex keep each other alive); an edge that goes away leaves
// the lists of its vertices.
#pragma once

#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkPoint.h"
#include "platform/jtk/JtkTopology.h"

#include <vector>

class JtkEdge;

class JtkVertex : public JtkTopology
{
public:
    TypeID typeID() const override { return kVertex; }
    ~JtkVertex() override;

    // Each returns 1, or 0 for null. Adding an edge listed already changes nothing.
    int setPoint(JtkPoint* point);
    int addEdge(JtkEdge* edge);

    JtkPoint* getPoint() const { return m_point.get(); }
    int numEdges() const { return static_cast<int>(m_edges.size()); }
    JtkEdge* getEdge(int index) const;

private:
    friend class JtkEntityFactory;
    friend class JtkEdge;
    JtkVertex() = default;
    void forgetEdge(JtkEdge* edge);

    JtkEntityPtr<JtkPoint> m_point;
    std::vector<JtkEdge*> m_edges;
};
