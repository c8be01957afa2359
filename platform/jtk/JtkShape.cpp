#include "platform/jtk/JtkShape.h"

#include "platform/jtk/JtkMemory.h"
#include "platform/jtk/JtkMessageLog.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

bool validArray(const float* source, int count)
{
    return count >= 0 && (count == 0 || source != nullptr);
}

template <class Store> void appendArray(const float* source, int count, int perElement, Store& out)
{
    if (count > 0)
        out.append(source, static_cast<size_t>(count) * static_cast<size_t>(perElement));
}

float* handOut(const JtkFloatRun& values, int perElement, int& count)
{
    count = static_cast<int>(values.size() / static_cast<size_t>(perElement));
    return JtkMemory::copyFloats(values.data(), values.size());
}

template <class Store> JtkFloatRun run(const Store& store, size_t start, size_t end)
{
    return JtkFloatRun(store.data() + start, end - start);
}

} // namespace

template <class T> void JtkShape::Store<T>::grow(size_t n, bool exact)
{
    // Doubling: a shape built a polygon at a time grows its stores a million times.
    size_t capacity = exact ? n : std::max<size_t>(m_capacity * 2, 64);
    while (capacity < n)
        capacity *= 2;
    void* grown = std::realloc(m_data, capacity * sizeof(T));
    if (grown == nullptr)
        throw std::bad_alloc();
    m_data = static_cast<T*>(grown);
    m_capacity = capacity;
}

JtkShape::Stores& JtkShape::own()
{
    if (!m_stores)
        m_stores = std::make_shared<Stores>();
    else if (m_stores.use_count() > 1)
        m_stores = std::make_shared<Stores>(*m_stores);
    return *m_stores;
}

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
    Stores& stores = own();
    const Starts start{stores.vertices.size(), stores.normals.size(), stores.colours.size(),
                       stores.texCoords.size()};
    stores.starts.append(&start, 1);
    m_flags.push_back(flags);
    appendArray(vertices, vertexCount, 3, stores.vertices);
    appendArray(normals, normalCount, 3, stores.normals);
    appendArray(colours, colourCount, 3, stores.colours);
    appendArray(texCoords, texCount, 2, stores.texCoords);
    return 1;
}

int JtkShape::appendSet(int vertexCount, int normalCount, int colourCount, int texCount, int flags,
                        float*& vertices, float*& normals, float*& colours, float*& texCoords)
{
    vertices = normals = colours = texCoords = nullptr;
    if (vertexCount < 0 || normalCount < 0 || colourCount < 0 || texCount < 0)
    {
        JtkMessageLog::post(JtkMessageLog::kWarning,
                            std::string(typeName(typeID())) +
                                ": a set with a negative count or a missing array was refused");
        return 0;
    }
    Stores& stores = own();
    const Starts start{stores.vertices.size(), stores.normals.size(), stores.colours.size(),
                       stores.texCoords.size()};
    stores.starts.append(&start, 1);
    m_flags.push_back(flags);
    const auto room = [](int count, size_t perElement, Store<float>& store) -> float*
    { return count > 0 ? store.extend(static_cast<size_t>(count) * perElement) : nullptr; };
    vertices = room(vertexCount, 3, stores.vertices);
    normals = room(normalCount, 3, stores.normals);
    colours = room(colourCount, 3, stores.colours);
    texCoords = room(texCount, 2, stores.texCoords);
    return 1;
}

void JtkShape::reserve(int sets, int vertexCount, int normalCount, int colourCount, int texCount)
{
    const auto more = [](size_t have, int count, size_t perElement)
    { return have + static_cast<size_t>(std::max(count, 0)) * perElement; };
    Stores& stores = own();
    stores.starts.reserve(more(stores.starts.size(), sets, 1));
    stores.vertices.reserve(more(stores.vertices.size(), vertexCount, 3));
    stores.normals.reserve(more(stores.normals.size(), normalCount, 3));
    stores.colours.reserve(more(stores.colours.size(), colourCount, 3));
    stores.texCoords.reserve(more(stores.texCoords.size(), texCount, 2));
    m_flags.reserve(m_flags.size() + static_cast<size_t>(std::max(sets, 0)));
}

void JtkShape::packInto(jt::PackedSets& packed) const
{
    packed = jt::PackedSets{};
    if (!m_stores)
        return;
    const Stores& s = *m_stores;
    packed.vertices = {s.vertices.data(), s.vertices.size()};
    packed.normals = {s.normals.data(), s.normals.size()};
    packed.colours = {s.colours.data(), s.colours.size()};
    packed.texCoords = {s.texCoords.data(), s.texCoords.size()};
    packed.starts = {s.starts.data(), s.starts.size()};
    packed.colourSize = 3;
    packed.owner = m_stores;
}

JtkShapeSet JtkShape::set(size_t index) const
{
    const Stores& s = *m_stores; // there is a set, so there are stores
    const Starts& begin = s.starts[index];
    const bool last = index + 1 == s.starts.size();
    const Starts end =
        last ? Starts{s.vertices.size(), s.normals.size(), s.colours.size(), s.texCoords.size()}
             : s.starts[index + 1];
    JtkShapeSet out;
    out.vertices = run(s.vertices, begin.vertices, end.vertices);
    out.normals = run(s.normals, begin.normals, end.normals);
    out.colours = run(s.colours, begin.colours, end.colours);
    out.texCoords = run(s.texCoords, begin.texCoords, end.texCoords);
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
