#include "platform/jtk/JtkShape.h"

#include "platform/jtk/JtkMemory.h"
#include "platform/jtk/JtkMessageLog.h"

namespace
{

bool validArray(const float* source, int count)
{
    return count >= 0 && (count == 0 || source != nullptr);
}

void appendArray(const float* source, int count, int perElement, std::vector<float>& out)
{
    if (count > 0)
        out.insert(out.end(), source,
                   source + static_cast<size_t>(count) * static_cast<size_t>(perElement));
}

float* handOut(const JtkFloatRun& values, int perElement, int& count)
{
    count = static_cast<int>(values.size() / static_cast<size_t>(perElement));
    return JtkMemory::copyFloats(values.data(), values.size());
}

JtkFloatRun run(const std::vector<float>& store, size_t start, size_t end)
{
    return JtkFloatRun(store.data() + start, end - start);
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
    if (!validArray(vertices, vertexCount) || !validArray(normals, normalCount) ||
        !validArray(colours, colourCount) || !validArray(texCoords, texCount))
    {
        JtkMessageLog::post(JtkMessageLog::kWarning,
                            std::string(typeName(typeID())) +
                                ": a set with a negative count or a missing array was refused");
        return 0;
    }
    m_starts.push_back({m_vertices.size(), m_normals.size(), m_colours.size(), m_texCoords.size()});
    m_flags.push_back(flags);
    appendArray(vertices, vertexCount, 3, m_vertices);
    appendArray(normals, normalCount, 3, m_normals);
    appendArray(colours, colourCount, 3, m_colours);
    appendArray(texCoords, texCount, 2, m_texCoords);
    return 1;
}

void JtkShape::packInto(jt::PackedSets& packed) const
{
    packed.vertices = m_vertices;
    packed.normals = m_normals;
    packed.colours = m_colours;
    packed.texCoords = m_texCoords;
    packed.colourSize = 3;
    packed.starts.resize(m_starts.size());
    for (size_t i = 0; i < m_starts.size(); ++i)
        packed.starts[i] = {m_starts[i].vertices, m_starts[i].normals, m_starts[i].colours,
                            m_starts[i].texCoords};
}

JtkShapeSet JtkShape::set(size_t index) const
{
    const Starts& begin = m_starts[index];
    const bool last = index + 1 == m_starts.size();
    const Starts end =
        last ? Starts{m_vertices.size(), m_normals.size(), m_colours.size(), m_texCoords.size()}
             : m_starts[index + 1];
    JtkShapeSet out;
    out.vertices = run(m_vertices, begin.vertices, end.vertices);
    out.normals = run(m_normals, begin.normals, end.normals);
    out.colours = run(m_colours, begin.colours, end.colours);
    out.texCoords = run(m_texCoords, begin.texCoords, end.texCoords);
    out.flags = m_flags[index];
    return out;
}

int JtkShape::getSet(int index, float*& vertices, int& vertexCount, float*& normals,
                     int& normalCount, float*& colours, int& colourCount, float*& texCoords,
                     int& texCount) const
{
    vertices = normals = colours = texCoords = nullptr;
    vertexCount = normalCount = colourCount = texCount = 0;
    if (index < 0 || index >= numSets())
        return 0;
    const JtkShapeSet s = set(static_cast<size_t>(index));
    vertices = handOut(s.vertices, 3, vertexCount);
    normals = handOut(s.normals, 3, normalCount);
    colours = handOut(s.colours, 3, colourCount);
    texCoords = handOut(s.texCoords, 2, texCount);
    return 1;
}

JtkShapeSet JtkShapeSets::iterator::operator*() const
{
    return m_shape->set(m_index);
}

size_t JtkShapeSets::size() const
{
    return static_cast<size_t>(m_shape->numSets());
}

JtkShapeSet JtkShapeSets::operator[](size_t index) const
{
    return m_shape->set(index);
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
