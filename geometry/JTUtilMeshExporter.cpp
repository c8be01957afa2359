#include "geometry/JTUtilMeshExporter.h"

#include "appearance/JTUtilUtility.h"
#include "geometry/JTUtilMeshPolygonWriter.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/UnitUtil.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "session/JTUtilOutputStream.h"
#include "session/JTUtilSession.h"

namespace ZYL
{

namespace
{

constexpr double kMetresPerCentimetre = 0.01;
// The one-part image is written in metres whatever the mesh's unit.
constexpr JtkUnits kImageUnits = 5;
constexpr int kFinestLod = 0;

} // namespace

JTUtilMeshExporter::JTUtilMeshExporter(IPolygonMesh* mesh, bool scaleToMeters,
                                       const ParasolidBridgeRenderStyleCache* colorCache,
                                       JTUtilOutputStream* stream)
    : m_mesh(mesh), m_scaleToMeters(scaleToMeters), m_ownsStream(false), m_colorCache(colorCache),
      m_stream(stream)
{
}

JTUtilMeshExporter::JTUtilMeshExporter(IPolygonMesh* mesh, bool scaleToMeters,
                                       const ParasolidBridgeRenderStyleCache* colorCache,
                                       JTVersionEnum version)
    : m_mesh(mesh), m_scaleToMeters(scaleToMeters), m_ownsStream(true), m_colorCache(colorCache),
      m_stream(nullptr)
{
    // Only a started toolkit is nested in: without one the stream gets no exporter, as before.
    if (JtkEntityFactory::initCount() > 0)
        m_session = std::make_unique<JTUtilSession>();
    m_stream = new JTUtilOutputStream(UTF16String(UTF8String("")));
    m_stream->SetVersion(VersionOption(version));
}

JTUtilMeshExporter::~JTUtilMeshExporter()
{
    if (m_ownsStream && m_stream != nullptr)
        delete m_stream;
    // The session ends after the stream: the toolkit's exporter goes with it.
    m_session.reset();
}

int JTUtilMeshExporter::VersionOption(JTVersionEnum version)
{
    switch (version)
    {
    case eJTVersion105:
        return 25;
    case eJTVersion100:
        return 23;
    case eJTVersion95:
        return 21;
    default:
        return 19;
    }
}

double JTUtilMeshExporter::ScaleFactor() const
{
    if (!m_scaleToMeters)
        return 1.0;
    // Whether the unit is specified is not asked: a mesh without one counts as centimetres
    // (the host's factor for "no unit" is 1).
    UnitTypeEnum unit = eUnitNone;
    m_mesh->LengthUnit(unit);
    return UnitUtil::ScaleFactorToCM(unit) * kMetresPerCentimetre;
}

bool JTUtilMeshExporter::Export(JtkPolygonSet*& polygonSet)
{
    polygonSet = nullptr;
    if (m_mesh == nullptr)
        return true;
    JTUtilMeshPolygonWriter writer(*m_mesh, ScaleFactor(), m_colorCache);
    const unsigned long count = m_mesh->PolygonCount();
    writer.ExpectPolygons(count);
    try
    {
        for (unsigned long i = 0; i < count; ++i)
            writer.Write(i, polygonSet);
    }
    catch (...)
    {
        // The host's exception goes on to the caller, who never sees the set: it goes here.
        const JtkEntityPtr<JtkPolygonSet> unfinished(polygonSet);
        polygonSet = nullptr;
        throw;
    }
    return true;
}

bool JTUtilMeshExporter::Export(int& length, unsigned char*& buffer)
{
    length = 0;
    buffer = nullptr;
    if (m_stream == nullptr)
        return false;
    // Held until the image is written, and released afterwards: the image is all that the
    // caller gets, so nothing else may keep the part alive.
    JtkEntityPtr<JtkPart> part = JtkEntityFactory::createPart(JtkString(), 0, -1);
    if (!part)
        return false;
    part->setUnits(kImageUnits);
    JtkPolygonSet* polygonSet = nullptr;
    Export(polygonSet);
    if (polygonSet == nullptr)
        return false;
    part->addShape(polygonSet, kFinestLod);
    m_stream->SetRoot(part.get());
    const bool written = m_stream->ExportBuffer(length, buffer);
    // The part dies with this call; the stream must not keep pointing at it.
    m_stream->SetRoot(nullptr);
    return written;
}

void JTUtilMeshExporter::DeleteMemory(unsigned char* buffer)
{
    JTUtilUtility::JtDelete(buffer);
}

} // namespace ZYL
