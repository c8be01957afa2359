// JtkLoop (type 9): a closed chain of coedges bounding a face, kept in order, and its kind:
// 1 the outer boundary, 2 any other (a hole). A new loop has kind 0 (not set).
#pragma once

#include "platform/jtk/JtkCoedge.h"
#include "platform/jtk/JtkTopology.h"

class JtkLoop : public JtkTopology
{
public:
    TypeID typeID() const override { return kLoop; }

    // Returns 1, or 0 for a kind other than 1 and 2 (not kept).
    int setKind(int kind)
    {
        if (kind != 1 && kind != 2)
            return 0;
        m_kind = kind;
        return 1;
    }
    // Returns 1, or 0 for null.
    int addCoedge(JtkCoedge* coedge) { return m_coedges.add(coedge, kCoedge); }

    int getKind() const { return m_kind; }
    int numCoedges() const { return m_coedges.size(); }
    JtkCoedge* getCoedge(int index) const { return m_coedges.at(index); }

private:
    friend class JtkEntityFactory;
    JtkLoop() = default;

    int m_kind = 0;
    JtkMemberList<JtkCoedge> m_coedges;
};
