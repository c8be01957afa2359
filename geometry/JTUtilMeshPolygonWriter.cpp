#include "geometry/JTUtilMeshPolygonWriter.h"

#include "import/JTUtilMeshUtil.h"
#include "platform/host/AssertOption.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/MathUtil.h"
#include "platform/host/NumericConverter.h"
#include "platform/host/ParasolidBridgeRenderStyleCache.h"
#include "platform/jtk/JtkEntityFactory.h"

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

Normal JTUtilMeshPolygonWriter::FacetNormal(const IPolygon& polygon) const
{
    const uint32_t* indices = polygon.VertexIndices();
    if (indices == nullptr || polygon.VertexCount() < 3)
        return Normal();
    const PolygonVertex p0 = m_mesh.VertexAt(indices[0]);
    const PolygonVertex p1 = m_mesh.VertexAt(indices[1]);
    const PolygonVertex p2 = m_mesh.VertexAt(indices[2]);
    const double a[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const double b[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    double n[3];
    // Counter-clockwise polygons face a x b; the other orientation faces the opposite way.
    if (m_mesh.MeshOrientation() == eMeshOrientationCounterClockwise)
        MathUtil::CrossProduct(a, b, n);
    else
        MathUtil::CrossProduct(b, a, n);
    MathUtil::Normalize(n[0], n[1], n[2]);
    return Normal(n[0], n[1], n[2]);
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

    // Every element is written below, so the arrays only need the room.
    m_positions.resize(3 * size_t(n));
    m_normals.resize(3 * size_t(n));
    // Colours go all or nothing per polygon: one vertex without a colour drops them all.
    const ParasolidBridgeEntityColor* colour = VertexColor(index);
    const int colourCount = colour != nullptr ? static_cast<int>(n) : 0;
    m_colours.resize(colour != nullptr ? 3 * size_t(n) : 0);

    const uint32_t* normalIndices = polygon->NormalIndices();
    bool haveFacetNormal = false;
    Normal facet;
    float* positions = m_positions.data();
    float* normals = m_normals.data();
    float* colours = m_colours.data();
    for (unsigned j = 0; j < n; ++j)
    {
        const PolygonVertex p = m_mesh.VertexAt(vertexIndices[j]);
        Put(positions + 3 * j, p.x * m_scale, p.y * m_scale, p.z * m_scale);
        if (colour != nullptr)
            Put(colours + 3 * j, colour->Red(), colour->Green(), colour->Blue());

        Normal normal;
        if (normalIndices != nullptr)
        {
            normal = m_mesh.NormalAt(normalIndices[j]);
        }
        else
        {
            if (!haveFacetNormal)
                facet = FacetNormal(*polygon);
            haveFacetNormal = true;
            normal = facet;
        }
        normals[3 * j] = NormalComponent(normal.x);
        normals[3 * j + 1] = NormalComponent(normal.y);
        normals[3 * j + 2] = NormalComponent(normal.z);
    }

    if (set == nullptr)
        set = JtkEntityFactory::createPolygonSet(n != 0 ? kPerVertex : kNone,
                                                 colourCount != 0 ? kPerVertex : kNone, kNone);
    if (set == nullptr)
        return;
    const int count = static_cast<int>(n);
    set->addPolygon(m_positions.data(), count, m_normals.data(), count,
                    colourCount != 0 ? m_colours.data() : nullptr, colourCount, nullptr, 0, 0);
}

} // namespace ZYL
