/*
 * Fetches the arrays of one shape set, brings their counts into order and gives each array back to
 * the toolkit, early or in the destructor. Each hand-over or release nulls the member, so a later
 * release never sees an old pointer.
 */
#include "import/JTShapeSetData.h"

#include "appearance/JTUtilUtility.h"
#include "platform/jtk/JtkShape.h"

namespace ZYL
{
namespace
{

void Settle(float* array, int& count)
{
    // A null array with count 12 gets count 0; a valid array with count -1 keeps its pointer, so
    // it is still released.
    if (array == nullptr || count < 0)
        count = 0;
}

void Give(float*& array, int& count)
{
    JTUtilUtility::JtDelete(array);
    array = nullptr;
    count = 0;
}

} // namespace

JTShapeSetData::JTShapeSetData(const JtkShape& shape, int index)
{
    shape.getSet(index, m_vertices, m_vertexCount, m_normals, m_normalCount, m_colours,
                 m_colourCount, m_texCoords, m_texCount);
    Settle(m_vertices, m_vertexCount);
    Settle(m_normals, m_normalCount);
    Settle(m_colours, m_colourCount);
    Settle(m_texCoords, m_texCount);
}

JTShapeSetData::~JTShapeSetData()
{
    Give(m_vertices, m_vertexCount);
    ReleaseAllButVertices();
}

float* JTShapeSetData::TakeVertices()
{
    float* vertices = m_vertices;
    m_vertices = nullptr;
    m_vertexCount = 0;
    return vertices;
}

void JTShapeSetData::ReleaseAllButVertices()
{
    Give(m_normals, m_normalCount);
    Give(m_colours, m_colourCount);
    Give(m_texCoords, m_texCount);
}

} // namespace ZYL
