#include "platform/jtk/JtkPart.h"

#include "platform/jtk/JtkSwitchboard.h"

int JtkPart::addShape(JtkShape* shape, int lod)
{
    if (shape == nullptr || lod < 0 || lod >= kMaxLODs)
        return 0;
    if (m_lods.size() <= static_cast<size_t>(lod))
        m_lods.resize(static_cast<size_t>(lod) + 1);
    m_lods[static_cast<size_t>(lod)].emplace_back(shape);
    return 1;
}

int JtkPart::numPolyShapes(int lod) const
{
    if (lod < 0 || lod >= numPolyLODs())
        return 0;
    return static_cast<int>(m_lods[static_cast<size_t>(lod)].size());
}

int JtkPart::getPolyShape(int lod, int index, JtkShape*& shape) const
{
    shape = nullptr;
    if (index < 0 || index >= numPolyShapes(lod))
        return 0;
    shape = m_lods[static_cast<size_t>(lod)][static_cast<size_t>(index)].get();
    return 1;
}

int JtkPart::addPrimShape(JtkPrimShape* shape, int lod)
{
    if (shape == nullptr || lod < 0 || lod >= kMaxLODs)
        return 0;
    if (m_primLods.size() <= static_cast<size_t>(lod))
        m_primLods.resize(static_cast<size_t>(lod) + 1);
    m_primLods[static_cast<size_t>(lod)].emplace_back(shape);
    return 1;
}

int JtkPart::numPrimShapes(int lod) const
{
    if (lod < 0 || lod >= numPrimLODs())
        return 0;
    return static_cast<int>(m_primLods[static_cast<size_t>(lod)].size());
}

int JtkPart::getPrimShape(int lod, int index, JtkPrimShape*& shape) const
{
    shape = nullptr;
    if (index < 0 || index >= numPrimShapes(lod))
        return 0;
    shape = m_primLods[static_cast<size_t>(lod)][static_cast<size_t>(index)].get();
    return 1;
}

int JtkPart::setBrep(JtkBrep* brep)
{
    m_brep = brep;
    return 1;
}

int JtkPart::addXTBody(int tag)
{
    if (JtkSwitchboard::refuse("addXTBody"))
        return 0;
    m_xtBodies.push_back(tag);
    return 1;
}
