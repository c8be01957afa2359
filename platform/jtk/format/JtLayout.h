// JtLayout: a scene written as several JT files, as the exporter's structure options ask.
//
//   monolithic  one file
//   per part    the assembly file, and one file per part in a folder beside it named after the
//               assembly file ("robot.jt" and "robot/arm.jt", ...)
//   per node    the same, with every assembly below the root in a file of its own as well
//
// Every file is a complete JT file. A node kept in another file is written as a partition node
// naming that file by a path relative to the referring file's folder ("robot/arm.jt" from the
// top file, "arm.jt" from a file in the folder), which is how the reader follows it. File names
// come from the node names through the caller's file-name rule and are made safe again here (one
// path component, never "." or ".."), and unique within the folder (a case-insensitive clash
// gets "_2", "_3", ...), so whatever the node names say, every file lands in the output folder
// or the one folder beside the top file. A part or assembly placed several times is one file.
#pragma once

#include "platform/jtk/format/JtWriter.h"

#include <functional>
#include <string>
#include <vector>

namespace jt
{

enum class JtStructure
{
    Monolithic = 1,
    PerPart = 2,
    PerNode = 3
};

struct LayoutFile
{
    std::string path; // relative to the output folder, '/' between folder and name
    std::vector<uint8_t> bytes;
};

// Writes scene in structure. topName is the top file's name (the folder beside it takes its
// name without ".jt"); nameOf turns a node name into a file name. Each file goes to put as soon
// as it is written, the top file last; put returns false to stop. Warnings are appended to
// messages. Returns false on error, with the reason as the last message. The same scene always
// gives the same files.
bool WriteJtFiles(const JtScene& scene, const WriteOptions& options, JtStructure structure,
                  const std::string& topName,
                  const std::function<std::string(const std::string&)>& nameOf,
                  const std::function<bool(LayoutFile&&)>& put, std::vector<std::string>& messages);

} // namespace jt
