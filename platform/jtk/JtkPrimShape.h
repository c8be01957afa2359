// JtkPrimShape: a primitive shape (a cylinder, box, sphere... given by parameters rather than by
// tessellation). It is not a JtkShape: it has two bindings (colour, then texture) and its sets
// carry three float arrays each: the primitive's parameters, its colours (RGB, 3 floats each)
// and its texture parameters, each with its count of floats (so the three counts mean the same
// thing to whoever passes them on). typeIDName answers the primitive's kind name.
//
// The JT file layer does not write primitive shapes; they exist for the importer's fixtures.
#pragma once

#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkMaterial.h"

#include <vector>

struct JtkPrimShapeSet
{
    std::vector<float> parameters;
    std::vector<float> colours; // 3 per colour
    std::vector<float> texParameters;
};

class JtkPrimShape : public JtkRefCounted
{
public:
    using Binding = int;

    TypeID typeID() const override { return kPrimShape; }
    // The primitive's kind name (e.g. "JtkPrimCylinder"), or "JtkPrimShape" when none was given.
    JtkString typeIDName() const override;

    void getBindings(Binding& colour, Binding& texture) const;
    // Copies one set (every count is of floats). Returns 0 for negative counts or a null array
    // with a non-zero count.
    int addSet(const float* parameters, int parameterCount, const float* colours, int colourCount,
               const float* texParameters, int texParameterCount);
    int numSets() const { return static_cast<int>(m_sets.size()); }
    // New toolkit arrays (null when empty) with their counts, released by the caller with
    // JtkEntityFactory::deleteMemory. Returns 1, or 0 out of range.
    int getSet(int index, float*& parameters, int& parameterCount, float*& colours,
               int& colourCount, float*& texParameters, int& texParameterCount) const;

    int setMaterial(JtkMaterial* material);
    int getMaterial(JtkMaterial*& material) const;

private:
    friend class JtkEntityFactory;
    JtkPrimShape(const JtkString& kindName, Binding colour, Binding texture)
        : m_kindName(kindName), m_colourBinding(colour), m_textureBinding(texture)
    {
    }

    JtkString m_kindName;
    Binding m_colourBinding;
    Binding m_textureBinding;
    std::vector<JtkPrimShapeSet> m_sets;
    JtkEntityPtr<JtkMaterial> m_material;
};
