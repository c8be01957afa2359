// JtkRegion (type 39): a volume of a solid or sheet body, bounded by shells. The only topology
// kind that goes on layers.
#pragma once

#include "platform/jtk/JtkShell.h"

class JtkRegion : public JtkTopology
{
public:
    TypeID typeID() const override { return kRegion; }

    // Returns 1, or 0 for null.
    int addShell(JtkShell* shell) { return m_shells.add(shell, kShell); }
    int numShells() const { return m_shells.size(); }
    JtkShell* getShell(int index) const { return m_shells.at(index); }

private:
    friend class JtkEntityFactory;
    JtkRegion() = default;

    JtkMemberList<JtkShell> m_shells;
};
