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
//   bolt (part, millimetres): bolt_mesh, a 10 mm cube of 12 steel-coloured triangles, and
//                             bolt_plane, a work plane through its base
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
