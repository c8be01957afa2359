/*
 * Turns "key = value" text into a list of settings, and the keys it knows into options on a CAD
 * exporter. load fetches the bytes, converts them to UTF-8 and hands them to parse, which fills
 * m_settings and sets m_loaded. setExporter then runs applyTo, but only if something has been
 * parsed and setActive has switched the configuration on, so both must come first. A known key
 * with a value that is not understood is posted as a warning and leaves the exporter's option as
 * it was, without changing what setExporter returns.
 */
#include "platform/jtk/JtkConfig.h"

#include <cstdlib>

#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkCallLog.h"
#include "platform/jtk/JtkMessageLog.h"
#include "platform/jtk/JtkSwitchboard.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace
{

// Configuration files are small; anything larger is refused rather than read.
constexpr std::streamoff kMaxConfigBytes = 1 << 20;

std::string trim(const std::string& s)
{
    // The carriage return counts as a blank, so lines with CRLF endings, which getline splits at
    // the line feed only, lose it here.
    const size_t begin = s.find_first_not_of(" \t\r\n");
    // An all-blank string has to leave here: substr with npos as its start would throw.
    if (begin == std::string::npos)
        return std::string();
    const size_t end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// Removes a comment that starts outside quotes.
std::string stripComment(const std::string& line)
{
    // Holds the character that opened the current quoted stretch, or 0 outside one. In k = "a#b" #
    // note, the first # is kept and the second cuts the line. A quote left open keeps the rest of
    // the line, # included.
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (quote != 0)
        {
            // Only the same character closes the stretch, so an apostrophe inside "..." is plain
            // text.
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '#')
            return line.substr(0, i);
    }
    return line;
}

std::string unquote(const std::string& value)
{
    // One matching pair is removed; "a' stays as it is. The size test stops a lone quote from
    // serving as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string lower(std::string s)
{
    // tolower is undefined for negative values, hence the unsigned char for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// 1 true, 0 false, -1 not a truth value.
int truth(const std::string& value)
{
    const std::string v = lower(value);
    if (v == "true" || v == "yes" || v == "on" || v == "1")
        return 1;
    if (v == "false" || v == "no" || v == "off" || v == "0")
        return 0;
    return -1;
}

// Text files written by editors on other systems may come as UTF-16 with a byte-order mark.
std::string toUtf8(const std::string& bytes)
{
    // Left in place, the mark would become part of the first key, which would then not be found.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return bytes.substr(3);
    if (bytes.size() >= 2 &&
        (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0))
    {
        const bool little = bytes[0] == '\xFF';
        std::u16string units;
        // Starts behind the two-byte mark and takes whole pairs, so an odd last byte is dropped.
        // After FF FE the low byte comes first: 41 00 gives 0x0041, the letter A.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        {
            const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
            units += static_cast<char16_t>(lo | (hi << 8));
        }
        return JtkString(units).utf8();
    }
    return bytes;
}

void unknownValue(const char* key, const std::string& value)
{
    JtkMessageLog::post(JtkMessageLog::kWarning, std::string("JtkConfig: unknown value \"") +
                                                     value + "\" for " + key + " ignored");
}

} // namespace

// The pointer returned points into m_entries, so a later load or parse can leave it dangling.
const JtkConfigEntry* JtkConfigSettings::findEntry(const JtkString& key) const
{
    for (const JtkConfigEntry& e : m_entries)
    {
        if (e.getKey() == key)
            return &e;
    }
    return nullptr;
}

bool JtkConfigSettings::isSet(const JtkString& key) const
{
    const JtkConfigEntry* e = findEntry(key);
    return e != nullptr && !e->getValue().isEmpty();
}

int JtkConfig::load(const JtkString& path)
{
    JtkCallLog::record("JtkConfig::load");
    // Set before any check, so path() names the last file tried, even when loading it failed.
    m_path = path;
    if (JtkSwitchboard::configReadFailureForced())
    {
        JtkMessageLog::post(JtkMessageLog::kError,
                            "JtkConfig: cannot read " + path.utf8() + " (forced failure)");
        return 0;
    }
    // Binary mode keeps the size measured below equal to the number of bytes read, with no
    // line-end translation.
    std::ifstream in(path.utf8(), std::ios::binary);
    if (!in)
    {
        JtkMessageLog::post(JtkMessageLog::kError, "JtkConfig: cannot open " + path.utf8());
        return 0;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure. A file of exactly 1048576 bytes is still accepted.
    if (size < 0 || size > kMaxConfigBytes)
    {
        JtkMessageLog::post(JtkMessageLog::kError,
                            "JtkConfig: " + path.utf8() + " is not a configuration file (size)");
        return 0;
    }
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(&bytes[0], size))
    {
        JtkMessageLog::post(JtkMessageLog::kError, "JtkConfig: cannot read " + path.utf8());
        return 0;
    }
    // Cleared only once the whole file has been read, so the failures above keep the old entries.
    // parse does not clear: called directly, it adds to the entries and overrides those with the
    // same key.
    m_settings.m_entries.clear();
    parse(toUtf8(bytes));
    return 1;
}

int JtkConfig::parse(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Blank and comment lines count too, so the number in a warning matches the line in the
        // file.
        ++number;
        const std::string content = trim(stripComment(line));
        if (content.empty())
            continue;
        // The first '=' splits the line, so a = b=c gives key a and value b=c.
        const size_t eq = content.find('=');
        if (eq == std::string::npos)
        {
            JtkMessageLog::post(JtkMessageLog::kWarning, "JtkConfig: line " +
                                                             std::to_string(number) +
                                                             " has no '=' and is skipped");
            continue;
        }
        const JtkString key = JtkString::fromUtf8(trim(content.substr(0, eq)));
        // Trimmed before the quotes come off, so blanks inside quotes survive.
        const JtkString value = JtkString::fromUtf8(unquote(trim(content.substr(eq + 1))));
        if (key.isEmpty())
        {
            JtkMessageLog::post(JtkMessageLog::kWarning, "JtkConfig: line " +
                                                             std::to_string(number) +
                                                             " has no key and is skipped");
            continue;
        }
        auto& entries = m_settings.m_entries;
        // Replacing in place keeps one entry per key, which findEntry relies on, as it stops at
        // the first match.
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const JtkConfigEntry& e) { return e.getKey() == key; });
        if (it != entries.end())
            it->m_value = value;
        else
            entries.emplace_back(key, value);
    }
    // Set even when the text held no usable line; setExporter then returns 1 with nothing applied.
    m_loaded = true;
    return 1;
}

int JtkConfig::setActive(int on)
{
    JtkCallLog::record("JtkConfig::setActive", {on});
    m_active = on != 0;
    return 1;
}

int JtkConfig::setExporter(JtkCADExporter* exporter)
{
    JtkCallLog::record("JtkConfig::setExporter");
    // Kept, as a plain pointer, even when 0 is returned below. A later setActive or load does not
    // apply the settings to it; that takes another call of setExporter.
    m_exporter = exporter;
    if (exporter == nullptr || !m_loaded || !m_active)
        return 0;
    applyTo(*exporter);
    return 1;
}

JtkConfigSettings* JtkConfig::getSettings(int section)
{
    JtkCallLog::record("JtkConfig::getSettings", {section});
    if (section != 1 || !m_loaded)
        return nullptr;
    return &m_settings;
}

void JtkConfig::applyTo(JtkCADExporter& exporter) const
{
    // A missing key and an empty value both come back empty, and the blocks below leave the option
    // alone for either.
    auto value = [this](const char* key) -> std::string
    {
        const JtkConfigEntry* e = m_settings.findEntry(JtkString(key));
        return e == nullptr ? std::string() : e->getValue().utf8();
    };

    const std::string format = value("JtFileFormat");
    if (!format.empty())
    {
        // Compared as text, not as a number: 9.50 or 10 would be reported as unknown.
        if (format == "8.1")
            exporter.setOption(JtkCADExporter::kVersion81);
        else if (format == "9.5")
            exporter.setOption(JtkCADExporter::kVersion95);
        else if (format == "10.0")
            exporter.setOption(JtkCADExporter::kVersion100);
        else if (format == "10.5")
            exporter.setOption(JtkCADExporter::kVersion105);
        else
            unknownValue("JtFileFormat", format);
    }

    const std::string structure = value("structureOption");
    if (!structure.empty())
    {
        if (structure == "monolithic")
            exporter.setOption(JtkCADExporter::kMonolithic);
        else if (structure == "perPart")
            exporter.setOption(JtkCADExporter::kPerPart);
        else if (structure == "fullShatter")
            exporter.setOption(JtkCADExporter::kFullShatter);
        else
            unknownValue("structureOption", structure);
    }

    const std::string brepText = value("includeBrep");
    const std::string geomText = value("includeGeom");
    if (!brepText.empty() || !geomText.empty())
    {
        // The exporter's present choice stands in for whichever key is absent. From
        // kTessellationOnly, brep starts at 0 and geom at 1, so includeBrep = true alone leads to
        // kBrepAndTessellation.
        const int current = exporter.m_geometry;
        int brep = current != JtkCADExporter::kTessellationOnly ? 1 : 0;
        int geom = current != JtkCADExporter::kBrepOnly ? 1 : 0;
        if (!brepText.empty())
        {
            brep = truth(brepText);
            if (brep < 0)
                unknownValue("includeBrep", brepText);
        }
        if (!geomText.empty())
        {
            geom = truth(geomText);
            if (geom < 0)
                unknownValue("includeGeom", geomText);
        }
        // A value that is no truth value left -1 behind, which matches no branch, so the other key
        // has no effect either.
        if (brep == 1 && geom == 1)
            exporter.setOption(JtkCADExporter::kBrepAndTessellation);
        else if (brep == 1 && geom == 0)
            exporter.setOption(JtkCADExporter::kBrepOnly);
        else if (brep == 0 && geom == 1)
            exporter.setOption(JtkCADExporter::kTessellationOnly);
        else if (brep == 0 && geom == 0)
            JtkMessageLog::post(JtkMessageLog::kWarning,
                                "JtkConfig: includeBrep and includeGeom both false would write "
                                "nothing; geometry option left as it was");
    }

    const std::string level = value("compressionLevel");
    if (!level.empty())
    {
        char* end = nullptr;
        const double v = std::strtod(level.c_str(), &end);
        // The whole text must be a number: 0.5x stops at the x and is refused. The range test is
        // negated so that NaN, which fails both comparisons, is refused as well.
        if (end == level.c_str() || *end != '\0' || !(v >= 0.0 && v <= 1.0))
            unknownValue("compressionLevel", level);
        else
            exporter.m_compressionLevel = v;
    }

    const std::string xt = value("autoXtBrep");
    if (!xt.empty())
    {
        const int on = truth(xt);
        if (on < 0)
            unknownValue("autoXtBrep", xt);
        else
            exporter.setOption(on == 1 ? JtkCADExporter::kXtBrep : JtkCADExporter::kJtBrep);
    }
}
