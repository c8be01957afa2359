// JtkMaterial: a material attribute: diffuse, ambient, specular and emission colours as RGBA
// (0..1), shininess on the 0..128 scale, a name, and the occurrence references that make it an
// override for particular occurrences.
//
// A new material has the initial values below and no name. The colour queries hand out a new
// toolkit array of four floats (released with JtkEntityFactory::deleteMemory), or none when the
// material carries no colours (removeColors, as for a material read without them).
#pragma once

#include "platform/jtk/JtkAttrib.h"
#include "platform/jtk/JtkReference.h"

#include <array>
#include <optional>
#include <vector>

class JtkMaterial : public JtkAttrib
{
public:
    using Rgba = std::array<float, 4>;
    static constexpr Rgba kInitialDiffuse{0.8f, 0.8f, 0.8f, 1.0f};
    static constexpr Rgba kInitialAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    static constexpr Rgba kInitialSpecular{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Rgba kInitialEmission{0.0f, 0.0f, 0.0f, 1.0f};

    TypeID typeID() const override { return kMaterial; }

    // The trailing integers are kept as given (see the *Args getters).
    int setDiffuseColor(const float rgba[4], int a = 0, int b = 0);
    int setAmbientColor(const float rgba[4], int a = 0);
    int setSpecularColor(const float rgba[4], int a = 0);
    int setEmissionColor(const float rgba[4], int a = 0);
    int setShininess(float shininess);
    int setName(const JtkString& name);

    // 1 and a new array of four floats, or 0 and null when the material has no such colour.
    int getDiffuseColor(float*& rgba) const { return handOut(m_diffuse, rgba); }
    int getAmbientColor(float*& rgba) const { return handOut(m_ambient, rgba); }
    int getSpecularColor(float*& rgba) const { return handOut(m_specular, rgba); }
    int getEmissionColor(float*& rgba) const { return handOut(m_emission, rgba); }
    int getShininess(float& shininess) const;
    JtkString getName() const { return m_name; }
    // Leaves the material without colour arrays.
    void removeColors();

    // Attaches a copy of reference. Returns 1.
    int addReference(const JtkReference& reference);
    int numReferences() const { return static_cast<int>(m_references.size()); }
    const JtkReference* getReference(int index) const;

    // Direct read-back for the toolkit's own use and for tests.
    const std::optional<Rgba>& diffuse() const { return m_diffuse; }
    const std::optional<Rgba>& ambient() const { return m_ambient; }
    const std::optional<Rgba>& specular() const { return m_specular; }
    const std::optional<Rgba>& emission() const { return m_emission; }
    float shininess() const { return m_shininess; }
    const std::array<int, 2>& diffuseArgs() const { return m_diffuseArgs; }
    // Trailing integer of the ambient, specular and emission setters, in that order.
    const std::array<int, 3>& otherArgs() const { return m_otherArgs; }

private:
    friend class JtkEntityFactory;
    explicit JtkMaterial(JtkFieldInheritanceType inheritance) : JtkAttrib(inheritance) {}
    static int handOut(const std::optional<Rgba>& colour, float*& rgba);

    std::optional<Rgba> m_diffuse = kInitialDiffuse;
    std::optional<Rgba> m_ambient = kInitialAmbient;
    std::optional<Rgba> m_specular = kInitialSpecular;
    std::optional<Rgba> m_emission = kInitialEmission;
    float m_shininess = 0.0f;
    JtkString m_name;
    std::vector<JtkReference> m_references;
    std::array<int, 2> m_diffuseArgs{};
    std::array<int, 3> m_otherArgs{};
};
