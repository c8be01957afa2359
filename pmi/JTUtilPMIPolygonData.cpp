/*
 * Stores a mesh as flat arrays: vertices and colours run in parallel, three floats each, indices
 * list the corners of face after face, faceOffsets marks where faces begin and end, and groups
 * holds pairs of an end position in faceOffsets and a kind. SetFromMesh fills the arrays,
 * ApplyStyle recolours them, Append joins two sets by shifting the second's numbers, and ApplyTo
 * hands over the result. IsComplete decides whether there is anything to draw, style or append to.
 */
#include "pmi/JTUtilPMIPolygonData.h"

#include "appearance/JTUtilPMIStyle.h"
#include "platform/host/AssertOption.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/Transf.h"
#include "platform/jtk/JtkPMIVisualEntity.h"

#include <climits>

namespace ZYL
{
namespace
{

// The toolkit's group kind for a mesh that is not all triangles, by the mesh's face kind.
int GroupKindOfFaceType(int faceType)
{
    switch (faceType)
    {
    case 0:
        return 3;
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

// The group kind of a group made only of triangles.
constexpr int kTriangleGroupKind = 0;
constexpr int kCoordinatesPerVertex = 3;
// The toolkit takes every count, offset and index as int, and the vertices as 3 floats each.
constexpr unsigned long kMaxVertices = INT_MAX / kCoordinatesPerVertex;

// Whether a + b stays an int offset; both are non-negative.
bool SumFits(long long a, long long b)
{
    // The sum is formed in long long, so 2147483640 + 10 gives 2147483650 and is refused instead
    // of overflowing.
    return a + b <= INT_MAX;
}

bool IndicesInRange(const uint32_t* indices, unsigned count, unsigned long vertexCount)
{
    for (unsigned i = 0; i < count; ++i)
    {
        if (indices[i] >= vertexCount)
            return false;
    }
    return true;
}

} // namespace

// A mesh whose polygons were all left out still has vertices, the offset 0 and a group, so the
// empty indices are what marks it incomplete.
bool JTUtilPMIPolygonData::IsComplete() const
{
    return !vertices.empty() && !faceOffsets.empty() && !groups.empty() && !indices.empty();
}

void JTUtilPMIPolygonData::SetFromMesh(IPolygonMesh* mesh)
{
    // Cleared before any check, so an early return leaves no data of an earlier mesh.
    vertices.clear();
    colors.clear();
    faceOffsets.clear();
    groups.clear();
    indices.clear();
    if (mesh == nullptr)
        return;
    const unsigned long vertexCount = mesh->VertexCount();
    const unsigned long polygonCount = mesh->PolygonCount();
    if (vertexCount == 0 || polygonCount == 0)
        return;
    // More vertices than the toolkit can number cannot be right: the mesh is left out.
    if (vertexCount > kMaxVertices)
    {
        AssertOption::IsAssertEnabled();
        return;
    }
    const int faceKind = GroupKindOfFaceType(mesh->FaceType());

    vertices.reserve(vertexCount * kCoordinatesPerVertex);
    for (unsigned long i = 0; i < vertexCount; ++i)
    {
        PolygonVertex v = mesh->VertexAt(static_cast<unsigned>(i));
        vertices.push_back(static_cast<float>(v.x));
        vertices.push_back(static_cast<float>(v.y));
        vertices.push_back(static_cast<float>(v.z));
    }

    // The leading 0 gives one more offset than faces: a triangle and a quad yield {0, 3, 7}, and
    // face i covers indices from faceOffsets[i] up to, but not including, faceOffsets[i + 1].
    faceOffsets.push_back(0);
    bool allTriangles = true;
    for (unsigned long i = 0; i < polygonCount; ++i)
    {
        const IPolygon* polygon = nullptr;
        if (mesh->PolygonAt(i, polygon) == 0 || polygon == nullptr)
            continue;
        const unsigned count = polygon->VertexCount();
        const uint32_t* polygonIndices = polygon->VertexIndices();
        if (count < 3 || polygonIndices == nullptr)
            continue;
        // An index outside the mesh would make the toolkit read past the vertices: such a
        // polygon is left out on its own.
        if (!IndicesInRange(polygonIndices, count, vertexCount))
            continue;
        if (!SumFits(faceOffsets.back(), count) || faceOffsets.size() >= INT_MAX)
        {
            AssertOption::IsAssertEnabled();
            *this = JTUtilPMIPolygonData();
            return;
        }
        // Left-out polygons do not get this far, so they have no effect on the group kind.
        if (count != 3)
            allTriangles = false;
        for (unsigned k = 0; k < count; ++k)
            indices.push_back(static_cast<int>(polygonIndices[k]));
        faceOffsets.push_back(faceOffsets.back() + static_cast<int>(count));
    }

    // One group covers all faces; its end is the offset count, 3 for a triangle and a quad.
    groups.push_back(static_cast<int>(faceOffsets.size()));
    groups.push_back(allTriangles ? kTriangleGroupKind : faceKind);

    colors.reserve(vertexCount * 3);
    for (unsigned long i = 0; i < vertexCount; ++i)
    {
        colors.push_back(kDefaultRed);
        colors.push_back(kDefaultGreen);
        colors.push_back(kDefaultBlue);
    }
}

void JTUtilPMIPolygonData::Append(const JTUtilPMIPolygonData& other)
{
    // An incomplete target takes over the other data whole, with its numbers unshifted.
    if (!IsComplete())
    {
        *this = other;
        return;
    }
    // Sizes are taken before the inserts, because the shifts below need the counts of the old
    // arrays.
    const size_t vertexCount = vertices.size() / kCoordinatesPerVertex;
    const size_t faceOffsetCount = faceOffsets.size();
    const int lastOffset = faceOffsets.back();
    // Faces that would number past what the toolkit can count are not appended.
    const size_t otherVertices = other.vertices.size() / kCoordinatesPerVertex;
    // These limits are tested before the first insert, so a refusal leaves this object unchanged.
    if (vertexCount + otherVertices > kMaxVertices ||
        !SumFits(lastOffset, other.faceOffsets.back()) ||
        !SumFits(static_cast<long long>(faceOffsetCount), other.faceOffsets.size()) ||
        !SumFits(static_cast<long long>(groups.size()), other.groups.size()) ||
        !SumFits(static_cast<long long>(indices.size()), other.indices.size()))
    {
        AssertOption::IsAssertEnabled();
        return;
    }

    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    colors.insert(colors.end(), other.colors.begin(), other.colors.end());
    for (int index : other.indices)
        indices.push_back(index + static_cast<int>(vertexCount));
    // The other's leading 0 is skipped because lastOffset already marks that spot: {0, 3, 7}
    // joined by {0, 3} gives {0, 3, 7, 10}.
    for (size_t i = 1; i < other.faceOffsets.size(); ++i)
        faceOffsets.push_back(other.faceOffsets[i] + lastOffset);
    for (size_t i = 0; i + 1 < other.groups.size(); i += 2)
    {
        // One less for that skipped 0: an end of 2 after 3 old offsets becomes 2 + 3 - 1 = 4, the
        // new offset count.
        groups.push_back(other.groups[i] + static_cast<int>(faceOffsetCount) - 1);
        groups.push_back(other.groups[i + 1]);
    }
}

void JTUtilPMIPolygonData::ApplyTo(JtkPMIEntity* entity)
{
    if (!IsComplete() || entity == nullptr || !entity->isOfSubType(JtkEntity::kPMIVisualEntity))
        return;
    auto* visual = static_cast<JtkPMIVisualEntity*>(entity);
    // The group argument counts ints, two for each group, while the vertex argument counts
    // vertices, not floats.
    visual->setVisualPolygonData(kCoordinatesPerVertex, static_cast<int>(faceOffsets.size()),
                                 static_cast<int>(groups.size()),
                                 static_cast<int>(vertices.size() / kCoordinatesPerVertex),
                                 groups.data(), faceOffsets.data(), indices.data(), false, true,
                                 false, vertices.data(), nullptr, colors.data(), nullptr);
}

void JTUtilPMIPolygonData::ApplyStyle(const JTUtilPMIStyle& style)
{
    double rgba[4];
    if (!IsComplete() || !style.Color(rgba))
        return;
    // The same colour goes to each vertex; the fourth component of rgba is not used.
    for (size_t i = 0; i + 2 < colors.size(); i += 3)
    {
        colors[i] = static_cast<float>(rgba[0]);
        colors[i + 1] = static_cast<float>(rgba[1]);
        colors[i + 2] = static_cast<float>(rgba[2]);
    }
}

void JTUtilPMIPolygonData::ExtendBox(const Transf& transform, JTUtilPMIBox& box) const
{
    // Stored vertices count even when no kept polygon uses them.
    for (size_t i = 0; i + 2 < vertices.size(); i += kCoordinatesPerVertex)
    {
        Position p(vertices[i], vertices[i + 1], vertices[i + 2]);
        p *= transform;
        box.Add(p);
    }
}

} // namespace ZYL
