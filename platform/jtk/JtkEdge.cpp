/*
 * Links vertices and edges in both directions and undoes the links when either side is deleted.
 * addEdge records the pair in the vertex's list and in the edge's m_listedBy, and each destructor
 * takes its object out of the other side. Setting an edge's start or end vertex does not enter the
 * edge in that vertex's list.
 */
#include "platform/jtk/JtkEdge.h"

#include <algorithm>

JtkVertex::~JtkVertex()
{
    for (JtkEdge* edge : m_edges)
        edge->m_listedBy.erase(std::remove(edge->m_listedBy.begin(), edge->m_listedBy.end(), this),
                               edge->m_listedBy.end());
}

int JtkVertex::setPoint(JtkPoint* point)
{
    if (point == nullptr)
        return 0;
    m_point = point;
    return 1;
}

int JtkVertex::addEdge(JtkEdge* edge)
{
    if (edge == nullptr)
        return 0;
    // A repeated edge counts as success but is not entered twice.
    if (std::find(m_edges.begin(), m_edges.end(), edge) != m_edges.end())
        return 1;
    m_edges.push_back(edge);
    edge->m_listedBy.push_back(this);
    return 1;
}

JtkEdge* JtkVertex::getEdge(int index) const
{
    if (index < 0 || index >= numEdges())
        return nullptr;
    return m_edges[static_cast<size_t>(index)];
}

void JtkVertex::forgetEdge(JtkEdge* edge)
{
    // Leaves the edge's m_listedBy alone, because ~JtkEdge is walking it during this call.
    m_edges.erase(std::remove(m_edges.begin(), m_edges.end(), edge), m_edges.end());
}

JtkEdge::~JtkEdge()
{
    // Runs before the members m_start and m_end are destroyed, so a vertex released with them no
    // longer lists this edge.
    for (JtkVertex* vertex : m_listedBy)
        vertex->forgetEdge(this);
}

int JtkEdge::setStartVertex(JtkVertex* vertex)
{
    if (vertex == nullptr)
        return 0;
    m_start = vertex;
    return 1;
}

int JtkEdge::setEndVertex(JtkVertex* vertex)
{
    if (vertex == nullptr)
        return 0;
    m_end = vertex;
    return 1;
}

int JtkEdge::setCurve(JtkXYZCurve* curve)
{
    if (curve == nullptr)
        return 0;
    m_curve = curve;
    return 1;
}
