// JtkShape: base of the tessellated shapes (triangle-strip, point, line-strip and polygon sets).
//
// A shape is a list of sets (one polygon, strip, polyline or run of points each), with bindings
// that say which per-vertex arrays it carries (0 none, 1 one value per vertex), and optionally a
// material and a texture image. Each set keeps its own copy of the arrays it was given:
// 3 floats per vertex and per normal, 3 per colour (RGB), 2 per texture coordinate. Counts are
// of elements, not of floats.
#pragma once

#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkMaterial.h"
#include "platform/jtk/JtkTexImage.h"

#include <vector>

// One set of a shape, as the shape stores it.
struct JtkShapeSet
{
    std::vector<float> vertices;  // 3 per vertex
    std::vector<float> normals;   // 3 per normal
    std::vector<float> colours;   // 3 per colour
    std::vector<float> texCoords; // 2 per coordinate
    int flags = 0;                // the final argument of the add operation, kept as given
};

class JtkShape : public JtkRefCounted
{
public:
    using Binding = int;

    TypeID typeID() const override { return kShape; }

    void getBindings(Binding& normal, Binding& colour, Binding& texture) const;
    int numSets() const { return static_cast<int>(m_sets.size()); }
    // Hands out new toolkit arrays for set index with their element counts; an empty array is
    // handed out as null with count 0. The caller releases each non-null array with
    // JtkEntityFactory::deleteMemory. Returns 1, or 0 (all null, counts 0) out of range.
    int getSet(int index, float*& vertices, int& vertexCount, float*& normals, int& normalCount,
               float*& colours, int& colourCount, float*& texCoords, int& texCount) const;
    const std::vector<JtkShapeSet>& sets() const { return m_sets; }

    int setMaterial(JtkMaterial* material);
    // 1 with the material, or 0 and null when the shape has none.
    int getMaterial(JtkMaterial*& material) const;
    int setTexImage(JtkTexImage* image);
    void getTexImage(JtkTexImage*& image) const { image = m_texImage.get(); }

protected:
    JtkShape(Binding normal, Binding colour, Binding texture);
    // Copies one set. Returns 0, storing nothing, for negative counts or a null array with a
    // non-zero count.
    int addSet(const float* vertices, int vertexCount, const float* normals, int normalCount,
               const float* colours, int colourCount, const float* texCoords, int texCount,
               int flags);

private:
    Binding m_normalBinding;
    Binding m_colourBinding;
    Binding m_textureBinding;
    std::vector<JtkShapeSet> m_sets;
    JtkEntityPtr<JtkMaterial> m_material;
    JtkEntityPtr<JtkTexImage> m_texImage;
};
