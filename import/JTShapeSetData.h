// JTShapeSetData: the arrays of one set of a toolkit shape, as the shape hands them out, with
// their element counts (3 floats per vertex and per normal, at least 3 per colour, 2 per
// texture coordinate).
//
// The arrays are toolkit memory; the holder gives back whatever it still holds when it goes
// (also when an exception passes), and TakeVertices hands the vertex array over to a keeper.
// Counts are 0 for a missing array or a negative count, so a reader never walks a null array.
#pragma once

class JtkShape;

namespace ZYL
{

class JTShapeSetData
{
public:
    // Reads set index of shape.
    JTShapeSetData(const JtkShape& shape, int index);
    ~JTShapeSetData();
    JTShapeSetData(const JTShapeSetData&) = delete;
    JTShapeSetData& operator=(const JTShapeSetData&) = delete;

    const float* Vertices() const { return m_vertices; }
    int VertexCount() const { return m_vertexCount; }
    const float* Normals() const { return m_normals; }
    int NormalCount() const { return m_normalCount; }
    const float* Colours() const { return m_colours; }
    int ColourCount() const { return m_colourCount; }
    const float* TexCoords() const { return m_texCoords; }
    int TexCount() const { return m_texCount; }

    // The vertex array, no longer held here: the caller gives it back to the toolkit.
    float* TakeVertices();
    // Gives the normal, colour and texture arrays back at once.
    void ReleaseAllButVertices();

private:
    float* m_vertices = nullptr;
    int m_vertexCount = 0;
    float* m_normals = nullptr;
    int m_normalCount = 0;
    float* m_colours = nullptr;
    int m_colourCount = 0;
    float* m_texCoords = nullptr;
    int m_texCount = 0;
};

} // namespace ZYL
