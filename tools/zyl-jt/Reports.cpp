/*
 * Turns the toolkit's logged warnings and an export's counts of dropped polygons into short text
 * for the user. SummarisedToolkitWarnings groups the log by the shape of each message, and
 * PrintWarnings writes the lines it is given to standard error. DroppedText stands apart and just
 * returns its sentence, leaving the printing to its caller.
 */
#include "tools/zyl-jt/Reports.h"

#include "platform/jtk/JtkMessageLog.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace zyljt
{

namespace
{

// The text with every run of digits as one '#': the kind of a message.
std::string Kind(const std::string& text)
{
    // "face 12 of 340" and "face 7 of 9" both become "face # of #", so they count as one kind.
    std::string kind;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
        {
            kind += text[i];
            continue;
        }
        kind += '#';
        // Stops on the last digit of the run; the outer loop's ++i then steps past it.
        while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))
            ++i;
    }
    return kind;
}

} // namespace

std::vector<std::string> SummarisedToolkitWarnings()
{
    struct Seen
    {
        std::string first;
        size_t count = 0;
    };
    // The map sorts by text, so this list keeps the order in which the kinds first appeared.
    std::vector<std::string> order;
    std::map<std::string, Seen> kinds;
    for (const JtkMessage& message : JtkMessageLog::messages())
    {
        if (message.stream != JtkMessageLog::kWarning)
            continue;
        const std::string kind = Kind(message.text);
        Seen& seen = kinds[kind];
        // The test sees the count before the increment, so it holds for the first message of a
        // kind.
        if (seen.count++ == 0)
        {
            seen.first = message.text;
            order.push_back(kind);
        }
    }
    std::vector<std::string> lines;
    for (const std::string& kind : order)
    {
        const Seen& seen = kinds[kind];
        // Three messages of a kind give the first one followed by "(and 2 more like it)".
        lines.push_back(seen.count == 1 ? seen.first
                                        : seen.first + " (and " + std::to_string(seen.count - 1) +
                                              " more like it)");
    }
    return lines;
}

void PrintWarnings(const std::string& command, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        std::fprintf(stderr, "zyl-jt %s: warning: %s\n", command.c_str(), line.c_str());
}

std::string DroppedText(const DroppedPolygons& dropped, uint64_t total)
{
    if (dropped.Total() == 0)
        return std::string();
    std::string reasons;
    // Zero counts add nothing, and the comma goes in front of later reasons. With 3 degenerate and
    // 2 of bad index the text is "3 degenerate (no area), 2 damaged (a vertex index out of
    // range)".
    const auto add = [&](uint64_t count, const char* why)
    {
        if (count != 0)
            reasons += (reasons.empty() ? "" : ", ") + std::to_string(count) + " " + why;
    };
    add(dropped.degenerate, "degenerate (no area)");
    add(dropped.notFinite, "not finite");
    add(dropped.tooFewVertices, "with fewer than three vertices (points and lines)");
    add(dropped.badIndex, "damaged (a vertex index out of range)");
    return std::to_string(dropped.Total()) + " of " + std::to_string(total) +
           " polygons dropped: " + reasons;
}

} // namespace zyljt
