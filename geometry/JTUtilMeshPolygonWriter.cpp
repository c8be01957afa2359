#include "geometry/JTUtilMeshPolygonWriter.h"

#include "import/JTUtilMeshUtil.h"
#include "platform/host/AssertOption.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/MathUtil.h"
#include "platform/host/NumericConverter.h"
#include "platform/host/ParasolidBridgeRenderStyleCache.h"
#include "platform/jtk/JtkEntityFactory.h"

#include <algorithm>
#include <cfloat>
#include <climits>

namespace ZYL
{

namespace
{

constexpr JtkShape::Binding kNone = 0;
constexpr JtkShape::Binding kPerVertex = 1;
// The toolkit counts a polygon's corners, and the three floats of each, in int.
constexpr unsigned kMaxCorners = INT_MAX / 3;

// A value a float holds goes straight across; only the rest (out of range, infinite, NaN) needs
// the host's checked conversion, which is far too slow to call for every coordinate of a mesh.
float ToFloat(double value)
{
    if (value >= -FLT_MAX && value <= FLT_MAX)
        return static_cast<float>(value);
    return NumericConverter::DoubleToFloat(value);
}

float NormalComponent(double c)
{
    // Components that are zero but for rounding are written as exact zeros.
    if (MathUtil::IsEqual(c, 0.0, MathUtil::kZEROTOLERANCE))
        return 0.0f;
    return ToFloat(c);
}

void Put(float* out, double x, double y, double z)
{
    out[0] = ToFloat(x);
    out[1] = ToFloat(y);
    out[2] = ToFloat(z);
}

} // namespace

JTUtilMeshPolygonWriter::JTUtilMeshPolygonWriter(IPolygonMesh& mesh, double scale,
                                                 const ParasolidBridgeRenderStyleCache* colorCache)
    : m_mesh(mesh), m_scale(scale), m_colorCache(colorCache)
{
    m_bodyStyle = JTUtilMeshUtil::QueryBodyColor(&mesh);
    IdSetSet styles;
    if (mesh.PolygonStyles(styles) == eValueSpecified)
        m_polygonStyles = styles;
    // The host does not say how its vertex style list is indexed; entry 0 stands for every
    // vertex, so it is read once per mesh rather than once per vertex.
    IdSetSet vertexStyles;
    if (mesh.VertexStyles(vertexStyles) == eValueSpecified && !vertexStyles.IsEmpty())
        m_vertexStyle = vertexStyles[0];
    m_vertexColour = Lookup(m_vertexStyle);
    m_bodyColour = Lookup(m_bodyStyle);
    m_styleColours.resize(m_polygonStyles.Size());
}

const ParasolidBridgeEntityColor* JTUtilMeshPolygonWriter::Lookup(const IdSet& style) const
{
    if (style.IsEmpty() || m_colorCache == nullptr)
        return nullptr;
    return m_colorCache->Find(style[0]);
}

const ParasolidBridgeEntityColor* JTUtilMeshPolygonWriter::VertexColor(unsigned long index)
{
    // The polygon's style index is asked even when a vertex style decides, as it always was.
    unsigned styleIndex = 0;
    const bool own =
        m_mesh.PolygonStyleIndex(static_cast<int>(index), styleIndex) == eValueSpecified &&
        styleIndex < m_polygonStyles.Size();
    if (!m_vertexStyle.IsEmpty())
        return m_vertexColour;
    // A mesh has a handful of styles and a great many polygons: each style's colour is looked
    // up once. A polygon style that is empty falls back on the body's.
    if (!own || m_polygonStyles[styleIndex].IsEmpty())
        return m_bodyColour;
    StyleColour& cached = m_styleColours[styleIndex];
    if (!cached.known)
    {
        cached.colour = Lookup(m_polygonStyles[styleIndex]);
        cached.known = true;
    }
    return cached.colour;
}

Normal JTUtilMeshPolygonWriter::FacetNormal(const PolygonVertex& p0, const PolygonVertex& p1,
                                            const PolygonVertex& p2)
{
    const double a[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const double b[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    double n[3];
    // The orientation is the mesh's: it is asked once, when a polygon first needs it.
    if (!m_orientationKnown)
    {
        m_orientation = m_mesh.MeshOrientation();
        m_orientationKnown = true;
    }
    // Counter-clockwise polygons face a x b; the other orientation faces the opposite way.
    if (m_orientation == eMeshOrientationCounterClockwise)
        MathUtil::CrossProduct(a, b, n);
    else
        MathUtil::CrossProduct(b, a, n);
    MathUtil::Normalize(n[0], n[1], n[2]);
    return Normal(n[0], n[1], n[2]);
}

void JTUtilMeshPolygonWriter::ExpectPolygons(unsigned long count)
{
    m_expected = count;
}

void JTUtilMeshPolygonWriter::Write(unsigned long index, JtkPolygonSet*& set)
{
    const IPolygon* polygon = nullptr;
    if (m_mesh.PolygonAt(index, polygon) == eValueNotSpecified || polygon == nullptr)
        return;
    const unsigned n = polygon->VertexCount();
    // A corner count the toolkit cannot even be given is no polygon: nothing is sized by it.
    if (n > kMaxCorners)
    {
        AssertOption::IsAssertEnabled();
        return;
    }
    const uint32_t* vertexIndices = polygon->VertexIndices();
    // Without vertex indices there are no positions to write.
    if (n > 0 && vertexIndices == nullptr)
        return;

    // Colours go all or nothing per polygon: one vertex without a colour drops them all.
    const ParasolidBridgeEntityColor* colour = VertexColor(index);
    const int count = static_cast<int>(n);
    const int colourCount = colour != nullptr ? count : 0;
    const uint32_t* normalIndices = polygon->NormalIndices();

    // Once the set exists the arrays are written straight into it; the first polygon, which
    // decides the set's bindings, goes through arrays of its own. A host exception half way
    // leaves a partly written polygon in the set, which the exporter then drops as a whole.
    float* positions = nullptr;
    float* normals = nullptr;
    float* colours = nullptr;
    if (set != nullptr)
    {
        set->appendPolygon(count, count, colourCount, positions, normals, colours);
    }
    else
    {
        m_positions.resize(3 * size_t(n));
        m_normals.resize(3 * size_t(n));
        m_colours.resize(3 * size_t(colourCount));
        positions = m_positions.data();
        normals = m_normals.data();
        colours = m_colours.data();
    }

    // One colour for every vertex of the polygon, and, without normal indices, one normal.
    float rgb[3] = {0, 0, 0};
    if (colour != nullptr)
        Put(rgb, colour->Red(), colour->Green(), colour->Blue());
    float facet[3] = {0, 0, 0};
    // Vertices 1 and 2, read early for the facet normal and then taken from here.
    PolygonVertex ahead[3];
    const bool facetNormals = normalIndices == nullptr;
    for (unsigned j = 0; j < n; ++j)
    {
        const PolygonVertex p = facetNormals && n >= 3 && (j == 1 || j == 2)
                                    ? ahead[j]
                                    : m_mesh.VertexAt(vertexIndices[j]);
        Put(positions + 3 * j, p.x * m_scale, p.y * m_scale, p.z * m_scale);
        if (colour != nullptr)
            std::copy(rgb, rgb + 3, colours + 3 * j);

        if (!facetNormals)
        {
            const Normal normal = m_mesh.NormalAt(normalIndices[j]);
            normals[3 * j] = NormalComponent(normal.x);
            normals[3 * j + 1] = NormalComponent(normal.y);
            normals[3 * j + 2] = NormalComponent(normal.z);
            continue;
        }
        if (j == 0)
        {
            // The unit normal of the first three vertices; the default normal for a polygon
            // with fewer.
            Normal normal;
            if (n >= 3)
            {
                ahead[1] = m_mesh.VertexAt(vertexIndices[1]);
                ahead[2] = m_mesh.VertexAt(vertexIndices[2]);
                normal = FacetNormal(p, ahead[1], ahead[2]);
            }
            facet[0] = NormalComponent(normal.x);
            facet[1] = NormalComponent(normal.y);
            facet[2] = NormalComponent(normal.z);
        }
        std::copy(facet, facet + 3, normals + 3 * j);
    }

    if (set != nullptr)
        return;
    set = JtkEntityFactory::createPolygonSet(n != 0 ? kPerVertex : kNone,
                                             colourCount != 0 ? kPerVertex : kNone, kNone);
    if (set == nullptr)
        return;
    set->addPolygon(m_positions.data(), count, m_normals.data(), count,
                    colourCount != 0 ? m_colours.data() : nullptr, colourCount, nullptr, 0, 0);
    // Room for the polygons still to come, taken to be like this one (at most quads: a first
    // polygon of many corners says little about the rest).
    if (index < m_expected)
    {
        const unsigned long more = std::min<unsigned long>(m_expected - index - 1, INT_MAX / 12);
        const int corners =
            static_cast<int>(std::min<unsigned long>(more * std::min(n, 4u), INT_MAX / 3));
        set->reserve(static_cast<int>(more), corners, corners, colourCount != 0 ? corners : 0, 0);
    }
}

} // namespace ZYL
