// JtkShell (type 7): a connected set of faces; as a top-level B-rep kind, a free shell.
#pragma once

#include "platform/jtk/JtkTopology.h"

class JtkShell : public JtkTopology
{
public:
    TypeID typeID() const override { return kShell; }

    // Adds a face (an entity of type 8). Returns 1, or 0 for anything else.
    int addFace(JtkTopology* face) { return m_faces.add(face, kFace); }
    int numFaces() const { return m_faces.size(); }
    JtkTopology* getFace(int index) const { return m_faces.at(index); }

private:
    friend class JtkEntityFactory;
    JtkShell() = default;

    JtkMemberList<JtkTopology> m_faces;
};
