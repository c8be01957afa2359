/*
 * Gathers annotation graphics, labels, plane frames and visibility from host visits into tables
 * keyed by id, then turns each collected callout into at most one JT entity. The result depends on
 * visit order: a mesh or curve fills graphicData, an element styles those entries and lists them,
 * and a callout copies them into its own collection and empties the table. Sketches and geometric
 * sets move visibility records under their own ids. Export reads the tables through
 * CreatePMIEntity, which prefers a semantic entity and falls back to a note with graphics.
 */
#include "pmi/JTUtilPMIExporter.h"

#include "appearance/JTUtilPMIStyle.h"
#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "export/JTUtilHelper.h"
#include "platform/host/IAnnotationCallout.h"
#include "platform/host/IAnnotationCalloutElement.h"
#include "platform/host/IBrep.h"
#include "platform/host/ICurve.h"
#include "platform/host/IGeometricSet.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/ISketch.h"
#include "platform/host/IWorkAxis.h"
#include "platform/host/IWorkPlane.h"
#include "platform/host/IWorkPoint.h"
#include "platform/host/PMIBase.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"

#include <cmath>

namespace ZYL
{
namespace
{

using namespace PMI3DAExtensionData;

// The visibility table is keyed by id paths, outermost container first; this makes the path of an
// object that has not been put under a container.
IdSet IdSetOf(const UTF8String& id)
{
    IdSet set;
    set.AddWithoutUniquenessCheck(id);
    return set;
}

// The JT type of a semantic object, or 0 for a kind that has none. A datum target is a kind of
// datum, so it is asked for first.
JtkEntity::TypeID TypeOfSemanticObject(const PMIBase* object)
{
    if (dynamic_cast<const DimensionalSize*>(object))
        return JtkEntity::kPMIDimension;
    if (dynamic_cast<const DimensionalLocation*>(object))
        return JtkEntity::kPMIDimension;
    if (dynamic_cast<const GeometricTolerance*>(object))
        return JtkEntity::kPMIGeometricTolerance;
    if (dynamic_cast<const DatumTarget*>(object))
        return JtkEntity::kPMIDatumTarget;
    if (dynamic_cast<const Datum*>(object))
        return JtkEntity::kPMIDatum;
    if (dynamic_cast<const SimpleNote*>(object))
        return JtkEntity::kPMINote;
    // With 0, CreateSemanticPMIEntity makes nothing and CreatePMIEntity goes on to the callout's
    // next semantic id.
    return 0;
}

// The frame of an annotation plane: its x axis from the plane's x direction when it has one,
// else from the world axis least aligned with the normal (the later axis on a tie).
Transf FrameOfPlane(const IWorkPlane* plane)
{
    Position origin;
    plane->Origin(origin.x, origin.y, origin.z);
    Vector normal;
    plane->PlaneNormal(normal.x, normal.y, normal.z);
    Vector xDirection;
    Vector xAxis;
    Vector yAxis;
    if (plane->XDirection(xDirection.x, xDirection.y, xDirection.z) == eValueSpecified)
    {
        xAxis = xDirection.Normalised();
        yAxis = (normal * xAxis).Normalised();
        return Transf::CoordinateTransf(origin, xAxis, yAxis);
    }
    const Vector n = normal.Normalised();
    const Vector axes[3] = {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)};
    int chosen = 0;
    double smallest = std::fabs(axes[0] % n);
    for (int i = 1; i < 3; ++i)
    {
        const double d = std::fabs(axes[i] % n);
        if (d <= smallest)
        {
            smallest = d;
            chosen = i;
        }
    }
    // Taking the least aligned axis keeps this cross product away from zero length. For n = (0, 0,
    // 1) the magnitudes are 0, 0 and 1, the tie picks the world y axis, and x = (1, 0, 0) and y =
    // (0, 1, 0) come out.
    xAxis = (axes[chosen] * n).Normalised();
    yAxis = (n * xAxis).Normalised();
    return Transf::CoordinateTransf(origin, xAxis, yAxis);
}

// A toolkit text from host text, through its UTF-8 bytes.
JtkString ToJtkString(const UTF16String& text)
{
    const std::string utf8 = text.ToUTF8();
    return JtkString(utf8.c_str());
}

} // namespace

JTUtilPMIExporter::JTUtilPMIExporter(JTUtilHelper* registry_) : registry(registry_) {}

JTUtilPMIExporter::~JTUtilPMIExporter() = default;

void JTUtilPMIExporter::RecordVisibility(const UTF8String& id, const IdSet& styles, bool visible)
{
    visibility[IdSetOf(id)] = Visibility(styles, visible);
}

void JTUtilPMIExporter::RecordGeometryVisibility(IGeometry* geometry)
{
    RecordVisibility(geometry->Id(), geometry->Styles(), geometry->IsVisible());
}

// Moves a member's record to a key with the container's id in front, so a curve's {c} becomes {s,
// c} under sketch s, and {g, s, c} once geometric set g takes s. A member without a record is
// passed over, so members must have been recorded before their container is visited.
void JTUtilPMIExporter::RekeyUnder(const UTF8String& containerId, const IdSet& memberIds)
{
    for (const UTF8String& member : memberIds)
    {
        // Keys that start with member sort together, from the key of member alone on.
        auto found = visibility.lower_bound(IdSetOf(member));
        if (found == visibility.end() || found->first.IsEmpty() || found->first[0] != member)
            continue;
        IdSet key = IdSetOf(containerId);
        for (const UTF8String& id : found->first)
            key.AddWithoutUniquenessCheck(id);
        // Key and value are copied out before the erase, which invalidates found.
        Visibility value = found->second;
        visibility.erase(found);
        visibility[key] = value;
    }
}

void JTUtilPMIExporter::FeedSemanticPMI(IObject* object)
{
    if (!SemanticExtensionDataCache::HasExtensionData(object))
        return;
    // The cache exists only once some object has carried extension data, so the export methods
    // test it for null before use.
    if (!semanticCache)
        semanticCache = std::make_unique<SemanticExtensionDataCache>();
    semanticCache->InitWithOccurrencePathFrom(object);
}

void JTUtilPMIExporter::VisitAnnotationCalloutElement(IAnnotationCalloutElement* element)
{
    if (element == nullptr)
        return;
    JTUtilPMIStyle style;
    const bool styled =
        registry != nullptr && registry->RenderStyleCache().GetPMIStyle(element->StyleIds(), style);

    const UTF16String label = element->Label();
    IdSet childIds;
    const size_t childCount = element->ChildCount();
    for (size_t i = 0; i < childCount; ++i)
        childIds.AddWithoutUniquenessCheck(element->ChildIdAt(i).Id());
    for (const UTF8String& childId : childIds)
    {
        // The element's graphics become part of the annotation, not geometry of their own.
        if (registry != nullptr)
            registry->RemovePSOrJT(childId);
        // Tested after the removal, because an unstyled element's graphics must leave ordinary
        // export too.
        if (!styled)
            continue;
        // The style has to be set here, since the callout copies the arrays and a style applied
        // afterwards would not reach the copy.
        auto found = graphicData.find(childId);
        if (found != graphicData.end())
            found->second->ApplyStyle(style);
    }
    annotations.emplace(element->Id(), Annotation(label, childIds));
}

void JTUtilPMIExporter::VisitAnnotationCallout(IAnnotationCallout* callout)
{
    if (callout == nullptr)
        return;
    FeedSemanticPMI(callout);

    auto graphics = std::make_unique<JTUtilPMICalloutGraphics>();
    UTF8String planeId;
    if (callout->AnnotationPlaneId(planeId) == eValueSpecified)
        graphics->planeId = planeId;

    const UTF16String label = callout->Label();
    IdSet childIds;
    const size_t childCount = callout->ChildCount();
    for (size_t i = 0; i < childCount; ++i)
    {
        const UTF8String childId = callout->ChildIdAt(i).Id();
        childIds.AddWithoutUniquenessCheck(childId);
        auto element = annotations.find(childId);
        // A child that was not visited as an element stays in childIds but brings no graphics.
        if (element == annotations.end())
            continue;
        for (const UTF8String& graphicId : element->second.second)
        {
            auto found = graphicData.find(graphicId);
            if (found != graphicData.end())
                graphics->Add(found->second.get());
        }
    }
    // Graphics not taken by this callout belong to no callout: the next callout collects only
    // what is visited after this one.
    graphicData.clear();

    const UTF8String id = callout->Id();
    // emplace keeps the first entry for an id, so a callout visited twice retains its first label
    // and graphics, while RecordVisibility takes the latest state.
    annotations.emplace(id, Annotation(label, childIds));
    callouts.emplace(id, std::move(graphics));
    RecordVisibility(id, IdSet(), callout->IsVisible());
}

void JTUtilPMIExporter::VisitPolygonMesh(IPolygonMesh* mesh)
{
    if (mesh == nullptr)
        return;
    auto data = std::make_unique<JTUtilPMIPolygonData>();
    data->SetFromMesh(mesh);
    graphicData.emplace(mesh->Id(), std::move(data));
    RecordGeometryVisibility(mesh);
}

void JTUtilPMIExporter::VisitCurve(ICurve* curve)
{
    if (curve == nullptr)
        return;
    auto data = std::make_unique<JTUtilPMIPolylineData>();
    data->SetFromCurve(curve);
    graphicData.emplace(curve->Id(), std::move(data));
    RecordGeometryVisibility(curve);
}

void JTUtilPMIExporter::VisitWorkPlane(IWorkPlane* plane)
{
    if (plane == nullptr)
        return;
    RecordGeometryVisibility(plane);
    // Frames are looked up only during Export, so a plane may be visited before or after the
    // callouts lying on it.
    planeFrames[plane->Id()] = FrameOfPlane(plane);
}

void JTUtilPMIExporter::VisitWorkAxis(IWorkAxis* axis)
{
    if (axis != nullptr)
        RecordGeometryVisibility(axis);
}

void JTUtilPMIExporter::VisitWorkPoint(IWorkPoint* point)
{
    if (point != nullptr)
        RecordGeometryVisibility(point);
}

void JTUtilPMIExporter::VisitBrep(IBrep* body)
{
    if (body == nullptr)
        return;
    FeedSemanticPMI(body);
    RecordGeometryVisibility(body);
}

void JTUtilPMIExporter::VisitSketch(ISketch* sketch)
{
    if (sketch == nullptr)
        return;
    const UTF8String id = sketch->Id();
    RekeyUnder(id, sketch->CurveIds());
    RekeyUnder(id, sketch->PointIds());
}

void JTUtilPMIExporter::VisitGeometricSet(IGeometricSet* set)
{
    if (set == nullptr)
        return;
    IdSet childIds;
    const size_t childCount = set->ChildCount();
    for (size_t i = 0; i < childCount; ++i)
        childIds.AddWithoutUniquenessCheck(set->ChildIdAt(i).Id());
    RekeyUnder(set->Id(), childIds);
}

// Gives a pointer into planeFrames, valid while that entry stays in the map. Null, for an empty or
// unknown id, makes JTUtilPMICalloutGraphics::ApplyTo leave out the visual frame.
const Transf* JTUtilPMIExporter::PlaneFrame(const UTF8String& planeId) const
{
    if (planeId.IsEmpty())
        return nullptr;
    auto found = planeFrames.find(planeId);
    return found == planeFrames.end() ? nullptr : &found->second;
}

// An id with no annotation record leaves the entity's name untouched; entity must not be null.
void JTUtilPMIExporter::NameAfterCallout(JtkPMIEntity* entity, const UTF8String& calloutId) const
{
    auto found = annotations.find(calloutId);
    if (found != annotations.end())
        entity->setName(ToJtkString(found->second.first));
}

void JTUtilPMIExporter::Export(JtkUnitHierarchy* node, JTUtilComponentChildrenMap& childrenMap)
{
    for (auto& entry : callouts)
    {
        const UTF8String& calloutId = entry.first;
        JtkPMIEntity* made = CreatePMIEntity(calloutId, *entry.second, node);
        // Null means the callout had neither a usable semantic object nor anything to draw, or
        // that the factory made no entity.
        if (made == nullptr)
            continue;
        // Held while it is being finished.
        JtkEntityPtr<JtkPMIEntity> entity(made);
        // Matches only a record under the callout's id alone; without one the entity is kept as
        // made but gets no children entry and no blanked state.
        auto found = visibility.find(IdSetOf(calloutId));
        if (found == visibility.end())
            continue;
        const IdSet& styles = found->second.first;
        const bool visible = found->second.second;
        JTUtilComponentChildrenMap::Entry child;
        child.styleIds = styles;
        child.visible = visible;
        child.occurrencePath = IdSetOf(calloutId);
        childrenMap.Add(JTUtilComponentChildrenMap::Key(entity->getCadType(), entity->getId(),
                                                        JTUtilComponentChildrenMap::kSpare),
                        child);
        // The flag is the inverse of visibility, 0 for shown and 1 for hidden; the cast is valid
        // only for annotation subtypes.
        if (entity->isOfSubType(JtkEntity::kPMIAnnotation))
            static_cast<JtkPMIAnnotation*>(made)->setBlanked(visible ? 0 : 1);
    }
    // Cleared only after the loop, since CreatePMIEntity reads the semantic cache and the loop
    // holds references into callouts and visibility.
    semanticCache.reset();
    graphicData.clear();
    callouts.clear();
    visibility.clear();
}

JtkPMIEntity* JTUtilPMIExporter::CreatePMIEntity(const UTF8String& calloutId,
                                                 JTUtilPMICalloutGraphics& graphics,
                                                 JtkUnitHierarchy* node)
{
    const SemanticExtensionData* semantic =
        semanticCache ? semanticCache->TranslatedSemanticExtensionData(calloutId) : nullptr;
    if (semantic != nullptr)
    {
        // The order of the sets decides which entity a callout gets: the first id that yields one
        // ends the search, so a callout with a geometric tolerance and a datum among its shape
        // aspects becomes a tolerance, and the datum is not made.
        const PMIIdSet* sets[] = {&semantic->DimensionalLocationIds(),
                                  &semantic->DimensionalSizeIds(),
                                  &semantic->GeometricToleranceIds(), &semantic->SimpleNoteIds(),
                                  &semantic->ShapeAspectIds()};
        for (const PMIIdSet* ids : sets)
        {
            for (size_t i = 0; i < ids->Size(); ++i)
            {
                if (JtkPMIEntity* entity =
                        CreateSemanticPMIEntity(calloutId, ids->At(i), graphics, node))
                    return entity;
            }
        }
    }
    // This test guards only the fallback: a semantic entity is made above even when there are no
    // graphics to draw.
    if (graphics.IsEmpty())
        return nullptr;
    JtkPMIEntity* entity = JtkEntityFactory::createPMI(JtkEntity::kPMINote, node);
    if (entity == nullptr)
        return nullptr;
    graphics.ApplyTo(entity, PlaneFrame(graphics.planeId));
    NameAfterCallout(entity, calloutId);
    return entity;
}

JtkPMIEntity* JTUtilPMIExporter::CreateSemanticPMIEntity(const UTF8String& calloutId,
                                                         const UTF8String& semanticId,
                                                         JTUtilPMICalloutGraphics& graphics,
                                                         JtkUnitHierarchy* node)
{
    const PMIBase* object = semanticCache ? semanticCache->PMIObject(semanticId) : nullptr;
    if (object == nullptr)
        return nullptr;
    // The type is settled before the factory call, so an unsupported object leaves no entity
    // behind under node.
    const JtkEntity::TypeID type = TypeOfSemanticObject(object);
    if (type == 0)
        return nullptr;
    JtkPMIEntity* entity = JtkEntityFactory::createPMI(type, node);
    if (entity == nullptr)
        return nullptr;
    graphics.ApplyTo(entity, PlaneFrame(graphics.planeId));
    NameAfterCallout(entity, calloutId);
    // Only annotation subtypes take a description here; the check must come before the
    // static_cast, which verifies nothing itself.
    if (entity->isOfSubType(JtkEntity::kPMIAnnotation))
        static_cast<JtkPMIAnnotation*>(entity)->setDescription(ToJtkString(object->Description()));
    return entity;
}

} // namespace ZYL
