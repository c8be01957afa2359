// SampleModel: a small product structure of in-memory host objects, the same every time, for
// showing and checking a whole export: the command-line tool writes it as its built-in sample,
// and the end-to-end tests export it and read the file back.
//
//   machine (assembly, metres)
//   +- left   -> bracket at the origin
//   +- right  -> bracket, 0.1 m along x         style override: right/pin is signal red
//   +- boltA  -> bolt, 0.05 m along y
//   +- boltB  -> bolt, 0.1 m along y
//   bracket (assembly, millimetres)
//   +- pin    -> bolt, 20 mm along z
//   bolt (part, millimetres): bolt_mesh, a 10 mm cube of 12 steel-coloured triangles,
//                             bolt_plane, a work plane through its base,
//                             bolt_tip, a signal red point at the middle of its top, and
//                             bolt_sketch, a sketch of bolt_outline (a wire body along three
//                             edges of the top) and bolt_mark (a point at a top corner)
//
// A camera (front_camera, metres) looks at the machine from the front, along +y with +z up;
// the view front_view ("Front", active) shows it and is a model view of the machine and of the
// bolt, which it shows with its work plane.
//
// Every component carries file properties (author, title, CAD source, one custom text), and
// the part is on layer 3 ("fasteners"). Instances carry the length unit of the assembly that
// holds them, so placing the millimetre parts in the metre assembly scales them.
//
// Ownership: everything is made in, and owned by, the MemoryModel it is built into.
#pragma once

#include "platform/host/ParasolidBridgeRenderStyleCache.h"
#include "platform/host/memory/MemoryModel.h"

namespace ZYL
{

class SampleModel
{
public:
    static constexpr const char* kMachine = "machine";
    static constexpr const char* kBracket = "bracket";
    static constexpr const char* kBolt = "bolt";
    static constexpr const char* kBoltMesh = "bolt_mesh";
    static constexpr const char* kBoltPlane = "bolt_plane";
    static constexpr const char* kLeft = "left";
    static constexpr const char* kRight = "right";
    static constexpr const char* kBoltA = "boltA";
    static constexpr const char* kBoltB = "boltB";
    static constexpr const char* kPin = "pin";
    static constexpr const char* kLayer = "fasteners";
    static constexpr int kLayerId = 3;
    static constexpr const char* kSteel = "steel";
    static constexpr const char* kSignalRed = "signal_red";
    static constexpr const char* kBoltTip = "bolt_tip";
    static constexpr const char* kBoltSketch = "bolt_sketch";
    static constexpr const char* kBoltOutline = "bolt_outline";
    static constexpr const char* kBoltMark = "bolt_mark";
    static constexpr const char* kCamera = "front_camera";
    static constexpr const char* kView = "front_view";
    // Triangles of the bolt's mesh; the cube's edge in millimetres.
    static constexpr int kBoltTriangles = 12;
    static constexpr double kBoltSize = 10.0;

    // Adds the sample's objects to model, which must not hold objects of the same ids.
    static void Build(MemoryModel& model);
    // The colours the Parasolid bridge gives the sample's styles (the mesh takes its vertex
    // colours from them).
    static void FillColorCache(ParasolidBridgeRenderStyleCache& cache);
    // The diffuse colours of the two styles.
    static Color SteelColor() { return Color(170, 175, 185); }
    static Color SignalRedColor() { return Color(220, 30, 30); }
};

} // namespace ZYL
