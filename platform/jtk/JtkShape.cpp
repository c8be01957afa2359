#include "platform/jtk/JtkShape.h"

#include "platform/jtk/JtkMemory.h"
#include "platform/jtk/JtkMessageLog.h"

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

float* handOut(const std::vector<float>& values, int perElement, int& count)
{
    count = static_cast<int>(values.size() / static_cast<size_t>(perElement));
    return JtkMemory::copyFloats(values.data(), values.size());
}

} // namespace

JtkShape::JtkShape(Binding normal, Binding colour, Binding texture)
    : m_normalBinding(normal), m_colourBinding(colour), m_textureBinding(texture)
{
}

void JtkShape::getBindings(Binding& normal, Binding& colour, Binding& texture) const
{
    normal = m_normalBinding;
    colour = m_colourBinding;
    texture = m_textureBinding;
}

int JtkShape::addSet(const float* vertices, int vertexCount, const float* normals, int normalCount,
                     const float* colours, int colourCount, const float* texCoords, int texCount,
                     int flags)
{
    JtkShapeSet set;
    set.flags = flags;
    if (!copyArray(vertices, vertexCount, 3, set.vertices) ||
        !copyArray(normals, normalCount, 3, set.normals) ||
        !copyArray(colours, colourCount, 3, set.colours) ||
        !copyArray(texCoords, texCount, 2, set.texCoords))
    {
        JtkMessageLog::post(JtkMessageLog::kWarning,
                            std::string(typeName(typeID())) +
                                ": a set with a negative count or a missing array was refused");
        return 0;
    }
    m_sets.push_back(std::move(set));
    return 1;
}

int JtkShape::getSet(int index, float*& vertices, int& vertexCount, float*& normals,
                     int& normalCount, float*& colours, int& colourCount, float*& texCoords,
                     int& texCount) const
{
    vertices = normals = colours = texCoords = nullptr;
    vertexCount = normalCount = colourCount = texCount = 0;
    if (index < 0 || index >= numSets())
        return 0;
    const JtkShapeSet& set = m_sets[static_cast<size_t>(index)];
    vertices = handOut(set.vertices, 3, vertexCount);
    normals = handOut(set.normals, 3, normalCount);
    colours = handOut(set.colours, 3, colourCount);
    texCoords = handOut(set.texCoords, 2, texCount);
    return 1;
}

int JtkShape::setMaterial(JtkMaterial* material)
{
    m_material = material;
    return 1;
}

int JtkShape::getMaterial(JtkMaterial*& material) const
{
    material = m_material.get();
    return material != nullptr ? 1 : 0;
}

int JtkShape::setTexImage(JtkTexImage* image)
{
    m_texImage = image;
    return 1;
}
