// JtkCADExporter: writes a scene (a JtkHierarchy and everything below it) as a JT file or a JT
// image in memory, through the JT file layer.
//
// Options. One setter takes a value, and the value says which option it sets:
//   version    19 JT 8.1, 21 JT 9.5, 23 JT 10.0, 25 JT 10.5            (selector 4, default 19)
//   structure  1 monolithic (one file), 2 one file per part, 3 one file per node
//                                                                       (selector 2, default 1)
//   geometry   9 tessellation only, 10 B-rep and tessellation, 11 B-rep only
//                                                                       (selector 3, default 10)
//   B-rep kind 61 JT B-rep, 62 XT B-rep                                 (selector 20, default 61)
// An unknown value is ignored and reported. Only what the file layer can produce is written:
// version 19 for now; any other version makes the export fail with a message that names it, and
// nothing is written under another version's name.
//
// Compression: a configuration's compressionLevel key (0 to 1, default 0 lossless) selects
// quantised vertex records; there is no option value for it.
//
// File name: the root node's name, sanitised (JtkSanitizeString), then ".jt"; "untitled.jt" for
// an empty name; written in the output directory (the current folder when it is empty).
// Structures 2 and 3 write that file and, in a folder beside it named after it, one file per
// part (2) or per part and assembly below the root (3), named by the same rule (JtLayout.h). A
// buffer holds one image: exportToBuffer writes the whole scene into it whatever the structure.
//
// The exporter keeps no scene and no buffer after a call returns. It is not reference counted:
// the toolkit owns it, until the session in which it was made ends (JtkEntityFactory::fini
// takes the level below the one it was made at).
#pragma once

#include "platform/jtk/JtkHierarchy.h"
#include "platform/jtk/format/JtWriter.h"

#include <functional>
#include <string>
#include <vector>

// What one export call saw and did (read by tests).
struct JtkExportRecord
{
    bool toBuffer = false;
    int level = 0;    // toolkit level during the call
    int option28 = 0; // environment option 28 during the call
    const JtkHierarchy* root = nullptr;
    std::string directory;
    std::string path; // the file written (or that would have been written)
    int result = 0;
};

class JtkCADExporter : public JtkEntity
{
public:
    using Options = int;

    enum : int
    {
        kStructureSelector = 2,
        kGeometrySelector = 3,
        kVersionSelector = 4,
        kBrepKindSelector = 20
    };
    enum : int
    {
        kMonolithic = 1,
        kPerPart = 2,
        kFullShatter = 3,
        kTessellationOnly = 9,
        kBrepAndTessellation = 10,
        kBrepOnly = 11,
        kVersion81 = 19,
        kVersion95 = 21,
        kVersion100 = 23,
        kVersion105 = 25,
        kJtBrep = 61,
        kXtBrep = 62
    };

    TypeID typeID() const override { return kCADExporter; }

    // Returns 1 when value belongs to an option, else 0 (ignored and reported).
    int setOption(Options value);
    // The value of the option selector names (its default when never set); 0 and a report for
    // an unknown selector.
    Options getOption(int selector) const;

    int setOutputDirectory(const JtkString& directory);
    const JtkString& getOutputDirectory() const { return m_directory; }

    // Writes root to its file. Returns 1 on success.
    int exportToFile(JtkHierarchy* root);
    // Writes root to a new toolkit buffer that the caller releases with
    // JtkEntityFactory::deleteMemory. Returns 1 on success (buffer and length filled); on
    // failure buffer is null and length 0.
    int exportToBuffer(JtkHierarchy* root, unsigned char*& buffer, int& length);

    // The values setOption received, in order, and the exports made: the newest
    // kJtkObjectLogLimit of each.
    const std::vector<Options>& optionLog() const { return m_optionLog; }
    const std::vector<JtkExportRecord>& exports() const { return m_exports; }

private:
    friend class JtkEntityFactory;
    friend class JtkConfig;
    JtkCADExporter() = default;
    // Builds the image of root into bytes; false (reported) when it cannot be written.
    bool writeImage(JtkHierarchy* root, std::vector<unsigned char>& bytes) const;
    // Converts root to a scene and hands it to write, posting what either step reports.
    using WriteStep =
        std::function<bool(jt::JtScene&&, const jt::WriteOptions&, std::vector<std::string>&)>;
    bool writeImage(JtkHierarchy* root, const WriteStep& write) const;
    JtkExportRecord startRecord(bool toBuffer, const JtkHierarchy* root) const;
    // Writes root as the files of the per-part or per-node layout, the top file topName in
    // directory. False (reported) when a file cannot be written.
    bool writeFiles(JtkHierarchy* root, const std::string& directory,
                    const std::string& topName) const;

    Options m_version = kVersion81;
    Options m_structure = kMonolithic;
    Options m_geometry = kBrepAndTessellation;
    Options m_brepKind = kJtBrep;
    // Set by a configuration's compressionLevel key: 0 writes lossless vertex records, above 0
    // quantised ones, the coarser the higher (see jt::WriteOptions::compressionLevel).
    double m_compressionLevel = 0.0;
    JtkString m_directory;
    std::vector<Options> m_optionLog;
    std::vector<JtkExportRecord> m_exports;
};
