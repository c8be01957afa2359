#include "platform/jtk/format/pmi/PmiInfo.h"

#include "platform/jtk/format/JtFileInfo.h"
#include "platform/jtk/format/pmi/PmiLayout.h"
#include "platform/jtk/format/pmi/PmiReader.h"
#include "platform/jtk/format/pmi/PmiScene.h"
#include "platform/jtk/format/pmi/PmiSegments.h"

#include <set>

namespace jt
{
namespace pmi
{

namespace
{

// Generic entities named by the typed kind they stand for, where there is one.
std::string GenericKind(uint16_t type)
{
    switch (type)
    {
    case kGenericDimension:
        return "dimension";
    case kGenericNote:
    case kGenericFaceNote:
    case kGenericViewLabelNote:
        return "note";
    case kGenericGdt:
    case kGenericFeatureControlFrame:
        return "feature control frame";
    case kGenericDatumFeatureSymbol:
        return "datum feature symbol";
    case kGenericDatumTarget:
        return "datum target";
    case kGenericCoordinateSystem:
        return "coordinate system";
    case kGenericReferenceGeometry:
        return "reference geometry";
    case kGenericReferencePoint:
        return "reference point";
    case kGenericReferenceAxis:
        return "reference axis";
    case kGenericReferencePlane:
        return "reference plane";
    }
    return "generic";
}

NodeInfo Summary(const Manager& m)
{
    NodeInfo out;
    const NodePmi scene = SceneFromManager(m);
    size_t i = 0;
    for (const std::vector<Entity>* list : {&m.entities, &m.generic})
    {
        for (const Entity& e : *list)
        {
            InfoEntity entity;
            entity.kind =
                e.kind == EntityKind::Generic ? GenericKind(e.type) : EntityKindName(e.kind);
            entity.name = scene.entities[i].name;
            entity.text = scene.entities[i].text;
            ++out.kinds[entity.kind];
            if (const size_t points = scene.entities[i].polylines.points.size() / 3)
                out.polylineVertices[entity.kind] += points;
            out.entities.push_back(std::move(entity));
            ++i;
        }
    }
    for (const PmiModelView& v : scene.views)
    {
        InfoView view;
        view.name = v.name;
        view.active = v.active;
        view.camera = v.cameraType == 0 ? "perspective" : "orthographic";
        view.eye = v.eye;
        view.target = v.target;
        view.direction = v.direction;
        view.angle = v.twist;
        view.viewportDiameter = v.viewportDiameter.value_or(0.0);
        out.views.push_back(std::move(view));
    }
    return out;
}

std::string Key(const Guid& id)
{
    return id.toString();
}

} // namespace

void ReadPmiInfo(const JtDocument& doc, JtFileInfo& info, ReadNotes& messages)
{
    info.pmi = FileInfo{};
    std::set<std::string> linked;
    for (InfoNode& node : info.nodes)
    {
        const LsgAtom* link = doc.graph().property(node.id, "JT_LLPROP_PMI");
        if (!link || link->kind != LsgAtomKind::LateLoaded)
            continue;
        LinkedPmi pmi;
        ReadLinkedPmi(doc, node.id, pmi);
        if (linked.insert(Key(link->segmentId)).second)
        {
            ++info.pmi.segments;
            ++(pmi.read ? info.pmi.read : info.pmi.failed);
        }
        if (!pmi.read)
        {
            messages.push_back("PMI not read: " + pmi.problem);
            continue;
        }
        node.pmi = Summary(pmi.manager);
    }
    // PMI Data segments no node links to still count, read or not.
    for (const TocEntry& entry : doc.toc())
    {
        if (entry.type() != segment_type::kPmi || linked.count(Key(entry.id)) != 0)
            continue;
        ++info.pmi.segments;
        SegmentData segment;
        Manager m;
        std::string error;
        std::string note;
        if (doc.openSegment(entry, segment, error) &&
            ReadPmiSegment(segment, doc.header(), doc.budget(), m, note, error) && note.empty())
        {
            ++info.pmi.read;
            continue;
        }
        ++info.pmi.failed;
        messages.push_back("PMI not read: " + (error.empty() ? note : error));
    }
}

} // namespace pmi
} // namespace jt
