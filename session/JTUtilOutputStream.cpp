#include "session/JTUtilOutputStream.h"

#include "appearance/JTUtilUtility.h"
#include "platform/jtk/JtkConfig.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEnvironment.h"
#include "platform/jtk/JtkSanitizeString.h"
#include "session/JTUtilSession.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <cctype>
#include <string>

namespace ZYL
{

namespace
{

// Environment options: 12 is set for every stream; 28 is switched on while XT B-rep is written.
constexpr int kStreamOption = 12;
constexpr int kStreamOptionValue = 63;
constexpr int kXtWriteOption = 28;

// Exporter query selectors and the B-rep kinds.
constexpr int kStructureSelector = 2;
constexpr int kGeometrySelector = 3;
constexpr int kVersionSelector = 4;
constexpr int kBrepKindSelector = 20;
constexpr JtkCADExporter::Options kXtBrepOn = 62;
constexpr JtkCADExporter::Options kXtBrepOff = 61;

// The toolkit would otherwise replace '-' in the names it writes; names with hyphens are common
// and must survive. The change is process-wide and kept.
void StopSanitizingHyphens()
{
    JtkString set;
    JtkSanitizeString::GetCharactersToBeSanitized(set);
    if (set.find(u'-') < 0)
        return;
    char* bytes = nullptr;
    int length = 0;
    set.getString(bytes, length);
    if (bytes == nullptr)
        return;
    std::string kept(bytes, static_cast<size_t>(std::max(length, 0)));
    JTUtilUtility::JtDelete(bytes);
    kept.erase(std::remove(kept.begin(), kept.end(), '-'), kept.end());
    JtkSanitizeString::SetCharactersToBeSanitized(JtkString::fromUtf8(kept));
}

// Length of a drive name ("C:") at the start of path, or 0.
size_t DriveLength(const std::string& path)
{
    const bool drive =
        path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    return drive ? 2 : 0;
}

// The directory part of fileName as Boost.Filesystem leaves it once the file name is removed,
// with the rules of the platform the file names come from: both '/' and '\' separate
// components, and a drive name is a root name ("C:\a.jt" leaves "C:\", "C:a.jt" leaves "C:").
// Boost splits at '/' only here and knows no drives, so it is given the part after the drive
// with '\' turned into '/' (safe in UTF-8: no multi-byte sequence holds the byte of '\'). What
// it leaves is a prefix of that copy, so the directory is taken from the original text, whose
// separators stay as the caller wrote them.
JtkString OutputDirectory(const UTF16String& fileName)
{
    const std::string path = fileName.ToUTF8();
    const size_t drive = DriveLength(path);
    std::string split = path.substr(drive);
    std::replace(split.begin(), split.end(), '\\', '/');
    boost::filesystem::path directory(split);
    directory.remove_filename();
    const size_t kept = std::min(directory.string().size(), split.size());
    return JtkString::fromUtf8(path.substr(0, drive + kept));
}

} // namespace

JTUtilOutputStream::JTUtilOutputStream(const UTF16String& fileName) : m_fileName(fileName)
{
    m_exporter = JtkEntityFactory::createCADExporter();
    JtkEnvironment::setOption(kStreamOption, kStreamOptionValue);
}

JTUtilOutputStream::~JTUtilOutputStream()
{
    m_root = nullptr;
}

void JTUtilOutputStream::SetConfigFile(UTF16String path)
{
    m_configFile = path;
    if (path.IsEmpty())
        return;
    m_config = JtkEntityFactory::createConfig();
    if (m_config == nullptr)
        return;
    if (m_config->load(JtkString(path.str())) != 1)
        return;
    m_config->setActive(1);
    m_config->setExporter(m_exporter);
    m_settings = m_config->getSettings(1);
}

bool JTUtilOutputStream::DoesTokenExist(const char* token) const
{
    const JtkConfigEntry* entry = m_settings->findEntry(JtkString(token));
    return entry != nullptr && !entry->getValue().isEmpty();
}

bool JTUtilOutputStream::IsFree(const char* token) const
{
    return m_settings == nullptr || !DoesTokenExist(token);
}

void JTUtilOutputStream::SetVersion(JtkCADExporter::Options version)
{
    if (m_exporter == nullptr || !IsFree("JtFileFormat"))
        return;
    m_exporter->setOption(version);
}

void JTUtilOutputStream::SetStructure(JtkCADExporter::Options structure)
{
    if (m_exporter == nullptr || !IsFree("structureOption"))
        return;
    m_exporter->setOption(structure);
}

void JTUtilOutputStream::SetGeometry(JtkCADExporter::Options geometry)
{
    if (m_exporter == nullptr || !IsFree("includeBrep") || !IsFree("includeGeom"))
        return;
    m_exporter->setOption(geometry);
}

void JTUtilOutputStream::SetXTBrep(bool on)
{
    if (m_exporter == nullptr || !IsFree("autoXtBrep"))
        return;
    m_exporter->setOption(on ? kXtBrepOn : kXtBrepOff);
}

JtkCADExporter::Options JTUtilOutputStream::Query(int selector) const
{
    return m_exporter != nullptr ? m_exporter->getOption(selector) : 0;
}

JtkCADExporter::Options JTUtilOutputStream::Version() const
{
    return Query(kVersionSelector);
}

JtkCADExporter::Options JTUtilOutputStream::Structure() const
{
    return Query(kStructureSelector);
}

JtkCADExporter::Options JTUtilOutputStream::Geometry() const
{
    return Query(kGeometrySelector);
}

bool JTUtilOutputStream::XTBrep() const
{
    return m_exporter != nullptr && Query(kBrepKindSelector) == kXtBrepOn;
}

bool JTUtilOutputStream::ExportFile()
{
    if (m_root == nullptr)
        return false;
    JTUtilSession session;
    StopSanitizingHyphens();
    if (m_exporter != nullptr)
        m_exporter->setOutputDirectory(OutputDirectory(m_fileName));

    int saved = 0;
    JtkEnvironment::getOption(kXtWriteOption, saved);
    const bool xtWrite = XTBrep();
    if (xtWrite)
        JtkEnvironment::setOption(kXtWriteOption, 1);
    const int result = m_exporter != nullptr ? m_exporter->exportToFile(m_root) : 0;
    if (xtWrite)
        JtkEnvironment::setOption(kXtWriteOption, saved);
    return result == 1;
}

bool JTUtilOutputStream::ExportBuffer(int& length, unsigned char*& buffer)
{
    if (m_exporter == nullptr)
        return false;
    m_exporter->exportToBuffer(m_root, buffer, length);
    if (buffer != nullptr && length != 0)
        return true;
    // An empty image is a failure; its buffer goes back to the toolkit here, so that a caller
    // who releases only what a successful export gave loses nothing.
    JTUtilUtility::JtDelete(buffer);
    buffer = nullptr;
    length = 0;
    return false;
}

} // namespace ZYL
