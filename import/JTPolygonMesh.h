// JTPolygonMesh: a host polygon mesh made from one JT polygon set or triangle-strip set.
//
// Everything is copied at construction: every set appends its own vertices, normals and
// texture vertices to the mesh-wide lists (nothing is shared between sets); a set of a polygon
// set becomes one polygon and a strip becomes one triangle per step, every odd step with its
// first two corners swapped so that all triangles keep the strip's winding. Styles come from
// the driver, or else from the shape's material and texture; per-vertex colours become colour
// styles per polygon (the first colour of each set stands for the set). The toolkit shape is
// not read after construction.
//
// Owns its lists, its polygons (released through their own release operation), its texture
// vertex set and its transform. Not copyable.
#pragma once

#include "platform/host/EditablePolygon.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/ITextureVertexSet.h"
#include "platform/host/IdSetSet.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class JtkPart;
class JtkShape;

namespace ZYL
{

class JTCacheHelper;
class ObjectCollector;
class JTShapeSetData;

class JTPolygonMesh : public IPolygonMesh
{
public:
    JTPolygonMesh(JtkPart* part, JtkShape* shape, const UTF8String& id, const UTF8String& lodId,
                  const UTF16String& label, JTCacheHelper* cache, ObjectCollector* collector,
                  const IdSet& styles, bool useMaterialNames);
    ~JTPolygonMesh() override;
    JTPolygonMesh(const JTPolygonMesh&) = delete;
    JTPolygonMesh& operator=(const JTPolygonMesh&) = delete;

    UTF8String Id() const override { return m_id; }
    UTF16String Label() const override { return m_label; }
    double LinearTolerance() const override { return -1.0; }
    double AngularTolerance() const override { return -1.0; }
    double ParametricTolerance() const override { return -1.0; }
    IdSet Styles() const override { return m_styles; }

    unsigned long VertexCount() const override { return m_vertices.size(); }
    // Throws std::out_of_range at or beyond VertexCount().
    PolygonVertex VertexAt(unsigned index) const override
    {
        const Point3f& p = m_vertices.at(index);
        return PolygonVertex(p[0], p[1], p[2]);
    }
    unsigned long NormalCount() const override { return m_normals.size(); }
    Normal NormalAt(unsigned index) const override
    {
        const Point3f& n = m_normals.at(index);
        return Normal(n[0], n[1], n[2]);
    }
    unsigned long TextureVertexSetCount() const override { return m_textureVertexSets.size(); }
    ITextureVertexSet* TextureVertexSetAt(unsigned index) const override
    {
        return m_textureVertexSets.at(index).get();
    }
    unsigned long PolygonCount() const override { return m_polygons.size(); }
    // Throws GeneralException("Invalid polygon index.") at or beyond PolygonCount().
    IsValueSpecifiedEnum PolygonAt(unsigned long index, const IPolygon*& polygon) const override;
    PolygonMeshFaceTypeEnum FaceType() const override { return eMeshFacePolygons; }
    IsValueSpecifiedEnum LodId(UTF8String& lodId) const override;
    IsValueSpecifiedEnum PolygonStyleIndex(int polygonIndex, unsigned& index) const override;
    IsValueSpecifiedEnum PolygonStyles(IdSetSet& styles) const override;
    // Keeps no transform for the identity.
    void SetTransform(const Matrix3d& transform) override;

    const Matrix3d* Transform() const override { return m_transform.get(); }
    IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum& unit) const override;
    bool IsVisible() const override { return m_visible; }

    // Set by the import driver.
    void SetVisible(bool visible) { m_visible = visible; }

private:
    struct PolygonRelease
    {
        void operator()(EditablePolygon* polygon) const { polygon->Release(); }
    };
    using PolygonPtr = std::unique_ptr<EditablePolygon, PolygonRelease>;

    void ReadShape(JtkShape& shape);
    void ReadMaterialAndTexture(JtkShape& shape);
    // The entry in the polygon style sets for the colour style of set's first colour, made
    // (and the style collected) when first met.
    uint32_t ColourStyleIndex(const JTShapeSetData& set);
    void AddPolygon(const std::vector<uint32_t>& vertices, const std::vector<uint32_t>& normals,
                    const std::vector<uint32_t>& texture);
    void AddStripTriangles(const std::vector<uint32_t>& vertices,
                           const std::vector<uint32_t>& normals,
                           const std::vector<uint32_t>& texture);

    UTF8String m_id;
    UTF16String m_label;
    UTF8String m_lodId;
    UnitTypeEnum m_unit = eUnitNone;
    // Vertices and normals as the shape holds them (floats), widened to doubles when read: the
    // same values in half the memory.
    using Point3f = std::array<float, 3>;
    std::vector<Point3f> m_vertices;
    std::vector<Point3f> m_normals;
    std::vector<std::unique_ptr<ITextureVertexSet>> m_textureVertexSets;
    std::vector<PolygonPtr> m_polygons;
    std::unique_ptr<Matrix3d> m_transform;
    bool m_visible = true;
    IdSet m_styles;
    IdSetSet m_polygonStyleSets;
    // Polygon by polygon, the entry of its colour style, or kNoColour.
    static constexpr uint32_t kNoColour = UINT32_MAX;
    std::vector<uint32_t> m_polygonStyleIndex;
    // Colour (8-bit red, green, blue packed) -> its index in m_polygonStyleSets: a mesh's strips
    // mostly repeat a few colours, and each colour's style is made once.
    std::unordered_map<uint32_t, uint32_t> m_colourStyles;
    JTCacheHelper* m_cache;
    ObjectCollector* m_collector;
    bool m_useMaterialNames;
};

} // namespace ZYL
