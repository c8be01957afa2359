// PmiScene: the PMI of one part or assembly as the scene description carries it (NodePmi, a
// field of jt::Node), and its mapping to and from the file's PMI Manager element.
//
// The scene keeps what the toolkit's PMI entities hold: annotations of a semantic kind with a
// name, a text, a visibility, a frame and 3D polylines; reference points, axes and planes with
// their look; model views with a camera and the entities they show. In the file all of it goes
// out as generic PMI entities (the one form every JT version from 8.1 on can hold), with the
// semantics in the entity's type code and properties:
//
//   name          the user label, a string ID (as producers write generic entities)
//   text          property "Text[0].Item[0].string"
//   visibility    property "blanked" ("1" hidden, "0" shown)
//   line groups   property "polylineGroups" (pairs: end position in the offsets, kind)
//   line styles   property "polylineStyles" (one toolkit style per polyline)
//   line colours  property "polylineColours" (red green blue alpha per polyline)
//   look          properties "diffuseColour", "ambientColour", "emissionColour",
//                 "specularColour" (r g b a), "shininess", "drawStyle", "drawWidth"
//   members       associations entity -> model view, reason 10
//   camera type   the view's "ModelViewCameraType" property (9.x, 10.x), or in 8.x a user
//                 attribute "ModelViewCameraType:<view ID>": "Perspective" (0), "Orthographic" (1)
//
// Reading takes producers' files as well: typed entities (2D graphics placed through their
// frame), generic entities by type code, views' members from associations with reason 10 or 98.
#pragma once

#include "platform/jtk/format/pmi/PmiManager.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace jt
{

struct PmiPolylines
{
    std::vector<int> offsets;    // where each polyline starts in points (in points), then the end
    std::vector<double> points;  // x y z per point
    std::vector<int> types;      // per polyline: 0 line, 1 arrow, 4/5 extension lines, 8 text line
    std::vector<int> groups;     // pairs (end position in offsets, kind), or empty for one
    std::vector<int> styles;     // per polyline, the toolkit's line style, or empty
    std::vector<double> colours; // red green blue alpha per polyline, or empty

    size_t count() const { return offsets.size() < 2 ? 0 : offsets.size() - 1; }
};

struct PmiEntity
{
    enum class Kind
    {
        Dimension,
        GeometricTolerance,
        Datum,
        DatumTarget,
        Note,
        ReferencePoint,
        ReferenceAxis,
        ReferencePlane,
        Other // a kind the toolkit has no entity for (welds, surface finishes, groups, ...)
    };
    using Rgba = std::array<double, 4>;

    Kind kind = Kind::Note;
    std::string fileKind; // Other: what the file calls it ("surface finish", "CoordinateSystem")
    std::string name;
    std::string text;
    std::optional<int> visible;                 // 1 shown, 0 hidden
    std::optional<std::array<double, 9>> frame; // origin, x-axis point, y-axis point
    PmiPolylines polylines;
    // Reference geometry: 1 point, 2 (an axis from the first to the second) or 4 (a plane's
    // corners in order), x y z each; and its look.
    std::vector<double> points;
    std::optional<Rgba> diffuse, ambient, emission, specular;
    std::optional<double> shininess;
    std::optional<int> drawType;
    std::optional<double> drawWidth;
};

struct PmiModelView
{
    std::string name;
    bool active = false;
    bool hasCamera = true;
    int cameraType = 1; // 0 perspective, 1 orthographic
    std::array<double, 3> eye{};
    std::array<double, 3> target{};
    std::array<double, 3> direction{}; // the direction of view
    double twist = 0.0;                // roll about the direction of view, degrees
    std::optional<double> viewportDiameter;
    std::vector<int> members; // indices into NodePmi::entities
};

struct NodePmi
{
    std::vector<PmiEntity> entities;
    std::vector<PmiModelView> views;

    bool empty() const { return entities.empty() && views.empty(); }
};

namespace pmi
{

// The manager for node PMI in the given generation (8, 9 or 10). Entities the layout cannot
// hold (more than 32767 polyline vertices in 8.x/9.x) lose their graphics, and a member naming
// no entity is dropped; each is noted in messages.
Manager ManagerFromScene(const NodePmi& pmi, int generation, std::vector<std::string>& messages);

// The scene's view of a manager read from a file. Associations naming nothing are ignored.
NodePmi SceneFromManager(const Manager& m);

// The JT_PMI_CONTENT_HINT text producers set beside a PMI link: "VisiblePMI" when there are
// entities, "ModelViews" added when there are views, "EmptyModelViews" for views alone,
// "none" for nothing.
std::string ContentHint(const NodePmi& pmi);

} // namespace pmi
} // namespace jt
