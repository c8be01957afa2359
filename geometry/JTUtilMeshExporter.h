// JTUtilMeshExporter: one host polygon mesh as a JT polygon set, or as a complete one-part JT
// image in memory.
//
// Every polygon becomes one polygon of the set with its own copy of its vertex positions
// (optionally scaled from the mesh's length unit to metres), one normal per vertex (the mesh's
// normals where the polygon names them, else the polygon's facet normal) and, when every vertex
// of the polygon finds its style in the bridge's colour cache, one RGB colour per vertex. The
// set's bindings are those of the first polygon written. Nothing else of the mesh is read: no
// segments, textures or materials.
//
// Ownership: the mesh and the colour cache belong to the caller. A stream given to the first
// constructor stays the caller's; the second constructor makes a stream of its own and deletes
// it with the exporter. That stream is made in a session of the exporter's own (nested in the
// caller's), so that the toolkit's exporter behind it goes with this exporter too: a host that
// makes one image per mesh in one long session keeps nothing per image. A polygon set handed out is
// new and unreferenced: the caller places it in a scene or releases it. A buffer handed out goes
// back through DeleteMemory.
//
// The toolkit must be started (a JTUtilSession) while the exporter works. Nothing here throws
// on its own account; exceptions of the host mesh pass through.
#pragma once

#include "platform/jtk/JtkPolygonSet.h"

#include <memory>

namespace ZYL
{

class IPolygonMesh;
class JTUtilOutputStream;
class JTUtilSession;
class ParasolidBridgeRenderStyleCache;

class JTUtilMeshExporter
{
public:
    // The JT file version of a stream the exporter makes itself.
    enum JTVersionEnum : int
    {
        eJTVersion105 = 0, // version option 25
        eJTVersion100 = 1, // 23
        eJTVersion95 = 2,  // 21
        eJTVersion81 = 3   // 19, as is every value outside this list
    };

    // stream may be null when only Export(JtkPolygonSet*&) is used.
    JTUtilMeshExporter(IPolygonMesh* mesh, bool scaleToMeters,
                       const ParasolidBridgeRenderStyleCache* colorCache,
                       JTUtilOutputStream* stream);
    // Makes a stream of its own (no file name) that writes the given version.
    JTUtilMeshExporter(IPolygonMesh* mesh, bool scaleToMeters,
                       const ParasolidBridgeRenderStyleCache* colorCache, JTVersionEnum version);
    ~JTUtilMeshExporter();
    JTUtilMeshExporter(const JTUtilMeshExporter&) = delete;
    JTUtilMeshExporter& operator=(const JTUtilMeshExporter&) = delete;

    // Builds a new polygon set into polygonSet, overwriting (not releasing) what it held; null
    // when no polygon was written. Returns true.
    bool Export(JtkPolygonSet*& polygonSet);
    // Writes a JT image of one part (metres) holding the polygon set into a new buffer. Returns
    // false, with length 0 and buffer null, when there is no stream, no part, no polygon, or the
    // stream cannot write the image.
    bool Export(int& length, unsigned char*& buffer);

    // Gives a buffer from Export(int&, unsigned char*&) back to the toolkit; null is ignored.
    static void DeleteMemory(unsigned char* buffer);

    // The version option that the exporter's own stream is given for version.
    static int VersionOption(JTVersionEnum version);

private:
    double ScaleFactor() const;

    IPolygonMesh* m_mesh;
    bool m_scaleToMeters;
    bool m_ownsStream;
    const ParasolidBridgeRenderStyleCache* m_colorCache;
    JTUtilOutputStream* m_stream;
    // The session the own stream was made in; null with a caller's stream or no toolkit.
    std::unique_ptr<JTUtilSession> m_session;
};

} // namespace ZYL
