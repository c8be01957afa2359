// JTUtilPMIExporter: turns the annotation callouts handed to the export registry into JT PMI
// entities under a part.
//
// The registry hands every PMI participant (meshes and curves that draw annotations, callout
// elements, callouts, work planes, bodies with semantic PMI, sketches and geometric sets) to
// one exporter as a host object visitor. The visits sort what they are given into tables:
// graphics per mesh or curve, graphics per callout, labels and children of callouts and
// elements, work plane frames, and a visibility register. The host visits, for each callout,
// first the meshes and curves that draw it, then its elements, then the callout itself: a
// callout takes the graphics of its elements and every pending graphic is then dropped.
//
// Export makes one entity per callout under the part's node: a semantic entity (dimension,
// tolerance, datum, datum target or note) where semantic PMI is known for the callout,
// otherwise a note that carries only the graphics. Each gets the callout's label as name, its
// graphics with a visual frame on the annotation plane, and a blanked state from the callout's
// visibility, and is entered in the part's children map.
//
// Ownership: the exporter owns its graphics, its callout collections and the semantic cache it
// makes on first need; the registry (not owned) makes the exporter and deletes it after
// Export.
#pragma once

#include "platform/host/IdSet.h"
#include "platform/host/ObjectVisitor.h"
#include "platform/host/SemanticExtensionDataCache.h"
#include "platform/host/Transf.h"
#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"
#include "pmi/JTUtilPMICalloutGraphics.h"
#include "pmi/JTUtilPMIGraphicData.h"

#include <map>
#include <memory>
#include <utility>

class JtkPMIEntity;
class JtkUnitHierarchy;

namespace ZYL
{

class IGeometry;
class IObject;
class JTUtilComponentChildrenMap;
class JTUtilHelper;

class JTUtilPMIExporter : public ObjectVisitor
{
public:
    explicit JTUtilPMIExporter(JTUtilHelper* registry);
    ~JTUtilPMIExporter() override;
    JTUtilPMIExporter(const JTUtilPMIExporter&) = delete;
    JTUtilPMIExporter& operator=(const JTUtilPMIExporter&) = delete;

    // Styles the element's graphics, withdraws them from ordinary export, records the element.
    void VisitAnnotationCalloutElement(IAnnotationCalloutElement* element) override;
    // Collects the callout's graphics and records it.
    void VisitAnnotationCallout(IAnnotationCallout* callout) override;
    void VisitPolygonMesh(IPolygonMesh* mesh) override;
    void VisitCurve(ICurve* curve) override;
    // Records the plane's frame, for annotations that lie on it.
    void VisitWorkPlane(IWorkPlane* plane) override;
    void VisitWorkAxis(IWorkAxis* axis) override;
    void VisitWorkPoint(IWorkPoint* point) override;
    // Takes in the body's semantic PMI.
    void VisitBrep(IBrep* body) override;
    // Re-key the visibility of their members under themselves.
    void VisitSketch(ISketch* sketch) override;
    void VisitGeometricSet(IGeometricSet* set) override;

    // Makes the JT PMI entities of the collected callouts under node and enters them in
    // childrenMap, then drops what was collected.
    void Export(JtkUnitHierarchy* node, JTUtilComponentChildrenMap& childrenMap);

private:
    using Annotation = std::pair<UTF16String, IdSet>; // label, child ids
    using Visibility = std::pair<IdSet, bool>;        // style ids, visible

    void RecordVisibility(const UTF8String& id, const IdSet& styles, bool visible);
    void RecordGeometryVisibility(IGeometry* geometry);
    void RekeyUnder(const UTF8String& containerId, const IdSet& memberIds);
    void FeedSemanticPMI(IObject* object);
    const Transf* PlaneFrame(const UTF8String& planeId) const;
    void NameAfterCallout(JtkPMIEntity* entity, const UTF8String& calloutId) const;

    JtkPMIEntity* CreatePMIEntity(const UTF8String& calloutId, JTUtilPMICalloutGraphics& graphics,
                                  JtkUnitHierarchy* node);
    JtkPMIEntity* CreateSemanticPMIEntity(const UTF8String& calloutId, const UTF8String& semanticId,
                                          JTUtilPMICalloutGraphics& graphics,
                                          JtkUnitHierarchy* node);

    JTUtilHelper* registry;
    std::unique_ptr<PMI3DAExtensionData::SemanticExtensionDataCache> semanticCache;
    std::map<UTF8String, std::unique_ptr<JTUtilPMIGraphicData>> graphicData;
    std::map<UTF8String, std::unique_ptr<JTUtilPMICalloutGraphics>> callouts;
    std::map<UTF8String, Annotation> annotations;
    std::map<UTF8String, Transf> planeFrames;
    std::map<IdSet, Visibility> visibility;
};

} // namespace ZYL
