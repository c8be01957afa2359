// JTUtilPMIPolygonData: the filled faces of PMI graphics (text and symbols drawn by a host
// polygon mesh), as the toolkit's visual polygon data takes them:
//
//   vertices     x y z per vertex (float)
//   colors       red green blue per vertex (float), white until styled
//   faceOffsets  where each face starts in indices, then the end: 0, then the running total
//   groups       pairs (end position in faceOffsets, face kind); the first number counts the
//                faceOffsets entries up to the end of the group
//   indices      vertex indices of all faces, face after face
#pragma once

#include "pmi/JTUtilPMIGraphicData.h"

#include <vector>

namespace ZYL
{

class IPolygonMesh;

class JTUtilPMIPolygonData : public JTUtilPMIGraphicData
{
public:
    static constexpr float kDefaultRed = 1.0f;
    static constexpr float kDefaultGreen = 1.0f;
    static constexpr float kDefaultBlue = 1.0f;

    // Replaces the contents with the faces of mesh (one group). Polygons the mesh cannot give,
    // with fewer than three vertices or with a vertex index outside the mesh are left out.
    void SetFromMesh(IPolygonMesh* mesh);
    // Appends other's faces after this object's own.
    void Append(const JTUtilPMIPolygonData& other);

    void ApplyTo(JtkPMIEntity* entity) override;
    // Overwrites every vertex colour with the style's colour, when it has one.
    void ApplyStyle(const JTUtilPMIStyle& style) override;
    void ExtendBox(const Transf& transform, JTUtilPMIBox& box) const override;

    // Whether all four index-bearing arrays (vertices, faceOffsets, groups, indices) hold
    // something, which is what it takes to draw.
    bool IsComplete() const;

    std::vector<float> vertices;
    std::vector<float> colors;
    std::vector<int> faceOffsets;
    std::vector<int> groups;
    std::vector<int> indices;
};

} // namespace ZYL
