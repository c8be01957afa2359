#include "platform/jtk/JtkPMIVisualEntity.h"

#include "platform/jtk/JtkMessageLog.h"

#include <cstdint>
#include <string>

namespace
{

int refuse(const char* function, const char* why)
{
    JtkMessageLog::post(JtkMessageLog::kWarning, std::string(function) + ": " + why);
    return 0;
}

template <typename T> std::vector<T> copyOf(const T* values, int64_t count)
{
    if (values == nullptr || count <= 0)
        return {};
    return std::vector<T>(values, values + count);
}

// Offsets must start at 0 or more and never fall; answers the last one (the count of the
// elements they index), or -1 when they are inconsistent.
int64_t lastOffset(const int* offsets, int count)
{
    if (count == 0)
        return 0;
    if (offsets == nullptr || offsets[0] < 0)
        return -1;
    for (int i = 1; i < count; ++i)
    {
        if (offsets[i] < offsets[i - 1])
            return -1;
    }
    return offsets[count - 1];
}

} // namespace

int JtkPMIVisualEntity::setVisualPolygonData(int dimension, int numFaceOffsets, int numGroupNumbers,
                                             int numVertices, const int* groups,
                                             const int* faceOffsets, const int* indices,
                                             bool normalsPerVertex, bool colorsPerVertex,
                                             bool textured, const float* vertices,
                                             const float* normals, const float* colors,
                                             const float* textureCoords)
{
    const char* function = "setVisualPolygonData";
    if (dimension <= 0 || numFaceOffsets < 0 || numGroupNumbers < 0 || numVertices < 0)
        return refuse(function, "negative count or no dimension");
    if ((numGroupNumbers > 0 && groups == nullptr) || (numVertices > 0 && vertices == nullptr))
        return refuse(function, "missing array");
    const int64_t indexCount = lastOffset(faceOffsets, numFaceOffsets);
    if (indexCount < 0)
        return refuse(function, "inconsistent face offsets");
    if (indexCount > 0 && indices == nullptr)
        return refuse(function, "missing indices");
    for (int64_t i = 0; i < indexCount; ++i)
    {
        if (indices[i] < 0 || indices[i] >= numVertices)
            return refuse(function, "vertex index out of range");
    }
    const int64_t coordinates = int64_t(numVertices) * dimension;
    PolygonData data;
    data.dimension = dimension;
    data.numFaceOffsets = numFaceOffsets;
    data.numGroupNumbers = numGroupNumbers;
    data.numVertices = numVertices;
    data.groups = copyOf(groups, numGroupNumbers);
    data.faceOffsets = copyOf(faceOffsets, numFaceOffsets);
    data.indices = copyOf(indices, indexCount);
    data.normalsPerVertex = normalsPerVertex;
    data.colorsPerVertex = colorsPerVertex;
    data.textured = textured;
    data.vertices = copyOf(vertices, coordinates);
    data.hasNormals = normals != nullptr;
    data.normals = copyOf(normals, coordinates);
    data.hasColors = colors != nullptr;
    data.colors = copyOf(colors, int64_t(numVertices) * 3);
    data.hasTextureCoords = textureCoords != nullptr;
    m_polygons.push_back(std::move(data));
    return 1;
}

int JtkPMIVisualEntity::setVisualPolylines(int dimension, int numOffsets, int numGroupNumbers,
                                           const int* offsets, const int* groups,
                                           const double* points, const int* auxiliary,
                                           const JtkPMIPolylineStyle* styles, int colorComponents,
                                           const double* colors)
{
    const char* function = "setVisualPolylines";
    if (dimension <= 0 || numOffsets < 0 || numGroupNumbers < 0 || colorComponents < 0)
        return refuse(function, "negative count or no dimension");
    if (numGroupNumbers > 0 && groups == nullptr)
        return refuse(function, "missing groups");
    const int64_t pointCount = lastOffset(offsets, numOffsets);
    if (pointCount < 0)
        return refuse(function, "inconsistent offsets");
    if (pointCount > 0 && points == nullptr)
        return refuse(function, "missing points");
    const int64_t polylines = numOffsets > 0 ? numOffsets - 1 : 0;
    Polylines data;
    data.dimension = dimension;
    data.numOffsets = numOffsets;
    data.numGroupNumbers = numGroupNumbers;
    data.offsets = copyOf(offsets, numOffsets);
    data.groups = copyOf(groups, numGroupNumbers);
    data.points = copyOf(points, pointCount * dimension);
    data.hasAuxiliary = auxiliary != nullptr;
    data.auxiliary = copyOf(auxiliary, polylines);
    data.hasStyles = styles != nullptr;
    data.styles = copyOf(styles, polylines);
    data.colorComponents = colorComponents;
    data.hasColors = colors != nullptr;
    data.colors = copyOf(colors, polylines * colorComponents);
    m_polylines.push_back(std::move(data));
    return 1;
}

int JtkPMIVisualEntity::setVisualFrame(double originX, double originY, double originZ,
                                       double xPointX, double xPointY, double xPointZ,
                                       double yPointX, double yPointY, double yPointZ)
{
    m_frames.push_back(
        Frame{originX, originY, originZ, xPointX, xPointY, xPointZ, yPointX, yPointY, yPointZ});
    return 1;
}
