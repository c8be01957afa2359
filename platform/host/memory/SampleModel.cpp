/*
 * Fills a MemoryModel with a fixed bolt, bracket and machine structure, and a colour cache to
 * match it. Build works from the leaves up: styles and geometry first, then the part that lists
 * them, then the assemblies that place it, and last the camera and view. Objects are linked by id
 * string, so an id used in a list must be the one its object is added under. FillColorCache takes
 * ids and colours from the same constants and functions as Build, which keeps the two in step.
 */
#include "platform/host/memory/SampleModel.h"

#include "platform/host/FileProperties.h"
#include "platform/host/memory/MemoryBrepShapes.h"

namespace ZYL
{
namespace
{

FileProperties Properties(const char* owner, const char* title)
{
    FileProperties properties{UTF8String(owner)};
    properties.SetAuthor(UTF16String("Sample Author"))
        .SetTitle(UTF16String(title))
        .SetCADSource(UTF16String("zyl-jt sample"))
        .AddCustomProperty(CustomProperty::Text(UTF16String("Revision"), UTF16String("A")));
    return properties;
}

// A cube of edge size with one corner at the origin: 8 corners, two triangles per side, all
// wound counter-clockwise seen from outside.
void AddCube(MemoryPolygonMesh& mesh, double size)
{
    const double s = size;
    // Corners 0 to 3 go round the bottom and 4 to 7 sit directly above them, so corner i + 4 is
    // corner i raised by size. The triangles below rely on this order: 0, 2, 1 has its normal
    // along -z, out of the bottom.
    mesh.SetVertices({0, 0, 0, s, 0, 0, s, s, 0, 0, s, 0, 0, 0, s, s, 0, s, s, s, s, 0, s, s});
    mesh.AddTriangles({0, 2, 1, 0, 3, 2,   // bottom
                       4, 5, 6, 4, 6, 7,   // top
                       0, 1, 5, 0, 5, 4,   // front
                       2, 3, 7, 2, 7, 6,   // back
                       1, 2, 6, 1, 6, 5,   // right
                       3, 0, 4, 3, 4, 7}); // left
}

// unit says in which length the translation in transform is measured, so it has to be the unit of
// the assembly, not of the placed component: boltA's 0.05 is in metres although the bolt is in
// millimetres.
MemoryInstance& Place(MemoryModel& model, MemoryAssembly& assembly, const char* id,
                      const char* component, const Matrix3d& transform, UnitTypeEnum unit)
{
    return model.PlaceInstance(assembly, id, component, transform).SetLengthUnit(unit);
}

} // namespace

void SampleModel::Build(MemoryModel& model)
{
    model.AddStyle(kSteel, SteelColor()).SetLabel(UTF16String("Steel"));
    model.AddStyle(kSignalRed, SignalRedColor()).SetLabel(UTF16String("Signal red"));

    MemoryPolygonMesh& mesh = model.AddMesh(kBoltMesh).SetLengthUnit(eUnitMillimeter);
    AddCube(mesh, kBoltSize);
    mesh.AddStyle(kSteel);
    model.AddWorkPlane(kBoltPlane, Position(0, 0, 0), Vector(0, 0, 1))
        .SetLabel(UTF16String("Base plane"));

    // Points and a sketch on the bolt's top; the sketch's pieces are children of the part too.
    const double s = kBoltSize;
    model.AddPoint(kBoltTip, s / 2, s / 2, s).AddStyle(kSignalRed);
    model.AddPoint(kBoltMark, s, s, s).AddStyle(kSteel);
    // Four corners at z = s, listed without returning to the first, give three edges and an open
    // wire.
    MemoryBrepShapes::Wire(model.AddBrep(kBoltOutline), {0, 0, s, s, 0, s, s, s, s, 0, s, s});
    model.AddSketch(kBoltSketch).AddCurve(kBoltOutline).AddPoint(kBoltMark);

    // kView is only named here; the view itself is added at the end of this function.
    model.AddPart(kBolt)
        .SetLabel(UTF16String("Bolt"))
        .SetLengthUnit(eUnitMillimeter)
        .SetFileProperties(Properties(kBolt, "Bolt"))
        .AddChildren({kBoltMesh, kBoltPlane, kBoltTip, kBoltOutline, kBoltMark, kBoltSketch})
        .AddModelView(kView);
    model.AddLayer(kLayer, kLayerId).SetLabel(UTF16String("Fasteners")).AddObject(kBolt);

    MemoryAssembly& bracket = model.AddAssembly(kBracket)
                                  .SetLabel(UTF16String("Bracket"))
                                  .SetLengthUnit(eUnitMillimeter)
                                  .SetFileProperties(Properties(kBracket, "Bracket"));
    Place(model, bracket, kPin, kBolt, MemoryModel::Translation(0, 0, 20), eUnitMillimeter);

    MemoryAssembly& machine = model.AddAssembly(kMachine)
                                  .SetLabel(UTF16String("Machine"))
                                  .SetLengthUnit(eUnitMeter)
                                  .SetFileProperties(Properties(kMachine, "Machine"));
    Place(model, machine, kLeft, kBracket, Matrix3d(), eUnitMeter);
    Place(model, machine, kRight, kBracket, MemoryModel::Translation(0.1, 0, 0), eUnitMeter);
    Place(model, machine, kBoltA, kBolt, MemoryModel::Translation(0, 0.05, 0), eUnitMeter);
    Place(model, machine, kBoltB, kBolt, MemoryModel::Translation(0, 0.1, 0), eUnitMeter);
    // left and right place the same bracket, so the pin is addressed by its path: the one reached
    // through right turns red and left/pin is untouched.
    machine.AddPropertyOverride(MakeIdSet({kRight, kPin}), MakeIdSet({kSignalRed}));
    machine.AddModelView(kView);

    // One metre in front of the machine, looking back at it, showing 0.3 m by 0.15 m.
    model.AddCamera(kCamera)
        .SetLabel(UTF16String("Front camera"))
        .SetLengthUnit(eUnitMeter)
        .SetEye(Position(0.05, -1, 0.05))
        .SetViewDirection(Vector(0, 1, 0))
        .SetUpDirection(Vector(0, 0, 1))
        .SetTargetDistance(1)
        .SetViewExtent(0.3)
        .SetExtentRatio(0.5);
    model.AddView(kView)
        .SetLabel(UTF16String("Front"))
        .SetActive(true)
        .AddCamera(kCamera)
        .AddDisplayEntry(MakeIdSet({kBoltPlane}), true);
}

void SampleModel::FillColorCache(ParasolidBridgeRenderStyleCache& cache)
{
    cache.Add(kSteel, ParasolidBridgeEntityColor::FromColor(SteelColor()));
    cache.Add(kSignalRed, ParasolidBridgeEntityColor::FromColor(SignalRedColor()));
}

} // namespace ZYL
