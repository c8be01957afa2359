// JtkShape: base of the tessellated shapes (triangle-strip, point, line-strip and polygon sets).
//
// A shape is a list of sets (one polygon, strip, polyline or run of points each), with bindings
// that say which per-vertex arrays it carries (0 none, 1 one value per vertex), and optionally a
// material and a texture image. The shape keeps its own copy of the arrays of each set:
// 3 floats per vertex and per normal, 3 per colour (RGB), 2 per texture coordinate. Counts are
// of elements, not of floats.
#pragma once

#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkMaterial.h"
#include "platform/jtk/JtkTexImage.h"
#include "platform/jtk/format/JtScene.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// A run of floats inside a shape's storage, read-only; valid until the shape is changed.
class JtkFloatRun
{
public:
    using value_type = float;
    using const_iterator = const float*;
    using iterator = const float*;

    JtkFloatRun() = default;
    JtkFloatRun(const float* data, size_t size) : m_data(data), m_size(size) {}
    const float* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const float& operator[](size_t i) const { return m_data[i]; }
    const float* begin() const { return m_data; }
    const float* end() const { return m_data + m_size; }
    // A copy of the run, for keeping it past the next change of the shape.
    operator std::vector<float>() const { return std::vector<float>(begin(), end()); }

    friend bool operator==(const JtkFloatRun& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const std::vector<float>& a, const JtkFloatRun& b) { return b == a; }
    friend bool operator!=(const JtkFloatRun& a, const std::vector<float>& b) { return !(a == b); }
    friend bool operator!=(const std::vector<float>& a, const JtkFloatRun& b) { return !(b == a); }

private:
    const float* m_data = nullptr;
    size_t m_size = 0;
};

// One set of a shape, as the shape hands it out for reading.
struct JtkShapeSet
{
    JtkFloatRun vertices;  // 3 per vertex
    JtkFloatRun normals;   // 3 per normal
    JtkFloatRun colours;   // 3 per colour
    JtkFloatRun texCoords; // 2 per coordinate
    int flags = 0;         // the final argument of the add operation, kept as given
};

class JtkShape;

// The sets of a shape in order, for reading (a range of JtkShapeSet values); valid until the
// shape is changed.
class JtkShapeSets
{
public:
    class iterator
    {
    public:
        iterator(const JtkShape* shape, size_t index) : m_shape(shape), m_index(index) {}
        JtkShapeSet operator*() const;
        iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const iterator& other) const { return m_index != other.m_index; }

    private:
        const JtkShape* m_shape;
        size_t m_index;
    };

    explicit JtkShapeSets(const JtkShape& shape) : m_shape(&shape) {}
    size_t size() const;
    bool empty() const { return size() == 0; }
    JtkShapeSet operator[](size_t index) const;
    iterator begin() const { return iterator(m_shape, 0); }
    iterator end() const { return iterator(m_shape, size()); }

private:
    const JtkShape* m_shape;
};

class JtkShape : public JtkRefCounted
{
public:
    using Binding = int;

    TypeID typeID() const override { return kShape; }

    void getBindings(Binding& normal, Binding& colour, Binding& texture) const;
    int numSets() const { return static_cast<int>(m_flags.size()); }
    // Hands out new toolkit arrays for set index with their element counts; an empty array is
    // handed out as null with count 0. The caller releases each non-null array with
    // JtkEntityFactory::deleteMemory. Returns 1, or 0 (all null, counts 0) out of range.
    int getSet(int index, float*& vertices, int& vertexCount, float*& normals, int& normalCount,
               float*& colours, int& colourCount, float*& texCoords, int& texCount) const;
    JtkShapeSets sets() const { return JtkShapeSets(*this); }
    // Set index (below numSets()) for reading, without copying its arrays.
    JtkShapeSet set(size_t index) const;

    // Copies every set, arrays end to end, into packed (the file layer's bulk form): one copy
    // per kind of array instead of one per set.
    void packInto(jt::PackedSets& packed) const;

    int setMaterial(JtkMaterial* material);
    // 1 with the material, or 0 and null when the shape has none.
    int getMaterial(JtkMaterial*& material) const;
    int setTexImage(JtkTexImage* image);
    void getTexImage(JtkTexImage*& image) const { image = m_texImage.get(); }

    // Room for sets more sets holding, between them, the given numbers of elements, so that a
    // shape built a set at a time does not grow its stores step by step. Only a hint: adding
    // more than reserved still works. Negative numbers count as 0.
    void reserve(int sets, int vertexCount, int normalCount, int colourCount, int texCount);

protected:
    JtkShape(Binding normal, Binding colour, Binding texture);
    // Copies one set. Returns 0, storing nothing, for negative counts or a null array with a
    // non-zero count.
    int addSet(const float* vertices, int vertexCount, const float* normals, int normalCount,
               const float* colours, int colourCount, const float* texCoords, int texCount,
               int flags);
    // Adds one set of the given counts whose arrays the caller then fills in place: the same
    // set as addSet with those arrays, without a copy. The pointers (null for a count of 0) are
    // valid until the shape is next changed. Returns 0, adding nothing, for a negative count.
    int appendSet(int vertexCount, int normalCount, int colourCount, int texCount, int flags,
                  float*& vertices, float*& normals, float*& colours, float*& texCoords);

private:
    Binding m_normalBinding;
    Binding m_colourBinding;
    Binding m_textureBinding;
    // The sets' arrays end to end, one store per kind of array, so that adding a set costs no
    // allocation of its own: a shape may hold millions of small polygons. Set i's part of a
    // store runs from its start to the next set's start (or the store's end). The stores grow
    // in place where the allocator can (large blocks are remapped, not copied), and are shared
    // with the scenes the shape is packed into: a change first copies them when shared.
    using Starts = jt::PackedSets::Start;
    template <class T> class Store
    {
    public:
        Store() = default;
        Store(const Store& other) { append(other.data(), other.size()); }
        Store& operator=(const Store&) = delete;
        ~Store() { std::free(m_data); }
        const T* data() const { return m_data; }
        size_t size() const { return m_size; }
        const T& operator[](size_t i) const { return m_data[i]; }
        void append(const T* values, size_t n)
        {
            if (n != 0)
                std::memcpy(extend(n), values, n * sizeof(T));
        }
        // n more values at the end, left for the caller to write; returns where they start.
        T* extend(size_t n)
        {
            if (m_capacity - m_size < n)
                grow(m_size + n);
            T* at = m_data + m_size;
            m_size += n;
            return at;
        }
        void reserve(size_t n)
        {
            if (n > m_capacity)
                grow(n, true);
        }

    private:
        // Room for at least n values; exact asks for n itself rather than the next doubling.
        void grow(size_t n, bool exact = false);

        T* m_data = nullptr;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };
    struct Stores
    {
        Store<float> vertices, normals, colours, texCoords;
        Store<Starts> starts;
    };
    // The stores, unshared (copied first when a packed scene still holds them).
    Stores& own();

    std::shared_ptr<Stores> m_stores;
    std::vector<int> m_flags;
    JtkEntityPtr<JtkMaterial> m_material;
    JtkEntityPtr<JtkTexImage> m_texImage;
};
