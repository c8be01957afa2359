// JtkBrep (type 6): the B-rep of a part: the top-level topology of every body of the part, kept
// as three lists by kind: regions (39), shells (7) and wires (12). The JT file layer does not
// write B-rep yet; a part's B-rep is kept for the library and its tests.
#pragma once

#include "platform/jtk/JtkRegion.h"
#include "platform/jtk/JtkShell.h"
#include "platform/jtk/JtkWire.h"

class JtkBrep : public JtkRefCounted
{
public:
    TypeID typeID() const override { return kBrep; }

    // Each returns 1, or 0 for null.
    int addRegion(JtkRegion* region) { return m_regions.add(region, kRegion); }
    int addShell(JtkShell* shell) { return m_shells.add(shell, kShell); }
    int addWire(JtkWire* wire) { return m_wires.add(wire, kWire); }

    int numRegions() const { return m_regions.size(); }
    int numShells() const { return m_shells.size(); }
    int numWires() const { return m_wires.size(); }
    JtkRegion* getRegion(int index) const { return m_regions.at(index); }
    JtkShell* getShell(int index) const { return m_shells.at(index); }
    JtkWire* getWire(int index) const { return m_wires.at(index); }

private:
    friend class JtkEntityFactory;
    JtkBrep() = default;

    JtkMemberList<JtkRegion> m_regions;
    JtkMemberList<JtkShell> m_shells;
    JtkMemberList<JtkWire> m_wires;
};
