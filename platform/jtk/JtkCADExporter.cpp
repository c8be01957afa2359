/*
 * Turns a scene tree into one JT file, a set of files or a block of memory, and records what the
 * call did. Options are integers kept by setOption and read while an export runs, so they must be
 * set beforehand. Both entry points open a record, let the switchboard cut the call short with a
 * forced result, and otherwise go through the WriteStep form of writeImage. That form checks the
 * version, builds the scene and hands it to a callback, which decides where the bytes go. Failures
 * are posted to the message log and answered with 0 or false.
 */
#include "platform/jtk/JtkCADExporter.h"

#include "platform/jtk/JtkBoundedLog.h"

#include "platform/jtk/JtkCallLog.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEnvironment.h"
#include "platform/jtk/JtkMemory.h"
#include "platform/jtk/JtkMessageLog.h"
#include "platform/jtk/JtkSanitizeString.h"
#include "platform/jtk/JtkSceneExport.h"
#include "platform/jtk/JtkSwitchboard.h"
#include "platform/jtk/format/JtLayout.h"
#include "platform/jtk/format/JtWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace
{

const char* versionText(int version)
{
    switch (version)
    {
    case JtkCADExporter::kVersion81:
        return "JT 8.1";
    case JtkCADExporter::kVersion95:
        return "JT 9.5";
    case JtkCADExporter::kVersion100:
        return "JT 10.0";
    case JtkCADExporter::kVersion105:
        return "JT 10.5";
    default:
        return "unknown";
    }
}

// Scene building and file writing both report through here, so messages of either step carry the
// same prefix.
void postAll(const std::vector<std::string>& messages, int stream)
{
    for (const std::string& m : messages)
        JtkMessageLog::post(stream, "JT writer: " + m);
}

} // namespace

// The option values do not overlap, so the value alone picks the member: 2 sets the structure, 21
// the version. Acceptance here does not mean the value can be written: 21 returns 1, yet
// writeImage refuses it later.
int JtkCADExporter::setOption(Options value)
{
    JtkCallLog::record("JtkCADExporter::setOption", {value});
    // Logged before the switch, so unknown values appear in the option log too.
    JtkAppendBounded(m_optionLog, value, kJtkObjectLogLimit);
    switch (value)
    {
    case kVersion81:
    case kVersion95:
    case kVersion100:
    case kVersion105:
        m_version = value;
        return 1;
    case kMonolithic:
    case kPerPart:
    case kFullShatter:
        m_structure = value;
        return 1;
    case kTessellationOnly:
    case kBrepAndTessellation:
    case kBrepOnly:
        m_geometry = value;
        return 1;
    case kJtBrep:
    case kXtBrep:
        m_brepKind = value;
        return 1;
    default:
        JtkMessageLog::post(JtkMessageLog::kWarning, "JtkCADExporter: unknown option value " +
                                                         std::to_string(value) + " ignored");
        return 0;
    }
}

// Selectors are numbered apart from values: selector 2 asks for the structure, whose answer may
// itself be 2 (one file per part).
JtkCADExporter::Options JtkCADExporter::getOption(int selector) const
{
    JtkCallLog::record("JtkCADExporter::getOption", {selector});
    switch (selector)
    {
    case kStructureSelector:
        return m_structure;
    case kGeometrySelector:
        return m_geometry;
    case kVersionSelector:
        return m_version;
    case kBrepKindSelector:
        return m_brepKind;
    default:
        JtkMessageLog::post(JtkMessageLog::kWarning,
                            "JtkCADExporter: unknown option selector " + std::to_string(selector));
        return 0;
    }
}

int JtkCADExporter::setOutputDirectory(const JtkString& directory)
{
    JtkCallLog::record("JtkCADExporter::setOutputDirectory");
    m_directory = directory;
    return 1;
}

JtkExportRecord JtkCADExporter::startRecord(bool toBuffer, const JtkHierarchy* root) const
{
    JtkExportRecord record;
    record.toBuffer = toBuffer;
    record.level = JtkEntityFactory::initCount();
    // Read quietly: the record must not add a call of its own to the call log.
    const auto options = JtkEnvironment::options();
    // An option that was never set has no entry in the map and is recorded as 0.
    const auto it = options.find(28);
    record.option28 = it == options.end() ? 0 : it->second;
    record.root = root;
    record.directory = m_directory.utf8();
    return record;
}

// Collects the whole image in a vector, which is emptied on failure so that a caller cannot pick
// up a partial image.
bool JtkCADExporter::writeImage(JtkHierarchy* root, std::vector<unsigned char>& bytes) const
{
    const bool written =
        writeImage(root, [&](jt::JtScene&& scene, const jt::WriteOptions& options,
                             std::vector<std::string>& messages)
                   { return jt::WriteJt(std::move(scene), options, bytes, messages); });
    if (!written)
        bytes.clear();
    return written;
}

// Shared path of all exports. The root and version checks come before the scene is built, so a
// refused export costs no conversion and never reaches the write step.
bool JtkCADExporter::writeImage(JtkHierarchy* root, const WriteStep& write) const
{
    if (root == nullptr)
    {
        JtkMessageLog::post(JtkMessageLog::kError, "JtkCADExporter: no root node to export");
        return false;
    }
    if (m_version != kVersion81)
    {
        JtkMessageLog::post(JtkMessageLog::kError,
                            "JtkCADExporter: version option " + std::to_string(m_version) + " (" +
                                versionText(m_version) +
                                ") cannot be written yet; only 19 (JT 8.1) is; nothing written");
        return false;
    }
    jt::JtScene scene;
    std::vector<std::string> messages;
    JtkSceneExportOptions sceneOptions;
    // B-reps go into the scene only when the geometry asks for them and their kind is 61: the
    // defaults 10 and 61 give true, while geometry 9 or kind 62 gives false.
    sceneOptions.jtBrep = m_geometry != kTessellationOnly && m_brepKind == kJtBrep;
    // Messages of a failed build are all posted as errors; after a successful one they are only
    // warnings.
    if (!JtkSceneExport::build(root, scene, messages, sceneOptions))
    {
        postAll(messages, JtkMessageLog::kError);
        return false;
    }
    postAll(messages, JtkMessageLog::kWarning);
    // The same list is passed to the write step, so without this the scene messages would be
    // posted a second time.
    messages.clear();
    jt::WriteOptions options;
    options.version = m_version;
    options.compressionLevel = m_compressionLevel;
    // The scene is not needed afterwards: the writer may let its geometry go early.
    if (!write(std::move(scene), options, messages))
    {
        if (!messages.empty())
        {
            // On failure the last message is taken as the reason and the earlier ones as warnings:
            // of three messages, two are warnings and the third is the error. The emptiness test
            // above keeps end() - 1 and back() valid.
            std::vector<std::string> warnings(messages.begin(), messages.end() - 1);
            postAll(warnings, JtkMessageLog::kWarning);
            postAll({messages.back()}, JtkMessageLog::kError);
        }
        return false;
    }
    postAll(messages, JtkMessageLog::kWarning);
    return true;
}

// A null root still gets a file name and a record; writeImage then reports the error and the
// result stays 0.
int JtkCADExporter::exportToFile(JtkHierarchy* root)
{
    JtkCallLog::record("JtkCADExporter::exportToFile");
    JtkExportRecord record = startRecord(false, root);
    const std::string name =
        JtkSanitizeString::fileName(root != nullptr ? root->getName() : JtkString());
    record.path = record.directory.empty() ? name : record.directory + "/" + name;
    // A negative value means nothing is forced. The path is already in the record by now, so even
    // a forced call shows which file it would have written.
    const int forced = JtkSwitchboard::forcedExportResult();
    if (forced >= 0)
    {
        record.result = forced;
        JtkAppendBounded(m_exports, record, kJtkObjectLogLimit);
        return forced;
    }
    if (m_structure != kMonolithic)
    {
        record.result = writeFiles(root, record.directory, name) ? 1 : 0;
        m_exports.push_back(record);
        return record.result;
    }
    // The image is complete before the file is opened, because "wb" truncates: a failed conversion
    // leaves an existing file untouched.
    std::vector<unsigned char> bytes;
    if (writeImage(root, bytes))
    {
        FILE* f = std::fopen(record.path.c_str(), "wb");
        if (f == nullptr)
        {
            JtkMessageLog::post(JtkMessageLog::kError, "JtkCADExporter: cannot open " +
                                                           record.path +
                                                           " for writing: " + std::strerror(errno));
        }
        else
        {
            // fwrite may only fill the stdio buffer; the flush makes a full disk, for example,
            // show up here.
            bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
                           std::fflush(f) == 0;
            // Saved at once, since fclose may change errno.
            int reason = errno;
            // The file is closed whether or not the write succeeded. A close error counts only if
            // everything before it worked, so the first cause is the one reported.
            if (std::fclose(f) != 0 && written)
            {
                written = false;
                reason = errno;
            }
            if (written)
                record.result = 1;
            else
                JtkMessageLog::post(JtkMessageLog::kError, "JtkCADExporter: writing " +
                                                               record.path +
                                                               " failed: " + std::strerror(reason));
        }
    }
    JtkAppendBounded(m_exports, record, kJtkObjectLogLimit);
    return record.result;
}

int JtkCADExporter::exportToBuffer(JtkHierarchy* root, unsigned char*& buffer, int& length)
{
    JtkCallLog::record("JtkCADExporter::exportToBuffer");
    // Cleared before anything can fail, so each early return leaves the outputs defined.
    buffer = nullptr;
    length = 0;
    JtkExportRecord record = startRecord(true, root);
    if (JtkSwitchboard::emptyBufferForced())
    {
        // Gives a successful result with length 0 but a buffer that was really allocated. This
        // case is tested before the forced result and so wins over it.
        buffer = static_cast<unsigned char*>(JtkMemory::allocate(1));
        record.result = 1;
        JtkAppendBounded(m_exports, record, kJtkObjectLogLimit);
        return 1;
    }
    const int forced = JtkSwitchboard::forcedExportResult();
    if (forced >= 0)
    {
        record.result = forced;
        JtkAppendBounded(m_exports, record, kJtkObjectLogLimit);
        return forced;
    }
    if (m_structure != kMonolithic)
        JtkMessageLog::post(JtkMessageLog::kWarning,
                            "JtkCADExporter: structure option " + std::to_string(m_structure) +
                                " applies to files; the buffer holds the whole scene in one image");
    // The image is written straight into the buffer handed out, not copied into it.
    unsigned char* image = nullptr;
    size_t size = 0;
    bool tooLarge = false;
    const auto allocate = [&](size_t bytes) -> uint8_t*
    {
        // The length goes back to the caller as an int, so 2147483647 bytes is the most that can
        // be described; one byte more is refused with null. The flag lets the code below name the
        // cause.
        if (bytes > static_cast<size_t>(std::numeric_limits<int>::max()))
        {
            tooLarge = true;
            return nullptr;
        }
        // Kept in the outer variable as well, so that the block can be released if writing fails
        // after the allocation.
        image = static_cast<unsigned char*>(JtkMemory::allocate(bytes));
        return image;
    };
    const bool written =
        writeImage(root, [&](jt::JtScene&& scene, const jt::WriteOptions& options,
                             std::vector<std::string>& messages)
                   { return jt::WriteJt(std::move(scene), options, allocate, size, messages); });
    if (written)
    {
        buffer = image;
        length = static_cast<int>(size);
        record.result = 1;
    }
    else
    {
        // The caller receives no pointer on failure, so a block obtained for the image has to be
        // given back here.
        JtkMemory::release(image);
        if (tooLarge)
            JtkMessageLog::post(JtkMessageLog::kError,
                                "JtkCADExporter: the image is too large for a buffer");
    }
    JtkAppendBounded(m_exports, record, kJtkObjectLogLimit);
    return record.result;
}

// Writes the layouts of several files. The file layer splits the scene and calls put once per
// file; put returns false when a file cannot be written.
bool JtkCADExporter::writeFiles(JtkHierarchy* root, const std::string& directory,
                                const std::string& topName) const
{
    namespace fs = std::filesystem;
    // The caller has already dealt with the monolithic case, so what is not per part here is one
    // file per node.
    const jt::JtStructure structure =
        m_structure == kPerPart ? jt::JtStructure::PerPart : jt::JtStructure::PerNode;
    const fs::path base = directory.empty() ? fs::path(".") : fs::path(directory);
    const auto nameOf = [](const std::string& name)
    { return JtkSanitizeString::fileName(JtkString::fromUtf8(name)); };
    const auto put = [&](jt::LayoutFile&& file)
    {
        const fs::path path = base / fs::path(file.path);
        // Only the folder beside the top file is made; a missing output folder fails as it does
        // for one file.
        std::error_code ec;
        // With base "out", "bolt.jt" has the parent "out" and needs no folder, while "bolt/nut.jt"
        // has "out/bolt", which is created. The error code keeps this call from throwing; if the
        // folder is missing afterwards, fopen fails and reports it.
        if (path.parent_path() != base)
            fs::create_directory(path.parent_path(), ec);
        FILE* f = std::fopen(path.string().c_str(), "wb");
        if (f == nullptr)
        {
            JtkMessageLog::post(JtkMessageLog::kError, "JtkCADExporter: cannot open " +
                                                           path.string() +
                                                           " for writing: " + std::strerror(errno));
            return false;
        }
        const bool written =
            std::fwrite(file.bytes.data(), 1, file.bytes.size(), f) == file.bytes.size();
        // Closed before the results are tested, so a short write does not leak the handle. Closing
        // also flushes, which can fail on its own.
        const bool closed = std::fclose(f) == 0;
        if (!written || !closed)
        {
            JtkMessageLog::post(JtkMessageLog::kError,
                                "JtkCADExporter: writing " + path.string() + " failed");
            return false;
        }
        return true;
    };
    return writeImage(
        root, [&](jt::JtScene&& scene, const jt::WriteOptions& options,
                  std::vector<std::string>& messages)
        { return jt::WriteJtFiles(scene, options, structure, topName, nameOf, put, messages); });
}
