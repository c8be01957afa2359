// Fuzz target for the import driver: every input is imported once per level-of-detail choice,
// each time with a fresh cache and collector, and everything the import made is then asked
// what a host would ask of it. Many of the objects read their toolkit entities again when they
// are queried (styles, textures, primitive shapes), so the questions reach code that the import
// alone does not. A polygon that names a vertex, normal or texture vertex the mesh does not have
// is a wrong result, not a crash; it is turned into one so that the fuzzer reports it.
#include "import/JTCacheHelper.h"
#include "import/JTUtilMeshUtil.h"
#include "platform/host/Color.h"
#include "platform/host/ICurve.h"
#include "platform/host/IExtensionGeometry.h"
#include "platform/host/IGeometricSet.h"
#include "platform/host/ILod.h"
#include "platform/host/IMaterialTexture.h"
#include "platform/host/IPolyLineData.h"
#include "platform/host/IPolygon.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/IRenderStyle.h"
#include "platform/host/ITextureVertexSet.h"
#include "platform/host/JTPrimData.h"
#include "platform/host/ObjectCollector.h"
#include "platform/jtk/JtkCallLog.h"
#include "platform/jtk/JtkMessageLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace ZYL;

namespace
{

// Big enough for any JT file the reader takes and small enough for the driver's int size.
constexpr size_t kMaxInput = size_t(std::numeric_limits<int>::max());

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckIndices(const uint32_t* indices, unsigned count, unsigned long limit)
{
    if (indices == nullptr)
        return;
    for (unsigned k = 0; k < count; ++k)
        Require(indices[k] < limit);
}

void ProbeMesh(IPolygonMesh& mesh)
{
    const unsigned long vertices = mesh.VertexCount();
    const unsigned long normals = mesh.NormalCount();
    for (unsigned long i = 0; i < vertices; ++i)
        (void)mesh.VertexAt(static_cast<unsigned>(i));
    for (unsigned long i = 0; i < normals; ++i)
        (void)mesh.NormalAt(static_cast<unsigned>(i));
    std::vector<unsigned long> textureVertices;
    for (unsigned long t = 0; t < mesh.TextureVertexSetCount(); ++t)
        textureVertices.push_back(mesh.TextureVertexSetAt(static_cast<unsigned>(t))->VertexCount());
    for (unsigned long p = 0; p < mesh.PolygonCount(); ++p)
    {
        const IPolygon* polygon = nullptr;
        Require(mesh.PolygonAt(p, polygon) == eValueSpecified && polygon != nullptr);
        const unsigned count = polygon->VertexCount();
        CheckIndices(polygon->VertexIndices(), count, vertices);
        CheckIndices(polygon->NormalIndices(), count, normals);
        for (unsigned t = 0; t < polygon->TextureSetCount(); ++t)
        {
            Require(t < textureVertices.size());
            CheckIndices(polygon->TextureVertexIndices(t), count, textureVertices[t]);
        }
    }
    IdSetSet styleSets;
    const bool hasStyleSets = mesh.PolygonStyles(styleSets) == eValueSpecified;
    unsigned index = 0;
    for (int p = 0; mesh.PolygonStyleIndex(p, index) == eValueSpecified; ++p)
        Require(hasStyleSets && index < styleSets.Size());
    UTF8String lodId;
    mesh.LodId(lodId);
}

void ProbeGeometricSet(IGeometricSet& set)
{
    const size_t children = set.ChildCount();
    for (size_t i = 0; i < children; ++i)
        (void)set.ChildIdAt(i);
}

void ProbeCurve(ICurve& curve)
{
    for (size_t i = 0; i < curve.CurveDataCount(); ++i)
    {
        auto* polyline = dynamic_cast<IPolyLineData*>(curve.CurveDataAt(i));
        if (polyline == nullptr)
            continue;
        unsigned points = 0;
        polyline->PointCount(points);
        double x = 0;
        double y = 0;
        double z = 0;
        for (unsigned k = 0; k < points; ++k)
            Require(polyline->PointAt(k, x, y, z) == eDataSuccess);
    }
}

void ProbeExtension(IExtensionGeometry& shape)
{
    ExtensionDataContent content;
    if (shape.ExtensionDataByTypeId(JTPrimExtensionData::JTPrimData::kTypeId, content) ==
        eValueSpecified)
        Require(JTPrimExtensionData::JTPrimData::FromExtensionDataContent(content) != nullptr);
}

void ProbeStyle(IRenderStyle& style)
{
    Color colour;
    style.DiffuseColor(colour);
    style.AmbientColor(colour);
    style.EmissionColor(colour);
    style.SpecularColor(colour);
    double shininess = 0;
    style.Shininess(shininess);
    UTF8String texture;
    style.DiffuseTexture(texture);
}

void ProbeTexture(IMaterialTexture& texture)
{
    UTF16String path;
    texture.TextureFileReference(path);
    int width = 0;
    int height = 0;
    texture.TextureImageDimensions(width, height);
    double u = 0;
    double v = 0;
    texture.TextureCenter(u, v);
    texture.TextureOffset(u, v);
    texture.TextureScale(u, v);
    texture.RotateAngle(u);
    IMaterialTexture::TextureWrapEnum wrap = IMaterialTexture::eWrapNone;
    texture.ProcedureU(wrap);
    texture.ProcedureV(wrap);
}

void Probe(IObject& object)
{
    (void)object.Id();
    (void)object.Label();
    if (auto* geometry = dynamic_cast<IGeometry*>(&object))
        (void)geometry->Styles();
    if (auto* mesh = dynamic_cast<IPolygonMesh*>(&object))
        ProbeMesh(*mesh);
    else if (auto* set = dynamic_cast<IGeometricSet*>(&object))
        ProbeGeometricSet(*set);
    else if (auto* curve = dynamic_cast<ICurve*>(&object))
        ProbeCurve(*curve);
    else if (auto* shape = dynamic_cast<IExtensionGeometry*>(&object))
        ProbeExtension(*shape);
    else if (auto* style = dynamic_cast<IRenderStyle*>(&object))
        ProbeStyle(*style);
    else if (auto* texture = dynamic_cast<IMaterialTexture*>(&object))
        ProbeTexture(*texture);
    else if (auto* lod = dynamic_cast<ILod*>(&object))
        (void)lod->LodName();
}

void Import(const uint8_t* data, size_t size, LODEnum lod)
{
    // The driver takes a mutable buffer; it only reads it.
    std::vector<unsigned char> buffer(data, data + size);
    JTCacheHelper cache;
    ObjectCollector collector;
    std::vector<IObject*> objects;
    JTUtilMeshUtil::QueryMeshFromJTFile(buffer.data(), static_cast<int>(size), &cache, objects,
                                        &collector, lod, true, UTF8String("fuzz"), IdSetSet(),
                                        UTF16String("fuzz"));
    for (IObject* object : objects)
        Probe(*object);
    // Probing may add styles to the collector, so it is counted anew at every step.
    for (size_t i = 0; i < collector.ObjectCount(); ++i)
        Probe(*collector.ObjectAt(i));
    // Meshes and geometric sets are the caller's; primitive shapes belong to the collector.
    for (IObject* object : objects)
        if (collector.QueryObject(object->Id()) != object)
            delete object;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxInput)
        return 0;
    for (LODEnum lod : {eLODFirst, eLODLast, eLODAll, LODEnum(3)})
        Import(data, size, lod);
    // The toolkit keeps every message and call for tests to read; a long run would pile up.
    JtkMessageLog::clear();
    JtkCallLog::clear();
    return 0;
}
