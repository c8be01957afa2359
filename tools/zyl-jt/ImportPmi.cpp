/*
 * Turns the PMI attached to a hierarchy node into line primitives and cameras for the mesh scene.
 * PmiImport::Of is the way in: it looks the node up in its cache, and for a new one has Pmi build
 * the result, appends that to the scene and returns its index. Pmi goes over the entities once to
 * make the graphics, setting the model views aside, and then makes the cameras, because views
 * refer to graphics by id and type. Missing or unusable values either take a default or drop just
 * the piece concerned.
 */
#include "tools/zyl-jt/ImportPmi.h"

#include "platform/jtk/JtkPMIAnnotation.h"
#include "platform/jtk/JtkPMIModelView.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"
#include "platform/jtk/JtkUnitHierarchy.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zyljt
{

namespace
{

using Vec3 = std::array<double, 3>;

constexpr double kPi = 3.141592653589793;
// The field of view taken where the file gives none.
constexpr double kDefaultFov = kPi / 4;

double Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

bool Finite(const Vec3& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// v at unit length, or none for a vector of no (or no finite) length.
std::optional<Vec3> Unit(const Vec3& v)
{
    // The negated comparison also rejects NaN, which a plain length <= 1e-300 would let through.
    // The second test catches an infinite length.
    const double length = std::sqrt(Dot(v, v));
    if (!(length > 1e-300) || !std::isfinite(length))
        return std::nullopt;
    return Vec3{v[0] / length, v[1] / length, v[2] / length};
}

// Besides being the graphic's kind, this is the stem of the name given to an entity without one.
std::string KindName(JtkEntity::TypeID type)
{
    switch (type)
    {
    case JtkEntity::kPMIDimension:
        return "dimension";
    case JtkEntity::kPMIGeometricTolerance:
        return "geometric tolerance";
    case JtkEntity::kPMIDatum:
        return "datum";
    case JtkEntity::kPMIDatumTarget:
        return "datum target";
    case JtkEntity::kPMINote:
        return "note";
    case JtkEntity::kPMIReferencePoint:
        return "reference point";
    case JtkEntity::kPMIReferenceAxis:
        return "reference axis";
    case JtkEntity::kPMIReferencePlane:
        return "reference plane";
    default:
        return "PMI";
    }
}

// The frame's origin and unit axes, for 2D polylines; none for a frame without two axes.
std::optional<std::array<Vec3, 3>> FrameAxes(const JtkPMIVisualEntity& e)
{
    if (e.visualFrames().empty())
        return std::nullopt;
    // The last frame counts. Its nine numbers are three points: the origin, one along the x axis
    // and one along the y axis. An origin of (1,0,0) with a second point (3,0,0) gives u =
    // (1,0,0).
    const JtkPMIVisualEntity::Frame& f = e.visualFrames().back();
    const Vec3 origin = {f[0], f[1], f[2]};
    const std::optional<Vec3> u = Unit(Sub({f[3], f[4], f[5]}, origin));
    const std::optional<Vec3> v = Unit(Sub({f[6], f[7], f[8]}, origin));
    if (!u || !v || !Finite(origin))
        return std::nullopt;
    return std::array<Vec3, 3>{origin, *u, *v};
}

// The primitive of lines for a colour (none: uncoloured), added on its first use.
PmiLines& Piece(PmiGraphic& g, std::map<std::array<float, 4>, size_t>& byColour,
                const std::optional<std::array<float, 4>>& colour)
{
    // Uncoloured lines need a key too; -1 is used because ordinary colour components are not
    // negative. The map holds positions in g.lines, so it stays right as the list grows.
    const std::array<float, 4> key = colour.value_or(std::array<float, 4>{-1, -1, -1, -1});
    auto [found, added] = byColour.try_emplace(key, g.lines.size());
    if (added)
    {
        g.lines.emplace_back();
        // Mode 1 means separate segments, with two indices each. Below, 0 is a point and 2 a
        // closed outline.
        g.lines.back().mode = 1;
        g.lines.back().hasColor = colour.has_value();
        if (colour)
            g.lines.back().rgba = *colour;
    }
    return g.lines[found->second];
}

void AddPolylines(const JtkPMIVisualEntity& e, PmiGraphic& g)
{
    const std::optional<std::array<Vec3, 3>> frame = FrameAxes(e);
    // The map starts empty for each entity, so polylines are not merged into a primitive that
    // AddReferenceGeometry has already put in g.
    std::map<std::array<float, 4>, size_t> byColour;
    for (const JtkPMIVisualEntity::Polylines& p : e.visualPolylines())
    {
        const size_t dimension = static_cast<size_t>(p.dimension);
        if (p.numOffsets < 2 || (dimension != 2 && dimension != 3))
            continue;
        // Offsets count points, not coordinates, and neighbours bound one polyline: 0, 3, 5 means
        // points 0 to 2 and points 3 to 4.
        for (size_t line = 0; line + 1 < p.offsets.size(); ++line)
        {
            const size_t first = static_cast<size_t>(p.offsets[line]);
            const size_t end = static_cast<size_t>(p.offsets[line + 1]);
            std::vector<float> points;
            bool finite = true;
            for (size_t i = first; i < end && finite; ++i)
            {
                // A 2D point gets z = 0. Without a usable frame it stays there, in the node's own
                // xy plane.
                Vec3 q = {p.points[i * dimension], p.points[i * dimension + 1],
                          dimension == 3 ? p.points[i * dimension + 2] : 0.0};
                if (dimension == 2 && frame)
                {
                    const auto& [origin, u, v] = *frame;
                    const double x = q[0], y = q[1];
                    // With origin (10,0,0), u = (0,1,0) and v = (0,0,1), the 2D point (2,1) lands
                    // at (10,2,1).
                    for (size_t k = 0; k < 3; ++k)
                        q[k] = origin[k] + x * u[k] + y * v[k];
                }
                finite = Finite(q);
                points.insert(points.end(), {float(q[0]), float(q[1]), float(q[2])});
            }
            // One bad coordinate drops the whole polyline but not its neighbours. Points are
            // gathered apart from the output so that nothing has to be taken back.
            if (!finite || end - first < 2)
                continue;
            std::optional<std::array<float, 4>> colour;
            if (p.hasColors && p.colorComponents >= 3)
            {
                // Colours are stored per polyline, not per point: with four components, polyline 2
                // starts at 8. With three, alpha is 1.
                const size_t c = line * size_t(p.colorComponents);
                colour = std::array<float, 4>{
                    float(p.colors[c]), float(p.colors[c + 1]), float(p.colors[c + 2]),
                    p.colorComponents >= 4 ? float(p.colors[c + 3]) : 1.0f};
            }
            PmiLines& out = Piece(g, byColour, colour);
            // Taken before the points are appended, since indices count from the start of the
            // shared primitive. With base 5, three points give the pairs 5,6 and 6,7.
            const auto base = static_cast<uint32_t>(out.VertexCount());
            out.positions.insert(out.positions.end(), points.begin(), points.end());
            for (uint32_t k = 0; k + 1 < uint32_t(end - first); ++k)
                out.indices.insert(out.indices.end(), {base + k, base + k + 1});
        }
    }
}

// A reference point, axis or plane drawn as itself.
void AddReferenceGeometry(const JtkPMIReferenceGeometry& r, PmiGraphic& g)
{
    std::vector<double> points;
    int mode = 0;
    // An entity of the right type but without coordinates fails its test, leaves points empty and
    // adds nothing.
    if (const auto* p = dynamic_cast<const JtkPMIReferencePoint*>(&r); p && p->getPoint())
        points.assign(p->getPoint()->begin(), p->getPoint()->end()), mode = 0;
    else if (const auto* a = dynamic_cast<const JtkPMIReferenceAxis*>(&r); a && a->getAxis())
        points.assign(a->getAxis()->begin(), a->getAxis()->end()), mode = 1;
    else if (const auto* q = dynamic_cast<const JtkPMIReferencePlane*>(&r); q && q->getPlane())
        points.assign(q->getPlane()->begin(), q->getPlane()->end()), mode = 2;
    if (points.empty())
        return;
    PmiLines out;
    out.mode = mode;
    for (double x : points)
    {
        // Leaving here discards the local primitive, so g never holds half a geometry.
        if (!std::isfinite(x))
            return;
        out.positions.push_back(float(x));
    }
    if (const auto& c = r.materialDiffuseColour())
    {
        out.hasColor = true;
        out.rgba = {float((*c)[0]), float((*c)[1]), float((*c)[2]), float((*c)[3])};
    }
    g.lines.push_back(std::move(out));
}

std::optional<PmiCamera> Camera(const JtkPMIModelView& view)
{
    // The eye is the one value a camera cannot do without; everything else has a fallback.
    if (!view.getEyePosition() || !Finite(*view.getEyePosition()))
        return std::nullopt;
    PmiCamera c;
    c.name = view.getName().utf8();
    c.active = view.getBActive().value_or(0) != 0;
    c.perspective = view.getCameraType().value_or(1) == 0;
    c.eye = *view.getEyePosition();
    const std::optional<std::array<double, 4>>& direction = view.getEyeDirection();
    double distance = 0;
    std::optional<Vec3> forward;
    if (view.getTargetPoint() && Finite(*view.getTargetPoint()))
    {
        // The target wins over the stored direction. If it coincides with the eye, Unit gives
        // none, distance stays 0 and the direction is tried next, then -z.
        const Vec3 toTarget = Sub(*view.getTargetPoint(), c.eye);
        distance = std::sqrt(Dot(toTarget, toTarget));
        forward = Unit(toTarget);
    }
    if (!forward && direction)
        forward = Unit({(*direction)[0], (*direction)[1], (*direction)[2]});
    c.forward = forward.value_or(Vec3{0, 0, -1});
    // The fourth number of the eye direction is the twist in degrees. It is used even when the
    // forward direction came from the target.
    const double twist = direction && std::isfinite((*direction)[3]) ? (*direction)[3] : 0.0;
    c.up = UpFromTwist(c.forward, twist);
    double diameter = view.getViewportDiameter().value_or(0.0);
    // At a distance of 500 a diameter of 4 is below the limit of 5 and is ignored. With no
    // distance known the limit is 0.
    if (!std::isfinite(diameter) || !(diameter > 0) || diameter < distance / 100)
        diameter = 0;
    // A diameter of 200 at distance 100 gives 2 * atan(1), 90 degrees. For an orthographic view
    // ymag is half the height: 100 for that diameter, or about 41.4 with only the distance known.
    if (c.perspective)
        c.yfov =
            diameter > 0 && distance > 0 ? 2 * std::atan(diameter / 2 / distance) : kDefaultFov;
    else
        c.ymag = diameter > 0   ? diameter / 2
                 : distance > 0 ? distance * std::tan(kDefaultFov / 2)
                                : 1.0;
    // Near and far planes around the target: a thousandth of the way in, a thousand times out.
    const double reach = std::max({distance, diameter, c.ymag, 1e-30});
    // A perspective projection needs a near plane above zero, which the 1e-30 floor in reach
    // guarantees; an orthographic one may start at the eye.
    c.znear = c.perspective ? reach * 1e-3 : 0.0;
    c.zfar = reach * 1e3;
    return c;
}

ScenePmi Pmi(const JtkUnitHierarchy& node)
{
    ScenePmi out;
    std::map<std::pair<int, int>, size_t> byId; // (id, CAD type) -> graphic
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
            // Views wait until all graphics exist, since a member may come later in the list than
            // the view naming it.
            views.push_back(view);
            continue;
        }
        PmiGraphic g;
        g.kind = KindName(entity->typeID());
        g.name = entity->getName().utf8();
        // The number counts graphics of every kind so far, so an unnamed datum in third place
        // becomes "datum 3".
        if (g.name.empty())
            g.name = g.kind + " " + std::to_string(out.graphics.size() + 1);
        if (const auto* annotation = dynamic_cast<const JtkPMIAnnotation*>(entity))
        {
            g.text = annotation->getDescription().utf8();
            g.visible = annotation->getBlanked().value_or(0) == 0;
        }
        // This test and the next are independent: an entity that passes both gets its geometry and
        // its polylines in one graphic.
        if (const auto* reference = dynamic_cast<const JtkPMIReferenceGeometry*>(entity))
        {
            g.visible = reference->visibility().value_or(1) != 0;
            AddReferenceGeometry(*reference, g);
        }
        if (const auto* visual = dynamic_cast<const JtkPMIVisualEntity*>(entity))
            AddPolylines(*visual, g);
        // The index is taken before the push, so it is the new graphic's position. If an id and
        // type pair repeats, the later entity replaces the earlier one. Graphics without lines are
        // kept too, so views can still name them.
        byId[{entity->getId(), entity->getCadType()}] = out.graphics.size();
        out.graphics.push_back(std::move(g));
    }
    for (const JtkPMIModelView* view : views)
    {
        std::optional<PmiCamera> camera = Camera(*view);
        if (!camera)
            continue;
        if (camera->name.empty())
            camera->name = "model view " + std::to_string(out.cameras.size() + 1);
        for (int m = 0; m < view->numMembers(); ++m)
        {
            const JtkPMIModelView::Member* member = view->getMember(m);
            // Members that are null, or that match no graphic of this node, are left out of the
            // list.
            auto found = member ? byId.find({member->id, member->cadType}) : byId.end();
            if (found != byId.end())
                camera->members.push_back(out.graphics[found->second].name);
        }
        out.cameras.push_back(std::move(*camera));
    }
    return out;
}

} // namespace

std::array<double, 3> UpFromTwist(const std::array<double, 3>& forward, double twistDegrees)
{
    // The world reference: y, or z when looking (nearly) along y, with the library's thresholds.
    const double d = forward[1];
    Vec3 reference = {0, 1, 0};
    // The order matters: the last test would also accept everything the first one takes. It is
    // left with the narrow band from 0.99998000005 up to 0.999995.
    if (d >= 0.999995)
        reference = {0, 0, -1};
    else if (d <= -0.99998000005)
        reference = {0, 0, 1};
    else if (d >= 0.99998000005)
        reference = {-1, 0, 0};
    // Removing the part along forward leaves the reference's projection in the camera's plane.
    // This holds only for a forward of unit length.
    const double along = Dot(reference, forward);
    const std::optional<Vec3> p =
        Unit({reference[0] - along * forward[0], reference[1] - along * forward[1],
              reference[2] - along * forward[2]});
    if (!p)
        return {0, 1, 0};
    // The reference lies at (sin a, cos a) in the camera's (right, up): up is the reference
    // turned back by a about the direction of view.
    const Vec3 back = {-forward[0], -forward[1], -forward[2]};
    // q is the camera's right. Looking along (0,0,-1), p is y and q is x, so a twist of 90 degrees
    // turns up to (-1,0,0), apart from rounding.
    const Vec3 q = Cross(*p, back);
    const double a = twistDegrees * kPi / 180;
    const Vec3 up = {std::cos(a) * (*p)[0] - std::sin(a) * q[0],
                     std::cos(a) * (*p)[1] - std::sin(a) * q[1],
                     std::cos(a) * (*p)[2] - std::sin(a) * q[2]};
    return Unit(up).value_or(*p);
}

int PmiImport::Of(const JtkHierarchy* node)
{
    const auto* unit = dynamic_cast<const JtkUnitHierarchy*>(node);
    // A null node ends here as well, because dynamic_cast of a null pointer gives null.
    if (unit == nullptr || unit->numPMI(JtkEntity::kPMIEntity) == 0)
        return -1;
    // The -1 is stored before the work is done, so a node whose PMI turns out empty is remembered
    // and not built again.
    auto [found, added] = made_.try_emplace(node, -1);
    if (!added)
        return found->second;
    ScenePmi pmi = Pmi(*unit);
    if (pmi.empty())
        return -1;
    // The index must be read before the push, while the size still equals the new entry's
    // position.
    found->second = static_cast<int>(scene_.pmi.size());
    scene_.pmi.push_back(std::move(pmi));
    return found->second;
}

} // namespace zyljt
