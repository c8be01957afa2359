// JTUtilMeshPolygonWriter: the per-polygon work of JTUtilMeshExporter: positions, normals and
// colours of one host polygon as the arrays of one JT polygon.
//
// Made for one pass over one mesh: it reads the mesh-wide styles once. The first polygon, which
// decides the set's bindings, goes through three arrays of its own; the others are written
// straight into the toolkit's set.
#pragma once

#include "platform/host/IPolygonMesh.h"
#include "platform/host/IdSet.h"
#include "platform/host/IdSetSet.h"
#include "platform/host/Normal.h"
#include "platform/jtk/JtkPolygonSet.h"

#include <vector>

namespace ZYL
{

class IPolygon;
class IPolygonMesh;
class ParasolidBridgeEntityColor;
class ParasolidBridgeRenderStyleCache;

class JTUtilMeshPolygonWriter
{
public:
    // scale multiplies positions; colorCache may be null (then no polygon has colours).
    JTUtilMeshPolygonWriter(IPolygonMesh& mesh, double scale,
                            const ParasolidBridgeRenderStyleCache* colorCache);

    // Adds polygon index of the mesh to set; a null set is created first, with the bindings of
    // this polygon. A polygon the mesh does not give, or one without vertex indices, is
    // skipped; so is one whose corner count the toolkit cannot take (with the assertion hook).
    void Write(unsigned long index, JtkPolygonSet*& set);
    // How many polygons the mesh has: the set made for the first polygon keeps room for them.
    void ExpectPolygons(unsigned long count);

private:
    // The colour of a style (that of its first id), or null.
    const ParasolidBridgeEntityColor* Lookup(const IdSet& style) const;
    // The colour every vertex of polygon index takes, or null: that of the mesh's vertex style,
    // else that of the polygon's own style, else that of the body's.
    const ParasolidBridgeEntityColor* VertexColor(unsigned long index);
    // The unit normal of a polygon's first three vertices (unscaled), turned by the mesh
    // orientation.
    Normal FacetNormal(const PolygonVertex& p0, const PolygonVertex& p1, const PolygonVertex& p2);

    IPolygonMesh& m_mesh;
    double m_scale;
    unsigned long m_expected = 0;
    bool m_orientationKnown = false;
    PolygonMeshOrientationEnum m_orientation = eMeshOrientationCounterClockwise;
    const ParasolidBridgeRenderStyleCache* m_colorCache;
    IdSet m_bodyStyle;
    IdSetSet m_polygonStyles;
    IdSet m_vertexStyle;
    struct StyleColour
    {
        bool known = false;
        const ParasolidBridgeEntityColor* colour = nullptr;
    };
    const ParasolidBridgeEntityColor* m_vertexColour = nullptr;
    const ParasolidBridgeEntityColor* m_bodyColour = nullptr;
    std::vector<StyleColour> m_styleColours; // by polygon style index, filled as met
    std::vector<float> m_positions;
    std::vector<float> m_normals;
    std::vector<float> m_colours;
};

} // namespace ZYL
