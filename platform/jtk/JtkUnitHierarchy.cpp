/*
 * Keeps a node's units and a duplicate-free list of PMI entities, which the queries filter by type
 * in order of attachment.
 */
#include "platform/jtk/JtkUnitHierarchy.h"

int JtkUnitHierarchy::setUnits(JtkUnits units)
{
    m_units = units;
    return 1;
}

int JtkUnitHierarchy::addPMI(JtkEntity* pmi)
{
    if (pmi == nullptr || !pmi->isOfSubType(kPMIEntity))
        return 0;
    for (const auto& held : m_pmi)
    {
        if (held.get() == pmi)
            return 1;
    }
    m_pmi.emplace_back(pmi);
    return 1;
}

int JtkUnitHierarchy::numPMI(TypeID kind) const
{
    int n = 0;
    for (const auto& held : m_pmi)
    {
        if (held->isOfSubType(kind))
            ++n;
    }
    return n;
}

JtkEntity* JtkUnitHierarchy::getPMI(TypeID kind, int index) const
{
    for (const auto& held : m_pmi)
    {
        if (!held->isOfSubType(kind))
            continue;
        if (index == 0)
            return held.get();
        // Only matches count down: for kinds A, B, A, asking for A at 1 skips B and returns the
        // third.
        --index;
    }
    return nullptr;
}
