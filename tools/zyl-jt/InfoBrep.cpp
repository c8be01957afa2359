#include "tools/zyl-jt/InfoBrep.h"

void PrintBrepText(std::ostream& out, const std::string& pad, const jt::brep::BrepSummary& brep)
{
    out << pad << "B-rep: " << brep.regions << " regions, " << brep.shells << " shells, "
        << brep.faces << " faces, " << brep.loops << " loops, " << brep.edges << " edges, "
        << brep.vertices << " vertices; size " << brep.size << "\n";
    out << pad << "  surfaces:";
    for (const auto& [kind, count] : brep.surfaceKinds)
        out << " " << kind << " " << count;
    if (brep.surfaceKinds.empty())
        out << " none";
    out << "\n" << pad << "  LOD-0 vertices to the nearest face: ";
    if (brep.maxTessellationDistance)
        out << "at most " << *brep.maxTessellationDistance;
    else
        out << "not measured (no LOD-0 vertices or no faces)";
    out << "\n";
}

void PrintBrepJson(zyljt::JsonWriter& j, const jt::brep::BrepSummary& brep)
{
    j.key("brep");
    j.beginObject();
    j.key("regions");
    j.value(brep.regions);
    j.key("shells");
    j.value(brep.shells);
    j.key("faces");
    j.value(brep.faces);
    j.key("loops");
    j.value(brep.loops);
    j.key("edges");
    j.value(brep.edges);
    j.key("vertices");
    j.value(brep.vertices);
    j.key("surface_kinds");
    j.beginObject();
    for (const auto& [kind, count] : brep.surfaceKinds)
    {
        j.key(kind);
        j.value(count);
    }
    j.endObject();
    j.key("size");
    j.value(brep.size);
    j.key("max_tessellation_distance");
    if (brep.maxTessellationDistance)
        j.value(*brep.maxTessellationDistance);
    else
        j.null();
    j.endObject();
}
