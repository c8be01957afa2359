#include "tools/zyl-jt/InfoPmi.h"

#include <cstdio>

namespace zyljt
{

namespace
{

std::string Point(const std::array<double, 3>& p)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g, %g, %g)", p[0], p[1], p[2]);
    return buffer;
}

// One line of text: line breaks shown as "\n".
std::string OneLine(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

} // namespace

void PrintNodePmi(const jt::InfoNode& node, const std::string& pad, std::ostream& out)
{
    if (!node.pmi)
        return;
    const jt::pmi::NodeInfo& pmi = *node.pmi;
    out << pad << "    PMI: " << pmi.entities.size() << " entities, " << pmi.views.size()
        << " model views\n";
    for (const jt::pmi::InfoEntity& e : pmi.entities)
    {
        out << pad << "      " << e.kind;
        if (!e.name.empty())
            out << " \"" << e.name << "\"";
        if (!e.text.empty())
            out << ": " << OneLine(e.text);
        out << "\n";
    }
    for (const jt::pmi::InfoView& v : pmi.views)
    {
        out << pad << "      model view \"" << v.name << "\"" << (v.active ? " (active)" : "")
            << ": " << v.camera << " camera, eye " << Point(v.eye) << ", target " << Point(v.target)
            << ", direction " << Point(v.direction) << ", angle " << v.angle;
        if (v.viewportDiameter != 0.0)
            out << ", viewport " << v.viewportDiameter;
        out << "\n";
    }
}

void PrintPmiSummary(const jt::JtFileInfo& info, std::ostream& out)
{
    if (info.pmi.segments == 0)
        return;
    out << "pmi: " << info.pmi.segments << " segments, " << info.pmi.read << " read, "
        << info.pmi.failed << " failed\n";
}

void WritePmiJson(const jt::JtFileInfo& info, JsonWriter& j)
{
    j.key("pmi");
    j.beginObject();
    j.key("segments");
    j.value(info.pmi.segments);
    j.key("segments_read");
    j.value(info.pmi.read);
    j.key("segments_failed");
    j.value(info.pmi.failed);
    j.endObject();
}

void WriteNodePmiJson(const jt::InfoNode& node, JsonWriter& j)
{
    if (!node.pmi)
        return;
    j.key("pmi");
    j.beginObject();
    j.key("entities");
    j.beginObject();
    for (const auto& [kind, count] : node.pmi->kinds)
    {
        j.key(kind);
        j.value(count);
    }
    j.endObject();
    j.key("model_views");
    j.value(static_cast<uint64_t>(node.pmi->views.size()));
    if (!node.pmi->polylineVertices.empty())
    {
        j.key("polyline_vertices");
        j.beginObject();
        for (const auto& [kind, count] : node.pmi->polylineVertices)
        {
            j.key(kind);
            j.value(count);
        }
        j.endObject();
    }
    j.endObject();
}

} // namespace zyljt
