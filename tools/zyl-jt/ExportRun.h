// ExportRun: one export run over a model of host objects, driven as the host framework's
// translators drive the library:
//
//   1. a JTUtilSession for the whole run;
//   2. one JTUtilOutputStream with the output file name and the JT version;
//   3. one JTUtilHelper, the registry, filled with every render style, every object and every
//      layer of the model;
//   4. each polygon mesh through the mesh exporter (its colours from the bridge's colour
//      cache), its polygon set and bounding box registered under the mesh's id; the parts'
//      B-rep bodies, points and sketches through their exporters;
//   5. a part exporter for every part, then, from the bottom of the structure up, an instance
//      exporter for every instance and an assembly exporter for every assembly;
//   6. every camera, then every view, through the camera and view exporters;
//   7. the root node to the stream, ExportFile, and the registry destroyed after the write.
//
// Only the geometry and structure the root reaches are exported (cameras and views: all). The root
// node is named rootName, and the toolkit names the file after it; the run writes into a private
// folder beside the output, flushes the file to the disk and renames it over outputPath, so the
// file lands where it was asked for whatever the name became, and a failed write leaves
// outputPath as it was. A per-part or per-node layout's folder of part files goes beside it
// under the name the toolkit gave it, so that the references inside the file stay valid.
#pragma once

#include "platform/host/ParasolidBridgeRenderStyleCache.h"
#include "platform/host/UTF8String.h"
#include "platform/host/memory/MemoryModel.h"
#include "tools/zyl-jt/Progress.h"

#include <string>

namespace zyljt
{

struct ExportSettings
{
    std::string outputPath;
    std::string rootName;
    int versionOption = 19; // the stream's version option: 19 JT 8.1, 21 9.5, 23 10.0, 25 10.5
    // A toolkit configuration file handed to the output stream (its keys win over the run's
    // own settings, and lock them), and settings that go into it as keys of their own, after
    // the file's: structureOption ("monolithic", "perPart", "fullShatter") and compressionLevel
    // ("0" to "1"). Empty: not given.
    std::string configPath;
    std::string structureOption;
    std::string compressionLevel;
};

// What went out.
struct ExportReport
{
    size_t parts = 0;
    size_t assemblies = 0;
    size_t instances = 0;
    size_t meshes = 0;
    size_t polygons = 0; // polygons of the meshes, each mesh once
    size_t styles = 0;
    size_t layers = 0;
    size_t workFeatures = 0;
    size_t overrides = 0;
    size_t bodies = 0;
    size_t pointSets = 0;
    size_t sketches = 0;
    size_t cameras = 0;
    size_t views = 0;
};

// Whether the toolkit writes JT files of the stream's version option versionOption: it is asked
// to write a one-part image into memory.
bool CanWriteVersion(int versionOption);

// Returns false with a one-line reason when the file could not be written.
bool ExportModel(const ZYL::MemoryModel& model, const ZYL::ParasolidBridgeRenderStyleCache& colors,
                 const ZYL::UTF8String& rootId, const ExportSettings& settings, Progress& progress,
                 ExportReport& report, std::string& error);

} // namespace zyljt

namespace zyljt
{

// The polygons that the component with componentId shows: a part's meshes' polygons, counted
// once for every visible placement of the part below the component.
size_t PlacedPolygons(const ZYL::MemoryModel& model, const ZYL::UTF8String& componentId);

} // namespace zyljt
