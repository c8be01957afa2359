// PmiInfo: the PMI a file holds, as `zyl-jt info` shows it: per node its entities by kind (the
// file's kinds), each with its name and text, and its model views with their cameras; per file
// how many PMI segments there are and how many read.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jt
{

class JtDocument;
class ReadNotes;
struct JtFileInfo;

namespace pmi
{

struct InfoEntity
{
    std::string kind; // "dimension", "note", ..., "coordinate system", "generic"
    std::string name;
    std::string text;
};

struct InfoView
{
    std::string name;
    bool active = false;
    std::string camera; // "orthographic", "perspective"
    std::array<double, 3> eye{};
    std::array<double, 3> target{};
    std::array<double, 3> direction{};
    double angle = 0.0;
    double viewportDiameter = 0.0;
};

struct NodeInfo
{
    std::map<std::string, uint64_t> kinds; // entity count per kind
    // Vertices of the entities' polylines per kind (3D, as the toolkit gets them); kinds
    // without polylines are not listed.
    std::map<std::string, uint64_t> polylineVertices;
    std::vector<InfoEntity> entities;
    std::vector<InfoView> views;
};

struct FileInfo
{
    uint64_t segments = 0; // PMI Data segments and segments a node links to as its PMI
    uint64_t read = 0;
    uint64_t failed = 0;
};

// Fills info.pmi and the pmi of every node of info.nodes that links to a manager that reads;
// managers that do not read are counted as failed and noted in messages.
void ReadPmiInfo(const JtDocument& doc, JtFileInfo& info, ReadNotes& messages);

} // namespace pmi
} // namespace jt
