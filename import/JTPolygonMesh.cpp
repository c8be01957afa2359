/*
 * Turns the sets of a toolkit shape into mesh-wide vertex, normal and polygon lists, all while the
 * constructor runs, and then answers host queries from them. ReadShape walks the sets: it appends
 * their points, maps set-local positions to mesh-wide indices, and hands these to AddPolygon or
 * AddStripTriangles. Colours go through ColourStyleIndex, which yields an index into the polygon
 * style sets; m_polygonStyleIndex runs parallel to m_polygons and holds that index for each
 * polygon. New styles and textures are passed to the shared collector and cache.
 */
#include "import/JTPolygonMesh.h"

#include "appearance/JTUtilUtility.h"
#include "import/JTCacheHelper.h"
#include "import/JTShapeSetData.h"
#include "import/JTStyle.h"
#include "platform/host/Color.h"
#include "platform/host/GeneralException.h"
#include "platform/host/ObjectCollector.h"
#include "platform/host/ObjectIdUtil.h"
#include "platform/host/StringUtil.h"
#include "platform/host/TextureVertexSet2D.h"
#include "platform/host/UnitUtil.h"
#include "platform/jtk/JtkPart.h"
#include "platform/jtk/JtkShape.h"

#include <algorithm>

namespace ZYL
{
namespace
{

constexpr int kPolygonSetType = 24;

// Gives null for an empty list, because data() on an empty vector need not be null and must not be
// read.
const uint32_t* DataOrNull(const std::vector<uint32_t>& list)
{
    return list.empty() ? nullptr : list.data();
}

} // namespace

JTPolygonMesh::JTPolygonMesh(JtkPart* part, JtkShape* shape, const UTF8String& id,
                             const UTF8String& lodId, const UTF16String& label,
                             JTCacheHelper* cache, ObjectCollector* collector, const IdSet& styles,
                             bool useMaterialNames)
    : m_id(id), m_label(label), m_lodId(lodId), m_cache(cache), m_collector(collector),
      m_useMaterialNames(useMaterialNames)
{
    // The unit has to be known before ReadShape, which scales texture coordinates by it.
    JTUtilUtility::GetLengthUnitType(part, m_unit, 1.0);
    // Styles given by the caller win: once m_styles is filled, ReadShape no longer looks at the
    // shape's material and texture.
    if (!styles.IsEmpty())
        m_styles = styles;
    if (shape != nullptr)
        ReadShape(*shape);
}

JTPolygonMesh::~JTPolygonMesh() = default;

// The texture is handled before the material because its id goes into both the style id and the
// style itself. A shape without a material, or whose material yields an empty style id, leaves
// m_styles empty.
void JTPolygonMesh::ReadMaterialAndTexture(JtkShape& shape)
{
    UTF8String textureId;
    JtkTexImage* image = nullptr;
    shape.getTexImage(image);
    if (image != nullptr)
        textureId = JTUtilUtility::CreateTexture(image, m_cache, m_collector);

    JtkMaterial* material = nullptr;
    if (shape.getMaterial(material) == 0 || material == nullptr)
        return;
    const UTF8String styleId = JTUtilUtility::GetStyleIdFromMaterial(material, textureId);
    if (styleId.IsEmpty())
        return;
    JTUtilUtility::AddStyle2(styleId, material, m_cache, m_collector, textureId,
                             m_useMaterialNames);
    m_styles.AddWithUniquenessCheck(styleId);
}

void JTPolygonMesh::ReadShape(JtkShape& shape)
{
    if (m_styles.IsEmpty())
        ReadMaterialAndTexture(shape);

    const int setCount = shape.numSets();
    JtkShape::Binding normalBinding = 0;
    JtkShape::Binding colourBinding = 0;
    JtkShape::Binding textureBinding = 0;
    shape.getBindings(normalBinding, colourBinding, textureBinding);
    const bool useTexture = textureBinding == 1;
    // Decides how every set of the shape is read: one polygon per set for this type id, a triangle
    // strip for any other.
    const bool polygonSet = shape.typeID() == kPolygonSetType;
    auto textureSet = std::make_unique<TextureVertexSet2D>();
    // Texture coordinates are multiplied by the unit's centimetre factor over 100: a factor of 0.1
    // gives 0.001.
    const double textureFactor = UnitUtil::ScaleFactorToCM(m_unit) / 100.0;

    // Every list sized once: a shape may hold millions of vertices and triangles.
    size_t vertices = 0, normals = 0, polygons = 0;
    for (const JtkShapeSet set : shape.sets())
    {
        const size_t count = set.vertices.size() / 3;
        vertices += count;
        normals += set.normals.size() / 3;
        // A strip of 5 vertices gives 3 triangles. The guard matters because count is unsigned: 1
        // - 2 would wrap to a huge number and make the reserve below fail.
        polygons += polygonSet ? 1 : (count > 2 ? count - 2 : 0);
    }
    m_vertices.reserve(m_vertices.size() + vertices);
    m_normals.reserve(m_normals.size() + normals);
    m_polygons.reserve(m_polygons.size() + polygons);
    m_polygonStyleIndex.reserve(m_polygonStyleIndex.size() + polygons);

    for (int s = 0; s < setCount; ++s)
    {
        JTShapeSetData set(shape, s);
        // Translates positions in this set to positions in m_vertices. If earlier sets left 4
        // vertices in the mesh, this set's vertex 0 becomes index 4. Normals and texture vertices
        // get such a table too, since each has its own list and its own length.
        std::vector<uint32_t> vertexIndices(static_cast<size_t>(set.VertexCount()));
        for (int k = 0; k < set.VertexCount(); ++k)
        {
            const float* p = set.Vertices() + 3 * k;
            m_vertices.push_back({p[0], p[1], p[2]});
            vertexIndices[k] = static_cast<uint32_t>(m_vertices.size() - 1);
        }
        std::vector<uint32_t> normalIndices(static_cast<size_t>(set.NormalCount()));
        for (int k = 0; k < set.NormalCount(); ++k)
        {
            const float* n = set.Normals() + 3 * k;
            m_normals.push_back({n[0], n[1], n[2]});
            normalIndices[k] = static_cast<uint32_t>(m_normals.size() - 1);
        }
        // The set's first colour stands for every polygon the set gives; a set of fewer than
        // three colours gives its polygons none.
        const uint32_t styleIndex = set.ColourCount() >= 3 ? ColourStyleIndex(set) : kNoColour;

        std::vector<uint32_t> textureIndices;
        if (useTexture && set.TexCount() > 0)
        {
            // The table stays empty unless the set has usable texture coordinates, and an empty
            // table makes the polygons go without texture indices.
            textureIndices.resize(static_cast<size_t>(set.TexCount()));
            for (int k = 0; k < set.TexCount(); ++k)
            {
                const float* t = set.TexCoords() + 2 * k;
                textureSet->AddVertex(
                    MeshTextureVertex2D(t[0] * textureFactor, t[1] * textureFactor), false);
                textureIndices[k] = static_cast<uint32_t>(textureSet->VertexCount() - 1);
            }
        }

        if (polygonSet)
            AddPolygon(vertexIndices, normalIndices, textureIndices);
        else
            AddStripTriangles(vertexIndices, normalIndices, textureIndices);
        // One entry per polygon, so that every polygon's entry names its own colour whatever
        // the sets before it gave.
        m_polygonStyleIndex.resize(m_polygons.size(), styleIndex);
    }
    // One texture set serves the whole shape, and it is kept only if it has vertices. The polygons
    // refer to it as set 0, so it must stay the first entry.
    if (textureSet->VertexCount() > 0)
        m_textureVertexSets.push_back(std::move(textureSet));
}

// Reads the first three floats without a check, so the set must have at least one colour;
// ReadShape asks for three. Repeated colours are answered from m_colourStyles without composing a
// style id again.
uint32_t JTPolygonMesh::ColourStyleIndex(const JTShapeSetData& set)
{
    const float* c = set.Colours();
    Color colour;
    // Only the upper end is clamped here: 1.2 is taken as 1.0, while a negative value goes through
    // as it is.
    colour.SetFractionalRGB(std::min(1.0, static_cast<double>(c[0])),
                            std::min(1.0, static_cast<double>(c[1])),
                            std::min(1.0, static_cast<double>(c[2])));
    // The key has 8 bits per component, so a component outside 0 to 255 would spill into its
    // neighbours or be cut. Such a colour skips the map and takes the longer way through its style
    // id.
    const bool packable = colour.Red() >= 0 && colour.Red() <= 255 && colour.Green() >= 0 &&
                          colour.Green() <= 255 && colour.Blue() >= 0 && colour.Blue() <= 255;
    // Red 255, green 128, blue 0 pack to 0xFF8000.
    const uint32_t packed = packable ? (static_cast<uint32_t>(colour.Red()) << 16) |
                                           (static_cast<uint32_t>(colour.Green()) << 8) |
                                           static_cast<uint32_t>(colour.Blue())
                                     : 0;
    const auto known = packable ? m_colourStyles.find(packed) : m_colourStyles.end();
    if (known != m_colourStyles.end())
        return known->second;
    IdSet components;
    components.AddWithoutUniquenessCheck(StringUtil::FromInt(colour.Red(), "%d"));
    components.AddWithoutUniquenessCheck(StringUtil::FromInt(colour.Green(), "%d"));
    components.AddWithoutUniquenessCheck(StringUtil::FromInt(colour.Blue(), "%d"));
    const UTF8String styleId = ObjectIdUtil::ComposeSingleSegmentId(components);

    // The id is built from the three components alone, so a style of that id already in the
    // collector, perhaps from another mesh, is used again.
    if (m_collector != nullptr && !m_collector->HasObject(styleId))
    {
        m_collector->AddObject(new JTStyle(styleId, colour));
        if (m_cache != nullptr)
            m_cache->StyleCollector()->Add(styleId);
    }

    IdSet single;
    single.AddWithoutUniquenessCheck(styleId);
    size_t index = 0;
    // A colour that could not be packed may already have its entry here, so the list is searched
    // before adding. A new entry goes to the end, hence Size() - 1.
    if (!m_polygonStyleSets.Query(single, index))
    {
        m_polygonStyleSets.AddWithUniquenessCheck(single);
        index = m_polygonStyleSets.Size() - 1;
    }
    if (packable)
        m_colourStyles.emplace(packed, static_cast<uint32_t>(index));
    return static_cast<uint32_t>(index);
}

// The three lists are parallel, corner by corner, and hold mesh-wide indices. Texture indices,
// like normals, are used only when they cover every corner.
void JTPolygonMesh::AddPolygon(const std::vector<uint32_t>& vertices,
                               const std::vector<uint32_t>& normals,
                               const std::vector<uint32_t>& texture)
{
    const unsigned count = static_cast<unsigned>(vertices.size());
    PolygonPtr polygon(PolygonFactory::Create(static_cast<int>(count)));
    polygon->SetVertexIndices(count, DataOrNull(vertices));
    // A list shorter than the polygon would be read past its end: such a list is left out.
    polygon->SetNormalIndices(count, normals.size() >= count ? DataOrNull(normals) : nullptr);
    if (!texture.empty() && texture.size() >= count)
    {
        const uint32_t textureSet = 0;
        polygon->SetTextureVertexIndices(1, 1, &textureSet, count, texture.data());
    }
    m_polygons.push_back(std::move(polygon));
}

void JTPolygonMesh::AddStripTriangles(const std::vector<uint32_t>& vertices,
                                      const std::vector<uint32_t>& normals,
                                      const std::vector<uint32_t>& texture)
{
    // Written as j + 2 < size so that strips of fewer than three vertices give nothing; size - 2
    // would wrap for them.
    for (size_t j = 0; j + 2 < vertices.size(); ++j)
    {
        // Odd steps run the other way round; swapping their first two corners keeps the
        // winding of the whole strip.
        const size_t a = (j % 2 == 0) ? j : j + 1;
        // A strip of vertices 0, 1, 2, 3 gives the triangles (0, 1, 2) and (2, 1, 3).
        const size_t b = (j % 2 == 0) ? j + 1 : j;
        const size_t c = j + 2;
        PolygonPtr triangle(PolygonFactory::Create(3));
        const uint32_t v[3] = {vertices[a], vertices[b], vertices[c]};
        triangle->SetVertexIndices(3, v);
        // c is the largest of the three positions, so this one test covers a and b as well. Where
        // the normals run out early, the remaining triangles go without; the texture test below
        // works alike.
        if (c < normals.size())
        {
            const uint32_t n[3] = {normals[a], normals[b], normals[c]};
            triangle->SetNormalIndices(3, n);
        }
        else
        {
            triangle->SetNormalIndices(3, nullptr);
        }
        if (c < texture.size())
        {
            const uint32_t textureSet = 0;
            const uint32_t t[3] = {texture[a], texture[b], texture[c]};
            triangle->SetTextureVertexIndices(1, 1, &textureSet, 3, t);
        }
        m_polygons.push_back(std::move(triangle));
    }
}

IsValueSpecifiedEnum JTPolygonMesh::PolygonAt(unsigned long index, const IPolygon*& polygon) const
{
    if (index >= m_polygons.size())
        throw GeneralException("Invalid polygon index.");
    // The mesh keeps ownership; the pointer is good only as long as the mesh lives.
    polygon = m_polygons[index].get();
    return eValueSpecified;
}

IsValueSpecifiedEnum JTPolygonMesh::LodId(UTF8String& lodId) const
{
    lodId = m_lodId;
    return eValueSpecified;
}

// An index out of range and a polygon without a colour both answer not specified and leave index
// untouched. Otherwise index selects an entry of the sets given by PolygonStyles.
IsValueSpecifiedEnum JTPolygonMesh::PolygonStyleIndex(int polygonIndex, unsigned& index) const
{
    if (polygonIndex < 0 || static_cast<size_t>(polygonIndex) >= m_polygonStyleIndex.size())
        return eValueNotSpecified;
    const uint32_t entry = m_polygonStyleIndex[static_cast<size_t>(polygonIndex)];
    if (entry == kNoColour)
        return eValueNotSpecified;
    index = entry;
    return eValueSpecified;
}

IsValueSpecifiedEnum JTPolygonMesh::PolygonStyles(IdSetSet& styles) const
{
    if (m_polygonStyleSets.IsEmpty())
        return eValueNotSpecified;
    styles = m_polygonStyleSets;
    return eValueSpecified;
}

void JTPolygonMesh::SetTransform(const Matrix3d& transform)
{
    // Reset comes first so that passing the identity also drops a transform set earlier;
    // Transform() then returns null.
    m_transform.reset();
    if (!Matrix3d::IsIdentity(transform))
        m_transform = std::make_unique<Matrix3d>(transform);
}

IsValueSpecifiedEnum JTPolygonMesh::LengthUnit(UnitTypeEnum& unit) const
{
    unit = m_unit;
    return eValueSpecified;
}

IsValueSpecifiedEnum JTPolygonMesh::DisplayLengthUnit(UnitTypeEnum& unit) const
{
    return LengthUnit(unit);
}

} // namespace ZYL
