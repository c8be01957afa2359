#include "platform/jtk/JtkPrimShape.h"

#include "platform/jtk/JtkMemory.h"

namespace
{

bool copyArray(const float* source, int count, int perElement, std::vector<float>& out)
{
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    if (source == nullptr)
        return false;
    out.assign(source, source + static_cast<size_t>(count) * static_cast<size_t>(perElement));
    return true;
}

} // namespace

JtkString JtkPrimShape::typeIDName() const
{
    return m_kindName.isEmpty() ? JtkEntity::typeIDName() : m_kindName;
}

void JtkPrimShape::getBindings(Binding& colour, Binding& texture) const
{
    colour = m_colourBinding;
    texture = m_textureBinding;
}

int JtkPrimShape::addSet(const float* parameters, int parameterCount, const float* colours,
                         int colourCount, const float* texParameters, int texParameterCount)
{
    JtkPrimShapeSet set;
    if (!copyArray(parameters, parameterCount, 1, set.parameters) ||
        !copyArray(colours, colourCount, 1, set.colours) ||
        !copyArray(texParameters, texParameterCount, 1, set.texParameters))
        return 0;
    m_sets.push_back(std::move(set));
    return 1;
}

int JtkPrimShape::getSet(int index, float*& parameters, int& parameterCount, float*& colours,
                         int& colourCount, float*& texParameters, int& texParameterCount) const
{
    parameters = colours = texParameters = nullptr;
    parameterCount = colourCount = texParameterCount = 0;
    if (index < 0 || index >= numSets())
        return 0;
    const JtkPrimShapeSet& set = m_sets[static_cast<size_t>(index)];
    parameters = JtkMemory::copyFloats(set.parameters.data(), set.parameters.size());
    parameterCount = static_cast<int>(set.parameters.size());
    colours = JtkMemory::copyFloats(set.colours.data(), set.colours.size());
    colourCount = static_cast<int>(set.colours.size());
    texParameters = JtkMemory::copyFloats(set.texParameters.data(), set.texParameters.size());
    texParameterCount = static_cast<int>(set.texParameters.size());
    return 1;
}

int JtkPrimShape::setMaterial(JtkMaterial* material)
{
    m_material = material;
    return 1;
}

int JtkPrimShape::getMaterial(JtkMaterial*& material) const
{
    material = m_material.get();
    return material != nullptr ? 1 : 0;
}
