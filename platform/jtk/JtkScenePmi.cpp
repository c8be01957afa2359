#include "platform/jtk/JtkScenePmi.h"

#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkPMIAnnotation.h"
#include "platform/jtk/JtkPMIModelView.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"

#include <algorithm>
#include <map>

namespace JtkScenePmi
{

namespace
{

using Kind = jt::PmiEntity::Kind;

struct KindType
{
    Kind kind;
    JtkEntity::TypeID type;
};

const KindType kKindTypes[] = {
    {Kind::Dimension, JtkEntity::kPMIDimension},
    {Kind::GeometricTolerance, JtkEntity::kPMIGeometricTolerance},
    {Kind::Datum, JtkEntity::kPMIDatum},
    {Kind::DatumTarget, JtkEntity::kPMIDatumTarget},
    {Kind::Note, JtkEntity::kPMINote},
    {Kind::ReferencePoint, JtkEntity::kPMIReferencePoint},
    {Kind::ReferenceAxis, JtkEntity::kPMIReferenceAxis},
    {Kind::ReferencePlane, JtkEntity::kPMIReferencePlane},
};

void Note(std::vector<std::string>& messages, const std::string& text)
{
    if (std::find(messages.begin(), messages.end(), text) == messages.end())
        messages.push_back(text);
}

// Every accepted polyline call, one after the other, as 3D points.
jt::PmiPolylines Polylines(const JtkPMIVisualEntity& e)
{
    jt::PmiPolylines out;
    for (const JtkPMIVisualEntity::Polylines& p : e.visualPolylines())
    {
        if (p.numOffsets < 2 || p.dimension < 2 || p.dimension > 3)
            continue;
        const int base = out.offsets.empty() ? 0 : out.offsets.back();
        const int firstPolyline = static_cast<int>(out.count());
        if (!out.offsets.empty())
            out.offsets.pop_back();
        for (int offset : p.offsets)
            out.offsets.push_back(base + offset);
        const size_t points = static_cast<size_t>(p.offsets.back());
        for (size_t i = 0; i < points; ++i)
        {
            for (int k = 0; k < 3; ++k)
                out.points.push_back(k < p.dimension ? p.points[i * size_t(p.dimension) + size_t(k)]
                                                     : 0.0);
        }
        const size_t count = static_cast<size_t>(p.numOffsets - 1);
        for (size_t i = 0; i + 1 < p.groups.size(); i += 2)
        {
            out.groups.push_back(p.groups[i] + firstPolyline);
            out.groups.push_back(p.groups[i + 1]);
        }
        const bool styled = p.hasStyles || !out.styles.empty();
        if (styled)
        {
            out.styles.resize(size_t(firstPolyline), 0);
            for (size_t i = 0; i < count; ++i)
                out.styles.push_back(p.hasStyles ? p.styles[i] : 0);
        }
        const bool coloured = p.hasColors || !out.colours.empty();
        if (coloured)
        {
            out.colours.resize(size_t(firstPolyline) * 4, 1.0);
            for (size_t i = 0; i < count; ++i)
            {
                for (int k = 0; k < 4; ++k)
                {
                    const bool given = p.hasColors && k < p.colorComponents;
                    out.colours.push_back(
                        given ? p.colors[i * size_t(p.colorComponents) + size_t(k)] : 1.0);
                }
            }
        }
    }
    return out;
}

void Look(const JtkPMIReferenceGeometry& g, jt::PmiEntity& s)
{
    s.diffuse = g.materialDiffuseColour();
    s.ambient = g.materialAmbientColour();
    s.emission = g.materialEmissionColour();
    s.specular = g.materialSpecularColour();
    s.shininess = g.materialShininess();
    s.drawType = g.drawStyleType();
    s.drawWidth = g.drawStyleWidth();
    s.visible = g.visibility();
}

template <size_t N> void Points(const std::optional<std::array<double, N>>& p, jt::PmiEntity& s)
{
    if (p)
        s.points.assign(p->begin(), p->end());
}

} // namespace

jt::NodePmi fromNode(const JtkUnitHierarchy& node, std::vector<std::string>& messages)
{
    jt::NodePmi out;
    std::map<std::pair<int, int>, int> index; // (id, CAD type) -> scene entity
    std::vector<const JtkPMIModelView*> views;
    const int count = node.numPMI(JtkEntity::kPMIEntity);
    for (int i = 0; i < count; ++i)
    {
        const auto* entity =
            dynamic_cast<const JtkPMIEntity*>(node.getPMI(JtkEntity::kPMIEntity, i));
        if (entity == nullptr)
            continue;
        if (const auto* view = dynamic_cast<const JtkPMIModelView*>(entity))
        {
            views.push_back(view);
            continue;
        }
        const KindType* kind = nullptr;
        for (const KindType& k : kKindTypes)
            kind = k.type == entity->typeID() ? &k : kind;
        if (kind == nullptr)
            continue;
        jt::PmiEntity s;
        s.kind = kind->kind;
        s.name = entity->getName().utf8();
        if (const auto* visual = dynamic_cast<const JtkPMIVisualEntity*>(entity))
        {
            s.polylines = Polylines(*visual);
            if (!visual->visualFrames().empty())
                s.frame = visual->visualFrames().back();
            if (!visual->visualPolygonData().empty())
                Note(messages, "filled PMI graphics (polygon data) are not written");
        }
        if (const auto* annotation = dynamic_cast<const JtkPMIAnnotation*>(entity))
        {
            s.text = annotation->getDescription().utf8();
            if (annotation->getBlanked())
                s.visible = *annotation->getBlanked() != 0 ? 0 : 1;
        }
        if (const auto* g = dynamic_cast<const JtkPMIReferenceGeometry*>(entity))
        {
            Look(*g, s);
            s.polylines = jt::PmiPolylines{}; // the geometry itself is drawn
        }
        if (const auto* p = dynamic_cast<const JtkPMIReferencePoint*>(entity))
            Points(p->getPoint(), s);
        if (const auto* a = dynamic_cast<const JtkPMIReferenceAxis*>(entity))
            Points(a->getAxis(), s);
        if (const auto* p = dynamic_cast<const JtkPMIReferencePlane*>(entity))
            Points(p->getPlane(), s);
        index[{entity->getId(), entity->getCadType()}] = static_cast<int>(out.entities.size());
        out.entities.push_back(std::move(s));
    }
    for (const JtkPMIModelView* view : views)
    {
        jt::PmiModelView s;
        s.name = view->getName().utf8();
        s.active = view->getBActive().value_or(0) != 0;
        s.hasCamera = view->getEyePosition().has_value();
        s.cameraType = view->getCameraType().value_or(1);
        if (view->getEyePosition())
            s.eye = *view->getEyePosition();
        if (view->getTargetPoint())
            s.target = *view->getTargetPoint();
        if (const auto& d = view->getEyeDirection())
        {
            s.direction = {(*d)[0], (*d)[1], (*d)[2]};
            s.twist = (*d)[3];
        }
        s.viewportDiameter = view->getViewportDiameter();
        for (int m = 0; m < view->numMembers(); ++m)
        {
            const JtkPMIModelView::Member* member = view->getMember(m);
            auto found = index.find({member->id, member->cadType});
            if (found == index.end())
            {
                Note(messages, "a model view member that is not an entity of its node is left out");
                continue;
            }
            if (std::find(s.members.begin(), s.members.end(), found->second) == s.members.end())
                s.members.push_back(found->second);
        }
        out.views.push_back(std::move(s));
    }
    return out;
}

namespace
{

void ApplyPolylines(const jt::PmiPolylines& p, JtkPMIVisualEntity& e)
{
    const size_t count = p.count();
    if (count == 0)
        return;
    std::vector<int> groups = p.groups;
    if (groups.empty())
        groups = {static_cast<int>(count), 0};
    std::vector<JtkPMIPolylineStyle> styles;
    for (int style : p.styles)
        styles.push_back(static_cast<JtkPMIPolylineStyle>(style));
    e.setVisualPolylines(3, static_cast<int>(p.offsets.size()), static_cast<int>(groups.size()),
                         p.offsets.data(), groups.data(), p.points.data(), nullptr,
                         styles.size() == count ? styles.data() : nullptr, 4,
                         p.colours.size() == 4 * count ? p.colours.data() : nullptr);
}

template <typename Setter>
void SetColour(JtkPMIReferenceGeometry& g, const std::optional<jt::PmiEntity::Rgba>& c, Setter set)
{
    if (c)
        (g.*set)((*c)[0], (*c)[1], (*c)[2], (*c)[3]);
}

void ApplyLook(const jt::PmiEntity& s, JtkPMIReferenceGeometry& g)
{
    SetColour(g, s.diffuse, &JtkPMIReferenceGeometry::setMaterialDiffuseColour);
    SetColour(g, s.ambient, &JtkPMIReferenceGeometry::setMaterialAmbientColour);
    SetColour(g, s.emission, &JtkPMIReferenceGeometry::setMaterialEmissionColour);
    SetColour(g, s.specular, &JtkPMIReferenceGeometry::setMaterialSpecularColour);
    if (s.shininess)
        g.setMaterialShininess(*s.shininess);
    if (s.drawType)
        g.setDrawStyleType(*s.drawType);
    if (s.drawWidth)
        g.setDrawStyleWidth(*s.drawWidth);
    if (s.visible)
        g.setVisibility(*s.visible);
}

} // namespace

void toNode(const jt::NodePmi& pmi, JtkUnitHierarchy& node, LeftOut& leftOut)
{
    std::vector<const JtkPMIEntity*> made(pmi.entities.size(), nullptr);
    for (size_t i = 0; i < pmi.entities.size(); ++i)
    {
        const jt::PmiEntity& s = pmi.entities[i];
        const KindType* kind = nullptr;
        for (const KindType& k : kKindTypes)
            kind = k.kind == s.kind ? &k : kind;
        if (kind == nullptr)
        {
            ++leftOut[s.fileKind.empty() ? std::string("unnamed") : s.fileKind];
            continue;
        }
        JtkPMIEntity* e = JtkEntityFactory::createPMI(kind->type, &node);
        if (e == nullptr)
            continue;
        if (!s.name.empty())
            e->setName(JtkString::fromUtf8(s.name));
        if (auto* visual = dynamic_cast<JtkPMIVisualEntity*>(e))
        {
            if (s.frame)
            {
                const auto& f = *s.frame;
                visual->setVisualFrame(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
            }
            ApplyPolylines(s.polylines, *visual);
        }
        if (auto* annotation = dynamic_cast<JtkPMIAnnotation*>(e))
        {
            if (!s.text.empty())
                annotation->setDescription(JtkString::fromUtf8(s.text));
            if (s.visible)
                annotation->setBlanked(*s.visible != 0 ? 0 : 1);
        }
        if (auto* g = dynamic_cast<JtkPMIReferenceGeometry*>(e))
            ApplyLook(s, *g);
        const std::vector<double>& p = s.points;
        if (auto* point = dynamic_cast<JtkPMIReferencePoint*>(e); point && p.size() == 3)
            point->setPoint(p[0], p[1], p[2]);
        if (auto* axis = dynamic_cast<JtkPMIReferenceAxis*>(e); axis && p.size() == 6)
            axis->setAxis(p[0], p[1], p[2], p[3], p[4], p[5]);
        if (auto* plane = dynamic_cast<JtkPMIReferencePlane*>(e); plane && p.size() == 12)
            plane->setPlane(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                            p[11]);
        made[i] = e;
    }
    for (const jt::PmiModelView& s : pmi.views)
    {
        auto* view = dynamic_cast<JtkPMIModelView*>(
            JtkEntityFactory::createPMI(JtkEntity::kPMIModelView, &node));
        if (view == nullptr)
            continue;
        if (!s.name.empty())
            view->setName(JtkString::fromUtf8(s.name));
        view->setBActive(s.active ? 1 : 0);
        if (s.hasCamera)
        {
            view->setCameraType(s.cameraType);
            view->setEyePosition(s.eye[0], s.eye[1], s.eye[2]);
            view->setTargetPoint(s.target[0], s.target[1], s.target[2]);
            view->setEyeDirection(s.direction[0], s.direction[1], s.direction[2], s.twist);
            if (s.viewportDiameter)
                view->setViewportDiameter(*s.viewportDiameter);
        }
        for (int member : s.members)
        {
            if (member < 0 || size_t(member) >= made.size() || made[size_t(member)] == nullptr)
                continue;
            const JtkPMIEntity* e = made[size_t(member)];
            view->addMember(e->getId(), e->getCadType(), JtkString(""), -1);
        }
    }
}

std::string leftOutNote(const LeftOut& leftOut)
{
    size_t total = 0;
    std::string kinds;
    for (const auto& [kind, count] : leftOut)
    {
        total += count;
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " \"" + kind + "\"";
    }
    if (total == 0)
        return std::string();
    return std::to_string(total) +
           " PMI entities of kinds the toolkit has no entity for are left out: " + kinds;
}

} // namespace JtkScenePmi
