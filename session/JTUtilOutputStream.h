// JTUtilOutputStream: one JT output, with everything that decides how it is written.
//
// The stream owns the toolkit's CAD exporter for the output and the options it writes with (JT
// version, product-structure layout, which geometry, whether B-rep goes out as Parasolid XT),
// and optionally a toolkit configuration file whose settings win over the values set in code:
// a configuration that sets an option's token locks that option's setter. When the scene has
// been built, the root node is handed to SetRoot and written to a .jt file in the directory of
// the stream's file name (ExportFile) or to a toolkit buffer in memory (ExportBuffer).
//
// Calling order: construct with the output file name; SetConfigFile (before the setters, which
// consult it); the option setters; SetRoot; ExportFile or ExportBuffer.
//
// Ownership: the exporter and the configuration belong to the toolkit, which keeps them until
// it ends; the root is not owned and no reference is taken on it. A buffer from ExportBuffer
// belongs to the caller, who gives it back with JTUtilUtility::JtDelete (or
// JTUtilMeshExporter::DeleteMemory). Nothing here throws; every failure is a false result.
//
// Process-wide effects: the constructor sets toolkit environment option 12; ExportFile removes
// '-' from the toolkit's set of sanitised characters for good and sets option 28 for the length
// of an XT write. Two streams must not write at the same time.
#pragma once

#include "platform/host/UTF16String.h"
#include "platform/jtk/JtkCADExporter.h"

class JtkConfig;
class JtkConfigSettings;
class JtkHierarchy;

namespace ZYL
{

class JTUtilOutputStream
{
public:
    explicit JTUtilOutputStream(const UTF16String& fileName);
    ~JTUtilOutputStream();
    JTUtilOutputStream(const JTUtilOutputStream&) = delete;
    JTUtilOutputStream& operator=(const JTUtilOutputStream&) = delete;

    // Loads the toolkit configuration at path and hands it the exporter. An empty path changes
    // nothing (a configuration loaded before stays in force); so does a file that cannot be
    // read.
    void SetConfigFile(UTF16String path);

    // Each setter is ignored without an exporter, and when the configuration sets the option's
    // token ("JtFileFormat", "structureOption", "includeBrep" or "includeGeom", "autoXtBrep").
    void SetVersion(JtkCADExporter::Options version);
    void SetStructure(JtkCADExporter::Options structure);
    void SetGeometry(JtkCADExporter::Options geometry);
    void SetXTBrep(bool on);

    // The exporter's current values; 0 (false) without an exporter.
    JtkCADExporter::Options Version() const;
    JtkCADExporter::Options Structure() const;
    JtkCADExporter::Options Geometry() const;
    bool XTBrep() const;

    UTF16String FileName() const { return m_fileName; }

    void SetRoot(JtkHierarchy* root) { m_root = root; }

    // Writes the root to a JT file in the directory of the file name, under a toolkit session of
    // its own. Returns false without a root or an exporter, or when the toolkit fails.
    bool ExportFile();
    // Writes the root to a new toolkit buffer. Returns true when a non-empty image came back;
    // otherwise buffer is null and length 0.
    bool ExportBuffer(int& length, unsigned char*& buffer);

private:
    bool DoesTokenExist(const char* token) const;
    // Whether the configuration leaves the option guarded by token to the code.
    bool IsFree(const char* token) const;
    JtkCADExporter::Options Query(int selector) const;

    JtkCADExporter* m_exporter = nullptr;
    JtkConfig* m_config = nullptr;
    JtkConfigSettings* m_settings = nullptr;
    JtkHierarchy* m_root = nullptr;
    UTF16String m_fileName;
    UTF16String m_configFile;
};

} // namespace ZYL
