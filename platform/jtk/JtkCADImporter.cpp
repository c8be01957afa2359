/*
 * Reads a JT image from memory or from a file and returns the root of the toolkit scene built from
 * it. Both import methods count and record the call first, check their input, and pass the bytes
 * to readImage, which parses them into a file-layer scene and converts that into entities. The
 * record is completed afterwards, so a failed import stays listed with a null root.
 */
#include "platform/jtk/JtkCADImporter.h"

#include "platform/jtk/JtkBoundedLog.h"

#include "platform/jtk/JtkCallLog.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkMessageLog.h"
#include "platform/jtk/JtkSceneImport.h"
#include "platform/jtk/JtkTestImages.h"
#include "platform/jtk/format/ExternalFileResolver.h"
#include "platform/jtk/format/JtReader.h"

#include <filesystem>
#include <vector>

namespace
{

// An image registered with JtkTestImages is answered with its registered root, without any
// parsing.
JtkHierarchy* readImage(const unsigned char* data, size_t size, const std::string& baseDirectory)
{
    if (JtkHierarchy* registered = JtkTestImages::find(data, size))
        return registered;
    jt::JtScene scene;
    std::vector<std::string> messages;
    jt::ReadOptions options;
    options.baseDirectory = baseDirectory;
    const bool ok = jt::ReadJt(data, size, scene, messages, options);
    for (size_t i = 0; i < messages.size(); ++i)
    {
        // When reading fails, the last message is taken as the cause and posted as an error;
        // earlier ones, and all messages of a successful read, are warnings.
        const bool last = i + 1 == messages.size();
        JtkMessageLog::post(!ok && last ? JtkMessageLog::kError : JtkMessageLog::kWarning,
                            "JT reader: " + messages[i]);
    }
    if (!ok)
        return nullptr;
    // Drops the reader's messages, already posted, before the builder adds its own.
    messages.clear();
    JtkHierarchy* root = JtkSceneImport::build(scene, messages);
    for (const std::string& m : messages)
        JtkMessageLog::post(root ? JtkMessageLog::kWarning : JtkMessageLog::kError,
                            "JtkCADImporter: " + m);
    return root;
}

} // namespace

JtkHierarchy* JtkCADImporter::importFromMemory(const unsigned char* buffer, int size)
{
    JtkCallLog::record("JtkCADImporter::importFromMemory", {size});
    ++m_importCount;
    JtkAppendBounded(m_imports, JtkImportRecord{JtkEntityFactory::initCount(), size, nullptr},
                     kJtkObjectLogLimit);
    if (buffer == nullptr || size <= 0)
    {
        JtkMessageLog::post(JtkMessageLog::kError, "JtkCADImporter: no image to read");
        return nullptr;
    }
    // Bytes in memory have no folder, so the base directory stays empty.
    JtkHierarchy* root = readImage(buffer, static_cast<size_t>(size), std::string());
    // The newest record sits at the back of the list, so this completes the one appended above.
    m_imports.back().root = root;
    return root;
}

JtkHierarchy* JtkCADImporter::importFromFile(const JtkString& path)
{
    JtkCallLog::record("JtkCADImporter::importFromFile");
    ++m_importCount;
    // The size is 0 until the file has been read, so a file that cannot be opened is recorded with
    // size 0.
    JtkAppendBounded(m_imports, JtkImportRecord{JtkEntityFactory::initCount(), 0, nullptr},
                     kJtkObjectLogLimit);
    const std::string p = path.utf8();
    // The file layer's own checks: a regular file (a FIFO or device could block the read or feed
    // it without end), no larger than what one read may spend.
    std::error_code ec;
    std::vector<unsigned char> bytes;
    std::string problem;
    // With the error code this does not throw; a missing path simply gives false.
    if (!std::filesystem::is_regular_file(p, ec))
        problem = "not a regular file";
    else
        jt::ReadExternalFile(p, jt::ReadOptions{}.memoryLimit, bytes, problem);
    if (!problem.empty())
    {
        JtkMessageLog::post(JtkMessageLog::kError,
                            "JtkCADImporter: cannot open " + p + ": " + problem);
        return nullptr;
    }
    // Either separator counts: "parts/a.jt" gives "parts", and a bare "a.jt" gives an empty
    // folder.
    const size_t slash = p.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash);
    if (bytes.empty())
    {
        JtkMessageLog::post(JtkMessageLog::kError, "JtkCADImporter: " + p + " is empty");
        return nullptr;
    }
    m_imports.back().size = static_cast<long>(bytes.size());
    JtkHierarchy* root = readImage(bytes.data(), bytes.size(), dir);
    m_imports.back().root = root;
    return root;
}
