#include "platform/jtk/JtkCADImporter.h"

#include "platform/jtk/JtkCallLog.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkMessageLog.h"
#include "platform/jtk/JtkSceneImport.h"
#include "platform/jtk/JtkTestImages.h"
#include "platform/jtk/format/JtReader.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace
{

// owned, when not null, holds the image; it is released once the scene is read, before the
// entities are made from it.
JtkHierarchy* readImage(const unsigned char* data, size_t size, const std::string& baseDirectory,
                        std::vector<unsigned char>* owned = nullptr)
{
    if (JtkHierarchy* registered = JtkTestImages::find(data, size))
        return registered;
    jt::JtScene scene;
    std::vector<std::string> messages;
    jt::ReadOptions options;
    options.baseDirectory = baseDirectory;
    options.memoryLimit = jt::MemoryLimitFor(size);
    const bool ok = jt::ReadJt(data, size, scene, messages, options);
    if (owned != nullptr)
        std::vector<unsigned char>().swap(*owned);
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const bool last = i + 1 == messages.size();
        JtkMessageLog::post(!ok && last ? JtkMessageLog::kError : JtkMessageLog::kWarning,
                            "JT reader: " + messages[i]);
    }
    if (!ok)
        return nullptr;
    messages.clear();
    JtkHierarchy* root = JtkSceneImport::build(std::move(scene), messages);
    for (const std::string& m : messages)
        JtkMessageLog::post(root ? JtkMessageLog::kWarning : JtkMessageLog::kError,
                            "JtkCADImporter: " + m);
    return root;
}

} // namespace

JtkHierarchy* JtkCADImporter::importFromMemory(const unsigned char* buffer, int size)
{
    JtkCallLog::record("JtkCADImporter::importFromMemory", {size});
    m_imports.push_back({JtkEntityFactory::initCount(), size, nullptr});
    if (buffer == nullptr || size <= 0)
    {
        JtkMessageLog::post(JtkMessageLog::kError, "JtkCADImporter: no image to read");
        return nullptr;
    }
    JtkHierarchy* root = readImage(buffer, static_cast<size_t>(size), std::string());
    m_imports.back().root = root;
    return root;
}

JtkHierarchy* JtkCADImporter::importFromFile(const JtkString& path)
{
    JtkCallLog::record("JtkCADImporter::importFromFile");
    m_imports.push_back({JtkEntityFactory::initCount(), 0, nullptr});
    std::ifstream in(path.utf8(), std::ios::binary);
    if (!in)
    {
        JtkMessageLog::post(JtkMessageLog::kError, "JtkCADImporter: cannot open " + path.utf8());
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length > 0)
    {
        // One read of the whole file rather than a character at a time.
        bytes.resize(static_cast<size_t>(length));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), length))
            bytes.clear();
    }
    else
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string p = path.utf8();
    const size_t slash = p.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash);
    if (bytes.empty())
    {
        JtkMessageLog::post(JtkMessageLog::kError, "JtkCADImporter: " + p + " is empty");
        return nullptr;
    }
    m_imports.back().size = static_cast<long>(bytes.size());
    JtkHierarchy* root = readImage(bytes.data(), bytes.size(), dir, &bytes);
    m_imports.back().root = root;
    return root;
}
